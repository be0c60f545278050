/*
 * Runs a subscription as a small state machine around one session at a time. start() leads to
 * open(), whose callbacks carry the generation they were made for; handleState() passes states on
 * and, after a failure, closes the session and sets a timer that calls open() again. Handlers may
 * stop or delete the channel while it is calling them, so the code checks a QPointer, m_stopped or
 * the generation before it goes on.
 */
#include "team/channel/TenantChannel.h"

#include "calling/realtime/ChannelRetry.h"
#include "calling/realtime/RealtimeSession.h"
#include "calling/timing/SyncScheduler.h"
#include "calling/timing/SyncTimer.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ostrane {

Q_LOGGING_CATEGORY(lcTenantChannel, "ostrane.team.channel")

namespace {

// Tells a lasting refusal from a passing failure: 403 gives true, while 408, 429 and 503 give
// false and leave the channel running.
bool refusesGrant(const APIError &error)
{
    return error.status() >= 400 && error.status() < 500 && error.status() != 408 && error.status() != 429;
}

} // namespace

TenantChannel::TenantChannel(std::shared_ptr<CallingRealtime> adapter, CallingRealtime::Authorize authorize,
                             std::shared_ptr<SyncScheduler> scheduler, Handlers handlers, QObject *parent)
    : QObject(parent)
    , m_adapter(std::move(adapter))
    , m_authorize(std::move(authorize))
    , m_scheduler(std::move(scheduler))
    , m_handlers(std::move(handlers))
{
}

TenantChannel::~TenantChannel()
{
    if (m_reconnectTimer)
        m_reconnectTimer->invalidate();
    if (m_session)
        m_session->close();
}

void TenantChannel::start()
{
    if (!m_stopped)
        return;
    // Clearing the losses here makes a restarted channel begin again with the shortest wait.
    m_stopped = false;
    m_losses = 0;
    open();
}

void TenantChannel::stop()
{
    if (m_stopped)
        return;
    // Set before close(), so that a report made while the session closes fails isCurrent() and is
    // dropped.
    m_stopped = true;
    close();
    if (m_handlers.onState)
        m_handlers.onState(false, false);
}

// Static, with the pointer passed by value, because the channel can be destroyed while the
// coroutine is suspended; the arguments live on in the coroutine's frame.
QCoro::Task<RealtimeAuthorization> TenantChannel::authorizeFor(QPointer<TenantChannel> self, quint64 generation)
{
    if (!self)
        throw CancelledError(); // the channel is gone: nothing asks for its grants any more
    // A local copy, so that the function being awaited does not go away with the channel.
    auto authorize = self->m_authorize;
    try {
        co_return co_await authorize();
    } catch (const APIError &error) {
        // The refusal still answers the client's token request; only the current session stops.
        if (self && refusesGrant(error) && self->isCurrent(generation))
            self->stop();
        throw;
    }
}

void TenantChannel::open()
{
    m_reconnectTimer.reset(); // it has fired, or there was none
    if (m_stopped)
        return;
    // The first open takes generation 1, a close moves it to 2 and the next open takes 3, so
    // callbacks holding 1 no longer match.
    const quint64 g = ++m_generation;
    QPointer self(this);
    CallingRealtime::CallsChanged onCallsChanged;
    if (m_handlers.onCallsChanged) {
        onCallsChanged = [self, g, handler = m_handlers.onCallsChanged](const std::optional<QByteArray> &data) {
            if (self && self->isCurrent(g))
                handler(data.value_or(QByteArray()));
        };
    }
    auto session = m_adapter->open([self, g] { return authorizeFor(self, g); }, [](const QString &) {},
                                   [self, g](ChannelState state, bool resumed) {
                                       if (self && self->isCurrent(g))
                                           self->handleState(state, resumed);
                                   },
                                   [self, g](const QStringList &kinds) {
                                       if (self && self->isCurrent(g) && self->m_handlers.onHint)
                                           self->m_handlers.onHint(kinds);
                                   },
                                   std::move(onCallsChanged));
    // The adapter may report before open() returns, and a handler may then delete this channel; no
    // member can be touched after that.
    if (!self)
        return;
    if (m_stopped || m_generation != g) {
        // A report during open() stopped or failed the channel: this session is already over.
        session->close();
        return;
    }
    m_session = std::move(session);
}

void TenantChannel::close()
{
    // Moved on before the session is closed, so its closing reports already count as old.
    ++m_generation;
    if (m_reconnectTimer)
        m_reconnectTimer->invalidate();
    m_reconnectTimer.reset();
    if (m_session) {
        // Moved out first: closing may call back into this channel.
        auto session = std::move(m_session);
        session->close();
    }
}

void TenantChannel::handleState(ChannelState state, bool resumed)
{
    const auto report = [this](bool attached, bool resumedFlag) {
        if (m_handlers.onState)
            m_handlers.onState(attached, resumedFlag);
    };
    switch (state) {
    case ChannelState::connecting:
    case ChannelState::reconnecting:
        report(false, false);
        return;
    case ChannelState::attached:
        m_losses = 0;
        report(true, resumed);
        return;
    case ChannelState::failed: {
        // Asked before close() lets the session go. m_session is still null when the failure is
        // reported from inside open().
        const ChannelRetry next = ChannelRetry::after(m_session.get(), m_losses);
        if (next.refusal) {
            qCWarning(lcTenantChannel) << "the realtime service was refused for good:" << *next.refusal;
            stop();
            return;
        }
        QPointer self(this);
        report(false, false);
        // The report above may have deleted or stopped the channel, and then no reopening may be
        // planned.
        if (!self || m_stopped)
            return;
        // Raised after the wait was chosen, so the first failure is looked up with 0 losses.
        ++m_losses;
        close();
        // Stored after close(), which would invalidate and drop a timer set earlier.
        m_reconnectTimer = m_scheduler->after(next.wait, [self] {
            if (self)
                self->open();
        });
        return;
    }
    }
}

} // namespace ostrane
