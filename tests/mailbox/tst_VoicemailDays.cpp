/*
 * Tests the path from voicemail messages to the grouped list on screen. VoicemailDays turns
 * messages plus a context (zone, current time, address book names, contacts) into day groups of
 * finished rows, and VoicemailDaysModel takes those groups and keeps one VoicemailRowsModel for
 * each day. The first tests check the grouping and row text as plain values. The last one feeds
 * successive groupings into the same model and checks that it changes in place instead of being
 * rebuilt.
 */
#include "mailbox/list/VoicemailDays.h"
#include "mailbox/list/VoicemailDaysModel.h"
#include "mailbox/list/VoicemailRowsModel.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

// The fixed fields reappear in the expectations: 65 seconds is shown as "1:05", and the capitals
// of "ANN LEE" become "Ann Lee" in a row. The time is passed as raw text so that a test can also
// give one that does not parse, or none.
Voicemail dayMessage(const QString &id, const QString &createdAt, const QString &number = u"+14805550123"_qs)
{
    Voicemail message;
    message.id = id;
    message.voicemail_box_id = u"b1"_qs;
    message.caller_id_name = u"ANN LEE"_qs;
    message.caller_id_number = number;
    message.duration_seconds = 65;
    message.status = u"new"_qs;
    message.created_at = createdAt;
    return message;
}

// The current time is pinned to 06:00 UTC on 2 January 2030, so "Today" and "Yesterday" depend on
// the message and the zone alone. Names and contacts are left for the test to add.
VoicemailDays::Context dayContext(const QByteArray &zone = "UTC")
{
    return VoicemailDays::Context{.zone = QTimeZone(zone), .now = QDateTime(QDate(2030, 1, 2), QTime(6, 0), Qt::UTC)};
}

// Sums up each group as its id and row count, such as "Today:2", so one comparison covers the
// order, ids and sizes of the groups.
QStringList dayTitles(const QList<VoicemailDay> &days)
{
    QStringList titles;
    for (const VoicemailDay &day : days)
        titles.append(day.id + u':' + QString::number(day.rows.size()));
    return titles;
}

} // namespace

/// The Voicemail screen's day groups and rows: day titles in the company's zone, runs of one
/// day, separators, callers named by the address book or a saved contact, and the models that
/// carry them to the view.
class TestVoicemailDays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theDayIsTheCompanys_data();
    void theDayIsTheCompanys();
    void consecutiveRunsFormGroups();
    void rowsNameAndOfferWhatTheNumberAllows_data();
    void rowsNameAndOfferWhatTheNumberAllows();
    void modelsUpdateInPlace();
};

void TestVoicemailDays::theDayIsTheCompanys_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("title");
    // 05:10 UTC on the 2nd, seen at 06:00 UTC: just after midnight in New York.
    QTest::newRow("New York") << QByteArray("America/New_York") << u"Today"_qs;
    // …and in Chicago, 23:10 on the 1st, seen at midnight.
    QTest::newRow("Chicago") << QByteArray("America/Chicago") << u"Yesterday"_qs;
}

void TestVoicemailDays::theDayIsTheCompanys()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, title);
    // The current time is the same instant in both rows; only the zone moves the day boundary. In
    // New York the message is at 00:10 and now is 01:00 on the same date, while in Chicago 23:10
    // and 00:00 lie on either side of midnight.
    const QList<VoicemailDay> days =
        VoicemailDays::group({dayMessage(u"m1"_qs, u"2030-01-02T05:10:00Z"_qs)}, dayContext(zone));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days.first().title, title);
}

void TestVoicemailDays::consecutiveRunsFormGroups()
{
    // Groups follow the order of the input and are not merged by date. m1 and m2 share the 2nd, m3
    // falls on the 1st and ends that run, and m4 is on the 2nd again, so it opens a new group. m5
    // has no readable time and lands in "Earlier".
    const QList<VoicemailDay> days = VoicemailDays::group(
        {dayMessage(u"m1"_qs, u"2030-01-02T05:00:00Z"_qs), dayMessage(u"m2"_qs, u"2030-01-02T01:00:00Z"_qs),
         dayMessage(u"m3"_qs, u"2030-01-01T22:00:00Z"_qs), dayMessage(u"m4"_qs, u"2030-01-02T00:30:00Z"_qs),
         dayMessage(u"m5"_qs, u"not a time"_qs)},
        dayContext());
    // The second run of a day gets "#2" in its id because groups are looked up by id and two of
    // them must not share one. The title stays the plain day name, as the next check shows.
    QCOMPARE(dayTitles(days), (QStringList{u"Today:2"_qs, u"Yesterday:1"_qs, u"Today #2:1"_qs, u"Earlier:1"_qs}));
    QCOMPARE(days[2].title, u"Today"_qs);
    // Only the last row of each group has no separator.
    QVERIFY(!days[0].rows[0].last);
    QVERIFY(days[0].rows[1].last);
    QVERIFY(days[1].rows[0].last);
    QVERIFY(days[3].rows[0].last);
    // The expected text is put together from the row's own timeText, so this check covers how the
    // parts are joined and not the clock format.
    QCOMPARE(days[0].rows[0].detailLine, days[0].rows[0].timeText + u" · 1:05"_qs);
    // A time that cannot be parsed is shown as it was received instead of being dropped.
    QCOMPARE(days[3].rows[0].detailLine, u"not a time · 1:05"_qs);
    // A message without a time shows its length alone, with no separator before it.
    const QList<VoicemailDay> timeless = VoicemailDays::group({dayMessage(u"m6"_qs, QString())}, dayContext());
    QCOMPARE(timeless[0].rows[0].detailLine, u"1:05"_qs);
}

