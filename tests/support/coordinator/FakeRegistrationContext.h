#pragma once

#include "calling/telemetry/QualityStore.h"
#include "coordinator/registration/RegistrationContext.h"
#include "foundation/session/QuorvelSession.h"
#include "support/coordinator/FakeMicrophone.h"

#include <QPointer>
#include <QStringList>

namespace ostrane::test {

/// What the registration sees of its owner, as plain values a test sets and reads: no
/// coordinator and no incoming loop behind it, only the counts of the loop's starts and stops
/// and the calls it was asked to end. The test keeps the microphone and the quality store alive.
class FakeRegistrationContext final : public coordinator::RegistrationContext
{
public:
    FakeRegistrationContext(FakeMicrophone &microphone, QualityStore &quality)
        : m_microphone(microphone)
        , m_quality(quality)
    {
    }

    QPointer<QuorvelSession> bound;
    bool fakeMicrophone = false;
    QHash<QString, std::shared_ptr<coordinator::LiveCall>> liveCalls;
    int incomingStarts = 0;
    int incomingStops = 0;
    QStringList ended;

    QuorvelSession *session() const override { return bound; }
    void setSession(QuorvelSession *session) override { bound = session; }
    bool allowLocalHTTP() const override { return true; }
    bool fakes() const override { return fakeMicrophone; }
    MicrophoneAccess &microphoneAccess() const override { return m_microphone; }
    QualityStore &qualityStore() const override { return m_quality; }
    void startIncoming() override { ++incomingStarts; }
    void stopIncoming() override { ++incomingStops; }
    const QHash<QString, std::shared_ptr<coordinator::LiveCall>> &lives() const override { return liveCalls; }
    void endCall(QString callId, CallState::EndedBy) override { ended.append(callId); }

private:
    FakeMicrophone &m_microphone;
    QualityStore &m_quality;
};

} // namespace ostrane::test
