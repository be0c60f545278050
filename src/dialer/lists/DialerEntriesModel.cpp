/*
 * Turns dialer entries into rows for the views. setEntries builds a complete new list with its
 * time text and marked pieces already worded and passes it to replaceRows; data then reads a row's
 * fields by role. A time text therefore stays as worded until setEntries runs again. A new role
 * needs its place in the enum, in data and in roleNames, or QML cannot reach it by name.
 */
#include "dialer/lists/DialerEntriesModel.h"

#include "foundation/core/JoinedLine.h"

#include <QTimeZone>

namespace ostrane {

DialerEntriesModel::DialerEntriesModel(QObject *parent)
    : KeyedListModel(parent)
{
}

void DialerEntriesModel::setEntries(const QList<Dialer::Entry> &entries, const QTimeZone &zone, const QDateTime &now)
{
    QList<Row> next;
    next.reserve(entries.size());
    for (const Dialer::Entry &entry : entries) {
        Row row{.id = entry.key,
                .entry = entry,
                .timeText = {},
                .title = {},
                .detail = {},
                .notePiece = {},
                .timePiece = {}};
        // Entries without a call, or whose call has no time, keep an empty time text and so get an
        // empty time piece.
        if (entry.call && entry.call->at)
            row.timeText = Dialer::recentTimeText(*entry.call->at, now, zone);
        row.title = Dialer::markedText(entry, entry.title, Dialer::Mark::Place::title);
        row.detail = Dialer::markedText(entry, entry.detail, Dialer::Mark::Place::detail);
        // All three parts go in together because a piece's separator depends on what stands before
        // it: detail "Ext 204", no note and time "2:10 PM" give an empty note piece and "· 2:10
        // PM". The indexes below rely on one piece for each part, empty ones included.
        const QStringList pieces = JoinedLine::pieces({entry.detail, entry.note.value_or(QString()), row.timeText});
        row.notePiece = pieces.at(1);
        row.timePiece = pieces.at(2);
        next << std::move(row);
    }
    // Taken before the rows are replaced, so countChanged stays silent when only their content
    // differs.
    const int before = count();
    replaceRows(m_rows, next);
    if (count() != before)
        Q_EMIT countChanged();
}

std::optional<Dialer::Entry> DialerEntriesModel::entryAt(int row) const
{
    // QList::at must not get an index out of range; with this test callers may pass any number,
    // such as -1 for no row.
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row).entry;
}

int DialerEntriesModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DialerEntriesModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, those of another model and those out of range before the row is
    // read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const Dialer::Entry &entry = row.entry;
    switch (role) {
    case EntryKeyRole:
        return entry.key;
    case KindRole:
        return Dialer::kindName(entry.kind);
    case NumberRole:
        return entry.number;
    case NameRole:
        return entry.name;
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case DetailRole:
        return entry.detail;
    case NoteRole:
        return entry.note.value_or(QString());
    case SourceRole:
        return entry.source.value_or(QString());
    case BadgeRole:
        // The badge and the blockable number are worked out from the entry on each read, not kept
        // in the row.
        return Dialer::rowBadge(entry);
    case TimeTextRole:
        return row.timeText;
    case BlockNumberRole:
        return Dialer::blockableNumber(entry);
    case AvatarNameRole:
        // An entry without a name gives its number, so the avatar still has text to work from.
        return entry.name.isEmpty() ? entry.number : entry.name;
    case TitleBeforeRole:
        return row.title.before;
    case TitleMarkedRole:
        return row.title.marked;
    case TitleAfterRole:
        return row.title.after;
    case DetailBeforeRole:
        return row.detail.before;
    case DetailMarkedRole:
        return row.detail.marked;
    case DetailAfterRole:
        return row.detail.after;
    case NotePieceRole:
        return row.notePiece;
    case TimePieceRole:
        return row.timePiece;
    default:
        return {};
    }
}

QHash<int, QByteArray> DialerEntriesModel::roleNames() const
{
    // This map has no name for Qt::DisplayRole, so QML reads the same text as "title".
    return {
        {EntryKeyRole, "entryKey"},
        {KindRole, "kind"},
        {NumberRole, "number"},
        {NameRole, "name"},
        {TitleRole, "title"},
        {DetailRole, "detail"},
        {NoteRole, "note"},
        {SourceRole, "source"},
        {BadgeRole, "badge"},
        {TimeTextRole, "timeText"},
        {BlockNumberRole, "blockNumber"},
        {AvatarNameRole, "avatarName"},
        {TitleBeforeRole, "titleBefore"},
        {TitleMarkedRole, "titleMarked"},
        {TitleAfterRole, "titleAfter"},
        {DetailBeforeRole, "detailBefore"},
        {DetailMarkedRole, "detailMarked"},
        {DetailAfterRole, "detailAfter"},
        {NotePieceRole, "notePiece"},
        {TimePieceRole, "timePiece"},
    };
}

} // namespace ostrane
