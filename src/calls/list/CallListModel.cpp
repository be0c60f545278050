/*
 * Shows the store's calls as rows grouped by day and keeps them in step with the store's list.
 * Each row points at a record inside m_calls and shares a section object with the rest of its day,
 * so the pointers hold only while that buffer does. A change comes in two steps:
 * prepareForChange() may let go of the list, then follow() appends a page, merges calls on top, or
 * builds all rows anew. A row's words are read when data() first needs them, and a limited number
 * are kept.
 */
#include "calls/list/CallListModel.h"

#include "foundation/session/QuorvelSession.h"
#include "history/days/CallDays.h"
#include "history/store/CallHistoryStore.h"
#include "history/words/CallWords.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <ranges>
#include <utility>

namespace ostrane {

CallListModel::CallListModel(QObject *parent)
    : KeyedListModel(parent)
{
}

CallListModel::~CallListModel() = default;

void CallListModel::setStore(CallHistoryStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_callsConnection);
    disconnect(m_growConnection);
    disconnect(m_optionsConnection);
    m_store = store;
    // A change announced by the old store must not be finished with the new one's list: the saved
    // address means nothing there.
    m_changeFrom.reset();
    if (store) {
        m_callsConnection = connect(store, &CallHistoryStore::callsChanged, this, &CallListModel::follow);
        m_growConnection =
            connect(store, &CallHistoryStore::callsAboutToChange, this, &CallListModel::prepareForChange);
        // The options name the account's zone, lines and numbers: every row reads anew.
        m_optionsConnection = connect(store, &CallHistoryStore::optionsChanged, this, [this] {
            // The readings are dropped first, because follow() carries a row's reading over when
            // its record is unchanged, and that reading would still use the old options.
            reread();
            follow();
        });
    }
    follow();
}

void CallListModel::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    disconnect(m_userConnection);
    m_session = session;
    if (session) {
        m_userConnection = connect(session, &QuorvelSession::userChanged, this, &CallListModel::reread);
    }
}

void CallListModel::setDeviceNames(QHash<QString, QString> names)
{
    if (m_deviceNames == names)
        return;
    m_deviceNames = std::move(names);
    reread();
}

void CallListModel::reread()
{
    for (Row &row : m_rows)
        row.reading.reset();
    // The counter goes back together with the readings; otherwise readingOf() would start
    // forgetting rows too early.
    m_readRows = 0;
    // Every row's words may read differently: the one change that concerns all rows.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), readingRoles());
}

// These are the roles that data() answers from a row's words; those answered from the row itself
// are left out. A role added to the second switch in data() belongs here too, or views are not
// told when it changes.
const QList<int> &CallListModel::readingRoles()
{
    static const QList<int> roles{Qt::DisplayRole,  TitleRole,           MissedRole,          DirectionSymbolRole,
                                  NumberPrefixRole, TranscriptTitleRole, SubtitleRole,        DroppedVoicemailRole,
                                  RecordedRole,     TranscribedRole,     PoorConnectionsRole, TalkTimeRole,
                                  TimeRole,         CallableNumberRole,  OtherNameRole,       AccessibilityRole};
    return roles;
}

void CallListModel::setNow(std::optional<QDateTime> now)
{
    m_now = std::move(now);
    // Grouping takes the moment as an input, so a new clock means that the days are worked out
    // again.
    follow();
}

int CallListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// A single call without talk reads "1 call". Talk time is added after a comma only when it is
// above zero.
QString CallListModel::daySummary(qsizetype calls, qint64 talkSeconds)
{
    QString text = calls == 1 ? QStringLiteral("1 call") : QString::number(calls) + u" calls"_qs;
    if (talkSeconds > 0)
        text += u", "_qs + CallWords::shortDuration(talkSeconds) + u" talking"_qs;
    return text;
}

