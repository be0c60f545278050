/*
 * Drives DialerFieldState directly, without any view, and compares three things it derives from
 * one input: the text shown, the text to dial and the extension set aside. The formatting and
 * deleting tests need little more than a bare field. Others attach a MacShell, which hands over
 * dial requests and phone links, or a coordinator over a stub server, whose calls decide the
 * notice and whether calling is allowed. Results that depend on the server arrive through the
 * event loop, so those tests poll for them after the action.
 */
#include "ListedCalls.h"
#include "calling/device/CallingDeviceRecord.h"
#include "calls/CallJsonRecords.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"
#include "phone/dial/DialerFieldState.h"
#include "shell/state/MacShell.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The dial field's editing rules, its button and its notice over a real coordinator and shell.
class TestDialerFieldState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this slot with the test by name and runs the test once for each row added
    // here. Renaming one without the other leaves QFETCH with no data.
    void typingFormatsAndSetsTheExtensionAside_data();
    void typingFormatsAndSetsTheExtensionAside();
    void backspaceKeepsTheExtensionUntilTheNumberIsGone();
    void escapeClearsOnlyAFieldWithText();
    void dialRequestsFillTheFieldEachTime();
    void phoneLinksCallTheNumberTheyName_data();
    void phoneLinksCallTheNumberTheyName();
    void blockingNoticeStopsTheCall();
    void aCallThatEndedHeadsTheRecentPane();
};

// Each row gives one input and the three values derived from it. For "(480) 555-0123 x12" the
// field shows the extension too, dials 4805550123 and sets 12 aside.
void TestDialerFieldState::typingFormatsAndSetsTheExtensionAside_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("aside");

    QTest::newRow("number") << QStringLiteral("4805550123") << QStringLiteral("(480) 555-0123")
                            << QStringLiteral("4805550123") << QString();
    QTest::newRow("pasted with extension")
        << QStringLiteral("(480) 555-0123 x12") << QStringLiteral("(480) 555-0123 x12") << QStringLiteral("4805550123")
        << QStringLiteral("12");
    // A marker without digits yet stays visible, so that typing can go on, but it is kept out of
    // the number and sets nothing aside.
    QTest::newRow("extension marker still to be followed")
        << QStringLiteral("+1 480 555 0123 ext") << QStringLiteral("+1 (480) 555-0123 ext")
        << QStringLiteral("+14805550123") << QString();
    QTest::newRow("short stays") << QStringLiteral("204") << QStringLiteral("204") << QStringLiteral("204")
                                 << QString();
    QTest::newRow("star code") << QStringLiteral("*72") << QStringLiteral("*72") << QStringLiteral("*72") << QString();
    QTest::newRow("name") << QStringLiteral("Ana") << QStringLiteral("Ana") << QStringLiteral("Ana") << QString();
    // Punctuation alone leaves the field empty, which also makes this the one row where canCall()
    // must be false.
    QTest::newRow("nothing dialable") << QStringLiteral("()-") << QString() << QString() << QString();
}

void TestDialerFieldState::typingFormatsAndSetsTheExtensionAside()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    QFETCH(QString, aside);
    DialerFieldState field;
    field.setShown(typed);
    QCOMPARE(field.shown(), shown);
    QCOMPARE(field.text(), text);
    QCOMPARE(field.aside(), aside);
    // No coordinator is set here, so no call can block the button and the text alone decides:
    // "Ana" and "*72" count as callable too.
    QCOMPARE(field.canCall(), !text.isEmpty());
}

void TestDialerFieldState::backspaceKeepsTheExtensionUntilTheNumberIsGone()
{
    // An extension in the field goes first, a character at a time, and the reminder with it.
    DialerFieldState field;
    QSignalSpy focus(&field, &DialerFieldState::focusRequested);
    field.setShown(QStringLiteral("4805550123 x45"));
    // The tail " x45" goes in three deletions: the first leaves x4, the second leaves no extension
    // digit and so ends the reminder, and the third brings back the bare number, marker and space
    // gone together.
    field.deleteLast();
    QCOMPARE(field.shown(), QStringLiteral("(480) 555-0123 x4"));
    QCOMPARE(field.aside(), QStringLiteral("4"));
    field.deleteLast();
    QCOMPARE(field.aside(), QString());
    field.deleteLast();
    QCOMPARE(field.shown(), QStringLiteral("(480) 555-0123"));
    QCOMPARE(focus.size(), 3);

    // An extension set aside beside the number (a phone link's) stays while digits go.
    MacShell shell;
    field.setShell(&shell);
    // The shell is already attached, so the request fills the field at once, without
    // takeDialRequest(). The extension goes to the reminder only and never into the shown text.
    shell.dial(QStringLiteral("4805550123 ext. 45"));
    QCOMPARE(field.shown(), QStringLiteral("(480) 555-0123"));
    field.deleteLast();
    QCOMPARE(field.shown(), QStringLiteral("(480) 555-012"));
    QCOMPARE(field.aside(), QStringLiteral("45"));
    // One of the ten digits is already gone, so nine more empty the number. Each deletion takes a
    // digit, not a bracket or dash, and the reminder goes with the last one.
    for (int i = 0; i < 9; ++i)
        field.deleteLast();
    QCOMPARE(field.text(), QString());
    QCOMPARE(field.aside(), QString());
    field.deleteLast(); // nothing left: still nothing
    QCOMPARE(field.shown(), QString());

    // Keypad keys append to the shown text.
    field.pressKey(QStringLiteral("2"));
    field.pressKey(QStringLiteral("#"));
    QCOMPARE(field.text(), QStringLiteral("2#"));
}