void TestVoicemailDays::rowsNameAndOfferWhatTheNumberAllows_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("callable");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("savedContact");
    // The number is in both the address book, as "Annie (home)", and the contacts, as "Ann". The
    // address book name wins, while the contact's id is still reported.
    QTest::newRow("in the address book and saved")
        << u"(480) 555-0123"_qs << u"+14805550123"_qs << u"Annie (home)"_qs << u"c1"_qs;
    // With no match in either source the name sent with the call is used, changed from capitals to
    // "Ann Lee".
    QTest::newRow("unsaved") << u"+1 602 555 0199"_qs << u"+16025550199"_qs << u"Ann Lee"_qs << QString();
    // An extension keeps its caller name but has no number to call, so the callable column is
    // empty.
    QTest::newRow("extension") << u"205"_qs << QString() << u"Ann Lee"_qs << QString();
}

void TestVoicemailDays::rowsNameAndOfferWhatTheNumberAllows()
{
    QFETCH(QString, number);
    QFETCH(QString, callable);
    QFETCH(QString, caller);
    QFETCH(QString, savedContact);
    VoicemailDays::Context context = dayContext();
    // The names are keyed by the full "+1" form, while the message may carry "(480) 555-0123", so
    // the lookup has to bring the number to that form first.
    context.deviceNames.insert(u"+14805550123"_qs, u"Annie (home)"_qs);
    Contact saved;
    saved.id = u"c1"_qs;
    saved.name = u"Ann"_qs;
    saved.numbers.append(Contact::Number{.id = u"n1"_qs, .number = u"+14805550123"_qs, .kind = u"external"_qs});
    // The contacts are optional in the context: a list means they are loaded, and the reset below
    // means they are not.
    context.contacts = QList<Contact>{saved};
    const VoicemailRow row = VoicemailDays::row(dayMessage(u"m1"_qs, u"2030-01-02T05:00:00Z"_qs, number), context);
    QCOMPARE(row.number, callable);
    QCOMPARE(row.callerName, caller);
    QCOMPARE(row.savedContactId, savedContact);
    // Before the contacts have loaded, nobody is a saved contact.
    context.contacts.reset();
    // The first data row is the one that shows the difference: "c1" with contacts loaded, empty
    // without. The other two have no saved contact either way.
    QCOMPARE(VoicemailDays::row(dayMessage(u"m1"_qs, u"2030-01-02T05:00:00Z"_qs, number), context).savedContactId,
             QString());
}

void TestVoicemailDays::modelsUpdateInPlace()
{
    VoicemailDaysModel days;
    // The tester listens to the model from here on and reports a test failure when a change breaks
    // the item model contract, for example rows that vanish without the matching signals.
    QAbstractItemModelTester tester(&days, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const VoicemailDays::Context context = dayContext();
    QList<Voicemail> messages{dayMessage(u"m1"_qs, u"2030-01-02T05:00:00Z"_qs),
                              dayMessage(u"m2"_qs, u"2030-01-02T04:00:00Z"_qs),
                              dayMessage(u"m3"_qs, u"2030-01-01T04:00:00Z"_qs)};
    days.setDays(VoicemailDays::group(messages, context));
    QCOMPARE(days.rowCount(), 2);
    // Kept to compare with later: the view holds on to this pointer through RowsRole, so an update
    // must go on using the same object.
    VoicemailRowsModel *today = days.rowsOf(u"Today"_qs);
    QVERIFY(today);
    QAbstractItemModelTester rowsTester(today, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(days.data(days.index(0), VoicemailDaysModel::RowsRole).value<VoicemailRowsModel *>(), today);
    QCOMPARE(today->rowCount(), 2);

    // m1 heard, m2 deleted: the day keeps its model, m1 announces only what changed.
    QSignalSpy changed(today, &QAbstractItemModel::dataChanged);
    // Both spies are set up before the second setDays so that they record that update and not the
    // first filling.
    QSignalSpy removed(today, &QAbstractItemModel::rowsRemoved);
    messages[0].status = u"saved"_qs;
    messages.removeAt(1);
    days.setDays(VoicemailDays::group(messages, context));
    QCOMPARE(days.rowsOf(u"Today"_qs), today);
    QCOMPARE(today->rowCount(), 1);
    // One signal for one deleted message. Clearing and refilling the model would show up here or
    // as a changed pointer above.
    QCOMPARE(removed.size(), 1);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(today->data(today->index(0), VoicemailRowsModel::IsNewRole).toBool(), false);
    // m1 had m2 below it before and was not last. The update has to refresh this flag too,
    // although nothing in the message itself speaks of it.
    QCOMPARE(today->data(today->index(0), VoicemailRowsModel::LastRole).toBool(), true);

    // The yesterday group goes with its last message.
    messages.removeAt(1);
    // With m2 already gone the list is m1, m3, so index 1 was m3, the one message dated the 1st.
    days.setDays(VoicemailDays::group(messages, context));
    QCOMPARE(days.rowCount(), 1);
    QVERIFY(!days.rowsOf(u"Yesterday"_qs));
    // An empty list has to take the last group away as well.
    days.setDays({});
    QCOMPARE(days.rowCount(), 0);
}

OSTRANE_TEST_MAIN(TestVoicemailDays)
#include "tst_VoicemailDays.moc"