// Reads both the grouping and m_dayTalk, so these must be up to date first. Each call makes a new
// object: rows that hold the old one keep the old summary until they are pointed at the new one.
std::shared_ptr<const CallListModel::DaySection> CallListModel::sectionOf(qsizetype index) const
{
    const CallDays::Day &day = m_grouping->days().at(index);
    return std::make_shared<const DaySection>(DaySection{day.title, daySummary(day.calls.size(), m_dayTalk.at(index))});
}

QList<CallListModel::Row> CallListModel::rowsOfCalls(const QTimeZone &zone, const QDateTime &now)
{
    // Days keep the order of their first call, so a day's calls are not always adjacent in
    // the store's list; the list shows them day by day.
    m_grouping.emplace(zone, now);
    // The totals have to be empty before groupCalls(), which takes their number as the number of
    // days seen so far.
    m_dayTalk.clear();
    groupCalls(0);
    const QList<CallDays::Day> &days = m_grouping->days();
    m_sections.clear();
    m_sections.reserve(days.size());
    QList<Row> rows;
    rows.reserve(m_calls.size());
    for (qsizetype d = 0; d < days.size(); ++d) {
        // The section goes in before the day's rows, because rowOf() takes it from m_sections.
        m_sections.append(sectionOf(d));
        for (qsizetype i = 0; i < days.at(d).calls.size(); ++i)
            rows.append(rowOf(d, i));
    }
    return rows;
}

// Adds the calls from `from` on to the grouping, so appendRows() can count just the new page.
// add() returns the day's index; when that equals the size of m_dayTalk, the day has just been
// opened and its total starts at 0. This relies on new days being numbered one after another.
void CallListModel::groupCalls(qsizetype from)
{
    for (qsizetype i = from; i < m_calls.size(); ++i) {
        const qsizetype day = m_grouping->add(m_calls.at(i), i);
        if (day == m_dayTalk.size())
            m_dayTalk.append(0);
        m_dayTalk[day] += m_calls.at(i).talk_seconds;
    }
}

// `index` counts within the day and `position` within m_calls. If a day holds the calls at 0, 1
// and 4 of a list of five, index 2 gives position 4, which is both last of its day and last
// loaded.
CallListModel::Row CallListModel::rowOf(qsizetype day, qsizetype index) const
{
    const QList<qsizetype> &calls = m_grouping->days().at(day).calls;
    const qsizetype position = calls.at(index);
    return Row{.record = &m_calls.at(position),
               .day = m_sections.at(day),
               .firstOfDay = index == 0,
               .lastOfDay = index == calls.size() - 1,
               .lastLoaded = position == m_calls.size() - 1,
               .reading = nullptr};
}

void CallListModel::prepareForChange()
{
    const QTimeZone zone = m_store->zone();
    const QDateTime now = m_now.value_or(QDateTime::currentDateTimeUtc());
    // The rows point into the store's own list, and their days read as they would anew.
    if (!m_rows.isEmpty() && m_calls.constData() == m_store->calls().constData() && m_grouping
        && m_grouping->holdsFor(zone, now)) {
        // The address is kept as a number, since it serves only to work out places later, when the
        // buffer may be gone. Emptying m_calls gives up this model's share of the list, so that
        // the store need not copy it in order to change it. The row pointers may be stale from
        // then until follow() corrects them.
        m_changeFrom = quintptr(m_calls.constData());
        m_calls = {};
    }
}

