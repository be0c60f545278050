#pragma once

#include "team/records/LiveQueues.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The account's live call-queue board: the last snapshot read and whether the last read
/// failed (a failure keeps the snapshot). No timer of its own: the refresh scheduler reads it.
/// Main thread.
class LiveQueuesStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tenant live hub")
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    explicit LiveQueuesStore(QObject *parent = nullptr);
    ~LiveQueuesStore() override;

    const std::optional<LiveQueues> &read() const { return m_read; }
    bool failed() const { return m_failed; }
    /// Whether the last snapshot lists at least one queue.
    bool hasQueues() const { return m_read && !m_read->queues.isEmpty(); }

    /// GET live-queues under the tenant. Throws the failure (a cancellation changes nothing).
    QCoro::Task<> refresh(QuorvelSession *session);

Q_SIGNALS:
    void readChanged();
    void failedChanged();

private:
    void setFailed(bool failed);

    std::optional<LiveQueues> m_read;
    bool m_failed = false;
};

} // namespace ostrane
