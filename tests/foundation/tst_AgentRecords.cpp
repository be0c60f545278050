// The user's queue-agent record as `me/agent` sends it.

#include "foundation/records/OwnAgentRecord.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

class TestAgentRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        // The status is kept as bytes because it is pasted into the JSON text of the test body.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("expected"); // -1: the record is refused
        QTest::newRow("available") << QByteArray("available") << int(AgentStatus::available);
        QTest::newRow("on break") << QByteArray("on_break") << int(AgentStatus::onBreak);
        QTest::newRow("logged out") << QByteArray("logged_out") << int(AgentStatus::loggedOut);
        // The enumerator is called onBreak but the wire text is "on_break", and the C++ spelling
        // must not be accepted.
        QTest::newRow("case name is no wire text") << QByteArray("onBreak") << -1;
    }

    void decodes()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, expected);
        const QByteArray body = "{\"id\": \"a1\", \"status\": \"" + status
            + "\", \"status_changed_at\": \"2026-12-16T09:00:00Z\", \"allow_breaks\": true, "
              "\"always_available\": false, \"queues\": [{\"id\": \"q1\", \"name\": \"Front desk\"}]}";
        // One int column carries both outcomes: an enumerator's value, or a negative number when
        // decoding has to throw. The early return skips the checks that need a record.
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<OwnAgentRecord>(body));
            return;
        }
        const auto record = json::decodeBytes<OwnAgentRecord>(body);
        QCOMPARE(int(record.status), expected);
        QCOMPARE(record.queues, (QList<OwnAgentRecord::Queue>{{QStringLiteral("q1"), QStringLiteral("Front desk")}}));
        QVERIFY(record.allow_breaks);
        // Encoding must write the wire text again. If onBreak were written as "onBreak", decoding
        // it here would throw.
        QCOMPARE(json::decodeBytes<OwnAgentRecord>(json::encodeBytes(record)), record);
    }
};

OSTRANE_TEST_MAIN(TestAgentRecords)
#include "tst_AgentRecords.moc"
