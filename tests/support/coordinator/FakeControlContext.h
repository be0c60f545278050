#pragma once

#include "coordinator/control/ControlContext.h"
#include "foundation/session/QuorvelSession.h"
#include "support/coordinator/ActiveCallList.h"
#include "ui/toasts/MacToasts.h"

#include <QDateTime>
#include <QPointer>

namespace ostrane::test {

/// What call control sees of its owner, as plain values a test sets and reads: the call list
/// (call events change it as the lifecycle would), the live calls, the registration and session,
/// and the calls it asked to end. No call is placed, held, resumed or keyed here. The test keeps
/// the scheduler alive.
class FakeControlContext final : public coordinator::ControlContext
{
public:
    explicit FakeControlContext(SyncScheduler &scheduler)
        : m_scheduler(scheduler)
    {
    }

    QList<CallEntry> callList;
    QHash<QString, std::shared_ptr<coordinator::LiveCall>> liveCalls;
    QPointer<QuorvelSession> signedIn;
    std::optional<CallingDeviceRecord> registration;
    bool deviceUsable = true;
    QPointer<MacToasts> shown;
    QList<std::pair<QString, CallState::EndedBy>> ended;

    /// An active call of this computer, live here with its own client.
    void addActiveCall(const QString &id, const QString &name, const APIClient &client)
    {
        liveCalls.insert(id, std::make_shared<coordinator::LiveCall>(id, client));
        callList = withActiveCall(callList, id, name);
    }

    const QList<CallEntry> &calls() const override { return callList; }
    const QHash<QString, std::shared_ptr<coordinator::LiveCall>> &lives() const override { return liveCalls; }
    bool isLive(const std::shared_ptr<coordinator::LiveCall> &call) const override
    {
        return call && liveCalls.value(call->id) == call;
    }
    void recordCallEvent(const CallEvent &event) override
    {
        callList = CallList::reduce(callList, CallList::Event{event}, QDateTime::currentDateTimeUtc());
    }
    QCoro::Task<> placeCall(QString, CallParty, std::optional<coordinator::Admission>, QStringList,
                            std::optional<coordinator::Listening>) override
    {
        co_return;
    }
    bool startOutgoing(coordinator::OutgoingCall) override { return false; }
    QCoro::Task<bool> hold(QString) override { co_return false; }
    QCoro::Task<bool> resume(QString) override { co_return false; }
    void endCall(QString callId, CallState::EndedBy by) override { ended.append({callId, by}); }
    void sendDigit(const QString &, const QString &) override {}
    bool hasUsableDevice() const override { return deviceUsable; }
    const std::optional<CallingDeviceRecord> &device() const override { return registration; }
    QuorvelSession *session() const override { return signedIn; }
    SyncScheduler &scheduler() const override { return m_scheduler; }
    MacToasts *toasts() const override { return shown; }

private:
    SyncScheduler &m_scheduler;
};

} // namespace ostrane::test
