#include "app/root/AppUpdateRecheck.h"

#include "app/root/WindowEnvironment.h"
#include "calling/timing/SyncScheduler.h"
#include "foundation/api/APIClient.h"
#include "foundation/api/ServerAddress.h"
#include "foundation/core/Detach.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecheck, "ostrane.app.updaterecheck")

namespace ostrane {

AppUpdateRecheck::AppUpdateRecheck(QObject *parent)
    : QObject(parent)
{
}

AppUpdateRecheck::~AppUpdateRecheck()
{
    if (m_next)
        m_next->invalidate();
}

void AppUpdateRecheck::setEnvironment(WindowEnvironment *environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    Q_EMIT environmentChanged();
    if (environment)
        start(environment->apiBaseURL(), environment->scheduler());
}

void AppUpdateRecheck::start(const QString &apiBaseURL, SyncScheduler *scheduler)
{
    if (m_started || !scheduler)
        return;
    m_started = true;
    m_scheduler = scheduler;
    m_server = apiBaseURL;
    // Tied to the application, not to this object: the task checks its guard after each wait,
    // and a task destroyed while its request is out would leave that request a dangling frame.
    detach(check());
}

QCoro::Task<> AppUpdateRecheck::check()
{
    QPointer self(this);
    std::optional<APIClient> client;
    try {
        client.emplace(ServerAddress::parse(m_server, false));
    } catch (const std::exception &) {
        qCInfo(lcRecheck) << "no usable API base address: the block is not re-checked";
        co_return;
    }
    // A named request: GCC 12 destroys a braced temporary inside co_await twice.
    APIRequest me{.path = QStringLiteral("me"), .method = QStringLiteral("GET")};
    try {
        co_await client->request(std::move(me));
    } catch (const std::exception &) {
        // Whatever the answer, its update headers have reached AppUpdate already.
    }
    if (!self)
        co_return;
    Q_EMIT checked();
    m_next = m_scheduler->after(kInterval, [self] {
        if (self)
            detach(self->check());
    });
}

} // namespace ostrane