void CallListModel::follow()
{
    if (m_changeFrom) {
        m_calls = m_store->calls();
        // The exchange clears the mark at once, so a failed merge goes on to the full rebuild and
        // the next call starts clean.
        const quintptr oldBase = *std::exchange(m_changeFrom, std::nullopt);
        // With nothing on top and nothing replaced, any new calls are at the end of the list.
        if (m_store->callsOnTop() == 0 && m_store->callsReplaced().isEmpty()) {
            appendRows(oldBase, m_store->callsKept());
            return;
        }
        // When the merge gives up, the rows already point into the new list, which `previous`
        // below keeps alive during the rebuild.
        if (mergeRows(oldBase))
            return;
    }
    const QTimeZone zone = m_store ? m_store->zone() : QTimeZone::systemTimeZone();
    const QDateTime now = m_now.value_or(QDateTime::currentDateTimeUtc());
    // The rows on show point into the list they were made from: it lives until they are gone.
    const QList<CallRecord> previous = std::exchange(m_calls, m_store ? m_store->calls() : QList<CallRecord>{});
    // Rows are matched by call id, and update() reports which roles differ for a call that stays.
    replaceRows(
        m_rows, rowsOfCalls(zone, now), [](const Row &row) -> const QString & { return row.record->id; },
        [this](int, Row &shown, const Row &next) { return update(shown, next); });
}

void CallListModel::appendRows(quintptr oldBase, qsizetype kept)
{
    // The kept records are the same, at the same places in the list, which may have moved.
    if (quintptr(m_calls.constData()) != oldBase) {
        // The distance in bytes from the old base, divided by the record size, is the record's
        // place in the list. With records of 200 bytes, a pointer 600 bytes past the old base is
        // place 3, counted again from the new base.
        for (Row &row : m_rows)
            row.record = m_calls.constData() + (quintptr(row.record) - oldBase) / sizeof(CallRecord);
    }
    if (m_calls.size() == kept)
        return;

    // Each known day's first row and number of rows, and the row of the call last loaded
    // before (the last row of its day: no later call joined one).
    const QList<CallDays::Day> &days = m_grouping->days();
    // `days` refers to the grouping's own list, which grows when groupCalls() runs below, so the
    // old number of days and their sizes are noted first.
    const qsizetype knownDays = days.size();
    QList<qsizetype> starts;
    QList<qsizetype> counts;
    starts.reserve(knownDays);
    counts.reserve(knownDays);
    qsizetype lastLoadedRow = -1;
    for (const CallDays::Day &day : days) {
        // Days of 3, 2 and 4 rows start at rows 0, 3 and 5.
        starts.append(starts.isEmpty() ? 0 : starts.constLast() + counts.constLast());
        counts.append(day.calls.size());
        if (day.calls.constLast() == kept - 1)
            lastLoadedRow = starts.constLast() + counts.constLast() - 1;
    }
    groupCalls(kept);

    // The known days the page joined: their rows show the new summary, and the last of them
    // is no longer the last of its day.
    if (lastLoadedRow >= 0) {
        m_rows[lastLoadedRow].lastLoaded = false;
        Q_EMIT dataChanged(index(int(lastLoadedRow)), index(int(lastLoadedRow)), {LastLoadedRole});
    }
    for (qsizetype d = 0; d < knownDays; ++d) {
        if (days.at(d).calls.size() == counts.at(d))
            continue;
        m_sections[d] = sectionOf(d);
        const qsizetype first = starts.at(d);
        const qsizetype end = first + counts.at(d);
        for (qsizetype row = first; row < end; ++row)
            m_rows[row].day = m_sections.at(d);
        m_rows[end - 1].lastOfDay = false;
        // Rows before the day's last one change in their summary alone. A day with a single known
        // row has none of these, and the range would run backwards.
        if (end - 1 > first)
            Q_EMIT dataChanged(index(int(first)), index(int(end - 2)), {DaySummaryRole});
        // These signals go out before the insertions, while the known rows still stand at the
        // places in `starts`.
        Q_EMIT dataChanged(index(int(end - 1)), index(int(end - 1)), {LastOfDayRole, DaySummaryRole});
    }

    // The page's rows: a run after each known day it joined, the new days' at the end; put in
    // from the last run up, so the places of the ones above hold.
    QList<std::pair<qsizetype, QList<Row>>> runs;
    for (qsizetype d = 0; d < days.size(); ++d) {
        const bool known = d < knownDays;
        const qsizetype from = known ? counts.at(d) : 0;
        if (from == days.at(d).calls.size())
            continue;
        if (!known)
            m_sections.append(sectionOf(d));
        const qsizetype at = known ? starts.at(d) + from : m_rows.size();
        // Runs for the same place are joined. With known days of 3 and 2 rows, and a page that
        // adds one call to each and two in a new day, the runs are one row at 3 and three rows at
        // 5.
        if (runs.isEmpty() || runs.constLast().first != at)
            runs.append({at, QList<Row>()});
        for (qsizetype i = from; i < days.at(d).calls.size(); ++i)
            runs.last().second.append(rowOf(d, i));
    }
    for (const auto &[at, rows] : std::ranges::reverse_view(std::as_const(runs))) {
        beginInsertRows({}, int(at), int(at + rows.size() - 1));
        // Blank rows make the room and are filled before endInsertRows(), so that views are told
        // of the rows only once they have records.
        m_rows.insert(at, rows.size(), Row{});
        std::copy(rows.cbegin(), rows.cend(), m_rows.begin() + at);
        endInsertRows();
    }
}

