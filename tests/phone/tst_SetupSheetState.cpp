/*
 * Drives a SetupSheetState directly: the tests fill a sheet with hand-built calling options,
 * change its choices through setters, and compare the texts and flags it reports. Two builders
 * make the lines and options, and the data functions feed rows to the tests they are named after.
 * Lambdas stand in for the turn-on and the integrations and log their calls as strings, so the
 * order of effects is checked by comparing lists. The turn-on coroutine is awaited, while
 * integrations that may finish after the sheet is gone are waited for by polling.
 */
#include "foundation/core/Errors.h"
#include "phone/setup/SetupSheetState.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

using namespace ostrane;

namespace {

using Line = MobileCallingOptions::Line;

// All lines share one display name, so tests tell them apart by id and number. An unset ready
// differs from false: the tests expect a line without it to be usable. No emergency location is
// set here; a test that needs one adds it.
Line setupLine(QString id, QString number, std::optional<bool> ready = std::nullopt,
               std::optional<QString> reason = std::nullopt)
{
    Line l;
    l.id = std::move(id);
    l.number = std::move(number);
    l.display_name = QStringLiteral("Front desk");
    l.ready = ready;
    l.reason = std::move(reason);
    return l;
}

// Leaving acknowledged unset makes the sheet ask for the 911 acknowledgement, while true removes
// that section.
MobileCallingOptions setupOptions(QList<Line> lines, std::optional<bool> acknowledged = std::nullopt)
{
    MobileCallingOptions o;
    o.available = true;
    o.lines = std::move(lines);
    o.e911_acknowledged = acknowledged;
    return o;
}

} // namespace

/// The calling setup sheet: the line it starts with, what it shows for the lines and the 911
/// limitation, when "Turn on" may be pressed, and the turn-on with what follows it.
class TestSetupSheetState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests, and a slot ending in _data only supplies rows for
    // the slot with the rest of the name, so both must be renamed together.
    void initialLine_data();
    void initialLine();
    void oneLineIsNamedManyArePicked();
    void emergencyAddressWords();
    void turnOnNeedsAUsableLineAndTheAcknowledgement();
    void failedTurnOnShowsItsTextAndKeepsTheChoices();
    void successClosesThenAppliesTheIntegrations_data();
    void successClosesThenAppliesTheIntegrations();
};

void TestSetupSheetState::initialLine_data()
{
    // QFETCH looks columns up by name at run time, so names and types here must match those in
    // initialLine.
    QTest::addColumn<std::optional<MobileCallingOptions>>("given");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("no options") << std::optional<MobileCallingOptions>() << QString();
    QTest::newRow("no lines") << std::optional(setupOptions({})) << QString();
    // Line a is skipped because ready is false, and b is taken although its ready was never set.
    QTest::newRow("first blocked, second ready absent")
        << std::optional(setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("201"), false),
                                       setupLine(QStringLiteral("b"), QStringLiteral("202"))}))
        << QStringLiteral("b");
    // With nothing usable the choice falls back to the first line instead of staying empty.
    QTest::newRow("every line blocked: the first")
        << std::optional(setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("201"), false),
                                       setupLine(QStringLiteral("b"), QStringLiteral("202"), false)}))
        << QStringLiteral("a");
}

void TestSetupSheetState::initialLine()
{
    QFETCH(std::optional<MobileCallingOptions>, given);
    QFETCH(QString, chosen);

    SetupSheetState sheet;
    sheet.setOptions(given);
    // No row contains this id, so the comparison fails if chooseInitialLine leaves a stale choice
    // in place, including in the rows without lines.
    sheet.setLineID(QStringLiteral("earlier"));
    sheet.chooseInitialLine();
    QCOMPARE(sheet.lineID(), chosen);
    if (chosen.isEmpty()) {
        QVERIFY(!sheet.shows911());
        QVERIFY(!sheet.canTurnOn());
        QCOMPARE(sheet.lineLabel(), QString());
    }
}

void TestSetupSheetState::oneLineIsNamedManyArePicked()
{
    SetupSheetState sheet;
    sheet.setOptions(setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("204"))}));
    sheet.chooseInitialLine();
    QCOMPARE(sheet.lineLabel(), QStringLiteral("Front desk · 204"));
    QVERIFY(sheet.lineChoices().isEmpty());

    sheet.setOptions(setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("201")),
                                   setupLine(QStringLiteral("b"), QStringLiteral("202")),
                                   setupLine(QStringLiteral("c"), QStringLiteral("4805550123"))}));
    // With several lines the single label goes blank and the list takes over, holding one entry
    // per line with the id as its value.
    QCOMPARE(sheet.lineLabel(), QString());
    QCOMPARE(sheet.lineChoices().size(), 3);
    const QVariantMap last = sheet.lineChoices().constLast().toMap();
    QCOMPARE(last.value(QStringLiteral("value")).toString(), QStringLiteral("c"));
    QCOMPARE(last.value(QStringLiteral("title")).toString(), QStringLiteral("Front desk"));
    // Options that change while the sheet is open leave the choice alone.
    QCOMPARE(sheet.lineID(), QStringLiteral("a"));
}

