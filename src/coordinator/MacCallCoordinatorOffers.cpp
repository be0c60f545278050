// The coordinator's side of offers: ringing for them, answering and declining the ringing one
// from a command, and the answer's claim. The offers themselves are the IncomingOffers part.

#include "coordinator/MacCallCoordinator.h"

#include "calling/audio/AudioChoice.h"
#include "calling/audio/Ringer.h"
#include "calling/audio/Ringtone.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/model/CallList.h"
#include "coordinator/calls/CallLifecycle.h"
#include "coordinator/offers/IncomingOffers.h"
#include "foundation/core/Detach.h"

#include <QCoreApplication>
#include <QSettings>

namespace ostrane {

// ---- offers ----------------------------------------------------------------------------------

void MacCallCoordinator::updateRinging()
{
    // Both sounds are stopped when no offer rings, so an answered or declined call leaves neither
    // playing.
    if (!ringingOffer()) {
        m_ringer->stop();
        m_ringer->stopCallWaitingBeep();
        return;
    }
    QSettings settings;
    const AudioChoice choice = AudioChoice::load(settings, m_services.reverseDomain);
    // Each branch stops the other sound before starting its own, so the ringtone and the
    // call-waiting beep do not overlap. A current call selects the beep.
    if (!CallList::current(calls())) {
        m_ringer->stopCallWaitingBeep();
        // Without a chosen ring device the ringtone plays on the call output device.
        m_ringer->ring(Ringtone::find(choice.ringtone).id, choice.ring ? choice.ring : choice.output);
    } else {
        m_ringer->stop();
        m_ringer->startCallWaitingBeep(choice.output);
    }
}

void MacCallCoordinator::declineRinging()
{
    if (const auto offer = ringingOffer())
        decline(offer->id);
}

QCoro::Task<MobileCall> MacCallCoordinator::claimAnswer(APIClient client, QUuid id)
{
    return coordinator::CallLifecycle::claimAnswer(std::move(client), id);
}

void MacCallCoordinator::clearAnswering()
{
    setAnswering(std::nullopt);
}

void MacCallCoordinator::answerRinging()
{
    // The task is detached, so this returns before the answer is decided. answerHeld takes the
    // offer by value, which keeps it valid after this local copy is gone.
    if (const auto offer = ringingOffer())
        detach(m_lifecycle->answerHeld(*offer));
}

} // namespace ostrane
