// The coordinator's calls: carried out by the call lifecycle part, and the choice of ending a
// call outside the call screen, which asks call control first.

#include "coordinator/MacCallCoordinator.h"

#include "calling/conference/ConferenceRoom.h"
#include "calling/endpoint/MobileCall.h"
#include "coordinator/calls/CallLifecycle.h"

namespace ostrane {

// Not a coroutine itself: nothing is awaited here, so the caller gets the lifecycle part's own
// task and awaits that directly. The other forwarders here that return a task work the same way.
QCoro::Task<> MacCallCoordinator::answer(QString offerId)
{
    return m_lifecycle->answer(std::move(offerId));
}

QCoro::Task<> MacCallCoordinator::endAndAnswer(QString offerId)
{
    return m_lifecycle->endAndAnswer(std::move(offerId));
}

QCoro::Task<> MacCallCoordinator::holdAndAnswer(QString offerId)
{
    return m_lifecycle->holdAndAnswer(std::move(offerId));
}

QCoro::Task<bool> MacCallCoordinator::holdForAnswer()
{
    return m_lifecycle->holdForAnswer();
}

QCoro::Task<> MacCallCoordinator::placeCall(QString to, CallParty party, std::optional<Admission> admission,
                                            QStringList rings, std::optional<Listening> listening,
                                            std::function<void()> onStarted)
{
    // The arguments are moved on, the callback included, so none of them may be read here after
    // this call.
    return m_lifecycle->placeCall(std::move(to), std::move(party), std::move(admission), std::move(rings),
                                  std::move(listening), std::move(onStarted));
}

QCoro::Task<bool> MacCallCoordinator::hold(QString callId)
{
    return m_lifecycle->hold(std::move(callId));
}

QCoro::Task<bool> MacCallCoordinator::resume(QString callId)
{
    return m_lifecycle->resume(std::move(callId));
}

QCoro::Task<> MacCallCoordinator::swap(QString callId)
{
    return m_lifecycle->swap(std::move(callId));
}

// Makes no conference check of its own: a caller that must not close a room for everyone goes
// through endCallOrAsk, which comes here once nothing stands against ending.
void MacCallCoordinator::endCall(QString callId, CallState::EndedBy by)
{
    m_lifecycle->endCall(std::move(callId), by);
}

// Decides from the room state already held here, without asking the server. For a call in a room
// whose hang-up ends it for everyone, the answer is true and endCall is not reached, so the caller
// must end the call itself after the choice. For a call in no room, endCall runs and the answer is
// false.
bool MacCallCoordinator::endCallOrAsk(const QString &callId)
{
    if (rooms().contains(callId)) {
        // A call can be listed in rooms before roomViews has an entry for it; it is then ended
        // without a question.
        const auto view = roomViews().constFind(callId);
        if (view != roomViews().cend() && ConferenceRoom::hangUpEndsForEveryone(*view))
            return true;
    }
    endCall(callId, CallState::EndedBy::you);
    return false;
}

void MacCallCoordinator::dismiss(QString callId)
{
    m_lifecycle->dismiss(std::move(callId));
}

bool MacCallCoordinator::setMuted(QString callId, bool muted)
{
    return m_lifecycle->setMuted(std::move(callId), muted);
}

void MacCallCoordinator::toggleMute()
{
    m_lifecycle->toggleMute();
}

void MacCallCoordinator::sendDigit(const QString &callId, const QString &key)
{
    m_lifecycle->sendDigit(callId, key);
}

void MacCallCoordinator::chooseMicrophone(std::optional<QString> uid)
{
    m_lifecycle->chooseMicrophone(std::move(uid));
}

void MacCallCoordinator::chooseSpeaker(std::optional<QString> uid)
{
    m_lifecycle->chooseSpeaker(std::move(uid));
}

void MacCallCoordinator::playTestSound()
{
    m_lifecycle->playTestSound();
}

void MacCallCoordinator::previewRingtone(QString ringtoneId)
{
    m_lifecycle->previewRingtone(std::move(ringtoneId));
}

void MacCallCoordinator::stopRingtonePreview()
{
    m_lifecycle->stopRingtonePreview();
}

void MacCallCoordinator::noteNetwork(const std::optional<QString> &kind)
{
    m_lifecycle->noteNetwork(kind);
}

// Carries no reading, unlike noteNetwork, so the lifecycle part has to get the current power state
// itself.
void MacCallCoordinator::notePower()
{
    m_lifecycle->notePower();
}

} // namespace ostrane
