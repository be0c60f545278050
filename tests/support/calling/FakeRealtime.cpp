/*
 * Plays the realtime service for tests with plain callbacks instead of a connection. Opening makes
 * a channel that holds the caller's callbacks, hands back a session that can close it, then
 * reports connecting and runs the authorizer. The fake owns the channels while sessions and
 * pending grants hold them weakly, so a closed channel can still be inspected. Once the closed
 * flag is set, nothing more is delivered or recorded.
 */
#include "support/calling/FakeRealtime.h"

#include <stdexcept>

namespace ostrane::test {

namespace {

class FakeSession : public RealtimeSession
{
public:
    explicit FakeSession(std::function<void()> closeChannel)
        : m_closeChannel(std::move(closeChannel))
    {
    }
    // Dropping the session closes the channel just as an explicit close() does.
    ~FakeSession() override { close(); }
    void close() override
    {
        // The callback is emptied before it runs, so close() followed by the destructor closes the
        // channel only once.
        if (m_closeChannel)
            std::exchange(m_closeChannel, {})();
    }

private:
    std::function<void()> m_closeChannel;
};

// Runs one authorizer call to its end; the channel is held weakly, so a test that drops the
// fake while a grant is outstanding leaves nothing behind.
QCoro::Task<> runAuthorize(
    CallingRealtime::Authorize authorize, std::weak_ptr<FakeRealtime::Channel> weak,
    std::function<void(FakeRealtime::Channel &, std::optional<RealtimeAuthorization>, std::exception_ptr)> finish)
{
    // The arguments are taken by value because they must outlive a suspension in the authorizer.
    std::optional<RealtimeAuthorization> grant;
    std::exception_ptr failure;
    try {
        grant = co_await authorize();
    } catch (...) {
        failure = std::current_exception();
    }
    if (const auto channel = weak.lock())
        finish(*channel, std::move(grant), failure);
}

} // namespace

std::unique_ptr<RealtimeSession> FakeRealtime::open(Authorize authorize, CallChanged onCallChanged,
                                                    StateChanged onState, TenantChanged onTenantChanged,
                                                    CallsChanged onCallsChanged)
{
    auto channel = std::make_shared<Channel>();
    channel->m_authorize = std::move(authorize);
    channel->m_onCallChanged = std::move(onCallChanged);
    channel->m_onState = std::move(onState);
    channel->m_onTenantChanged = std::move(onTenantChanged);
    channel->m_onCallsChanged = std::move(onCallsChanged);
    m_channels.append(channel);

    // The weak pointer lets a session outlive the fake: closing it then does nothing.
    auto session = std::make_unique<FakeSession>([weak = std::weak_ptr(channel)] {
        if (const auto c = weak.lock())
            c->m_closed = true;
    });
    // Connecting goes out first because an authorizer that fails without suspending reports failed
    // before authorize() returns.
    channel->reportState(ChannelState::connecting);
    channel->authorize(true);
    return session;
}

FakeRealtime::Channel &FakeRealtime::latest() const
{
    if (m_channels.isEmpty())
        throw std::logic_error("FakeRealtime: no channel was opened");
    return *m_channels.last();
}

void FakeRealtime::Channel::authorize(bool connecting)
{
    if (m_closed)
        return;
    // weak_from_this() gives a usable pointer only because open() creates each channel with
    // make_shared.
    runAuthorize(
        m_authorize, weak_from_this(),
        [connecting](Channel &channel, std::optional<RealtimeAuthorization> grant, std::exception_ptr failure) {
            // The session may have closed while the authorizer was waiting; its late result is
            // then dropped, whether grant or failure.
            if (channel.m_closed)
                return;
            if (grant) {
                channel.m_grants.append(*grant);
                return;
            }
            channel.m_failures.append(std::move(failure));
            // A failed first grant means no connection at all; a failed renewal goes
            // to the service, which reports what it makes of it through states.
            if (connecting)
                channel.reportState(ChannelState::failed);
        });
}

void FakeRealtime::Channel::reportState(ChannelState state, bool resumed)
{
    if (!m_closed && m_onState)
        m_onState(state, resumed);
}

void FakeRealtime::Channel::sendCallChanged(const QString &callId)
{
    if (!m_closed && m_onCallChanged)
        m_onCallChanged(callId);
}

void FakeRealtime::Channel::sendTenantChanged(const QStringList &projections)
{
    if (!m_closed && m_onTenantChanged)
        m_onTenantChanged(projections);
}

void FakeRealtime::Channel::sendCallsChanged(const std::optional<QByteArray> &data)
{
    // The calls callback is optional in open(), so an empty one means the message is dropped.
    if (!m_closed && m_onCallsChanged)
        m_onCallsChanged(data);
}

void FakeRealtime::Channel::renew()
{
    // Passing false means that a failure is only added to failures(), with no state change.
    authorize(false);
}

} // namespace ostrane::test
