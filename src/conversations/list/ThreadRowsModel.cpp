/*
 * Serves thread rows to the view role by role, and works out which roles a refreshed row changes.
 * The texts and flags are read through a row's shared words, the marks from the row itself. The
 * update relies on the same split: when both sides hold one words object, only the marks need
 * comparing.
 */
#include "conversations/list/ThreadRowsModel.h"

namespace ostrane {

QVariant ThreadRowsModel::data(const QModelIndex &index, int role) const
{
    const ThreadRow *row = rowAt(index);
    // An index without a row gives an invalid QVariant, as an unknown role does below.
    if (!row)
        return {};
    switch (role) {
    case ThreadIdRole:
        return row->id;
    case GroupRole:
        return row->words->group;
    case TitleRole:
        return row->words->title;
    case PreviewRole:
        return row->words->preview;
    case TimeRole:
        return row->words->time;
    case DetailRole:
        return row->words->detail;
    case AssigneeRole:
        return row->words->assignee;
    case StatusRole:
        return row->words->status;
    case UnreadRole:
        return row->words->unread;
    case PinnedRole:
        return row->words->pinned;
    case GroupTextRole:
        return row->words->groupText;
    case SelectedRole:
        return row->selected;
    case ChosenRole:
        return row->chosen;
    default:
        return {};
    }
}

QList<int> ThreadRowsModel::updateRow(int index, ThreadRow &shown, const ThreadRow &next)
{
    // This compares pointers, not texts, so equal words held in two separate objects take this
    // path too.
    if (shown.words != next.words)
        return replaceRowReadingRoles(index, shown, next);
    // The same words: only the marks can differ.
    QList<int> changed;
    if (shown.selected != next.selected)
        changed.append(SelectedRole);
    if (shown.chosen != next.chosen)
        changed.append(ChosenRole);
    // The marks are written back into the row on show, or the next update would compare against
    // old ones.
    shown.selected = next.selected;
    shown.chosen = next.chosen;
    return changed;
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
