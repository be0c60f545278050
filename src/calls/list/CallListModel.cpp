#include "calls/list/CallListModel.h"

#include "calls/store/CallHistoryStore.h"
#include "foundation/session/QuorvelSession.h"
#include "history/days/CallDays.h"
#include "history/words/CallWords.h"

#include <QHash>

#include <algorithm>

namespace ostrane {

CallListModel::CallListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

CallListModel::~CallListModel() = default;

void CallListModel::setStore(CallHistoryStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_callsConnection);
    disconnect(m_optionsConnection);
    m_store = store;
    if (store) {
        m_callsConnection = connect(store, &CallHistoryStore::callsChanged, this, &CallListModel::follow);
        // The options name the account's zone, lines and numbers: every row reads anew.
        m_optionsConnection = connect(store, &CallHistoryStore::optionsChanged, this, [this] {
            for (Row &row : m_rows)
                row.reading.reset();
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
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void CallListModel::setNow(std::optional<QDateTime> now)
{
    m_now = std::move(now);
    follow();
}

int CallListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString CallListModel::daySummary(qsizetype calls, qint64 talkSeconds)
{
    QString text = calls == 1 ? QStringLiteral("1 call") : QString::number(calls) + u" calls"_qs;
    if (talkSeconds > 0)
        text += u", "_qs + CallWords::shortDuration(talkSeconds) + u" talking"_qs;
    return text;
}

QList<CallListModel::Row> CallListModel::rowsOf(const QList<CallRecord> &calls) const
{
    const QTimeZone zone = m_store ? m_store->zone() : QTimeZone::systemTimeZone();
    const QDateTime now = m_now.value_or(QDateTime::currentDateTimeUtc());
    // Days keep the order of their first call, so a day's calls are not always adjacent in
    // the store's list; the list shows them day by day.
    const QList<CallDays::Day> days = CallDays::group(calls, zone, now);
    QList<Row> rows;
    rows.reserve(calls.size());
    for (const CallDays::Day &day : days) {
        qint64 talk = 0;
        for (const CallRecord &call : day.calls)
            talk += call.talk_seconds;
        const QString summary = daySummary(day.calls.size(), talk);
        for (qsizetype i = 0; i < day.calls.size(); ++i) {
            Row row;
            row.record = day.calls[i];
            row.dayId = day.id;
            row.dayTitle = day.title;
            row.daySummary = summary;
            row.firstOfDay = i == 0;
            row.lastOfDay = i == day.calls.size() - 1;
            rows << std::move(row);
        }
    }
    return rows;
}

void CallListModel::follow()
{
    QList<Row> next = m_store ? rowsOf(m_store->calls()) : QList<Row>{};
    const auto sameCall = [](const Row &a, const Row &b) { return a.record.id == b.record.id; };

    // The unchanged head and tail of the list (pages appended, calls merged on top); what lies
    // between is removed and inserted, every row left is told that it may read differently.
    qsizetype head = 0;
    const qsizetype shorter = std::min(m_rows.size(), next.size());
    while (head < shorter && sameCall(m_rows[head], next[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && sameCall(m_rows[m_rows.size() - 1 - tail], next[next.size() - 1 - tail]))
        ++tail;

    // Only a page appended leaves every listed record as it was; a merge may have replaced
    // records in place, so their wording is read anew when the view asks.
    const bool appended = tail == 0 && head == m_rows.size();
    if (appended) {
        for (qsizetype i = 0; i < head; ++i)
            next[i].reading = std::move(m_rows[i].reading);
    }

    const qsizetype removedEnd = m_rows.size() - tail;
    if (removedEnd > head) {
        beginRemoveRows({}, int(head), int(removedEnd - 1));
        m_rows.remove(head, removedEnd - head);
        endRemoveRows();
    }
    const qsizetype insertedEnd = next.size() - tail;
    if (insertedEnd > head) {
        beginInsertRows({}, int(head), int(insertedEnd - 1));
        m_rows.insert(head, insertedEnd - head, Row{});
        for (qsizetype i = head; i < insertedEnd; ++i)
            m_rows[i] = next[i];
        endInsertRows();
    }
    // Day headers and separators of the rows around the change follow too.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i] = std::move(next[i]);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

CallRowContext CallListModel::context() const
{
    CallRowContext context;
    if (m_store) {
        context.options = m_store->options();
        context.zone = m_store->zone();
    }
    const QuorvelUser *user = signedInUser(m_session);
    context.business = user && user->tenant.kind == AccountKind::business;
    context.deviceNames = m_deviceNames;
    return context;
}

const CallRowReading &CallListModel::readingOf(const Row &row) const
{
    if (!row.reading)
        row.reading = CallRowReading::read(row.record, context());
    return *row.reading;
}

QVariant CallListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.record.id;
    case FirstOfDayRole:
        return row.firstOfDay;
    case LastOfDayRole:
        return row.lastOfDay;
    case DayTitleRole:
        return row.dayTitle;
    case DaySummaryRole:
        return row.daySummary;
    case LastLoadedRole:
        return m_store && !m_store->calls().isEmpty() && m_store->calls().constLast().id == row.record.id;
    default:
        break;
    }
    const CallRowReading &reading = readingOf(row);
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
    return m_rows[row].record;
}

int CallListModel::rowOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record.id == id)
            return int(i);
    return -1;
}

} // namespace ostrane