// Returns false when the change cannot be shown as updates in place plus rows at the head: a
// replaced call has no row, a start time changed, or putOnTop() refuses. follow() then builds all
// rows anew.
bool CallListModel::mergeRows(quintptr oldBase)
{
    const qsizetype onTop = m_store->callsOnTop();
    // The old records now stand `onTop` places further down: with two calls on top, old place 3
    // becomes place 5.
    for (Row &row : m_rows)
        row.record = m_calls.constData() + onTop + (quintptr(row.record) - oldBase) / sizeof(CallRecord);

    // The replaced calls' rows, near the top as their page is, read anew where they stand.
    const QList<qsizetype> &replaced = m_store->callsReplaced();
    const QList<CallRecord> &before = m_store->callsReplacedBefore();
    bool moved = false;
    QList<qsizetype> retalked;
    for (qsizetype k = 0; k < replaced.size(); ++k) {
        const CallRecord *record = m_calls.constData() + replaced.at(k);
        const auto row =
            std::find_if(m_rows.begin(), m_rows.end(), [record](const Row &shown) { return shown.record == record; });
        if (row == m_rows.end())
            return false;
        row->reading.reset();
        const int at = int(row - m_rows.begin());
        Q_EMIT dataChanged(index(at), index(at), readingRoles());
        // A new start time may put the call in another place or day, so it rules out the merge.
        // New talk time alone affects just the day's summary; indexOf() finds that day because its
        // rows share the very object in m_sections.
        if (before.at(k).start_time != record->start_time)
            moved = true;
        else if (before.at(k).talk_seconds != record->talk_seconds)
            retalked.append(m_sections.indexOf(row->day));
    }
    const QList<CallDays::Day> &days = m_grouping->days();
    const qsizetype knownDays = days.size();
    // Taken before putOnTop(), which changes the list that `days` refers to.
    const qsizetype firstCount = knownDays > 0 ? days.constFirst().calls.size() : 0;
    if (moved || !m_grouping->putOnTop(m_calls, onTop))
        return false;

    // New days go first; the first known day may have gained calls, at its head.
    const qsizetype newDays = days.size() - knownDays;
    // If the first known day had 4 calls and now has 6, behind one new day, then newDays is 1 and
    // joined is 6 - 4 = 2.
    const qsizetype joined = knownDays > 0 ? days.at(newDays).calls.size() - firstCount : 0;
    m_dayTalk.insert(0, newDays, 0);
    // The empty entries move the known days to their new indexes; recountDay() then fills in the
    // new days, before rowOf() needs them.
    m_sections.insert(0, newDays, nullptr);
    for (qsizetype d = 0; d < newDays; ++d)
        recountDay(d);
    // The indexes in `retalked` count known days only, as those found above were looked up before
    // the new days were put in.
    if (joined > 0)
        retalked.append(0);
    // The known days whose summary changed: their rows show the new one.
    qsizetype start = 0;
    for (qsizetype known = 0; known < knownDays; ++known) {
        const qsizetype d = newDays + known;
        // `start` and `count` walk the rows now on show. The calls that joined the first known day
        // have no rows yet, so its old size is used.
        const qsizetype count = known == 0 ? firstCount : days.at(d).calls.size();
        if (retalked.contains(known)) {
            recountDay(d);
            for (qsizetype row = start; row < start + count; ++row)
                m_rows[row].day = m_sections.at(d);
            if (known == 0 && joined > 0) {
                m_rows[0].firstOfDay = false;
                Q_EMIT dataChanged(index(0), index(0), {FirstOfDayRole, DaySummaryRole});
                if (count > 1)
                    Q_EMIT dataChanged(index(1), index(int(count - 1)), {DaySummaryRole});
            } else {
                Q_EMIT dataChanged(index(int(start)), index(int(start + count - 1)), {DaySummaryRole});
            }
        }
        start += count;
    }

    // The rows of the calls on top: the new days', then those that joined the first known day.
    QList<Row> rows;
    rows.reserve(onTop);
    for (qsizetype d = 0; d < newDays; ++d) {
        for (qsizetype i = 0; i < days.at(d).calls.size(); ++i)
            rows.append(rowOf(d, i));
    }
    // The joined calls stand at the head of their day, so the first `joined` indexes are exactly
    // the ones without rows.
    for (qsizetype i = 0; i < joined; ++i)
        rows.append(rowOf(newDays, i));
    if (!rows.isEmpty()) {
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows.insert(0, rows.size(), Row{});
        std::copy(rows.cbegin(), rows.cend(), m_rows.begin());
        endInsertRows();
    }
    return true;
}

