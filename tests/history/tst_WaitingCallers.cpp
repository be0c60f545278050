/*
 * Table-driven test of waitingCallers, which takes a list of calls and a table of handled marks
 * and returns the callers with missed calls still open, each with those calls. The data function
 * builds rows of calls, marks and expected text. The test function feeds the marks into a fresh
 * HandledTable, runs the grouping and flattens the result into strings to compare. Times are whole
 * minutes after one fixed instant, so call ids, marks and expected order can be read against each
 * other.
 */
#include "history/waiting/WaitingCaller.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QTimeZone>

using namespace ostrane;

namespace {

using Marks = QList<QPair<QString, QDateTime>>;

// Fixed and in UTC, so neither the clock nor the zone of the machine running the test can change a
// result.
const QDateTime base(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());

/// A call `minutes` after the base time; "in" missed, "out" placed, "ok" answered.
RecentCall recentCall(const QString &number, const QString &how, std::optional<int> minutes, const QString &id = {})
{
    RecentCall made;
    made.number = number;
    // "ok" matches neither comparison, so an answered call is inbound with both flags false.
    made.outgoing = how == u"out";
    made.missed = how == u"in";
    made.direction = made.outgoing ? QStringLiteral("outbound") : QStringLiteral("inbound");
    if (minutes)
        made.at = base.addSecs(qint64{*minutes} * 60);
    // The default id carries number and minute, so a missed call at minute 4 reads
    // "+14805550123@4" and a call without a time ends in "@-1". Expected rows can then be spelled
    // out by hand.
    made.id = id.isEmpty() ? number + u'@' + QString::number(minutes.value_or(-1)) : id;
    return made;
}

} // namespace

/// The callers still waiting for a call back.
class TestWaitingCallers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grouping_data();
    void grouping();
};

void TestWaitingCallers::grouping_data()
{
    QTest::addColumn<QList<RecentCall>>("calls");
    QTest::addColumn<Marks>("marks");
    // Per waiting caller: its number and the ids of its calls.
    QTest::addColumn<QStringList>("expected");

    const QString ann = QStringLiteral("+14805550123");
    const QString bo = QStringLiteral("+14805550199");
    QTest::newRow("empty") << QList<RecentCall>{} << Marks{} << QStringList{};
    // Minutes go in as 1, 2, 4, 3 and come out as 4, 3, 2, so the grouping has to sort by time
    // itself. The answered call at minute 1 is left out of the caller's ids.
    QTest::newRow("three missed after an answered one")
        << QList{recentCall(ann, u"ok"_qs, 1), recentCall(ann, u"in"_qs, 2), recentCall(ann, u"in"_qs, 4),
                 recentCall(ann, u"in"_qs, 3)}
        << Marks{} << QStringList{ann + u": "_qs + ann + u"@4 "_qs + ann + u"@3 "_qs + ann + u"@2"_qs};
    // The mark falls on minute 3, the same instant as the newest miss, so a mark covers a call
    // made at exactly its time. It is written without "+1" and still has to match.
    QTest::newRow("handled after the newest")
        << QList{recentCall(ann, u"in"_qs, 2), recentCall(ann, u"in"_qs, 3)}
        << Marks{{u"4805550123"_qs, base.addSecs(qint64{3} * 60)}} << QStringList{};
    // With the mark at minute 3, the miss at 2 is settled and only the one at 5 is listed: a mark
    // hides older calls, not the caller for good.
    QTest::newRow("a new miss after the mark")
        << QList{recentCall(ann, u"in"_qs, 2), recentCall(ann, u"in"_qs, 5)}
        << Marks{{u"4805550123"_qs, base.addSecs(qint64{3} * 60)}} << QStringList{ann + u": "_qs + ann + u"@5"_qs};
    QTest::newRow("a mark however its number is written")
        << QList{recentCall(ann, u"in"_qs, 2)} << Marks{{u"(480) 555-0123"_qs, base.addSecs(qint64{3} * 60)}}
        << QStringList{};
    // The call's time stays null here. It must count as older than the mark, or a call with no
    // time could not be cleared by marking its caller.
    QTest::newRow("no time is the distant past once marked")
        << QList{recentCall(ann, u"in"_qs, std::nullopt)} << Marks{{u"4805550123"_qs, base}} << QStringList{};
    // The outgoing call at minute 2 is later than the miss at minute 1, and that settles the
    // caller without a mark.
    QTest::newRow("called back") << QList{recentCall(ann, u"in"_qs, 1), recentCall(ann, u"out"_qs, 2)} << Marks{}
                                 << QStringList{};
    // Both calls are missed and unmarked, yet neither number may give a waiting caller.
    QTest::newRow("extension and service numbers")
        << QList{recentCall(u"204"_qs, u"in"_qs, 1), recentCall(u"911"_qs, u"in"_qs, 2)} << Marks{} << QStringList{};
    // Calls at minutes 1 and 3 share a caller despite their spelling, and the group shows the
    // spelling of its newest call. It comes before the other caller because its newest call, at 3,
    // is later than the one at 2.
    QTest::newRow("one key, two spellings, newest first")
        << QList{recentCall(u"4805550123"_qs, u"in"_qs, 1), recentCall(bo, u"in"_qs, 2),
                 recentCall(u"+1 480 555 0123"_qs, u"in"_qs, 3)}
        << Marks{} << QStringList{u"+1 480 555 0123: +1 480 555 0123@3 4805550123@1"_qs, bo + u": "_qs + bo + u"@2"_qs};
}

void TestWaitingCallers::grouping()
{
    QFETCH(QList<RecentCall>, calls);
    QFETCH(Marks, marks);
    HandledTable handled;
    for (const auto &[number, at] : std::as_const(marks))
        handled.note(number, at);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const WaitingCaller &caller : waitingCallers(calls, handled)) {
        QStringList ids;
        for (const RecentCall &c : caller.calls)
            ids << c.id;
        // Gives "number: id id", the form the expected column uses, so one list comparison checks
        // the callers, their order and the order of their calls.
        got << caller.number + u": "_qs + ids.join(u' ');
    }
    QCOMPARE(got, expected);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class would have no meta-object code to link.
OSTRANE_TEST_MAIN(TestWaitingCallers)
#include "tst_WaitingCallers.moc"
