/*
 * Checks the words shown for calls, queues, parking slots and callback requests, and the decoding
 * of the queue record behind some of them. The functions that show a duration take the present
 * moment as an argument, and the tests pass the same fixed noon, so the expected texts are exact.
 * Input is either JSON run through the decoder or a record filled in by hand, often changed step
 * by step within one test, so the order of the checks matters.
 */
#include "calling/parking/ParkedCall.h"
#include "foundation/json/JsonCodec.h"
#include "team/records/LiveQueues.h"
#include "team/words/CallbackWords.h"
#include "team/words/QueueWords.h"
#include "team/words/TeamWords.h"

#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// The Z makes this a UTC time, like the timestamps in the tests, so the differences don't depend
// on the time zone of the machine.
const QDateTime kWordsNow = QDateTime::fromString(QStringLiteral("2030-01-01T12:00:00Z"), Qt::ISODate);

// The base is an active inbound call without a caller and with one answered leg on extension 201
// that has no name. The rows add to this or override it.
ActiveCalls::Call wordsCall(const QJsonObject &extra)
{
    QJsonObject call{{QStringLiteral("id"), QStringLiteral("c1")},
                     {QStringLiteral("direction"), QStringLiteral("inbound")},
                     {QStringLiteral("state"), QStringLiteral("active")},
                     {QStringLiteral("started_at"), QStringLiteral("2030-01-01T11:00:00Z")},
                     {QStringLiteral("people"),
                      QJsonArray{QJsonObject{{QStringLiteral("leg"), QStringLiteral("l1")},
                                             {QStringLiteral("extension"), QStringLiteral("201")},
                                             {QStringLiteral("state"), QStringLiteral("answered")},
                                             {QStringLiteral("listen"), false}}}}};
    // insert replaces an existing key, so a row can turn the direction to outbound. The merge
    // covers the top level only: a people entry in extra would replace the whole list.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        call.insert(it.key(), it.value());
    return json::decode<ActiveCalls::Call>(call);
}

} // namespace

class TestTeamWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counterpart_data();
    void counterpart();
    void ordinalsAndQueueWords();
    void callbackWords();
    void queueRecordsDecode();
};

// seenFrom is the extension whose own leg is left out, and an empty one leaves out none. An empty
// expected text stands for no counterpart at all.
void TestTeamWords::counterpart_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("seenFrom");
    QTest::addColumn<QString>("expected");
    const auto caller = [](const QJsonObject &c) { return QJsonObject{{QStringLiteral("caller"), c}}; };
    QTest::newRow("withheld beats a name")
        << caller({{QStringLiteral("name"), QStringLiteral("Ann")}, {QStringLiteral("withheld"), true}}) << QString()
        << QStringLiteral("No caller ID");
    // A name made only of digits is no name, so the number is shown instead, formatted: 5551234567
    // becomes (555) 123-4567.
    QTest::newRow("name of digits: the number") << caller({{QStringLiteral("name"), QStringLiteral("5551234567")},
                                                           {QStringLiteral("number"), QStringLiteral("5551234567")},
                                                           {QStringLiteral("withheld"), false}})
                                                << QString() << QStringLiteral("(555) 123-4567");
    // The leg has no name either, so its extension number is used.
    QTest::newRow("no caller: the other leg") << QJsonObject{} << QString() << QStringLiteral("Ext 201");
    // The only leg belongs to 201 itself, so nobody is left to name.
    QTest::newRow("seen from every leg") << QJsonObject{} << QStringLiteral("201") << QString();
    // The host's name wins over both the extension 9 and the leg on 201.
    QTest::newRow("conference host")
        << QJsonObject{{QStringLiteral("conference"),
                        QJsonObject{{QStringLiteral("host"),
                                     QJsonObject{{QStringLiteral("extension"), QStringLiteral("9")},
                                                 {QStringLiteral("name"), QStringLiteral("Bo")}}}}}}
        << QString() << QStringLiteral("Bo\u2019s conference line");
    // An outbound call is named by the number dialled, even though a leg is there; the leading +1
    // is dropped in the formatting.
    QTest::newRow("outbound: dialled") << QJsonObject{{QStringLiteral("direction"), QStringLiteral("outbound")},
                                                      {QStringLiteral("dialed"), QStringLiteral("+15551234567")}}
                                       << QString() << QStringLiteral("(555) 123-4567");
}

void TestTeamWords::counterpart()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QString, seenFrom);
    QFETCH(QString, expected);
    // value_or turns a missing counterpart into an empty string, so this comparison can't tell the
    // two apart.
    QCOMPARE(TeamWords::counterpart(wordsCall(extra), seenFrom).value_or(QString()), expected);
}

