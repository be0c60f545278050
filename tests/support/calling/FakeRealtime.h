#pragma once

#include "calling/realtime/CallingRealtime.h"

#include <QList>

#include <exception>
#include <memory>

namespace ostrane::test {

/// A CallingRealtime without a network: it keeps the contract of the real client (reports
/// `connecting` before open() returns, runs the authorizer, reports `failed` when the first
/// grant fails, sends nothing once closed) and lets the test play the service's part: state
/// changes, messages and token renewals.
class FakeRealtime : public CallingRealtime
{
public:
    /// One opened subscription as the test sees it.
    class Channel : public std::enable_shared_from_this<Channel>
    {
    public:
        bool isClosed() const { return m_closed; }
        /// The grants the authorizer gave, first the connecting one, then every renewal.
        const QList<RealtimeAuthorization> &grants() const { return m_grants; }
        /// The failures the authorizer threw.
        const QList<std::exception_ptr> &failures() const { return m_failures; }
        bool subscribesCallsChanged() const { return bool(m_onCallsChanged); }

        /// The service's side; each does nothing once the channel is closed.
        void reportState(ChannelState state, bool resumed = false);
        void sendCallChanged(const QString &callId);
        void sendTenantChanged(const QStringList &projections);
        void sendCallsChanged(const std::optional<QByteArray> &data);
        /// Asks the authorizer for a new token, as the service does before the old one expires.
        void renew();

    private:
        friend class FakeRealtime;
        void authorize(bool connecting);

        bool m_closed = false;
        QList<RealtimeAuthorization> m_grants;
        QList<std::exception_ptr> m_failures;
        Authorize m_authorize;
        CallChanged m_onCallChanged;
        StateChanged m_onState;
        TenantChanged m_onTenantChanged;
        CallsChanged m_onCallsChanged;
    };

    std::unique_ptr<RealtimeSession> open(Authorize authorize, CallChanged onCallChanged, StateChanged onState,
                                          TenantChanged onTenantChanged, CallsChanged onCallsChanged = {}) override;

    /// Every channel opened so far, oldest first.
    const QList<std::shared_ptr<Channel>> &channels() const { return m_channels; }
    /// The newest channel; fails the test (throws) when none was opened.
    Channel &latest() const;

private:
    QList<std::shared_ptr<Channel>> m_channels;
};

} // namespace ostrane::test
