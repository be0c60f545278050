/*
 * Turns each incoming panel into the values a view reads by role. data looks up the row, then
 * answers from the panel itself or, for the answer button and the strip's words, from its optional
 * waiting part. roleNames gives the same roles the names that QML delegates bind to, so a new role
 * needs an entry in both methods.
 */
#include "phone/incoming/IncomingPanelsModel.h"

namespace ostrane {

QVariant IncomingPanelsModel::data(const QModelIndex &index, int role) const
{
    const Panel *at = rowAt(index);
    // An index without a row gives an invalid QVariant.
    if (!at)
        return {};
    const Panel &panel = *at;
    switch (role) {
    case OfferIdRole:
        return panel.id;
    case PhaseTitleRole:
        return panel.phaseTitle;
    case RingingRole:
        return panel.ringing;
    case CallingRole:
        return panel.calling;
    case TitleRole:
        return panel.title;
    case DetailRole:
        return panel.detail;
    case AnsweringThisRole:
        return panel.answeringThis;
    case CanDeclineRole:
        return panel.canDecline;
    case CanAnswerRole:
        // Waiting wins outright when present: panel.canAnswer true with waiting->canAnswer false
        // gives false.
        return panel.waiting ? panel.waiting->canAnswer : panel.canAnswer;
    case WaitingRole:
        return panel.waiting.has_value();
    case WaitingTagRole:
        // The empty string keeps the role's type a QString when nothing waits.
        return panel.waiting ? panel.waiting->tag : QString();
    case ConsequenceRole:
        return panel.waiting ? panel.waiting->consequence : QString();
    case ListeningRole:
        // The presence test comes first, since waiting must not be dereferenced while empty.
        return panel.waiting && panel.waiting->listening;
    case AnswerLabelRole:
        return panel.waiting ? panel.waiting->answerLabel : QStringLiteral("Answer");
    case CanEndAndAnswerRole:
        return panel.waiting && panel.waiting->canEndAndAnswer;
    default:
        return {};
    }
}

QHash<int, QByteArray> IncomingPanelsModel::roleNames() const
{
    return {{OfferIdRole, "offerId"},
            {PhaseTitleRole, "phaseTitle"},
            {RingingRole, "ringing"},
            {CallingRole, "calling"},
            {TitleRole, "title"},
            {DetailRole, "detail"},
            {AnsweringThisRole, "answeringThis"},
            {CanDeclineRole, "canDecline"},
            {CanAnswerRole, "canAnswer"},
            {WaitingRole, "waiting"},
            {WaitingTagRole, "waitingTag"},
            {ConsequenceRole, "consequence"},
            {ListeningRole, "listening"},
            {AnswerLabelRole, "answerLabel"},
            {CanEndAndAnswerRole, "canEndAndAnswer"}};
}

} // namespace ostrane
