#pragma once

#include "calls/list/CallRowReading.h"
#include "history/records/CallRecord.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

class CallHistoryStore;
class QuorvelSession;

/// The Calls screen's list: one row per loaded call of the store, in the store's order, each
/// knowing its day section (the first row of a day carries the day's header, the last draws no
/// separator). Follows the store's calls: pages appended and calls merged on top reach the
/// view as inserted and changed rows, so it keeps its place. A row's wording is worked out
/// when the view first asks for it. Main thread.
class CallListModel : public QAbstractListModel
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
    struct Row {
        CallRecord record;
        QString dayId;
        QString dayTitle;
        QString daySummary;
        bool firstOfDay = false;
        bool lastOfDay = false;
        mutable std::optional<CallRowReading> reading;
    };

    /// Rebuilds the rows from the store, telling the view of the rows that were inserted,
    /// removed or changed.
    void follow();
    /// Drops every row's reading: the wording context changed.
    void reread();
    QList<Row> rowsOf(const QList<CallRecord> &calls) const;
    const CallRowReading &readingOf(const Row &row) const;

    QPointer<CallHistoryStore> m_store;
    QPointer<QuorvelSession> m_session;
    std::optional<QDateTime> m_now;
    QHash<QString, QString> m_deviceNames;
    QList<Row> m_rows;
    QMetaObject::Connection m_callsConnection;
    QMetaObject::Connection m_optionsConnection;
    QMetaObject::Connection m_userConnection;
};

} // namespace ostrane
