/*
 * Serves the rows of one day to QML, one role per field of VoicemailRow. The rows arrive through
 * setRows(), called by VoicemailDaysModel::setDays(), and the texts are already formatted, so
 * nothing is computed here.
 */
#include "mailbox/list/VoicemailRowsModel.h"

namespace ostrane {

QVariant VoicemailRowsModel::data(const QModelIndex &index, int role) const
{
    // rowAt() gives null when there is no row for the index; the view then gets an invalid
    // QVariant.
    const VoicemailRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case MessageIdRole:
        return row->id;
    case BoxIdRole:
        return row->boxId;
    case CallerNameRole:
        return row->callerName;
    case CallerIdNameRole:
        return row->callerIdName;
    case IsNewRole:
        return row->isNew;
    case PlaceRole:
        return row->place;
    case TimeTextRole:
        return row->timeText;
    case DetailLineRole:
        return row->detailLine;
    case PreviewRole:
        return row->preview;
    case NumberRole:
        return row->number;
    case SavedContactIdRole:
        return row->savedContactId;
    case LastRole:
        return row->last;
    default:
        return {};
    }
}

QHash<int, QByteArray> VoicemailRowsModel::roleNames() const
{
    // QML finds the roles by these names at run time, so a renamed entry must be renamed in the
    // delegates too. A new role needs an enumerator, a case in data() and an entry here.
    return {{MessageIdRole, "messageId"},
            {BoxIdRole, "boxId"},
            {CallerNameRole, "callerName"},
            {CallerIdNameRole, "callerIdName"},
            {IsNewRole, "isNew"},
            {PlaceRole, "place"},
            {TimeTextRole, "timeText"},
            {DetailLineRole, "detailLine"},
            {PreviewRole, "preview"},
            {NumberRole, "number"},
            {SavedContactIdRole, "savedContactId"},
            {LastRole, "last"}};
}

} // namespace ostrane
