#include "CallJsonRecords.h"
#include "calls/list/CallListModel.h"
#include "calls/strip/WaitingCallersModel.h"
#include "foundation/json/JsonCodec.h"
#include "history/days/ServerTimeText.h"
#include "history/store/CallHistoryStore.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// A record of `from` `minutes` after 2030-01-01 12:00 UTC (negative: the day before).
CallRecord record(const QString &id, int minutes, int talk = 0, const QString &from = QStringLiteral("+14805550123"))
{
    return json::decodeBytes<CallRecord>(QJsonDocument(callJson(id, from, minutes, talk)).toJson());
}

QStringList column(const CallListModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row), role).toString();
    return values;
}

/// Every role of every row, read from the model now.
QList<QHash<int, QVariant>> readRows(const QAbstractItemModel &model)
{
    QList<QHash<int, QVariant>> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QHash<int, QVariant> values;
        for (const int role : model.roleNames().keys())
            values.insert(role, model.index(row, 0).data(role));
        rows.append(values);
    }
    return rows;
}

/// What a view that reads only what the model announces holds: each row read as it comes, and
/// again for the roles a change names.
class AnnouncedRows : public QObject
{
public:
    explicit AnnouncedRows(const QAbstractItemModel &model)
        : rows(readRows(model))
    {
        const auto read = [&model](int row, const QList<int> &roles, QHash<int, QVariant> &values) {
            // The roles a view reads by name (a change may name others too, as Qt::DisplayRole).
            for (const int role : roles.isEmpty() ? model.roleNames().keys() : roles) {
                if (model.roleNames().contains(role))
                    values.insert(role, model.index(row, 0).data(role));
            }
        };
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this, read](const QModelIndex &, int first, int last) {
                    for (int row = first; row <= last; ++row) {
                        rows.insert(row, {});
                        read(row, {}, rows[row]);
                    }
                });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { rows.remove(first, last - first + 1); });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                    const QList<QHash<int, QVariant>> moving = rows.mid(first, last - first + 1);
                    rows.remove(first, moving.size());
                    const int at = to > first ? to - int(moving.size()) : to;
                    for (qsizetype i = 0; i < moving.size(); ++i)
                        rows.insert(at + i, moving.at(i));
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this, read](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    for (int row = from.row(); row <= to.row(); ++row)
                        read(row, roles, rows[row]);
                });
    }

    QList<QHash<int, QVariant>> rows;
};

} // namespace

/// The list of calls: rows follow the store's pages and merges, grouped by day, each row's
/// wording read from its record.
class TestCallListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void followsPagesAndMerges();
    void rowsReadTheirCalls();
    void longListsReadForgottenRowsAgain();
    void appendedPagesReadAsIfListedAnew_data();
    void appendedPagesReadAsIfListedAnew();
    void mergedFirstPagesReadAsIfListedAnew_data();
    void mergedFirstPagesReadAsIfListedAnew();
    void daySummary_data();
    void daySummary();
    void waitingTimesReadLikeRows_data();
    void waitingTimesReadLikeRows();

private:
    /// A view that heard only the announcements holds what the model holds, and that is what a
    /// list made anew from the same calls holds.
    void verifyListedAnew(const AnnouncedRows &announced);
    std::unique_ptr<CallHistoryStore> m_store;
    std::unique_ptr<CallListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestCallListModel::init()
{
    m_store = std::make_unique<CallHistoryStore>();
    CallOptions options;
    options.timezone = QStringLiteral("UTC");
    m_store->setOptions(options);
    m_model = std::make_unique<CallListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_model->setNow(QDateTime(QDate(2030, 1, 1), QTime(20, 0), QTimeZone::utc()));
    m_model->setStore(m_store.get());
}

void TestCallListModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_store.reset();
}

