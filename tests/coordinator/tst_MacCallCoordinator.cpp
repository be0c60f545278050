/*
 * Checks what MacCallCoordinator derives from the state it holds: readiness, the incoming status
 * line, the call to show, the line in use and whether an update blocks calling. The tests write
 * that state directly, through the registration, setCalls, setLives and the update verdict, then
 * read the answer and count signals with QSignalSpy. The helpers in the unnamed namespace build
 * the calls, options and registration records that go in. A new CoordinatorFixture is made before
 * each test function and data row, so no state passes from one to the next.
 */
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"

#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;
using S = CallState;
using Kind = S::Kind;
using Ready = CallingReadiness::Kind;

namespace {

// A fixed instant instead of the clock, so that entries built separately carry the same times.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);

/// An entry of the call list in the given kind; finished kinds may have ended on hold.
CallEntry entry(const QString &id, Kind kind, bool heldAtEnd = false)
{
    const S::Call call{id, QStringLiteral("+15551230000"), false};
    // Fills the fields that Ending and Ended share. The cast reaches the S::Call base of either
    // type, so one generic lambda serves both. It works on a copy and returns it.
    const auto finish = [&](auto state) {
        static_cast<S::Call &>(state) = call;
        state.endedAt = t0;
        state.held = heldAtEnd;
        return state;
    };
    CallState state;
    // heldAtEnd matters for ending and ended alone; the other kinds ignore it. There is no default
    // label, so a compiler that warns about unhandled enum values will point here when a kind is
    // added.
    switch (kind) {
    case Kind::creating:
        state = S::Creating{call};
        break;
    case Kind::connecting:
        state = S::Connecting{call};
        break;
    case Kind::dialing:
        state = S::Dialing{call, false};
        break;
    case Kind::ringing:
        state = S::Ringing{call, false};
        break;
    case Kind::active:
        state = S::Active{call, t0, false, false, {}};
        break;
    case Kind::ending:
        state = finish(S::Ending{});
        break;
    case Kind::ended:
        state = finish(S::Ended{});
        break;
    case Kind::failed:
        state = S::Failed{call, QStringLiteral("No.")};
        break;
    // Keeps the default-constructed CallState.
    case Kind::idle:
        break;
    }
    return CallEntry{
        .id = id, .state = state, .party = {}, .muted = false, .heldAt = {}, .consultFor = {}, .callerHears = {}};
}

MobileCallingOptions::Line line(const QString &id)
{
    // Number and name are the same for each line made here, so the id is what tells two lines
    // apart.
    return {.id = id, .number = QStringLiteral("+15550001111"), .display_name = QStringLiteral("Front")};
}

// A missing reason and an empty one are different inputs, which is why the reasons are optional
// strings and not plain ones.
MobileCallingOptions options(bool available, std::optional<QString> reason = {}, bool incoming = true,
                             std::optional<QString> incomingReason = {})
{
    MobileCallingOptions options;
    options.available = available;
    options.reason = std::move(reason);
    options.incoming_available = incoming;
    options.incoming_reason = std::move(incomingReason);
    // device() is registered for L2, the last of the two. Removing the last line therefore takes
    // away the registration's line and leaves L1.
    options.lines = {line(QStringLiteral("L1")), line(QStringLiteral("L2"))};
    return options;
}

// Both expiry fields get the same text, so a row can make the whole record expired or without
// expiry with one argument. The default in 2099 lies far ahead of the clock. The id is new on each
// call, so two records made here differ.
CallingDeviceRecord device(const QString &expiresAt = QStringLiteral("2099-01-01T00:00:00Z"), bool revoking = false)
{
    return CallingDeviceRecord{.server = QStringLiteral("https://api.example.com/v1/"),
                               .id = QUuid::createUuid(),
                               .credential = QStringLiteral("device-secret"),
                               .expires_at = expiresAt,
                               .quorvel_expires_at = expiresAt,
                               .line_id = QStringLiteral("L2"),
                               .sessionBinding = QStringLiteral("b"),
                               .incomingEnabled = true,
                               .revoking = revoking};
}

} // namespace

class TestMacCallCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function, and for data-driven ones around
    // each row.
    void init() { m_fixture = std::make_unique<CoordinatorFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void startsEmpty()
    {
        const MacCallCoordinator &c = *m_fixture->coordinator;
        QVERIFY(!c.device() && !c.options() && !c.availability() && !c.error() && !c.answering());
        QVERIFY(c.offers().isEmpty() && c.calls().isEmpty() && c.lives().isEmpty());
        QCOMPARE(c.microphone(), MacCallCoordinator::Microphone::unknown);
        // The default value means "checking", not "off": before anything is known the app must not
        // claim that calling is turned off.
        QCOMPARE(c.unavailableReason(), CallingReadiness{});
        QCOMPARE(c.unavailableReason().kindName(), u"checking"_qs);
        QVERIFY(!c.incomingStatus());
        QVERIFY(!c.sync() && !c.network().isRunning());
        // The setup version exists from the start, before any setup has been made.
        QVERIFY(!c.registration().setupVersion().isNull());
        QVERIFY(!c.ringer().fake());
        // A coordinator with fakes keeps its ringer silent.
        CoordinatorFixture faked(true);
        QVERIFY(faked.coordinator->ringer().fake());
    }

    void equalWritesNotifyOnlyWhereTheyMayBeSkipped()
    {
        MacCallCoordinator &c = *m_fixture->coordinator;
        QSignalSpy calls(&c, &MacCallCoordinator::callsChanged);
        QSignalSpy error(&c, &MacCallCoordinator::errorChanged);
        // This spy hides the helper function options() inside this test, hence the ::options calls
        // below.
        QSignalSpy options(&c, &MacCallCoordinator::optionsChanged);
        QSignalSpy version(&c.registration(), &coordinator::Registration::setupVersionChanged);
        const QList<CallEntry> list{entry(u"A"_qs, Kind::active)};
        c.setCalls(list);
        // The second write holds an equal list and must not reach the views, so the count stays at
        // 1.
        c.setCalls(list);
        QCOMPARE(calls.size(), 1);
        c.registration().setError(u"Nope."_qs);
        c.registration().setError(u"Nope."_qs);
        // Clearing is a real change. Of the three writes the first and this one notify and the
        // repeated one does not, which gives 2. The writes go to the registration while the signal
        // is the coordinator's.
        c.registration().setError(std::nullopt);
        QCOMPARE(error.size(), 2);
        c.registration().setSetupVersion(c.registration().setupVersion());
        QCOMPARE(version.size(), 0);
        // Options are not among the skipped ones: an equal write still tells the views.
        c.registration().setOptions(::options(true));
        c.registration().setOptions(::options(true));
        QCOMPARE(options.size(), 2);

        QSignalSpy before(&c, &MacCallCoordinator::listensAboutToChange);
        QSignalSpy after(&c, &MacCallCoordinator::listensChanged);
        // The callback edits the listens in place. Views need one signal ahead of the edit and one
        // after it; the counts are checked here, not their order.
        c.control().changeListens([](auto &listens) { listens.insert(u"A"_qs, {}); });
        QCOMPARE(before.size(), 1);
        QCOMPARE(after.size(), 1);
        QVERIFY(c.listens().contains(u"A"_qs));
    }

    void dialBody()
    {
        // The admission's kind becomes the single key of the body and its id the value, so listen
        // with "abc" gives {"listen": "abc"}.
        const JSONObject listen =
            MacCallCoordinator::dialBody({MacCallCoordinator::Admission::Kind::listen, u"abc"_qs});
        QCOMPARE(listen, (JSONObject{{u"listen"_qs, JSONValue(u"abc"_qs)}}));
        const JSONObject take = MacCallCoordinator::dialBody({MacCallCoordinator::Admission::Kind::take, u"q7"_qs});
        QCOMPARE(take, (JSONObject{{u"take"_qs, JSONValue(u"q7"_qs)}}));
    }

    void shownCall_data()
    {
        QTest::addColumn<QList<CallEntry>>("calls");
        // An empty string stands for no call to show.
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QList<CallEntry>{} << QString();
        QTest::newRow("the current call wins")
            << QList<CallEntry>{entry(u"A"_qs, Kind::ended), entry(u"B"_qs, Kind::active)} << u"B"_qs;
        // Both entries ended at t0, so it is the position in the list that makes B the later one.
        // A call that is still ending counts along with the ended ones.
        QTest::newRow("the later of two ended")
            << QList<CallEntry>{entry(u"A"_qs, Kind::ended), entry(u"B"_qs, Kind::ending)} << u"B"_qs;
        // B is later but was on hold when it ended, so the choice falls back to A.
        QTest::newRow("one ended on hold is passed over")
            << QList<CallEntry>{entry(u"A"_qs, Kind::ended), entry(u"B"_qs, Kind::ended, true)} << u"A"_qs;
        QTest::newRow("a failed call is never shown")
            << QList<CallEntry>{entry(u"A"_qs, Kind::ended), entry(u"B"_qs, Kind::failed)} << u"A"_qs;
        QTest::newRow("only failed") << QList<CallEntry>{entry(u"A"_qs, Kind::failed)} << QString();
    }

    void shownCall()
    {
        QFETCH(QList<CallEntry>, calls);
        QFETCH(QString, shown);
        MacCallCoordinator &c = *m_fixture->coordinator;
        c.setCalls(calls);
        // The call and its id are offered separately and have to agree, also when there is none.
        QCOMPARE(c.shownCall() ? c.shownCall()->id : QString(), shown);
        QCOMPARE(c.shownCallId(), shown);
    }

    void lineOfTheRegistration()
    {
        MacCallCoordinator &c = *m_fixture->coordinator;
        // Counts over the whole test: three writes to the registration give three signals.
        QSignalSpy changed(&c, &MacCallCoordinator::lineChanged);
        c.registration().setOptions(options(true));
        QVERIFY(!c.line()); // no registration, though the options list lines
        c.registration().setDevice(device());
        QCOMPARE(c.line()->id, u"L2"_qs);
        QCOMPARE(c.lineForViews().value(u"label"_qs).toString(), line(u"L2"_qs).label());
        // Drops L2 and keeps L1. The coordinator must answer with no line and not fall back to the
        // one that is left.
        auto fewer = options(true);
        fewer.lines.removeLast();
        c.registration().setOptions(fewer);
        QVERIFY(!c.line()); // the registration's line is no longer listed
        QCOMPARE(changed.size(), 3);
    }

    void isLiveComparesTheObject()
    {
        MacCallCoordinator &c = *m_fixture->coordinator;
        const APIClient client(ServerAddress::parse(u"https://api.example.com"_qs, false), u"x"_qs);
        // Two objects with the same id and client. Being live is a matter of identity, so work
        // still holding the first object can tell that it has been replaced.
        const auto first = std::make_shared<MacCallCoordinator::LiveCall>(u"C1"_qs, client);
        const auto again = std::make_shared<MacCallCoordinator::LiveCall>(u"C1"_qs, client);
        QVERIFY(!c.isLive(first));
        c.setLives({{u"C1"_qs, first}});
        QVERIFY(c.isLive(first));
        // Puts the second object under the same key, which ends the first one's life although its
        // id is still in the table.
        c.setLives({{u"C1"_qs, again}});
        QVERIFY(!c.isLive(first));
        QVERIFY(c.isLive(again));
    }

    void readiness_data()
    {
        QTest::addColumn<std::optional<MobileCallingOptions>>("options");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<CallingDeviceRecord>>("device");
        QTest::addColumn<CallingReadiness>("readiness");
        // Qt Test wants the exact type of the column for each cell, so the empty cells are typed
        // optionals and not std::nullopt.
        const std::optional<MobileCallingOptions> none;
        const std::optional<CallingDeviceRecord> noDevice;
        const std::optional<QString> noError;
        // The rows follow the order of the decision. Without options the answer is the error, or
        // checking if there is none. Options that say unavailable come next, and the registration
        // is looked at last.
        QTest::newRow("nothing known") << none << noError << noDevice << CallingReadiness{};
        QTest::newRow("no options, an error") << none << std::optional(u"Offline."_qs) << std::optional(device())
                                              << CallingReadiness::unavailable(u"Offline."_qs);
        QTest::newRow("unavailable without reason")
            << std::optional(options(false)) << noError << noDevice
            << CallingReadiness::unavailable(u"Calling isn't available for this account."_qs);
        // An empty reason is still a reason and is passed on as it is; the stock sentence replaces
        // a missing one only.
        QTest::newRow("unavailable with an empty reason")
            << std::optional(options(false, u""_qs)) << noError << noDevice << CallingReadiness::unavailable(u""_qs);
        // The server's own reason says more about the account than a passing error, so with both
        // present the options decide.
        QTest::newRow("the options' reason wins over an error")
            << std::optional(options(false, u"Ask your admin."_qs)) << std::optional(u"Offline."_qs) << noDevice
            << CallingReadiness::unavailable(u"Ask your admin."_qs);
        QTest::newRow("available, no registration")
            << std::optional(options(true)) << noError << noDevice << CallingReadiness{Ready::off, {}};
        QTest::newRow("registration without expiry")
            << std::optional(options(true)) << noError << std::optional(device(u""_qs))
            << CallingReadiness{Ready::off, {}};
        // The rows without expiry, expired and being removed all have a record, yet read the same
        // as having no registration: off.
        QTest::newRow("registration expired")
            << std::optional(options(true)) << noError << std::optional(device(u"2001-01-01T00:00:00Z"_qs))
            << CallingReadiness{Ready::off, {}};
        QTest::newRow("registration being removed")
            << std::optional(options(true)) << noError << std::optional(device(u"2099-01-01T00:00:00Z"_qs, true))
            << CallingReadiness{Ready::off, {}};
        // A leftover error does not hold back calling once the options allow it and the
        // registration is usable.
        QTest::newRow("ready") << std::optional(options(true)) << std::optional(u"Old."_qs) << std::optional(device())
                               << CallingReadiness{Ready::ready, {}};
    }

    void readiness()
    {
        QFETCH(std::optional<MobileCallingOptions>, options);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<CallingDeviceRecord>, device);
        QFETCH(CallingReadiness, readiness);
        MacCallCoordinator &c = *m_fixture->coordinator;
        QSignalSpy changed(&c, &MacCallCoordinator::readinessChanged);
        // The fetched variables hide the helper functions of the same names, so these are the
        // values of the row.
        c.registration().setOptions(options);
        c.registration().setError(error);
        c.registration().setDevice(device);
        QCOMPARE(c.unavailableReason(), readiness);
        // A lower bound, because the number of signals depends on the row: writing an error equal
        // to the present one is skipped.
        QVERIFY(changed.size() >= 2);
    }

    void incomingStatus_data()
    {
        using A = IncomingAvailability;
        QTest::addColumn<std::optional<MobileCallingOptions>>("options");
        QTest::addColumn<std::optional<CallingDeviceRecord>>("device");
        QTest::addColumn<std::optional<A>>("availability");
        QTest::addColumn<std::optional<QString>>("refusal");
        QTest::addColumn<std::optional<QString>>("status");
        // The stock sentence for three cases: the loop is unavailable without a refusal, the
        // options are missing, or incoming calls are off without a reason.
        const auto cannot =
            std::optional(u"Incoming calls can't ring this computer right now. Calls you make still work."_qs);
        const std::optional<QString> none;
        const std::optional<A> noLoop;
        const auto usable = std::optional(device());
        const auto on = std::optional(options(true));
        // Without a usable registration there is no status at all, even though the loop says
        // ready. The row with an empty expiry is treated alike.
        QTest::newRow("no registration") << on << std::optional<CallingDeviceRecord>() << std::optional(A::ready)
                                         << none << none;
        QTest::newRow("registration without expiry")
            << on << std::optional(device(u""_qs)) << std::optional(A::ready) << none << none;
        // A loop that has not reported yet reads the same as one that is connecting.
        QTest::newRow("no loop yet") << on << usable << noLoop << none
                                     << std::optional(u"Connecting for incoming calls…"_qs);
        QTest::newRow("connecting") << on << usable << std::optional(A::connecting) << none
                                    << std::optional(u"Connecting for incoming calls…"_qs);
        QTest::newRow("ready") << on << usable << std::optional(A::ready) << none
                               << std::optional(u"Calls to you ring here."_qs);
        QTest::newRow("reconnecting") << on << usable << std::optional(A::reconnecting) << none
                                      << std::optional(
                                             u"Reconnecting for incoming calls… Calls you make still work."_qs);
        // The text of the refusal is shown word for word in place of the stock sentence.
        QTest::newRow("refused") << on << usable << std::optional(A::unavailable)
                                 << std::optional(u"Busy elsewhere."_qs) << std::optional(u"Busy elsewhere."_qs);
        QTest::newRow("unavailable without refusal") << on << usable << std::optional(A::unavailable) << none << cannot;
        // The options outrank the loop: ready does not help while it is unknown whether incoming
        // calls are allowed. The two rows below check the same for options that turn them off.
        QTest::newRow("no options") << std::optional<MobileCallingOptions>() << usable << std::optional(A::ready)
                                    << none << cannot;
        QTest::newRow("incoming off with a reason")
            << std::optional(options(true, {}, false, u"Incoming calls are off for your line."_qs)) << usable
            << std::optional(A::ready) << none << std::optional(u"Incoming calls are off for your line."_qs);
        QTest::newRow("incoming off without a reason")
            << std::optional(options(true, {}, false)) << usable << std::optional(A::ready) << none << cannot;
    }

    void incomingStatus()
    {
        QFETCH(std::optional<MobileCallingOptions>, options);
        QFETCH(std::optional<CallingDeviceRecord>, device);
        QFETCH(std::optional<IncomingAvailability>, availability);
        QFETCH(std::optional<QString>, refusal);
        QFETCH(std::optional<QString>, status);
        MacCallCoordinator &c = *m_fixture->coordinator;
        c.registration().setOptions(options);
        c.registration().setDevice(device);
        c.setAvailabilityValue(availability);
        c.setIncomingRefusal(refusal);
        // Read once after all four writes, so the result is that of the complete state and not of
        // a step on the way.
        QCOMPARE(c.incomingStatus(), status);
    }

    void updateBlocksFollowsTheVerdictAndTheCalls()
    {
        MacCallCoordinator &c = *m_fixture->coordinator;
        QSignalSpy turned(&c, &MacCallCoordinator::updateBlocksChanged);
        // The call has to be there before the verdict arrives; with no live call the required
        // update would block at once.
        c.setCalls({entry(u"A"_qs, Kind::ringing)});
        m_fixture->update.apply({.strength = AppUpdate::Strength::required});
        QVERIFY(!c.updateBlocks()); // a live call keeps calling open
        QCOMPARE(turned.size(), 0);
        // Ending and ended calls no longer count as live. The verdict is not applied again: the
        // change of the calls alone must bring the block into force and send the signal.
        c.setCalls({entry(u"A"_qs, Kind::ending), entry(u"B"_qs, Kind::ended)});
        QVERIFY(c.updateBlocks());
        QCOMPARE(turned.size(), 1);
        // A weaker verdict lifts the block, which is the second and last turn.
        m_fixture->update.apply({.strength = AppUpdate::Strength::recommended});
        QVERIFY(!c.updateBlocks());
        QCOMPARE(turned.size(), 2);
    }

    void availabilityAndMicrophoneReadAsWritten()
    {
        MacCallCoordinator &c = *m_fixture->coordinator;
        c.setAvailabilityValue(IncomingAvailability::reconnecting);
        QCOMPARE(c.availability(), IncomingAvailability::reconnecting);
        // Written through the registration but read from the coordinator, which has to pass the
        // value on.
        c.registration().setMicrophone(MacCallCoordinator::Microphone::denied);
        QCOMPARE(c.microphone(), MacCallCoordinator::Microphone::denied);
    }

private:
    // Owned for one test or data row. The references named c in the tests point into it and must
    // not outlive cleanup.
    std::unique_ptr<CoordinatorFixture> m_fixture;
};

OSTRANE_TEST_MAIN(TestMacCallCoordinator)
#include "tst_MacCallCoordinator.moc"
