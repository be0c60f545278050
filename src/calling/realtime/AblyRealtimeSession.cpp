/*
 * Runs one subscription from grant to messages. start() fetches a grant, connectWith() builds the
 * connection and its channel from it, and renewToken() asks the same authorizer again when the
 * connection wants a token. States of the connection and of the channel both end in report(), so
 * the owner hears one stream. Callbacks into the session hold a QPointer and test m_closed,
 * because the owner may close or destroy the session while an answer is on its way.
 */
#include "calling/realtime/AblyRealtimeSession.h"

#include "foundation/api/APIError.h"
#include "foundation/core/TransportFailureText.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace ostrane {

namespace {

const QString kCallChanged = QStringLiteral("call_changed");
const QString kTenantChanged = QStringLiteral("tenant_changed");
const QString kCallsChanged = QStringLiteral("calls_changed");

struct GrantResult {
    std::optional<RealtimeAuthorization> grant;
    std::exception_ptr error;
};

/// Runs the owner's authorizer and hands its grant or its failure to `completion`.
QCoro::Task<> requestGrant(CallingRealtime::Authorize authorize, std::function<void(GrantResult)> completion)
{
    // The authorizer is a by-value parameter, so the coroutine keeps its own copy while it waits.
    // Either the grant or the error is set at the end.
    GrantResult result;
    try {
        result.grant = co_await authorize();
    } catch (...) {
        result.error = std::current_exception();
    }
    completion(std::move(result));
}

// All or nothing: ["a", 3] gives an empty list, not ["a"].
QStringList projectionsOf(const std::optional<QJsonObject> &data)
{
    if (!data)
        return {};
    const QJsonValue value = data->value(u"projections");
    if (!value.isArray())
        return {};
    QStringList projections;
    for (const auto &item : value.toArray()) {
        if (!item.isString())
            return {};
        projections.append(item.toString());
    }
    return projections;
}

} // namespace

AblyRealtimeSession::AblyRealtimeSession(RealtimeClientOptions options, std::shared_ptr<SyncScheduler> scheduler,
                                         Handlers handlers)
    : m_options(std::move(options))
    , m_scheduler(std::move(scheduler))
    , m_handlers(std::move(handlers))
{
}

AblyRealtimeSession::~AblyRealtimeSession()
{
    close();
}

void AblyRealtimeSession::start(CallingRealtime::Authorize authorize)
{
    m_authorize = std::move(authorize);
    report(ChannelState::connecting, false);
    QPointer self(this);
    requestGrant(m_authorize, [self](GrantResult result) {
        if (!self || self->m_closed)
            return; // closed while the grant was on its way: no client, no handler
        if (!result.grant) {
            self->report(ChannelState::failed, false); // the owner decides when to try again
            return;
        }
        self->connectWith(*result.grant);
    });
}

void AblyRealtimeSession::connectWith(const RealtimeAuthorization &grant)
{
    // Disconnected before closing, so the old client's shutdown does not reach the owner as a
    // failure of the new one.
    if (m_realtime) {
        m_realtime->disconnect(this);
        m_realtime->close();
    }
    QPointer self(this);
    // Parented to the application, not to the session: after close() it lives on until its
    // CLOSE is answered (or times out), then deletes itself.
    m_realtime = new RealtimeConnection(
        m_options,
        [self](RealtimeConnection::TokenCompletion completion) {
            if (self)
                self->renewToken(std::move(completion));
        },
        *m_scheduler, QCoreApplication::instance());
    RealtimeConnection *realtime = m_realtime;
    // The lambda's context is the connection itself, so it still works after the session has
    // disconnected. It also keeps the scheduler alive, which the connection was handed by
    // reference. deleteLater() is needed because the object to delete is still emitting this
    // signal.
    connect(realtime, &RealtimeConnection::stateChanged, realtime,
            [realtime, keep = m_scheduler](const RealtimeConnection::StateChange &change) {
                if (change.current == RealtimeConnection::State::closed)
                    realtime->deleteLater();
            });
    connect(realtime, &RealtimeConnection::stateChanged, this, &AblyRealtimeSession::onConnectionState);
    realtime->useToken(grant.token); // the token only: its expiry is the service's business

    RealtimeChannel *channel = realtime->channel(grant.channel);
    connect(channel, &RealtimeChannel::stateChanged, this, &AblyRealtimeSession::onChannelState);
    channel->subscribe(kCallChanged, [self](const RealtimeMessage &message) {
        if (!self || self->m_closed)
            return;
        const QJsonValue callId = message.dataObject().value_or(QJsonObject()).value(u"call_id");
        self->m_handlers.onCallChanged(callId.isString() ? callId.toString() : QString());
    });
    channel->subscribe(kTenantChanged, [self](const RealtimeMessage &message) {
        if (self && !self->m_closed)
            self->m_handlers.onTenantChanged(projectionsOf(message.dataObject()));
    });
    if (m_handlers.onCallsChanged) {
        channel->subscribe(kCallsChanged, [self](const RealtimeMessage &message) {
            if (!self || self->m_closed)
                return;
            const std::optional<QJsonObject> data = message.dataObject();
            self->m_handlers.onCallsChanged(data ? std::optional(QJsonDocument(*data).toJson(QJsonDocument::Compact))
                                                 : std::nullopt);
        });
    }
    realtime->open();
    // If open() reports a state at once, the owner may close or destroy the session in that
    // handler. An attach made before the connection is up only marks the channel attaching; ATTACH
    // goes out when it connects.
    if (self && !m_closed)
        channel->attach();
}