void TestCallListModel::followsPagesAndMerges()
{
    CallListModel &model = *m_model;
    m_store->setCalls({record(u"c"_qs, 30, 65), record(u"b"_qs, 20), record(u"a"_qs, -800)});
    QCOMPARE(column(model, CallListModel::IdRole), (QStringList{u"c"_qs, u"b"_qs, u"a"_qs}));
    QCOMPARE(column(model, CallListModel::DayTitleRole), (QStringList{u"Today"_qs, u"Today"_qs, u"Yesterday"_qs}));
    QCOMPARE(column(model, CallListModel::FirstOfDayRole), (QStringList{u"true"_qs, u"false"_qs, u"true"_qs}));
    QCOMPARE(column(model, CallListModel::LastOfDayRole), (QStringList{u"false"_qs, u"true"_qs, u"true"_qs}));
    QCOMPARE(column(model, CallListModel::DaySummaryRole).constFirst(), u"2 calls, 1m 5s talking"_qs);
    QCOMPARE(column(model, CallListModel::LastLoadedRole), (QStringList{u"false"_qs, u"false"_qs, u"true"_qs}));

    // A page appended: rows inserted at the end, the day of its first call joins yesterday.
    // Only the row that stops being yesterday's last (and the last loaded) changes.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const auto changedRows = [&changed] {
        QList<std::pair<int, int>> rows;
        for (const QList<QVariant> &change : std::as_const(changed))
            rows.append({change.at(0).toModelIndex().row(), change.at(1).toModelIndex().row()});
        changed.clear();
        return rows;
    };
    QList<CallRecord> grown = m_store->calls();
    grown << record(u"z"_qs, -900) << record(u"y"_qs, -3000);
    m_store->setCalls(grown);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(inserted.at(0).at(2).toInt(), 4);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(column(model, CallListModel::IdRole), (QStringList{u"c"_qs, u"b"_qs, u"a"_qs, u"z"_qs, u"y"_qs}));
    QCOMPARE(column(model, CallListModel::LastOfDayRole)[2], u"false"_qs);
    QCOMPARE(column(model, CallListModel::LastLoadedRole),
             (QStringList{u"false"_qs, u"false"_qs, u"false"_qs, u"false"_qs, u"true"_qs}));
    QCOMPARE(changedRows(), (QList<std::pair<int, int>>{{2, 2}}));

    // The same calls again (a reload that found nothing new): no signal at all.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    m_store->setCalls(QList<CallRecord>(m_store->calls().cbegin(), m_store->calls().cend()));
    QCOMPARE(changedRows(), (QList<std::pair<int, int>>{}));
    QCOMPARE(inserted.size() + removed.size() + moved.size(), 1);

    // A new call merged on top is one inserted row, and one replaced in place changes its
    // row alone; today's other row changes its place in the day.
    QList<CallRecord> merged{record(u"n"_qs, 40)};
    merged << m_store->calls();
    merged[2] = record(u"b"_qs, 20, 0, u"+19995550000"_qs);
    m_store->setCalls(merged);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 0);
    QCOMPARE(inserted.at(1).at(2).toInt(), 0);
    QCOMPARE(column(model, CallListModel::IdRole).first(3), (QStringList{u"n"_qs, u"c"_qs, u"b"_qs}));
    QCOMPARE(model.data(model.index(2), CallListModel::CallableNumberRole).toString(), u"+19995550000"_qs);
    for (const auto &[first, last] : changedRows())
        QVERIFY(first >= 1 && last <= 2);

    m_store->setCalls({});
    QCOMPARE(model.rowCount(), 0);
}

void TestCallListModel::appendedPagesReadAsIfListedAnew_data()
{
    // Calls by the minutes after 12:00 of today (negative: yesterday and before); "x" is a start
    // that does not read.
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QList<int>>("page");
    QTest::addColumn<int>("insertions");
    QTest::newRow("continues the last day, then new days")
        << QList<int>{30, 20, -800, -810, -820} << QList<int>{-900, -3000, -3100} << 1;
    QTest::newRow("the only day") << QList<int>{30, 28} << QList<int>{25, 20} << 1;
    QTest::newRow("joins an earlier day too") << QList<int>{30, 28, -800, -810} << QList<int>{10, -900, -3000} << 2;
    QTest::newRow("only new days") << QList<int>{30, 28} << QList<int>{-800, -3000} << 1;
    QTest::newRow("only calls listed already") << QList<int>{30, 20} << QList<int>{30, 20} << 0;
    QTest::newRow("a start that does not read")
        << QList<int>{30, -800, -810} << QList<int>{-900, INT_MIN, -3000, INT_MIN + 1} << 1;
}