void TestSetupSheetState::emergencyAddressWords()
{
    Line home = setupLine(QStringLiteral("a"), QStringLiteral("201"));
    // Only line a gets an address, so switching to b later covers the wording for a missing one.
    home.emergency_location =
        MobileCallingOptions::EmergencyLocation{QStringLiteral("Home office"), QStringLiteral("1 Main St")};
    SetupSheetState sheet;
    sheet.setOptions(setupOptions({home, setupLine(QStringLiteral("b"), QStringLiteral("202"))}));
    sheet.chooseInitialLine();
    QVERIFY(sheet.shows911());
    QCOMPARE(sheet.heading911(), QStringLiteral("911 calls from this computer report your extension's address"));
    // The text joins the location's name and address, while the acknowledgement below quotes the
    // address alone.
    QCOMPARE(sheet.text911(),
             QStringLiteral("Emergency services are sent to Home office · 1 Main St, wherever you are. If "
                            "you're somewhere else, call 911 from a mobile phone instead."));
    QCOMPARE(sheet.acknowledgement911(),
             QStringLiteral("I understand that 911 calls from this computer report 1 Main St."));

    // Changing the line is enough to change all three texts; the options are not set again.
    sheet.setLineID(QStringLiteral("b"));
    QCOMPARE(sheet.heading911(), QStringLiteral("No emergency address is on file for this phone"));
    QCOMPARE(sheet.text911(),
             QStringLiteral("911 calls from this computer can't tell emergency services where you are. Call 911 "
                            "from a mobile phone instead."));
    QCOMPARE(sheet.acknowledgement911(),
             QStringLiteral("I understand that 911 calls from this computer report no address."));
}

void TestSetupSheetState::turnOnNeedsAUsableLineAndTheAcknowledgement()
{
    SetupSheetState sheet;
    sheet.setOptions(
        setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("201"), false, QStringLiteral("Ask your admin.")),
                      setupLine(QStringLiteral("b"), QStringLiteral("202"), true)}));
    sheet.setLineID(QStringLiteral("a"));
    // Ticked first, so the blocked line is the only thing left that can keep canTurnOn false.
    sheet.setUnderstood(true);
    QCOMPARE(sheet.blockedReason(), QStringLiteral("Ask your admin."));
    QVERIFY(!sheet.canTurnOn());

    sheet.setLineID(QStringLiteral("b"));
    QCOMPARE(sheet.blockedReason(), QString());
    // The tick given while line a was selected still counts after the switch to b.
    QVERIFY(sheet.canTurnOn());
    sheet.setUnderstood(false);
    QVERIFY(!sheet.canTurnOn());

    // An account that has acknowledged already needs no checkbox.
    sheet.setOptions(setupOptions({setupLine(QStringLiteral("b"), QStringLiteral("202"))}, true));
    // Understood is still false from the step above, so canTurnOn here rests on the account's own
    // acknowledgement.
    QVERIFY(!sheet.shows911());
    QVERIFY(sheet.canTurnOn());
    QCOMPARE(sheet.permissionNote(), QStringLiteral("Your desktop may ask for your microphone when you turn this on."));
    sheet.setMessaging(true);
    QCOMPARE(
        sheet.permissionNote(),
        QStringLiteral("Your desktop may ask for your microphone when you turn this on, and notifications are set up "
                       "then."));
}

void TestSetupSheetState::failedTurnOnShowsItsTextAndKeepsTheChoices()
{
    SetupSheetState sheet;
    sheet.setOptions(setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("201"))}));
    sheet.chooseInitialLine();
    sheet.setUnderstood(true);
    QStringList seen; // busy, title and error while the registration runs
    int attempts = 0;
    sheet.setTurnOn([&](QString, bool) -> QCoro::Task<> {
        // Reading the sheet from inside the callback shows that busy, the title and the cleared
        // error are in place before the registration starts.
        seen << (sheet.busy() ? QStringLiteral("busy") : QStringLiteral("idle")) << sheet.turnOnTitle()
             << sheet.error();
        // The first attempt fails with a text for the user, the second ends as a cancellation.
        if (++attempts == 1)
            throw ValidationError(QStringLiteral("Choose a phone line enabled for calling."));
        throw CancelledError();
        // Never reached, but it makes the lambda a coroutine. Without it the body would be an
        // ordinary function that throws at the call instead of through the returned task.
        co_return;
    });
    // Created before the first attempt, so the final count of zero covers both failures.
    QSignalSpy dismissed(&sheet, &SetupSheetState::dismiss);

    test::await(sheet.runTurnOn());
    QCOMPARE(sheet.error(), QStringLiteral("Choose a phone line enabled for calling."));
    QVERIFY(!sheet.busy());
    QVERIFY(sheet.canTurnOn());
    QCOMPARE(sheet.lineID(), QStringLiteral("a"));
    QVERIFY(sheet.understood());

    // Trying again clears the text first; a cancellation leaves none.
    test::await(sheet.runTurnOn());
    // Three entries per attempt. The sixth is empty although the first attempt left an error, so
    // the text was cleared before the second callback ran.
    QCOMPARE(seen,
             (QStringList{QStringLiteral("busy"), QStringLiteral("Turning on…"), QString(), QStringLiteral("busy"),
                          QStringLiteral("Turning on…"), QString()}));
    QCOMPARE(sheet.error(), QString());
    QCOMPARE(dismissed.size(), 0);
}

