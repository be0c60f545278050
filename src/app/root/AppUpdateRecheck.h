#pragma once

#include "app/root/WindowEnvironment.h"
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

namespace ostrane {

class SyncScheduler;
class SyncTimer;

/// While the blocking update card is on screen: asks the server for "me", without a token,
/// at once and then every 30 seconds, ignoring every answer. The request road hands each
/// answer's update headers to AppUpdate, so a server that stops declaring this build unusable
/// lifts the block. Lives exactly as long as the card; main thread.
class AppUpdateRecheck : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::WindowEnvironment *environment READ environment WRITE setEnvironment NOTIFY environmentChanged)

public:
    static constexpr double kInterval = 30;

    explicit AppUpdateRecheck(QObject *parent = nullptr);
    ~AppUpdateRecheck() override;

    WindowEnvironment *environment() const { return m_environment; }
    /// Starts the re-checks with the environment's address and timer service (once).
    void setEnvironment(WindowEnvironment *environment);

    /// Starts the re-checks against the given API base address; an address that fails the
    /// check means no re-check at all.
    void start(const QString &apiBaseURL, SyncScheduler *scheduler);

Q_SIGNALS:
    void environmentChanged();
    /// One re-check has been answered (or failed); for tests.
    void checked();

private:
    QCoro::Task<> check();

    QPointer<WindowEnvironment> m_environment;
    SyncScheduler *m_scheduler = nullptr;
    QString m_server;
    std::unique_ptr<SyncTimer> m_next;
    bool m_started = false;
};

} // namespace ostrane
