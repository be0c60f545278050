// Budgets of the call history, each reported at 1,000, 10,000 and 100,000 calls (the growth is
// the figure: nothing grows faster than linearly):
// - a page of 50 call records (every part a rich record carries) decoded well under 1 ms;
// - 10,000 calls in the Calls screen's list model: the model built (day sections included)
//   within 50 ms;
// - with the Calls screen's every listener of the calls attached (the list, the call-back strip,
//   the summary line): a further page of 50 appended within 4 ms at 100,000 calls; a return to
//   the calls (a fresh first page merged) within 4 ms when nothing is new and 8 ms with one new
//   call on top, at 100,000 calls;
// - the callers waiting for a call back worked out whole (sign-in, a full reload) within 20 ms
//   at 100,000 calls;
// - the rows a search finds looked up within 5 ms at 10,000 calls;
// - the list model's memory for 10,000 calls, with a screenful of rows read, within 0.3 times
//   the store's own (its rows point into the store's records rather than copying them).
#include "calls/list/CallListModel.h"
#include "calls/screen/CallsScreenState.h"
#include "foundation/json/JsonCodec.h"
#include "history/records/CallPage.h"
#include "history/store/CallHistoryStore.h"
#include "history/waiting/HistoryCalls.h"
#include "history/waiting/WaitingCaller.h"

#include "MedianOf.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <cstdio>
#include <malloc.h>

using namespace ostrane;

class BenchCallHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodePageOf50Calls();
    void buildModelOf10000Calls();
    void appendPage_data();
    void appendPage();
    void returnToCalls_data();
    void returnToCalls();
    void waitingCallersWhole_data();
    void waitingCallersWhole();
    void searchRowsOf10000Calls();
    void memoryOf10000Calls();
};

namespace {

QByteArray callJson(int i)
{
    const QByteArray n = QByteArray::number(i);
    // Newest first, a call every 7 minutes, every fifth missed.
    const QDateTime start = QDateTime(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc()).addSecs(-qint64(i) * 420);
    const QByteArray talk = i % 5 == 0 ? "0" : QByteArray::number(30 + i % 300);
    return R"({"id":"call-)" + n + R"(","start_time":")" + start.toString(Qt::ISODate).toLatin1() + R"(","direction":")"
        + (i % 3 == 0 ? "outbound" : "inbound") + R"(",
        "from":{"number":"+1480555)"
        + QByteArray::number(1000 + i % 997) + R"(","name":"CARA DIAZ"},
        "to":{"number":"+14805550100","voicemail_box":false,"name":"Front desk"},
        "dialed_number":"+14805550100","talk_seconds":)"
        + talk + R"(,"answered":)" + (talk == "0" ? "false" : "true")
        + R"(,"voicemail_seconds":0,"has_recording":true,"outbound_caller_id":"+14805550100",
        "transcript":{"state":"done","analysis_state":"done","title":"Billing question","category":"billing"},
        "legacy":false,"missed":)"
        + (talk == "0" ? "true" : "false") + R"(,"handled_by":["Ann"],"rang":["Ann","Bo"],
        "events":[{"at":0,"kind":"ring","ref":"ext:204","detail":""},{"at":12,"kind":"answer","ref":"ext:204","detail":""}],
        "quality":[{"leg_uuid":"l1","extension":"204","endpoint_kind":"app","start_at":0,"grade":"good","reconnects":0}]})";
}

QByteArray pageOf(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += (i ? "," : "") + callJson(i);
    return R"({"data":[)" + items + R"(],"paging":{"page":1,"total_items":)" + QByteArray::number(count)
        + R"(,"total_pages":1}})";
}

QList<CallRecord> callsOf(int count, int first = 0)
{
    QList<CallRecord> calls;
    calls.reserve(count);
    for (int i = first; i < first + count; ++i)
        calls << json::decodeBytes<CallRecord>(callJson(i));
    return calls;
}

/// The first `count` calls, decoded once for the run and put together page by page as the
/// store loads them (their repeated texts shared).
const QList<CallRecord> &historyOf(int count)
{
    static QHash<int, QList<CallRecord>> made;
    auto found = made.find(count);
    if (found == made.end()) {
        CallHistoryStore store;
        for (int first = 0; first < count; first += CallHistoryStore::pageSize)
            store.appendCalls(callsOf(std::min(CallHistoryStore::pageSize, count - first), first));
        found = made.insert(count, store.calls());
    }
    return *found;
}

