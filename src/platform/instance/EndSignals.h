#pragma once

#include <QObject>

class QSocketNotifier;

namespace ostrane {

/// The signals that ask this process to end (SIGTERM, from the session as it ends or from a
/// service manager, and SIGINT, from a terminal), delivered as `requested` on the main thread,
/// so the application ends the way quitting does instead of at once. One per process; while it
/// exists those signals no longer end the process by themselves.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    /// The signals end the process by themselves again.
    ~EndSignals() override;

Q_SIGNALS:
    /// Once per signal that arrived.
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace ostrane