void TestTeamWords::ordinalsAndQueueWords()
{
    // 11 and 112 end in 1 and 2 but take "th", because their last two digits are 11 and 12; 101
    // ends in 01 and takes "st".
    QCOMPARE(TeamWords::ordinal(11), QStringLiteral("11th"));
    QCOMPARE(TeamWords::ordinal(112), QStringLiteral("112th"));
    QCOMPARE(TeamWords::ordinal(101), QStringLiteral("101st"));
    QCOMPARE(TeamWords::ordinal(22), QStringLiteral("22nd"));
    LiveQueue queue;
    queue.kind = QStringLiteral("contact_center");
    // No counts have been set yet, and without them there are no figures to show.
    QCOMPARE(QueueWords::summary(queue, kWordsNow), QStringLiteral("Unavailable right now"));
    // The longest wait began at 11:59:18, which is 42 seconds before noon and gives 0:42.
    queue.counts = LiveQueue::Counts{3, QStringLiteral("2030-01-01T11:59:18Z"), 0, 1, 0};
    queue.agents = QList<LiveAgent>{LiveAgent{}};
    QCOMPARE(QueueWords::summary(queue, kWordsNow), QStringLiteral("Longest wait 0:42 \u00B7 0 of 1 agent free"));
    queue.kind = QStringLiteral("Contact_center");
    queue.agents = QList<LiveAgent>{};
    queue.members = QList<LiveMember>{LiveMember{}};
    // Five minutes after the present moment, as when two clocks disagree: the wait is shown as
    // 0:00 and not as a negative time.
    queue.counts->longest_since = QStringLiteral("2030-01-01T12:05:00Z");
    QCOMPARE(QueueWords::summary(queue, kWordsNow), QStringLiteral("Longest wait 0:00 \u00B7 No members yet"));
    // A name all in capitals is turned into ordinary case.
    QCOMPARE(QueueWords::callerLabel({QStringLiteral("JOHN SMITH"), std::nullopt, false}),
             QStringLiteral("John Smith"));
    QCOMPARE(QueueWords::callerLabel({QString(), std::nullopt, true}), QStringLiteral("No caller ID"));
    // Letters outside the basic plane are letters too: a name in capitals of such a script
    // (DESERET CAPITAL LONG I, LONG E) is a name, not a number to format.
    QCOMPARE(QueueWords::callerLabel({QStringLiteral("\U00010400\U00010401"), std::nullopt, false}),
             QStringLiteral("\U00010400\U00010429"));
    QCOMPARE(ParkedCall::slotStatusText(std::nullopt, kWordsNow), QStringLiteral("Free"));
    ParkedCall parked;
    // From 09:56:56 to 12:00:00 is 2 hours, 3 minutes and 4 seconds.
    parked.since = QStringLiteral("2030-01-01T09:56:56Z");
    QCOMPARE(ParkedCall::slotStatusText(parked, kWordsNow), QStringLiteral("Parked 2:03:04"));
    // A start that can't be read leaves the slot shown as parked, only without a duration.
    parked.since = QStringLiteral("yesterday");
    QCOMPARE(ParkedCall::slotStatusText(parked, kWordsNow), QStringLiteral("Parked"));
}

void TestTeamWords::callbackWords()
{
    CallbackRequestRecord request;
    request.state = QStringLiteral("offered");
    request.handler = QStringLiteral("H");
    QCOMPARE(CallbackWords::stateLabel(request), QStringLiteral("Offered to H"));
    request.state = QStringLiteral("Offered");
    request.takeable = true;
    QCOMPARE(CallbackWords::stateLabel(request), QStringLiteral("Waiting \u00B7 H"));
    // The handler set above is what blocks the request here, although takeable is true.
    QCOMPARE(CallbackWords::takeBlockReason(request, true).value_or(QString()),
             QStringLiteral("Someone is already handling it."));
    // The same request with the second argument false: the phone service is named before the
    // handler, so the order of the two reasons counts.
    QCOMPARE(CallbackWords::takeBlockReason(request, false).value_or(QString()),
             QStringLiteral("Phone service is unavailable right now."));
    // From 10:58:59 the day before to noon is 25 hours, 1 minute and 1 second; the full day is
    // split off and the rest stays as 1:01:01. Below a day, that part is left out.
    QCOMPARE(CallbackWords::waitText(QStringLiteral("2029-12-31T10:58:59Z"), kWordsNow), QStringLiteral("1 d 1:01:01"));
    QCOMPARE(CallbackWords::waitText(QStringLiteral("2030-01-01T11:00:00Z"), kWordsNow), QStringLiteral("1:00:00"));
    // An unreadable time gives an empty text instead of a wait of zero.
    QCOMPARE(CallbackWords::waitText(QStringLiteral("later"), kWordsNow), QString());
    // Name and number are both empty but the caller is not withheld, so the text differs from the
    // "No caller ID" of a withheld one.
    request.caller = {QString(), QString(), false};
    QCOMPARE(CallbackWords::callerLabel(request), QStringLiteral("Unknown caller"));
}

void TestTeamWords::queueRecordsDecode()
{
    const QJsonObject may{{QStringLiteral("status"), true},
                          {QStringLiteral("listen"), false},
                          {QStringLiteral("take"), true},
                          {QStringLiteral("hang_up"), false}};
    // Leaves out counts and waiting, and has callbacks as an explicit null. The null decodes to
    // the empty callbacks value, and the two missing fields become empty optionals.
    QJsonObject queue{{QStringLiteral("id"), QStringLiteral("q1")},
                      {QStringLiteral("kind"), QStringLiteral("ring")},
                      {QStringLiteral("name"), QStringLiteral("Sales")},
                      {QStringLiteral("may"), may},
                      {QStringLiteral("callbacks"), QJsonValue::Null}};
    const auto decoded = json::decode<LiveQueue>(queue);
    QCOMPARE(decoded.callbacks, QueueCallbacks::empty());
    QVERIFY(!decoded.counts && !decoded.waiting);
    // A waiting caller without its ringing list fails the whole queue.
    queue.insert(QStringLiteral("waiting"),
                 QJsonArray{QJsonObject{{QStringLiteral("call"), QStringLiteral("c")},
                                        {QStringLiteral("caller"), QJsonObject{{QStringLiteral("withheld"), false}}},
                                        {QStringLiteral("since"), QStringLiteral("2030-01-01T11:00:00Z")}}});
    // Apart from the waiting entry this is the queue that decoded above, so the exception comes
    // from that entry and is not swallowed on the way up.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::decode<LiveQueue>(queue));
}

OSTRANE_TEST_MAIN(TestTeamWords)
#include "tst_TeamWords.moc"