void TestDialerFieldState::escapeClearsOnlyAFieldWithText()
{
    DialerFieldState field;
    // The return value tells whether there was text to clear, so an empty field answers false.
    QVERIFY(!field.clearOnEscape());
    field.setShown(QStringLiteral("480"));
    QVERIFY(field.clearOnEscape());
    QCOMPARE(field.shown(), QString());
}

void TestDialerFieldState::dialRequestsFillTheFieldEachTime()
{
    MacShell shell;
    // Posted before any field is attached, the request waits in the shell until takeDialRequest()
    // collects it.
    shell.dial(QStringLiteral("(480) 555-0123 x7"));
    DialerFieldState field;
    QSignalSpy focus(&field, &DialerFieldState::focusRequested);
    field.setShell(&shell);
    QCOMPARE(field.shown(), QString()); // taken when the view first shows
    field.takeDialRequest();
    QCOMPARE(field.shown(), QStringLiteral("(480) 555-0123"));
    QCOMPARE(field.aside(), QStringLiteral("7"));
    field.clearOnEscape();

    // The same number posted again fills the field again.
    shell.dial(QStringLiteral("(480) 555-0123 x7"));
    // The posted text equals the previous one, so a shell that reported only changed text would
    // leave the field empty here.
    QCOMPARE(field.text(), QStringLiteral("4805550123"));
    QCOMPARE(focus.size(), 2);

    // A field made again later (the pane back after a call) finds the request taken.
    DialerFieldState again;
    again.setShell(&shell);
    again.takeDialRequest();
    QCOMPARE(again.shown(), QString());
}

void TestDialerFieldState::phoneLinksCallTheNumberTheyName_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("to"); // empty: refused, nothing called
    QTest::addColumn<QString>("aside");

    QTest::newRow("short number and extension") << u"tel:555-0123;ext=45"_qs << u"5550123"_qs << u"45"_qs;
    QTest::newRow("full number and extension") << u"tel:+1-480-555-0123;ext=7"_qs << u"+14805550123"_qs << u"7"_qs;
    QTest::newRow("full-width digits") << u"tel:+1-480-５５５-0123"_qs << u"+14805550123"_qs << QString();
    QTest::newRow("a subaddress is no digits") << u"tel:4805550123;isub=99"_qs << u"4805550123"_qs << QString();
    // The empty target marks a link that must leave the field's earlier number in place.
    QTest::newRow("local to another network") << u"tel:863-1234;phone-context=+1-914-555"_qs << QString() << QString();
}

void TestDialerFieldState::phoneLinksCallTheNumberTheyName()
{
    QFETCH(QString, link);
    QFETCH(QString, to);
    QFETCH(QString, aside);
    CoordinatorFixture calls(true);
    calls.fixture.signIn(u"tok"_qs);
    // The refusal does not matter to the check: the stub server records the request all the same,
    // and its body holds the number called.
    calls.server().route("POST", u"calls"_qs, StubResponse::json(409, QJsonObject{}));
    calls.coordinator->registration().setDevice(CallingDeviceRecord{.server = calls.fixture.serverText(),
                                                                    .id = QUuid::createUuid(),
                                                                    .credential = u"device-secret"_qs,
                                                                    .expires_at = u"2099-01-01T00:00:00Z"_qs,
                                                                    .quorvel_expires_at = u"2099-01-01T00:00:00Z"_qs,
                                                                    .line_id = u"L1"_qs});
    // The fixture and the shell are declared before the field, so they outlive it; it is given
    // pointers to both.
    MacShell shell;
    DialerFieldState field;
    field.setCoordinator(calls.coordinator.get());
    field.setShell(&shell);
    // A number typed earlier, with its own extension, gives way to the link's.
    field.setShown(u"(602) 555-0100 x9"_qs);

    shell.openPhoneLink(link);
    if (to.isEmpty()) {
        QCOMPARE(field.text(), u"6025550100"_qs);
        return;
    }
    // Compared before placeCall(), because placing a call empties the field. In the rows without
    // an extension, an empty value shows that the earlier x9 did not linger.
    QCOMPARE(field.aside(), aside);
    field.placeCall();
    const auto placed = [&] { return calls.server().requestsTo("POST", u"calls"_qs); };
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(placed().constFirst().body).object().value(u"to"_qs).toString(), to);
}