// The answer does not pass through the session, so it may arrive after the session is gone.
void AblyRealtimeSession::renewToken(RealtimeConnection::TokenCompletion completion)
{
    if (m_closed)
        return;
    // The completion holds the connection weakly: a late answer for a closed one is dropped.
    requestGrant(m_authorize, [completion = std::move(completion)](GrantResult result) {
        completion(result.grant ? RealtimeTokenResult::success(result.grant->token)
                                : RealtimeTokenResult::failure(renewalError(result.error)));
    });
}

// Needs a non-null error, which requestGrant() provides when the grant is missing. A status of 401
// becomes 40140 with 403, while 503 becomes 50000 with 503. The first matching handler wins, so
// APIError must stay ahead of the broader ones.
RealtimeErrorInfo AblyRealtimeSession::renewalError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        if (apiError.status() < 500)
            return {40140, 403, apiError.description()};
        return {50000, apiError.status(), apiError.description()};
    } catch (const Error &other) {
        return {40170, 0, other.description()};
    } catch (const std::exception &other) {
        return {40170, 0, QString::fromLocal8Bit(other.what())};
    } catch (...) {
        return {40170, 0, QStringLiteral("The realtime grant request failed")};
    }
}

void AblyRealtimeSession::close()
{
    if (m_closed)
        return;
    // Set before anything else, so a callback reached during the steps below stays silent. A
    // second call, such as the destructor's after an explicit close(), stops at the test above.
    m_closed = true;
    if (RealtimeConnection *realtime = m_realtime.data()) {
        m_realtime.clear();
        realtime->disconnect(this);
        // Channels are children of the connection with signals of their own, which the disconnect
        // above does not cut.
        for (RealtimeChannel *channel : realtime->findChildren<RealtimeChannel *>())
            channel->disconnect(this);
        realtime->close();
    }
}

void AblyRealtimeSession::onConnectionState(const RealtimeConnection::StateChange &change)
{
    if (m_closed || change.previous == change.current)
        return;
    switch (change.current) {
    case RealtimeConnection::State::disconnected:
    case RealtimeConnection::State::suspended:
        report(ChannelState::reconnecting, false);
        break;
    // A closed state seen here does not come from close(), which disconnects first, so it counts
    // as a failure.
    case RealtimeConnection::State::closed:
    case RealtimeConnection::State::failed:
        // Stored before the report, so an owner that reads refusal() from its handler, for
        // instance through ChannelRetry::after(), finds it set.
        if (change.reason && change.reason->isUntrustedServer())
            m_refusal = transportFailureText(QNetworkReply::SslHandshakeFailedError);
        report(ChannelState::failed, false);
        break;
    default:
        break;
    }
}

// Unlike onConnectionState(), this lets a change from attached to attached through: the channel
// sends it when continuity was lost, and the owner hears attached with resumed false.
void AblyRealtimeSession::onChannelState(const RealtimeChannel::StateChange &change)
{
    if (m_closed)
        return;
    switch (change.current) {
    case RealtimeChannel::State::attaching:
        report(ChannelState::connecting, false);
        break;
    case RealtimeChannel::State::attached: {
        // The first attachment of a session never counts as resumed.
        const bool resumed = m_attachedBefore && change.resumed;
        m_attachedBefore = true;
        report(ChannelState::attached, resumed);
        break;
    }
    case RealtimeChannel::State::detached:
    case RealtimeChannel::State::suspended:
        report(ChannelState::reconnecting, false);
        break;
    case RealtimeChannel::State::failed:
        report(ChannelState::failed, false);
        break;
    default:
        break;
    }
}

// The one way to onState: an empty handler is allowed, and nothing is passed on after closing.
void AblyRealtimeSession::report(ChannelState state, bool resumed) const
{
    if (!m_closed && m_handlers.onState)
        m_handlers.onState(state, resumed);
}

} // namespace ostrane