// Adds up the whole day again, which covers both calls that joined and calls whose talk time
// changed. The section is a new object, so the caller has to hand it to any rows already on show.
void CallListModel::recountDay(qsizetype index)
{
    qint64 talk = 0;
    for (const qsizetype position : m_grouping->days().at(index).calls)
        talk += m_calls.at(position).talk_seconds;
    m_dayTalk[index] = talk;
    m_sections[index] = sectionOf(index);
}

QList<int> CallListModel::update(Row &shown, const Row &next) const
{
    QList<int> roles;
    // A merge may have replaced the record: its words are read anew when the view asks.
    std::shared_ptr<const CallRowWords> reading;
    // Equal content counts as the same call even at another address, so its words need not be read
    // again after the list has moved.
    if (shown.record == next.record || *shown.record == *next.record)
        reading = shown.reading;
    else
        roles = readingRoles();
    if (shown.firstOfDay != next.firstOfDay)
        roles.append(FirstOfDayRole);
    if (shown.lastOfDay != next.lastOfDay)
        roles.append(LastOfDayRole);
    if (shown.day->title != next.day->title)
        roles.append(DayTitleRole);
    if (shown.day->summary != next.day->summary)
        roles.append(DaySummaryRole);
    if (shown.lastLoaded != next.lastLoaded)
        roles.append(LastLoadedRole);
    // The new row comes without a reading, so this assignment would lose the kept one; it is set
    // aside above and put back after.
    shown = next;
    shown.reading = std::move(reading);
    return roles;
}

CallRowContext CallListModel::context() const
{
    CallRowContext context;
    if (m_store) {
        context.options = m_store->options();
        context.zone = m_store->zone();
    }
    // Without a user, `business` is false. Without a store, the options and zone keep the
    // context's own defaults.
    const QuorvelUser *user = signedInUser(m_session);
    context.business = user && user->tenant.kind == AccountKind::business;
    context.deviceNames = m_deviceNames;
    return context;
}