void addSizes()
{
    QTest::addColumn<int>("calls");
    for (const int calls : {1000, 10000, 100000})
        QTest::addRow("%d calls", calls) << calls;
}

/// The waiting callers as the rule has them over the whole list, worked out apart from the
/// store's own keeping of them.
QList<WaitingCaller> waitingOver(const QList<CallRecord> &calls, const HandledTable &handled)
{
    QList<RecentCall> recent;
    recent.reserve(calls.size());
    for (const CallRecord &call : calls)
        recent << HistoryCalls::recentCall(call);
    return waitingCallers(recent, handled);
}

/// The row signals of a list model, heard from now on.
struct RowSignals {
    explicit RowSignals(const QAbstractItemModel &model)
        : spies{
            QSignalSpy(&model, &QAbstractItemModel::rowsInserted), QSignalSpy(&model, &QAbstractItemModel::rowsRemoved),
            QSignalSpy(&model, &QAbstractItemModel::rowsMoved), QSignalSpy(&model, &QAbstractItemModel::dataChanged)}
    {
    }
    struct {
        QSignalSpy inserted, removed, moved, changed;
    } spies;
};

/// The Calls screen's state without a window: its store with every listener of the calls the
/// screen has (the list, the call-back strip, the summary line the view reads on each change).
class ScreenWithListeners
{
public:
    explicit ScreenWithListeners(const QList<CallRecord> &calls)
    {
        QObject::connect(&m_state, &CallsScreenState::summaryLineChanged, &m_state, [this] {
            m_summary = m_state.summaryLine();
            ++m_summaryReads;
        });
        store().setCalls(calls);
        store().setTotal(calls.size());
    }
    CallHistoryStore &store() { return *m_state.store(); }
    CallListModel &list() { return *m_state.calls(); }
    /// The summary line as the view last read it.
    const QString &summary() const { return m_summary; }
    int summaryReads() const { return m_summaryReads; }
    /// Fails unless the strip and the summary show what the rule says of the store's calls.
    void verifyWaiting()
    {
        const QList<WaitingCaller> waiting = waitingOver(store().calls(), store().handled());
        QVERIFY(waiting.size() > WaitingCallersModel::shownCallers);
        QVERIFY2(m_summary.endsWith(u", "_qs + QString::number(waiting.size()) + u" callers to call back"_qs),
                 qPrintable(m_summary));
        WaitingCallersModel &strip = *m_state.waiting();
        QCOMPARE(strip.rowCount(), WaitingCallersModel::shownCallers);
        for (int row = 0; row < strip.rowCount(); ++row)
            QCOMPARE(strip.index(row).data(WaitingCallersModel::NumberRole).toString(), waiting.at(row).number);
    }

private:
    CallsScreenState m_state;
    QString m_summary;
    int m_summaryReads = 0;
};

} // namespace

void BenchCallHistory::decodePageOf50Calls()
{
    const QByteArray page = pageOf(50);
    qsizetype decoded = 0;
    QBENCHMARK {
        decoded = json::decodeBytes<CallPage>(page).data.size();
    }
    QCOMPARE(decoded, 50);
}

void BenchCallHistory::buildModelOf10000Calls()
{
    const QList<CallRecord> calls = callsOf(10000);
    CallHistoryStore store;
    QBENCHMARK {
        CallListModel model;
        store.setCalls(calls);
        model.setStore(&store);
        QCOMPARE(model.rowCount(), 10000);
    }
}

void BenchCallHistory::appendPage_data()
{
    addSizes();
}