void TestCallListModel::appendedPagesReadAsIfListedAnew()
{
    QFETCH(QList<int>, listed);
    QFETCH(QList<int>, page);
    QFETCH(int, insertions);
    // An id a call of its start: the page's calls listed already keep their ids.
    const auto calls = [](const QList<int> &minutes) {
        QList<CallRecord> records;
        for (const int at : minutes) {
            const bool unread = at <= INT_MIN + 1;
            records << record(u"c%1"_qs.arg(at), unread ? 0 : at, 60);
            if (unread)
                records.last().start_time = u"yesterday-ish"_qs;
        }
        return records;
    };
    m_store->setCalls(calls(listed));
    // Rows read before the page (the view shows them) keep their words.
    for (int row = 0; row < m_model->rowCount(); ++row)
        (void)m_model->data(m_model->index(row), CallListModel::TitleRole);
    AnnouncedRows announced(*m_model);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);

    m_store->appendCalls(calls(page));
    QCOMPARE(inserted.size(), insertions);
    QCOMPARE(removed.size(), 0);
    verifyListedAnew(announced);
}

void TestCallListModel::mergedFirstPagesReadAsIfListedAnew_data()
{
    // Calls by the minutes after 12:00 of today, each talking a minute. A page's call is the
    // listed call of those minutes ("30"), the same call talking longer ("30:90") or starting
    // at another time ("30@-900"), or a new call ("40").
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QStringList>("page");
    // Rows inserted; -1 when the rows may also move (the days change their order).
    QTest::addColumn<int>("insertions");
    QTest::newRow("nothing new") << QList<int>{30, 20, -800} << QStringList{u"30"_qs, u"20"_qs} << 0;
    QTest::newRow("a new call joins today")
        << QList<int>{30, 20, -800} << QStringList{u"40"_qs, u"30"_qs, u"20"_qs} << 1;
    QTest::newRow("a new call starts today") << QList<int>{-800, -810} << QStringList{u"30"_qs, u"-800"_qs} << 1;
    QTest::newRow("new calls start today and join yesterday")
        << QList<int>{-800} << QStringList{u"40"_qs, u"30"_qs, u"-790"_qs, u"-800"_qs} << 1;
    QTest::newRow("a call talked longer") << QList<int>{30, 20, -800} << QStringList{u"30:90"_qs, u"20"_qs} << 0;
    QTest::newRow("a new call and one talked longer")
        << QList<int>{30, 20, -800} << QStringList{u"40"_qs, u"30:90"_qs, u"-800:5"_qs} << 1;
    QTest::newRow("a call moved to another day")
        << QList<int>{30, 20, -800} << QStringList{u"30@-900"_qs, u"20"_qs} << -1;
    QTest::newRow("a new call joins a later day") << QList<int>{30, -800} << QStringList{u"-700"_qs, u"30"_qs} << -1;
}

void TestCallListModel::mergedFirstPagesReadAsIfListedAnew()
{
    QFETCH(QList<int>, listed);
    QFETCH(QStringList, page);
    QFETCH(int, insertions);
    QList<CallRecord> calls;
    for (const int at : listed)
        calls << record(u"c%1"_qs.arg(at), at, 60);
    m_store->setCalls(std::move(calls));
    QList<CallRecord> fresh;
    for (const QString &call : std::as_const(page)) {
        const QStringList talk = call.split(u':');
        const QStringList start = talk.constFirst().split(u'@');
        const int at = start.constLast().toInt();
        fresh << record(u"c"_qs + start.constFirst(), at, talk.size() > 1 ? talk.constLast().toInt() : 60);
    }
    for (int row = 0; row < m_model->rowCount(); ++row)
        (void)m_model->data(m_model->index(row), CallListModel::TitleRole);
    AnnouncedRows announced(*m_model);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy callsChanged(m_store.get(), &CallHistoryStore::callsChanged);
    const CallRecord *records = m_store->calls().constData();

    m_store->mergeFirstPage(fresh);
    if (insertions >= 0) {
        // The rows changed in place: the new ones inserted at the top, none removed or moved.
        QCOMPARE(inserted.size(), insertions);
        if (insertions > 0)
            QCOMPARE(inserted.constFirst().at(1).toInt(), 0);
        QCOMPARE(removed.size() + moved.size(), 0);
    }
    if (insertions == 0) {
        // Replaced where they stand: the store's list was not copied.
        QCOMPARE(m_store->calls().constData(), records);
    }
    if (page == QStringList{u"30"_qs, u"20"_qs})
        QVERIFY(callsChanged.isEmpty() && changed.isEmpty());
    verifyListedAnew(announced);
}

