#include "conversations/list/ThreadRowsModel.h"

namespace ostrane {

QVariant ThreadRowsModel::data(const QModelIndex &index, int role) const
{
    const ThreadRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case ThreadIdRole:
        return row->id;
    case GroupRole:
        return row->group;
    case TitleRole:
        return row->title;
    case PreviewRole:
        return row->preview;
    case TimeRole:
        return row->time;
    case DetailRole:
        return row->detail;
    case AssigneeRole:
        return row->assignee;
    case StatusRole:
        return row->status;
    case UnreadRole:
        return row->unread;
    case PinnedRole:
        return row->pinned;
    case GroupTextRole:
        return row->groupText;
    case SelectedRole:
        return row->selected;
    case ChosenRole:
        return row->chosen;
    default:
        return {};
    }
}

QHash<int, QByteArray> ThreadRowsModel::roleNames() const
{
    return {
        {ThreadIdRole, "threadId"}, {GroupRole, "group"},   {TitleRole, "title"},         {PreviewRole, "preview"},
        {TimeRole, "time"},         {DetailRole, "detail"}, {AssigneeRole, "assignee"},   {StatusRole, "status"},
        {UnreadRole, "unread"},     {PinnedRole, "pinned"}, {GroupTextRole, "groupText"}, {SelectedRole, "selected"},
        {ChosenRole, "chosen"},
    };
}

} // namespace ostrane
