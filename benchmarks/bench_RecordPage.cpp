// Budget: a page of 100 records decoded within 1 ms (parse and strict decode together).
#include "foundation/json/JsonCodec.h"
#include "foundation/records/Envelope.h"
#include "foundation/records/QuorvelUser.h"

#include <QTest>

using namespace ostrane;

// Times turning one JSON page of 100 user records, built in memory, into an envelope with a typed
// list, then checks that the last decode gave all 100.
class BenchRecordPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodePageOf100Users();
};

static QByteArray pageOf100Users()
{
    QByteArray items;
    for (int i = 0; i < 100; ++i) {
        // The comma goes before each record but the first, as JSON allows none after the last
        // element.
        if (i)
            items += ',';
        // The index keeps records distinct: 7 gives user_id u-7 and phone_username 11007.
        items += R"({"user_id":"u-)" + QByteArray::number(i) + R"(","user_type":"tenant","username":"person)"
            + QByteArray::number(i) + R"(@example.test","phone_username":"1)" + QByteArray::number(1000 + i)
            + R"(","email":"person@example.test","email_verified":true,"must_set_password":false,"role":"staff",
                 "person_id":"p-1","person_name":"Avery Quinn","default_line_id":"l-1",
                 "tenant":{"id":"t-1","kind":"business","name":"Acme Plumbing","active_services":["hosted_pbx","messaging"],
                           "call_transcription":true,"quorvel_visibility":"full"},
                 "partner":{"name":"Partner Co","support_phone":"+15555550100","support_email":"help@example.test",
                            "quorvel_host":"admin.example.test"},
                 "unknown_extra":{"nested":[1,2,3]}})";
    }
    return "{\"data\":[" + items + "]}";
}

void BenchRecordPage::decodePageOf100Users()
{
    // Built before QBENCHMARK so that assembling the text is not timed.
    const QByteArray page = pageOf100Users();
    qsizetype decoded = 0;
    // The body may run many times; the decoded envelope is a temporary, so each round also pays
    // for destroying it.
    QBENCHMARK {
        decoded = json::decodeBytes<Envelope<QList<QuorvelUser>>>(page).data.size();
    }
    QCOMPARE(decoded, 100);
}

QTEST_GUILESS_MAIN(BenchRecordPage)
#include "bench_RecordPage.moc"