void TestSetupSheetState::successClosesThenAppliesTheIntegrations_data()
{
    QTest::addColumn<std::optional<bool>>("acknowledged");
    QTest::addColumn<bool>("openAtLogin");
    QTest::addColumn<bool>("phoneLinks");
    QTest::addColumn<bool>("messaging");
    QTest::addColumn<QStringList>("steps");

    // The acknowledgement is unset and gets ticked, so turnOn receives true. Messaging is off, so
    // no notifications step follows.
    QTest::newRow("defaults, acknowledgement sent")
        << std::optional<bool>() << true << true << false
        << QStringList{QStringLiteral("turnOn a 911:true"), QStringLiteral("dismiss"), QStringLiteral("login:true"),
                       QStringLiteral("links")};
    // The tick is set here too, yet turnOn receives false because the account has acknowledged
    // already. Login is still called, with false, whereas unwanted phone links are skipped
    // altogether.
    QTest::newRow("acknowledged account, login off, no links, messaging")
        << std::optional(true) << false << false << true
        << QStringList{QStringLiteral("turnOn a 911:false"), QStringLiteral("dismiss"), QStringLiteral("login:false"),
                       QStringLiteral("notifications")};
}

void TestSetupSheetState::successClosesThenAppliesTheIntegrations()
{
    QFETCH(std::optional<bool>, acknowledged);
    QFETCH(bool, openAtLogin);
    QFETCH(bool, phoneLinks);
    QFETCH(bool, messaging);
    QFETCH(QStringList, steps);

    // Held by pointer because the dismiss handler gives up ownership in the middle of the run.
    auto sheet = std::make_unique<SetupSheetState>();
    sheet->setOptions(setupOptions({setupLine(QStringLiteral("a"), QStringLiteral("201"))}, acknowledged));
    sheet->chooseInitialLine();
    sheet->setUnderstood(true);
    sheet->setOpenAtLogin(openAtLogin);
    sheet->setPhoneLinks(phoneLinks);
    sheet->setMessaging(messaging);
    QStringList done;
    sheet->setTurnOn([&](QString lineID, bool acknowledge911) -> QCoro::Task<> {
        done << QStringLiteral("turnOn %1 911:%2").arg(lineID, acknowledge911 ? u"true" : u"false");
        co_return;
    });
    sheet->setIntegrations({.setOpenAtLogin =
                                [&](bool on) {
                                    done << (on ? QStringLiteral("login:true") : QStringLiteral("login:false"));
                                    // Thrown after the step is logged. Both rows expect another
                                    // step after login, so one failing integration must not stop
                                    // the next.
                                    throw ValidationError(QStringLiteral("no login items here"));
                                },
                            .becomeDefaultPhoneApp = [&]() -> QCoro::Task<> {
                                done << QStringLiteral("links");
                                co_return;
                            },
                            .askNotifications = [&]() -> QCoro::Task<> {
                                // The sheet has gone by now: the integrations outlive it.
                                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                                done << QStringLiteral("notifications");
                                throw ValidationError(QStringLiteral("refused"));
                            }});
    // The sheet closes as soon as the registration succeeded, and is destroyed with it.
    connect(sheet.get(), &SetupSheetState::dismiss, this, [&] {
        done << QStringLiteral("dismiss");
        // The handler runs while the sheet is emitting, so deletion is left to the event loop.
        // Releasing first keeps the unique_ptr from deleting the object a second time.
        sheet.release()->deleteLater();
    });
    // The smart pointer is empty once dismiss has fired. The raw one only starts the run and must
    // not be used after the await, when deletion is already scheduled.
    auto *raw = sheet.get();
    test::await(raw->runTurnOn());
    // Retries while running the event loop, since the notifications step is logged only after its
    // sleep and may come later than the end of runTurnOn.
    QTRY_COMPARE(done, steps);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
OSTRANE_TEST_MAIN(TestSetupSheetState)
#include "tst_SetupSheetState.moc"
