/*
 * Checks how a call record from the server becomes a RecentCall: each row's JSON is decoded to a
 * CallRecord, converted, and compared as four strings. The other party is the "to" side of an
 * outgoing call and the "from" side otherwise.
 */
#include "calls/CallJsonRecords.h"
#include "foundation/json/JsonCodec.h"
#include "history/waiting/HistoryCalls.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

class TestHistoryCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void records_data();
    void records();
};

void TestHistoryCalls::records_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("expected"); // number, name, missed, has time

    QJsonObject outgoing = callJson(u"o"_qs, u"204"_qs, 1, 30);
    outgoing.insert(u"direction"_qs, u"outbound"_qs);
    outgoing.insert(u"to"_qs, QJsonObject{{u"number"_qs, u"+14805550123"_qs}, {u"voicemail_box"_qs, false}});
    QTest::newRow("outgoing without a name")
        << outgoing << QStringList{u"+14805550123"_qs, u""_qs, u"false"_qs, u"true"_qs};
    // The record does not say whether it was missed, so an unanswered incoming call counts as
    // missed. The name in capitals comes out as Ann Lee.
    QJsonObject unanswered = callJson(u"u"_qs, u"+14805550123"_qs, 1, 0, u"ANN LEE"_qs);
    QTest::newRow("missed absent, not answered")
        << unanswered << QStringList{u"+14805550123"_qs, u"Ann Lee"_qs, u"true"_qs, u"true"_qs};
    QJsonObject local = callJson(u"l"_qs, u"206"_qs, 1, 0, u"BO RAY"_qs);
    local.insert(u"direction"_qs, u"local"_qs);
    // An explicit false wins, even though nobody talked.
    local.insert(u"missed"_qs, false);
    QTest::newRow("local takes from") << local << QStringList{u"206"_qs, u"Bo Ray"_qs, u"false"_qs, u"true"_qs};
    // An unreadable time only leaves the time empty; the call and its other fields stay.
    QJsonObject badTime = callJson(u"t"_qs, u"206"_qs, 1, 10);
    badTime.insert(u"start_time"_qs, u"yesterday"_qs);
    QTest::newRow("unreadable time") << badTime << QStringList{u"206"_qs, u"Ann Lee"_qs, u"false"_qs, u"false"_qs};
}

void TestHistoryCalls::records()
{
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, expected);
    // Going through JSON bytes lets absent keys take the decoder's own path.
    const RecentCall call = HistoryCalls::recentCall(json::decodeBytes<CallRecord>(QJsonDocument(record).toJson()));
    QCOMPARE((QStringList{call.number, call.name, call.missed ? u"true"_qs : u"false"_qs,
                          call.at ? u"true"_qs : u"false"_qs}),
             expected);
}

OSTRANE_TEST_MAIN(TestHistoryCalls)
#include "tst_HistoryCalls.moc"
