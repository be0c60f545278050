/*
 * Checks newCallNotice, which tells from the calls, the rooms and the listen sessions what placing
 * another call would do, and whether it is blocked. Each row gives the calls and two flags. The
 * test turns the flags into tables keyed by call id, asks for the notice and compares its text and
 * its blocking flag.
 */
#include "coordinator/NewCallNotice.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::coordinator;

namespace {

/// A call of this computer named `name`: "active", "held" or "dialing".
CallEntry noticeCall(const QString &id, const QString &name, const QString &kind)
{
    CallEntry entry;
    entry.id = id;
    entry.party.name = name;
    // Anything other than "dialing" ends up as an active call below, a misspelled kind included.
    if (kind == u"dialing") {
        CallState::Dialing dialing;
        dialing.callId = id;
        dialing.to = QStringLiteral("+14805550123");
        entry.state = dialing;
        return entry;
    }
    CallState::Active active;
    active.callId = id;
    active.to = QStringLiteral("+14805550123");
    active.answeredAt = QDateTime::currentDateTimeUtc();
    active.held = kind == u"held";
    entry.state = active;
    // A hold is recorded twice, in the state and as a time on the entry, so both are set to keep
    // the entry consistent.
    if (active.held)
        entry.heldAt = QDateTime::currentDateTimeUtc();
    return entry;
}

} // namespace

/// What a further call would do, from the calls, rooms and listen sessions alone.
class TestNewCallNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticeFollowsTheCalls_data();
    void noticeFollowsTheCalls();
};

void TestNewCallNotice::noticeFollowsTheCalls_data()
{
    QTest::addColumn<CallList::Entries>("calls");
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<bool>("listening");
    // An empty text means that no notice is expected at all; the blocks column is not looked at
    // then.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blocks");

    // Its id c1 is the key that the inRoom and listening flags use, so those flags concern this
    // call.
    const CallEntry ana = noticeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), QStringLiteral("active"));
    const CallEntry bo = noticeCall(QStringLiteral("h1"), QStringLiteral("Bo Chen"), QStringLiteral("held"));
    const CallEntry cy = noticeCall(QStringLiteral("h2"), QStringLiteral("Cy Diaz"), QStringLiteral("held"));
    QTest::newRow("no calls") << CallList::Entries{} << false << false << QString() << false;
    // A held call has nothing left to be put on hold, so a further call needs no notice.
    QTest::newRow("only held calls") << CallList::Entries{bo} << false << false << QString() << false;
    // The held call comes first, so the text has to name the active call and not simply the first
    // one.
    QTest::newRow("active") << CallList::Entries{bo, ana} << false << false
                            << QStringLiteral("Calling puts Ana Lima on hold.") << false;
    QTest::newRow("active in a room") << CallList::Entries{ana} << true << false
                                      << QStringLiteral("Calling puts you Away in the conference call.") << false;
    QTest::newRow("still connecting") << CallList::Entries{noticeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"),
                                                                      QStringLiteral("dialing"))}
                                      << false << false
                                      << QStringLiteral("Your call with Ana Lima is still connecting.") << true;
    // Held calls count towards the limit: two held and one active make three.
    QTest::newRow("three calls") << CallList::Entries{bo, cy, ana} << false << false
                                 << QStringLiteral("You have three calls. End one first.") << true;
    // Listening gives way to a new call, even with three calls.
    QTest::newRow("listening with three calls") << CallList::Entries{bo, cy, ana} << false << true
                                                << QStringLiteral("Calling ends listening to Ana Lima.") << false;
}

void TestNewCallNotice::noticeFollowsTheCalls()
{
    QFETCH(CallList::Entries, calls);
    QFETCH(bool, inRoom);
    QFETCH(bool, listening);
    QFETCH(QString, text);
    QFETCH(bool, blocks);
    QHash<QString, QString> rooms;
    if (inRoom)
        rooms.insert(QStringLiteral("c1"), QStringLiteral("r-1"));
    QHash<QString, Listening> listens;
    // Uses the same call id as the room, with the name that the notice is expected to mention.
    if (listening)
        listens.insert(QStringLiteral("c1"),
                       Listening{QStringLiteral("c1"), QStringLiteral("leg"), QStringLiteral("Ana Lima")});
    const auto notice = newCallNotice(calls, rooms, listens);
    if (text.isEmpty()) {
        QCOMPARE(notice, std::nullopt);
        return;
    }
    // QVERIFY leaves the function when it fails, so the lines below do not read an empty optional.
    QVERIFY(notice);
    QCOMPARE(notice->text, text);
    QCOMPARE(notice->blocks, blocks);
}

OSTRANE_TEST_MAIN(TestNewCallNotice)
#include "tst_NewCallNotice.moc"