void BenchCallHistory::appendPage()
{
    // Pages of 50 appended one after another, as the store's loader appends them, with every
    // listener of the calls attached: the store's own work (each call once, its new list, its
    // waiting callers), the list model's, the call-back strip's and the summary line's.
    QFETCH(int, calls);
    constexpr int kRounds = 25;
    ScreenWithListeners screen(historyOf(calls));
    CallHistoryStore &store = screen.store();
    CallListModel &model = screen.list();
    QList<QList<CallRecord>> pages;
    for (int round = 0; round < kRounds; ++round)
        pages << callsOf(50, calls + round * 50);
    RowSignals rows(model);
    auto &[inserted, removed, moved, changed] = rows.spies;
    QList<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const int before = model.rowCount();
        // The first row of the day the page continues.
        int lastDay = before - 1;
        const QVariant lastTitle = model.index(lastDay).data(CallListModel::DayTitleRole);
        while (lastDay > 0 && model.index(lastDay - 1).data(CallListModel::DayTitleRole) == lastTitle)
            --lastDay;
        inserted.clear();
        changed.clear();
        const int reads = screen.summaryReads();
        QElapsedTimer timer;
        timer.start();
        store.appendCalls(pages.at(round));
        times << double(timer.nsecsElapsed()) / 1e6;
        // The page went in as one insertion after the rows before; only rows of the day it
        // continues changed (the day's summary, the last loaded row).
        QCOMPARE(model.rowCount(), before + 50);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), before);
        QCOMPARE(inserted.first().at(2).toInt(), before + 49);
        QVERIFY(!changed.isEmpty());
        for (const QList<QVariant> &change : std::as_const(changed))
            QVERIFY(change.at(0).toModelIndex().row() >= lastDay);
        // The view read the summary line again.
        QCOMPARE(screen.summaryReads(), reads + 1);
    }
    QVERIFY(moved.isEmpty());
    QVERIFY(removed.isEmpty());
    screen.verifyWaiting();
    std::printf("RESULT : BenchCallHistory::appendPage(): %.2f ms a page at %d calls (the store's work and every "
                "listener's), median of %lld (budget 4 ms at 100,000)\n",
                medianOf(times), calls, qlonglong(times.size()));
    std::fflush(stdout);
}

void BenchCallHistory::returnToCalls_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("newCall");
    for (const int calls : {1000, 10000, 100000}) {
        QTest::addRow("%d calls, nothing new", calls) << calls << false;
        QTest::addRow("%d calls, one new call", calls) << calls << true;
    }
}

void BenchCallHistory::returnToCalls()
{
    // The calls come back on screen: a fresh first page, decoded and merged into the list with
    // every listener attached. Nothing new changes no row; one new call on top is one row.
    QFETCH(int, calls);
    QFETCH(bool, newCall);
    constexpr int kRounds = 25;
    ScreenWithListeners screen(historyOf(calls));
    CallHistoryStore &store = screen.store();
    CallListModel &model = screen.list();
    RowSignals rows(model);
    auto &[inserted, removed, moved, changed] = rows.spies;
    QList<double> times;
    for (int round = 0; round < kRounds; ++round) {
        // Call -1, -2 … start after every call before them.
        QByteArray items = newCall ? callJson(-1 - round) : QByteArray();
        for (int i = 0; i < (newCall ? 49 : 50); ++i)
            items += (items.isEmpty() ? "" : ",") + callJson(i);
        const QByteArray page = R"({"data":[)" + items + R"(],"paging":{"page":1,"total_items":1,"total_pages":1}})";
        const int before = model.rowCount();
        inserted.clear();
        QElapsedTimer timer;
        timer.start();
        store.mergeFirstPage(json::decodeBytes<CallPage>(page).data);
        times << double(timer.nsecsElapsed()) / 1e6;
        QCOMPARE(model.rowCount(), before + (newCall ? 1 : 0));
        QCOMPARE(inserted.size(), newCall ? 1 : 0);
        if (newCall) {
            QCOMPARE(inserted.first().at(1).toInt(), 0);
            QCOMPARE(inserted.first().at(2).toInt(), 0);
            QCOMPARE(model.index(0).data(CallListModel::IdRole).toString(), u"call-"_qs + QString::number(-1 - round));
        }
    }
    QVERIFY(moved.isEmpty());
    QVERIFY(removed.isEmpty());
    if (!newCall)
        QVERIFY(changed.isEmpty());
    QCOMPARE(store.calls().size(), calls + (newCall ? kRounds : 0));
    screen.verifyWaiting();
    std::printf("RESULT : BenchCallHistory::returnToCalls(): %.2f ms at %d calls with %s (the page decoded and "
                "merged, every listener's work), median of %lld (budget at 100,000: %s)\n",
                medianOf(times), calls, newCall ? "one new call" : "nothing new", qlonglong(times.size()),
                newCall ? "8 ms" : "4 ms");
    std::fflush(stdout);
}

