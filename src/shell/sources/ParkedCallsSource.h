#pragma once

#include "calling/parking/ParkedCall.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The company's parked calls as the main window's strip reads them. The tenant's live store
/// of parked calls implements it. Main thread.
class ParkedCallsSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("implemented by the parked-calls store")

public:
    using QObject::QObject;

    /// In the server's order.
    virtual QList<ParkedCall> rows() const = 0;
    /// Asks the server for the parked calls now (the park pad opening, a park that ended);
    /// a source that cannot ask keeps what it has.
    Q_INVOKABLE virtual void refreshNow() {}

Q_SIGNALS:
    void rowsChanged();
};

} // namespace ostrane
