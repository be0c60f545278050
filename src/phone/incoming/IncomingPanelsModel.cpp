#include "phone/incoming/IncomingPanelsModel.h"

namespace ostrane {

QVariant IncomingPanelsModel::data(const QModelIndex &index, int role) const
{
    const Panel *at = rowAt(index);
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
        return panel.canAnswer;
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
            {CanAnswerRole, "canAnswer"}};
}

} // namespace ostrane
