// Budgets of the call history:
// - a page of 50 call records (every part a rich record carries) decoded well under 1 ms;
// - 10,000 calls in the Calls screen's list model: the model built (day sections included)
//   within 50 ms, a further page of 50 appended within 4 ms, the callers waiting for a call back
//   worked out within 20 ms, and the rows a search finds looked up within 5 ms;
// - the list model's memory for 10,000 calls, with a screenful of rows read, within 0.3 times
//   the store's own (its rows point into the store's records rather than copying them).
#include "calls/list/CallListModel.h"
#include "calls/store/CallHistoryStore.h"
#include "foundation/json/JsonCodec.h"
#include "history/records/CallPage.h"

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
    void appendPageTo10000Calls();
    void waitingCallersOf10000Calls();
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

void BenchCallHistory::appendPageTo10000Calls()
{
    // Pages of 50 appended one after another from 10,000 calls on, as the store's loader
    // appends them: the store's own work (each call once, its new list) and the list model's.
    constexpr int kRounds = 25;
    CallHistoryStore store;
    CallListModel model;
    model.setStore(&store);
    store.setCalls(callsOf(10000));
    QList<QList<CallRecord>> pages;
    for (int round = 0; round < kRounds; ++round)
        pages << callsOf(50, 10000 + round * 50);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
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
    }
    QVERIFY(moved.isEmpty());
    QVERIFY(removed.isEmpty());
    std::sort(times.begin(), times.end());
    std::printf("RESULT : BenchCallHistory::appendPageTo10000Calls(): %.2f ms a page (the store's work and the list "
                "model's), median of %lld (budget 4 ms)\n",
                times.at(times.size() / 2), qlonglong(times.size()));
    std::fflush(stdout);
}

void BenchCallHistory::waitingCallersOf10000Calls()
{
    CallHistoryStore store;
    store.setCalls(callsOf(10000));
    qsizetype waiting = 0;
    QBENCHMARK {
        waiting = store.waitingCallers().size();
    }
    QVERIFY(waiting > 0);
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
