// The coordinator's side of offers: ringing for them, answering and declining the ringing one
// from a command, and the answer's claim. The offers themselves are the IncomingOffers part.

#include "coordinator/MacCallCoordinator.h"

#include "calling/audio/AudioChoice.h"
#include "calling/audio/Ringer.h"
#include "calling/audio/Ringtone.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/model/CallList.h"
#include "coordinator/offers/IncomingOffers.h"
#include "foundation/core/Detach.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"
#include "foundation/pipeline/EnvelopeReader.h"

#include <QCoreApplication>
#include <QSettings>

namespace ostrane {

namespace {

QString answeringCallPath(const QString &callId, const QString &action)
{
    return QStringLiteral("calls/") + pathSegment(callId) + u'/' + action;
}

} // namespace

// ---- offers ----------------------------------------------------------------------------------

void MacCallCoordinator::updateRinging()
{
    if (!ringingOffer()) {
        m_ringer->stop();
        m_ringer->stopCallWaitingBeep();
        return;
    }
    QSettings settings;
    const AudioChoice choice = AudioChoice::load(settings, m_services.reverseDomain);
    if (!CallList::current(m_calls)) {
        m_ringer->stopCallWaitingBeep();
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
    APIRequest request{.path = answeringCallPath(json::uuidText(id), QStringLiteral("answer")),
                       .method = QStringLiteral("POST")};
    const QByteArray reply = co_await client.request(std::move(request));
    co_return decodeEnvelope<MobileCall>(reply);
}

void MacCallCoordinator::clearAnswering()
{
    setAnswering(std::nullopt);
}

void MacCallCoordinator::answerRinging()
{
    if (const auto offer = ringingOffer())
        detach(answerHeld(*offer));
}

} // namespace ostrane