void TestDialerFieldState::blockingNoticeStopsTheCall()
{
    CoordinatorFixture calls(true);
    MacCallCoordinator &coordinator = *calls.coordinator;
    DialerFieldState field;
    field.setCoordinator(&coordinator);
    field.setShown(QStringLiteral("4805550199"));
    QVERIFY(field.canCall());
    QCOMPARE(field.notice(), QString());
    QCOMPARE(field.callLabel(), QStringLiteral("Call (480) 555-0199"));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The notice derives from the coordinator's calls, so the field has to announce a change it
    // did not make itself. The spy is therefore in place before setCalls().
    QSignalSpy changes(&field, &DialerFieldState::changed);
    coordinator.setCalls(
        {dialingCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), now, QStringLiteral("+14805550123"))});
    QVERIFY(!changes.isEmpty());
    QCOMPARE(field.notice(), QStringLiteral("Your call with Ana Lima is still connecting."));
    QVERIFY(field.noticeBlocks());
    QVERIFY(!field.canCall());
    // A blocked placeCall() must do nothing: the coordinator still holds just the connecting call.
    field.placeCall();
    QCOMPARE(coordinator.calls().size(), 1);

    // Once the call is up, a new call puts it on hold.
    coordinator.setCalls({listedCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), now, 5)});
    // A notice alone does not block. The same call c1 now only brings a warning, and the button
    // works again.
    QCOMPARE(field.notice(), QStringLiteral("Calling puts Ana Lima on hold."));
    QVERIFY(field.canCall());
}

void TestDialerFieldState::aCallThatEndedHeadsTheRecentPane()
{
    CoordinatorFixture calls(true);
    calls.fixture.signIn(u"tok"_qs);
    StubApiServer &server = calls.server();
    server.route("GET", u"extension-directory"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history"_qs, pageJson({callJson(u"a"_qs, u"+14805550123"_qs, 2, 30)}, 1, 1, 1));
    DialerFieldState field;
    field.setSession(&calls.session());
    field.setCoordinator(calls.coordinator.get());
    field.store()->start(&calls.session(), QString());
    // The first load has to finish before the history page is swapped below, or it could already
    // return both rows and hide whether a second load took place.
    QTRY_VERIFY(field.store()->loaded() && !field.store()->loading());
    QCOMPARE(field.store()->recents().size(), 1);

    // A call of this computer ends; the server has it in the history a moment later.
    server.route("GET", u"call-history"_qs,
                 pageJson({callJson(u"b"_qs, u"+14805550199"_qs, 9, 40, u"Bo Ray"_qs),
                           callJson(u"a"_qs, u"+14805550123"_qs, 2, 30)},
                          1, 2, 1));
    CallEntry ended = listedCall(u"C1"_qs, u"Bo Ray"_qs, QDateTime::currentDateTimeUtc(), 40);
    // The entry keeps its id and party and only its state is replaced, with callId copied from the
    // entry so that the two agree.
    CallState::Ended state;
    state.callId = ended.id;
    state.endedAt = QDateTime::currentDateTimeUtc();
    ended.state = state;
    calls.coordinator->setCalls({ended});
    // Row b joins row a only if the ended call made the store fetch again, which is why the new
    // page is routed before setCalls().
    QTRY_COMPARE(field.store()->recents().size(), 2);
    QCOMPARE(field.store()->recents().constFirst().title, u"Bo Ray"_qs);
    // One request comes from start() and one from the ended call, so a single ending must not load
    // the history twice.
    QCOMPARE(server.requestsTo("GET", u"call-history"_qs).size(), 2);
}

// The class uses Q_OBJECT inside a .cpp file, so the .moc file has to be included after it;
// without that its meta-object is undefined and linking fails.
OSTRANE_TEST_MAIN(TestDialerFieldState)
#include "tst_DialerFieldState.moc"