// The reference is good only while the row keeps its reading, so it is meant for use at once, as
// in data().
const CallRowWords &CallListModel::readingOf(int index) const
{
    const Row &row = m_rows.at(index);
    if (!row.reading) {
        // The count includes the reading about to be made. It can run above the number really
        // held, as merges and updates drop readings without counting down;
        // forgetReadingsAwayFrom() counts afresh.
        if (++m_readRows > kKeptReadings)
            forgetReadingsAwayFrom(index);
        row.reading = std::make_shared<const CallRowWords>(CallRowWords::read(*row.record, context()));
    }
    return *row.reading;
}

void CallListModel::forgetReadingsAwayFrom(int index) const
{
    // The one about to be read.
    m_readRows = 1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (!row.reading)
            continue;
        // Keeps the neighbours of the row being read. Were the limit 400, rows up to 100 away on
        // either side would stay, at most 201 with the row itself, which leaves room for many more
        // reads before the next sweep.
        if (std::abs(i - index) > kKeptReadings / 4)
            row.reading.reset();
        else
            ++m_readRows;
    }
}

QVariant CallListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.record->id;
    case FirstOfDayRole:
        return row.firstOfDay;
    case LastOfDayRole:
        return row.lastOfDay;
    case DayTitleRole:
        return row.day->title;
    case DaySummaryRole:
        return row.day->summary;
    case LastLoadedRole:
        return row.lastLoaded;
    default:
        break;
    }
    // The roles above return before this point, so asking for an id or a day title does not cause
    // a row's words to be read.
    const CallRowWords &reading = readingOf(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return reading.title;
    case MissedRole:
        return reading.missed;
    case DirectionSymbolRole:
        return reading.directionSymbol;
    case NumberPrefixRole:
        return reading.numberPrefix;
    case TranscriptTitleRole:
        return reading.transcriptTitle;
    case SubtitleRole:
        return reading.subtitle;
    case DroppedVoicemailRole:
        return reading.droppedVoicemail;
    case RecordedRole:
        return reading.recorded;
    case TranscribedRole:
        return reading.transcribed;
    case PoorConnectionsRole:
        return reading.poorConnections;
    case TalkTimeRole:
        return reading.talkTime;
    case TimeRole:
        return reading.time;
    case CallableNumberRole:
        return reading.callableNumber;
    case OtherNameRole:
        return reading.otherName;
    case AccessibilityRole:
        return reading.accessibility;
    default:
        return {};
    }
}

QHash<int, QByteArray> CallListModel::roleNames() const
{
    return {{IdRole, "callId"},
            {TitleRole, "title"},
            {MissedRole, "missed"},
            {DirectionSymbolRole, "directionSymbol"},
            {NumberPrefixRole, "numberPrefix"},
            {TranscriptTitleRole, "transcriptTitle"},
            {SubtitleRole, "subtitle"},
            {DroppedVoicemailRole, "droppedVoicemail"},
            {RecordedRole, "recorded"},
            {TranscribedRole, "transcribed"},
            {PoorConnectionsRole, "poorConnections"},
            {TalkTimeRole, "talkTime"},
            {TimeRole, "time"},
            {CallableNumberRole, "callableNumber"},
            {OtherNameRole, "otherName"},
            {AccessibilityRole, "accessibility"},
            {FirstOfDayRole, "firstOfDay"},
            {LastOfDayRole, "lastOfDay"},
            {DayTitleRole, "dayTitle"},
            {DaySummaryRole, "daySummary"},
            {LastLoadedRole, "lastLoaded"}};
}

std::optional<CallRecord> CallListModel::record(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    // Returned as a copy, so it stays usable after the list changes.
    return *m_rows[row].record;
}

// Searches the rows from the top, so the cost grows with their number; -1 means that no row shows
// this id.
int CallListModel::rowOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record->id == id)
            return int(i);
    return -1;
}

} // namespace ostrane
