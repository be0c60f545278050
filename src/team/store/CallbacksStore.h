#pragma once

#include "team/records/CallbackRequests.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The account's callback requests as the Team screen shows them: the last successful read
/// and the text of the last failed refresh. The screen owns one and refreshes it. Main thread.
class CallbacksStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the team screen")
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY readChanged)

public:
    explicit CallbacksStore(QObject *parent = nullptr);
    ~CallbacksStore() override;

    const std::optional<CallbackRequests> &read() const { return m_read; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    /// Requests over all lists of the last read; 0 before one.
    int requestCount() const;

    /// GET callback-requests under the tenant. Never throws: a failure lands in `error`
    /// (keeping `read`), a cancellation changes nothing.
    QCoro::Task<> refresh(QuorvelSession *session);

Q_SIGNALS:
    void readChanged();
    void errorChanged();

private:
    std::optional<CallbackRequests> m_read;
    std::optional<QString> m_error;
};

} // namespace ostrane