void BenchCallHistory::waitingCallersWhole_data()
{
    addSizes();
}

void BenchCallHistory::waitingCallersWhole()
{
    // As at sign-in or a full reload: the rule over a whole list of calls as the store reads
    // them; and, apart, the store taking a whole list (each record read, its id listed).
    QFETCH(int, calls);
    const QList<CallRecord> &history = historyOf(calls);
    HandledTable handled;
    handled.note(u"+14805551500"_qs, QDateTime(QDate(2031, 1, 1), QTime(0, 0), QTimeZone::utc()));
    QList<WaitingCallerFold::Call> read;
    read.reserve(history.size());
    for (qsizetype i = 0; i < history.size(); ++i)
        read << HistoryCalls::foldedCall(history.at(i), i);
    QList<double> times;
    QList<QList<qint64>> waiting;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer timer;
        timer.start();
        WaitingCallerFold fold;
        fold.setHandled(handled);
        for (const WaitingCallerFold::Call &call : std::as_const(read))
            fold.add(call);
        waiting = fold.first(-1);
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    // The rule's answer over the same calls: the same callers with the same calls.
    const QList<WaitingCaller> expected = waitingOver(history, handled);
    QCOMPARE(waiting.size(), expected.size());
    QVERIFY(!waiting.isEmpty());
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        QCOMPARE(waiting.at(i).size(), expected.at(i).calls.size());
        QCOMPARE(history.at(waiting.at(i).constFirst()).id, expected.at(i).calls.constFirst().id);
    }
    QList<double> taken;
    CallHistoryStore store;
    store.setHandled(handled);
    for (int round = 0; round < 5; ++round) {
        store.setCalls({});
        QElapsedTimer timer;
        timer.start();
        store.setCalls(history);
        taken << double(timer.nsecsElapsed()) / 1e6;
    }
    QCOMPARE(store.waitingCount(), waiting.size());
    std::printf("RESULT : BenchCallHistory::waitingCallersWhole(): %.2f ms at %d calls, median of %lld (budget 20 ms "
                "at 100,000); a whole list taken by the store %.2f ms\n",
                medianOf(times), calls, qlonglong(times.size()), medianOf(taken));
    std::fflush(stdout);
}

void BenchCallHistory::searchRowsOf10000Calls()
{
    CallHistoryStore store;
    store.setCalls(callsOf(10000));
    CallListModel model;
    model.setStore(&store);
    int found = -1;
    QBENCHMARK {
        found = model.rowOf(QStringLiteral("call-9999"));
    }
    QCOMPARE(found, 9999);
}

void BenchCallHistory::memoryOf10000Calls()
{
    // Bytes in use on the heap, small blocks and mapped ones alike.
    const auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks) + qint64(info.hblkhd);
    };
    malloc_trim(0);
    const qint64 start = heap();
    // Page by page, as the screen loads them.
    auto store = std::make_unique<CallHistoryStore>();
    for (int first = 0; first < 10000; first += CallHistoryStore::pageSize)
        store->appendCalls(callsOf(CallHistoryStore::pageSize, first));
    const qint64 stored = heap() - start;
    auto model = std::make_unique<CallListModel>();
    model->setStore(store.get());
    const QList<int> roles = model->roleNames().keys();
    const auto read = [&](int row) {
        for (const int role : roles)
            (void)model->data(model->index(row), role);
    };
    // A screenful of rows, read as a view does.
    for (int row = 0; row < 30; ++row)
        read(row);
    const qint64 listed = heap() - start - stored;
    // Every row, as a view scrolled down the whole list reads them.
    for (int row = 30; row < model->rowCount(); ++row)
        read(row);
    const qint64 scrolled = heap() - start - stored;
    QCOMPARE(model->rowCount(), 10000);
    QVERIFY(stored > 0);
    std::printf("RESULT : BenchCallHistory::memoryOf10000Calls(): store %.1f MiB (%lld bytes a call), list model %.2f "
                "MiB, together %.2f times the store's own; the list model after every row was read %.2f MiB\n",
                double(stored) / (1 << 20), qlonglong(stored / 10000), double(listed) / (1 << 20),
                double(stored + listed) / double(stored), double(scrolled) / (1 << 20));
    std::fflush(stdout);
}

QTEST_MAIN(BenchCallHistory)
#include "bench_CallHistory.moc"
