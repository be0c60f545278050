/*
 * Shows one person's latest calls as rows with a title and a day. The setters that change whose
 * calls they are lead to one reload, which does nothing until the block has appeared, so the
 * inputs can be set in any order before that. A reload empties the rows, starts a load and fills
 * them again when the newest load answers.
 */
#include "people/recent/RecentCallsState.h"

#include "history/numbers/NumberHistory.h"

#include <QCoro/QCoroTask>

namespace ostrane {

RecentCallsState::RecentCallsState(QObject *parent)
    : KeyedRowsModel(parent)
    , m_now([] { return QDateTime::currentDateTime(); })
{
}

void RecentCallsState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT inputsChanged();
    reload();
}

void RecentCallsState::setNumbers(const QStringList &numbers)
{
    if (m_numbers == numbers)
        return;
    // Taken before the assignment, because who() reads m_numbers. While an extension is set, who()
    // leaves the numbers out, so new numbers are stored and announced but start no load.
    const EarlierCalls::Who before = who();
    m_numbers = numbers;
    Q_EMIT inputsChanged();
    if (who() != before)
        reload();
}

void RecentCallsState::setExtension(const QString &extension)
{
    if (m_extension == extension)
        return;
    m_extension = extension;
    Q_EMIT inputsChanged();
    reload();
}

EarlierCalls::Who RecentCallsState::who() const
{
    return m_extension.isEmpty() ? EarlierCalls::Who::forNumbers(m_numbers)
                                 : EarlierCalls::Who::forCoworker(m_extension);
}

QString RecentCallsState::note() const
{
    if (m_loading)
        return QStringLiteral("Loading…");
    return rowCount() == 0 ? QStringLiteral("No calls yet.") : QString();
}

void RecentCallsState::appear()
{
    m_appeared = true;
    reload();
}

void RecentCallsState::reload()
{
    if (!m_appeared)
        return;
    // Each load keeps its own number: when loads 1 and 2 overlap, the answer to 1 finds
    // m_generation at 2 and leaves the rows and the loading flag to load 2.
    const quint64 generation = ++m_generation;
    setRows({});
    // Set before the signal, or the emptied rows would make note() say that there are no calls.
    m_loading = true;
    Q_EMIT noteChanged();
    QCoro::connect(NumberHistory::load(who(), m_session, kLimit), this,
                   [this, generation](const NumberHistory::Loaded &loaded) {
                       if (generation != m_generation)
                           return; // a newer load replaced this one
                       // One moment serves all rows, so a load handled around midnight can't word
                       // two rows against different days.
                       const QDateTime now = m_now();
                       QList<RecentCallRow> rows;
                       for (const NumberHistory::Item &item : loaded.items)
                           rows.append({item.id, QString(item.title).replace(u" · "_qs, u", "_qs),
                                        NumberHistory::dayText(item.at, loaded.zone, now)});
                       setRows(rows);
                       m_loading = false;
                       Q_EMIT noteChanged();
                   });
}

void RecentCallsState::seeAll() const
{
    if (m_shell)
        m_shell->showCalls(m_search);
}

QVariant RecentCallsState::data(const QModelIndex &index, int role) const
{
    const RecentCallRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return row->title;
    case DayRole:
        return row->day;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecentCallsState::roleNames() const
{
    return {{TitleRole, "title"}, {DayRole, "day"}};
}

} // namespace ostrane
