/*
 * Works out the strip for an offer that rings during a current call. The result turns on two
 * questions: whether the current call is a listen session, which answering ends instead of
 * holding, and whether an offer is already being answered, which switches both buttons off.
 */
#include "phone/incoming/CallWaiting.h"

#include "calling/words/CallBarWords.h"
#include "coordinator/NewCallNotice.h"

namespace ostrane {

std::optional<CallWaiting> CallWaiting::make(const coordinator::Offer &offer, const std::optional<QString> &answering,
                                             const QHash<QString, QString> &dialed, const CallList::Entries &calls,
                                             const QHash<QString, coordinator::Listening> &listens)
{
    const std::optional<CallEntry> current = CallList::current(calls);
    if (offer.phase != CallBarWords::IncomingPhase::ringing || !current)
        return std::nullopt;
    CallWaiting strip;
    // A caller missing from `dialed` gets the tag without the number dialled.
    const auto called = dialed.constFind(offer.id);
    strip.tag = CallBarWords::callWaiting(called != dialed.cend() ? std::optional(*called) : std::nullopt);
    strip.listening = coordinator::isListening(listens, *current);
    if (strip.listening) {
        strip.consequence =
            QStringLiteral("Answering ends listening to ") + listens.value(current->id).name + QLatin1Char('.');
    } else {
        strip.consequence = QStringLiteral("Hold and answer puts ") + current->party.name + QStringLiteral(" on hold.");
    }
    // An empty `answering` equals no id, so the label changes only for the offer being answered;
    // the strips of other offers keep theirs.
    const bool answeringThis = answering == offer.id;
    if (answeringThis)
        strip.answerLabel = QStringLiteral("Connecting…");
    else
        strip.answerLabel = strip.listening ? QStringLiteral("Answer") : QStringLiteral("Hold & answer");
    // A call still being set up or being transferred cannot be held to make way.
    strip.canAnswer = !answering && (strip.listening || CallList::currentActiveWithoutTransfer(calls));
    // Ending needs no hold, so this can be true for a call in transfer while `canAnswer` is false.
    strip.canEndAndAnswer = !strip.listening && !answering;
    return strip;
}

} // namespace ostrane
