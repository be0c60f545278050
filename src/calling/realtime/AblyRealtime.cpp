/*
 * Turns the bundle's host setting into client options and opens sessions with them. Each session
 * gets its own copy of the options and a share in the scheduler, so it does not depend on this
 * object staying alive.
 */
#include "calling/realtime/AblyRealtime.h"

#include "calling/realtime/AblyRealtimeSession.h"
#include "calling/timing/MainScheduler.h"
#include "foundation/core/BundleInfo.h"

#include <QUrl>

namespace ostrane {

AblyRealtime::AblyRealtime()
    : AblyRealtime(optionsFrom(BundleInfo::load()), std::make_shared<MainScheduler>())
{
}

AblyRealtime::AblyRealtime(RealtimeClientOptions options, std::shared_ptr<SyncScheduler> scheduler)
    : m_options(std::move(options))
    , m_scheduler(std::move(scheduler))
{
    m_options.echoMessages = false; // the owners never want their own messages back
}

RealtimeClientOptions AblyRealtime::optionsFrom(const BundleInfo &bundle)
{
    RealtimeClientOptions options;
    const QString value = bundle.text(QStringLiteral("OstraneRealtimeHost")).trimmed();
    if (value.contains(u"://")) {
        const QUrl url(value, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (url.isValid() && !url.host().isEmpty() && (scheme == u"ws" || scheme == u"wss")) {
            options.host = url.host();
            options.tls = scheme == u"wss";
            options.port = url.port(options.tls ? 443 : 80);
        }
    } else if (!value.isEmpty() && QUrl(QStringLiteral("wss://") + value, QUrl::StrictMode).host() == value.toLower()) {
        // Read as a URL, the value had to come back as nothing but its host: "localhost:8080"
        // comes back as "localhost", differs, and keeps the defaults.
        options.host = value;
    }
    return options;
}

std::unique_ptr<RealtimeSession> AblyRealtime::open(Authorize authorize, CallChanged onCallChanged,
                                                    StateChanged onState, TenantChanged onTenantChanged,
                                                    CallsChanged onCallsChanged)
{
    auto session = std::make_unique<AblyRealtimeSession>(
        m_options, m_scheduler,
        AblyRealtimeSession::Handlers{std::move(onCallChanged), std::move(onState), std::move(onTenantChanged),
                                      std::move(onCallsChanged)});
    // start() reports connecting before this returns, so the owner's handler first runs while the
    // owner does not yet hold the session.
    session->start(std::move(authorize));
    return session;
}

} // namespace ostrane
