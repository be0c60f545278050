#pragma once

#include "calls/list/CallRowWords.h"
#include "foundation/models/KeyedListModel.h"
#include "history/days/CallDays.h"
#include "history/records/CallRecord.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ostrane {

class CallHistoryStore;
class QuorvelSession;

/// The Calls screen's list: one row per loaded call of the store, in the store's order, each
/// knowing its day section (the first row of a day carries the day's header, the last draws no
/// separator). Follows the store's calls: pages appended and calls merged on top reach the
/// view as inserted, moved and changed rows, so it keeps its place. Rows point into the
/// store's list of records (the model holds it shared, never a copy of its own). A row's
/// wording is worked out when the view first asks for it and kept while its record stays the
/// same. Main thread.
class CallListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Calls screen")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        MissedRole,
        DirectionSymbolRole,
        NumberPrefixRole,
        TranscriptTitleRole,
        SubtitleRole,
        DroppedVoicemailRole,
        RecordedRole,
        TranscribedRole,
        PoorConnectionsRole,
        TalkTimeRole,
        TimeRole,
        CallableNumberRole,
        OtherNameRole,
        AccessibilityRole,
        FirstOfDayRole,
        LastOfDayRole,
        DayTitleRole,
        DaySummaryRole,
        LastLoadedRole,
    };
    Q_ENUM(Role)

    explicit CallListModel(QObject *parent = nullptr);
    ~CallListModel() override;

    /// The store whose calls are listed, and the session whose user decides the wording's
    /// business context. Both may change; the list follows.
    void setStore(CallHistoryStore *store);
    void setSession(QuorvelSession *session);
    /// Names of the desktop's address book by number key; the rows read again when they change.
    void setDeviceNames(QHash<QString, QString> names);
    /// The clock of the day titles ("Today"); the present moment unless a test sets one.
    void setNow(std::optional<QDateTime> now);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The record of a row; none outside the list.
    std::optional<CallRecord> record(int row) const;
    /// The row of a call id, -1 when it is not listed.
    Q_INVOKABLE int rowOf(const QString &id) const;

    /// The wording context of the listed calls.
    CallRowContext context() const;

    /// "1 call", "12 calls, 2h 5m talking".
    static QString daySummary(qsizetype calls, qint64 talkSeconds);

private:
    /// A day section as its rows show it.
    struct DaySection {
        QString title;
        QString summary;
    };

    struct Row {
        /// Into m_calls.
        const CallRecord *record = nullptr;
        std::shared_ptr<const DaySection> day;
        bool firstOfDay = false;
        bool lastOfDay = false;
        /// The last call of the store's list (the view loads the next page when it shows).
        bool lastLoaded = false;
        mutable std::shared_ptr<const CallRowWords> reading;
    };

    /// Brings the rows to the store's calls, telling the view of the rows that were inserted,
    /// removed, moved or changed.
    void follow();
    /// Drops every row's reading: the wording context changed.
    void reread();
    /// The rows of m_calls, day by day; the days kept for appendRows().
    QList<Row> rowsOfCalls(const QTimeZone &zone, const QDateTime &now);
    /// The store is about to change its list in place: when the rows can take the change in
    /// alone, lets go of m_calls so the store's list is not copied.
    void prepareForChange();
    /// m_calls has a page after its first `kept` calls, which were at `oldBase` before: the rows
    /// point at them where they are now, the page's calls join their days (an earlier day's
    /// rows go in after its last one, a new day's at the end), and only the rows of the days
    /// they joined and the row that was last change.
    void appendRows(quintptr oldBase, qsizetype kept);
    /// m_calls had calls merged in on top of the ones at `oldBase` before, and some of those
    /// replaced (CallHistoryStore::callsOnTop(), callsReplaced()): the rows point at them where
    /// they are now, the replaced ones read anew, and the calls on top go in as one run of rows
    /// with only the rows of the days they joined changing. False when the days would not keep
    /// their order that way (a replaced call starts at another time, a call on top joins a day
    /// but the first): then only the replaced rows have told the view, and the rows follow the
    /// list whole.
    bool mergeRows(quintptr oldBase);
    /// The talk of the day at `index` of m_grouping counted anew, and its section.
    void recountDay(qsizetype index);
    /// Groups the calls of m_calls from `from` on into m_grouping's days, counting their talk.
    void groupCalls(qsizetype from);
    /// The section of the day at `index` of m_grouping, its talk counted anew.
    std::shared_ptr<const DaySection> sectionOf(qsizetype index) const;
    /// A new row for the call at `index` of the day at `day` of m_grouping.
    Row rowOf(qsizetype day, qsizetype index) const;
    /// Makes the shown row read as `next`; the roles that changed.
    QList<int> update(Row &shown, const Row &next) const;
    /// The reading of the row at `index`, worked out when first asked for.
    const CallRowWords &readingOf(int index) const;
    /// Drops the readings of the rows far from `index`: a list of ten thousand calls keeps the
    /// words of the rows around the ones the view reads, not of every row it ever showed.
    void forgetReadingsAwayFrom(int index) const;
    /// The roles whose values come from a row's reading.
    static const QList<int> &readingRoles();

    QPointer<CallHistoryStore> m_store;
    QPointer<QuorvelSession> m_session;
    std::optional<QDateTime> m_now;
    QHash<QString, QString> m_deviceNames;
    /// The store's calls as last followed: its own list, shared, so rows may point into it
    /// (let go of while the store appends a page in place).
    QList<CallRecord> m_calls;
    QList<Row> m_rows;
    /// The days of m_calls as the rows show them, each day's talk and its section, by the day's
    /// index; none until the rows are first made for a store.
    std::optional<CallDays::Grouping> m_grouping;
    QList<qint64> m_dayTalk;
    QList<std::shared_ptr<const DaySection>> m_sections;
    /// Set by prepareForChange() when the change comes the quick way: where m_calls's records were.
    std::optional<quintptr> m_changeFrom;
    /// Readings kept at most, a few screenfuls of rows.
    static constexpr qsizetype kKeptReadings = 400;
    /// Rows with a reading, at least: rows removed with theirs still count until the next
    /// forgetReadingsAwayFrom().
    mutable qsizetype m_readRows = 0;
    QMetaObject::Connection m_callsConnection;
    QMetaObject::Connection m_growConnection;
    QMetaObject::Connection m_optionsConnection;
    QMetaObject::Connection m_userConnection;
};

} // namespace ostrane
