#pragma once

#include "calling/parking/ParkedCall.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The company's parked calls as the last successful read delivered them, in the server's
/// order. The tenant live hub makes a new, empty one at every start and writes each read into
/// it. Main thread.
class ParkedCallsStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tenant live hub")

public:
    explicit ParkedCallsStore(QObject *parent = nullptr);
    ~ParkedCallsStore() override;

    const QList<ParkedCall> &rows() const { return m_rows; }
    /// Tells only when the list differs from the held one.
    void setRows(QList<ParkedCall> rows);
    /// The first row parked in the slot.
    std::optional<ParkedCall> callInSlot(qint64 slot) const;

Q_SIGNALS:
    void rowsChanged();

private:
    QList<ParkedCall> m_rows;
};

} // namespace ostrane
