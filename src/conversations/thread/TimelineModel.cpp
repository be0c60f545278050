/*
 * Serves timeline rows to QML by role. A view learns the names from roleNames() and then asks
 * data() for one field at a time, so a new role needs an entry in both.
 */
#include "conversations/thread/TimelineModel.h"

namespace ostrane {

QVariant TimelineModel::data(const QModelIndex &index, int role) const
{
    // No row for the index gives an invalid QVariant.
    const TimelineRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case EntryIdRole:
        return row->id;
    case IsNoteRole:
        return row->isNote;
    case ItemIdRole:
        return row->itemId;
    case OutboundRole:
        return row->outbound;
    case OwnRole:
        return row->own;
    case AutomaticRole:
        return row->automatic;
    case SenderRole:
        return row->sender;
    case BodyRole:
        return row->body;
    case MetaRole:
        return row->meta;
    case FailureRole:
        return row->failure;
    case FailedRole:
        return row->failed;
    case MediaRole:
        return row->media;
    case HeadingRole:
        return row->heading;
    case CanDeleteRole:
        return row->canDelete;
    // The roles start at Qt::UserRole, so Qt's built-in ones, such as Qt::DisplayRole, end up here
    // and yield nothing.
    default:
        return {};
    }
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    return {
        {EntryIdRole, "entryId"}, {IsNoteRole, "isNote"},       {ItemIdRole, "itemId"}, {OutboundRole, "outbound"},
        {OwnRole, "own"},         {AutomaticRole, "automatic"}, {SenderRole, "sender"}, {BodyRole, "body"},
        {MetaRole, "meta"},       {FailureRole, "failure"},     {FailedRole, "failed"}, {MediaRole, "media"},
        {HeadingRole, "heading"}, {CanDeleteRole, "canDelete"},
    };
}

} // namespace ostrane
