#pragma once

#include "calling/model/CallState.h"
#include "coordinator/LiveCall.h"

#include <QHash>
#include <QString>

#include <memory>

namespace ostrane {
class MicrophoneAccess;
class QualityStore;
class QuorvelSession;
} // namespace ostrane

namespace ostrane::coordinator {

/// What the registration needs of the coordinator that owns it: the session it binds, the
/// services it was made with, the incoming loop it starts and stops, and the calls it ends when
/// the registration goes.
class RegistrationContext
{
public:
    virtual ~RegistrationContext() = default;

    virtual QuorvelSession *session() const = 0;
    virtual void setSession(QuorvelSession *session) = 0;
    /// Registration servers may be plain HTTP on loopback (tests).
    virtual bool allowLocalHTTP() const = 0;
    /// The microphone counts as granted without asking.
    virtual bool fakes() const = 0;
    virtual MicrophoneAccess &microphoneAccess() const = 0;
    virtual QualityStore &qualityStore() const = 0;
    virtual void startIncoming() = 0;
    virtual void stopIncoming() = 0;
    virtual const QHash<QString, std::shared_ptr<LiveCall>> &lives() const = 0;
    virtual void endCall(QString callId, CallState::EndedBy by) = 0;
};

} // namespace ostrane::coordinator