void TestCallListModel::verifyListedAnew(const AnnouncedRows &announced)
{
    const QList<QHash<int, QVariant>> rows = readRows(*m_model);
    QCOMPARE(announced.rows, rows);
    CallListModel anew;
    anew.setNow(QDateTime(QDate(2030, 1, 1), QTime(20, 0), QTimeZone::utc()));
    anew.setStore(m_store.get());
    QCOMPARE(readRows(anew), rows);
}

void TestCallListModel::rowsReadTheirCalls()
{
    m_store->setCalls({record(u"m"_qs, 10), record(u"t"_qs, 5, 252)});
    const CallListModel &model = *m_model;
    QCOMPARE(model.data(model.index(0), CallListModel::TitleRole).toString(), u"Ann Lee"_qs);
    QCOMPARE(model.data(model.index(0), CallListModel::MissedRole).toBool(), true);
    QCOMPARE(model.data(model.index(0), CallListModel::TalkTimeRole).toString(), QString());
    QCOMPARE(model.data(model.index(0), CallListModel::TimeRole).toString().contains(u"12:10"), true);
    QCOMPARE(model.data(model.index(1), CallListModel::TalkTimeRole).toString(), u"4:12"_qs);
    QCOMPARE(model.data(model.index(1), CallListModel::CallableNumberRole).toString(), u"+14805550123"_qs);
    QCOMPARE(model.data(model.index(1), CallListModel::NumberPrefixRole).toString(), u"(480) 555-0123 · "_qs);
    QCOMPARE(model.data(model.index(1), CallListModel::SubtitleRole).toString(), u"Incoming"_qs);
}

void TestCallListModel::longListsReadForgottenRowsAgain()
{
    // Far more rows than the list keeps words for, each with its own talk time.
    QList<CallRecord> calls;
    for (int i = 0; i < 1500; ++i)
        calls << record(u"c%1"_qs.arg(i), -i, 60 + i);
    m_store->setCalls(calls);
    const CallListModel &model = *m_model;
    const auto talk = [&model](int row) {
        return model.data(model.index(row), CallListModel::TalkTimeRole).toString();
    };
    const auto expected = [](int row) {
        return u"%1:%2"_qs.arg((60 + row) / 60).arg((60 + row) % 60, 2, 10, QLatin1Char('0'));
    };
    // Down the whole list and back up, as a view scrolled through it: every row reads its own call.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(talk(row), expected(row));
    for (int row = model.rowCount() - 1; row >= 0; row -= 7)
        QCOMPARE(talk(row), expected(row));
    QCOMPARE(talk(0), expected(0));
}

void TestCallListModel::daySummary_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("talk");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one unanswered") << 1 << 0 << u"1 call"_qs;
    QTest::newRow("twelve with talk") << 12 << 7500 << u"12 calls, 2h 5m talking"_qs;
}

void TestCallListModel::daySummary()
{
    QFETCH(int, calls);
    QFETCH(int, talk);
    QFETCH(QString, expected);
    QCOMPARE(CallListModel::daySummary(calls, talk), expected);
}

void TestCallListModel::waitingTimesReadLikeRows_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("today");
    QTest::addColumn<QString>("missed");
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    QTest::newRow("12-hour today") << american << true << u"today at 3:45\u202FPM"_qs;
    QTest::newRow("12-hour earlier") << american << false << u"Tuesday at 3:45\u202FPM"_qs;
    QTest::newRow("24-hour today") << british << true << u"today at 15:45"_qs;
    QTest::newRow("24-hour earlier") << british << false << u"Tuesday at 15:45"_qs;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false << u"Tuesday at 15:45"_qs;
}

// The call-back strip words the time of a missed call as the rows of the list do, in the
// user's locale; its own words around it stay.
void TestCallListModel::waitingTimesReadLikeRows()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, today);
    QFETCH(QString, missed);
    QLocale::setDefault(locale);
    const QTimeZone zone("America/Phoenix"); // UTC-7 all year
    const QString stamp = u"2030-01-01T22:45:00Z"_qs;
    const QDateTime at = QDateTime::fromString(stamp, Qt::ISODate);
    const QDateTime now = today ? at.addSecs(60) : at.addDays(3);
    const QString text = WaitingCallersModel::missedTimeText(at, zone, now);
    const QString rowTime = formatServerTime(stamp, zone);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(text, missed);
    QVERIFY2(text.endsWith(u" at "_qs + rowTime), qPrintable(text + u" / "_qs + rowTime));
}

OSTRANE_TEST_MAIN(TestCallListModel)
#include "tst_CallListModel.moc"
