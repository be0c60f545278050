/*
 * Serves note cards to a view by role, with the names QML binds to.
 */
#include "phone/notes/CallNoteCardsModel.h"

namespace ostrane {

QVariant CallNoteCardsModel::data(const QModelIndex &index, int role) const
{
    const CallNoteCard *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case IdRole:
        return row->id;
    case BylineRole:
        return row->byline;
    // Views that ask only for the standard display text get the note's body.
    case Qt::DisplayRole:
    case BodyRole:
        return row->body;
    default:
        return {};
    }
}

QHash<int, QByteArray> CallNoteCardsModel::roleNames() const
{
    return {{IdRole, "noteId"}, {BylineRole, "byline"}, {BodyRole, "body"}};
}

} // namespace ostrane
