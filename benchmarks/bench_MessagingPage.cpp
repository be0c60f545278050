// Budget: a page of 100 records decoded within 1 ms; here a thread-list page of 50 threads
// (each with names, a last-text preview and an assignee, plus the counts) is parsed and strictly
// decoded together.
#include "messaging/records/ThreadPage.h"

#include <QTest>

using namespace ostrane;

// Builds a JSON page in memory, times only its decoding into a ThreadPage, and then checks the row
// count, so a decode that loses rows cannot pass as a fast one.
class BenchMessagingPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodePageOf50Threads();
};

static QByteArray pageOf50Threads()
{
    QByteArray items;
    for (int i = 0; i < 50; ++i) {
        // The comma goes before each row but the first, since JSON allows none after the last.
        if (i)
            items += ',';
        const QByteArray n = QByteArray::number(i);
        // Row 7 gets thread-7, m-7 and +14805551007; starting at 1000 keeps the suffix at four
        // digits. The line breaks inside the raw strings fall between JSON tokens, so they are
        // legal whitespace that the parser also reads.
        items += R"({"id":"thread-)" + n + R"(","participants":["+1480555)" + QByteArray::number(1000 + i)
            + R"("],"participant_names":[{"number":"+1480555)" + QByteArray::number(1000 + i)
            + R"(","caller_id":"WIRELESS CALLER","custom":"Avery Quinn"}],"did_ids":["d-1"],"status":"open",
                 "assignee":{"id":"u-2","name":"Bo Lee"},"last_message_at":"2030-01-01T11:00:00.250Z",
                 "last_inbound_at":"2030-01-01T11:00:00.250Z","unread":true,
                 "last_message":{"id":"m-)"
            + n + R"(","direction":"inbound","automatic":false,
                                 "body":"Hi, is the shop open on Saturday morning? I need a key cut.",
                                 "attachments":0,"did_id":"d-1","created_at":"2030-01-01T11:00:00.250Z"},
                 "blocked":false,"pinned":false,"unknown_extra":{"nested":[1,2,3]}})";
    }
    return R"({"data":[)" + items
        + R"(],"next_cursor":"c-2","counts":{"unassigned":3,"mine":4,"open":50,"blocked":1},"pinned":[]})";
}

void BenchMessagingPage::decodePageOf50Threads()
{
    // Built before the timed block, so that assembling the text is not counted.
    const QByteArray page = pageOf50Threads();
    // Declared outside the block, which may run many times, so the last pass's count is left to
    // compare.
    qsizetype decoded = 0;
    QBENCHMARK {
        decoded = json::decodeBytes<ThreadPage>(page).data.size();
    }
    QCOMPARE(decoded, 50);
}

QTEST_GUILESS_MAIN(BenchMessagingPage)
#include "bench_MessagingPage.moc"
