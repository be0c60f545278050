// The fixed rules of call control: claim retry waits, failure texts, dismissal delays, and
// how an offered caller is named.

#include "coordinator/CallDismissal.h"
#include "coordinator/CallerWords.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::coordinator;

namespace {

// The message matters to the failure texts: for a 409 it is shown to the user word for word. The
// code is the same for every failure made here.
std::exception_ptr apiFailure(int status, const QString &message = QStringLiteral("Call is gone"))
{
    return std::make_exception_ptr(APIError(status, APIError::Detail{.code = QStringLiteral("x"), .message = message}));
}

std::exception_ptr networkFailure()
{
    return std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, QStringLiteral("timed out")));
}

// Neither an API nor a network failure, so its own message is not shown and the generic texts
// apply.
std::exception_ptr otherFailure()
{
    return std::make_exception_ptr(
        ValidationError(QStringLiteral("The server returned data this app could not read.")));
}

// Builds an ended call. An answered one runs from second 1000 to second 1060, one minute; an
// unanswered one has no answer time, and that absence is how the two differ.
CallState::Ending ending(bool incoming, CallState::EndedBy by, bool answered, bool held = false,
                         bool transferred = false)
{
    CallState::Ending state;
    state.callId = QStringLiteral("C");
    state.to = QStringLiteral("+15550100");
    state.incoming = incoming;
    state.by = by;
    if (answered)
        state.answeredAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    state.endedAt = QDateTime::fromSecsSinceEpoch(1060, Qt::UTC);
    state.held = held;
    state.transferred = transferred;
    return state;
}

} // namespace

// Calls the rules directly as plain functions, with no server, media or coordinator. The
// table-driven tests keep one expected result per row, so a changed rule shows up as the row that
// names its case.
class TestCallControlRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The wait doubles from 0.5 to 1.0 to 2.0 for the retries numbered 0 to 2. Number 3 gives no
    // value, which ends the retrying.
    void claimRetriesWaitLongerEachTimeAndStopAfterThree()
    {
        QCOMPARE(ConnectionRules::claimRetryWait(0), 0.5);
        QCOMPARE(ConnectionRules::claimRetryWait(1), 1.0);
        QCOMPARE(ConnectionRules::claimRetryWait(2), 2.0);
        QCOMPARE(ConnectionRules::claimRetryWait(3), std::nullopt);
        QVERIFY(ConnectionRules::isNetworkFailure(networkFailure()));
        // A 503 is an answer from the server, so it does not count as a network failure, and
        // neither does a cancelled request.
        QVERIFY(!ConnectionRules::isNetworkFailure(apiFailure(503)));
        QVERIFY(!ConnectionRules::isNetworkFailure(std::make_exception_ptr(CancelledError())));
    }

    // Each failure is checked against two texts. The claim text depends on whether the call was
    // incoming; the dial text does not, and it comes with a flag for recovering the device.
    void failureTexts_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("claim");
        QTest::addColumn<QString>("dial");
        QTest::addColumn<bool>("recover");
        const QString connect = QStringLiteral("The call couldn't connect. Try again.");
        QTest::newRow("refused answer") << apiFailure(409) << true << "Call is gone"
                                        << "Call is gone" << false;
        QTest::newRow("network, answer") << networkFailure() << true << "Couldn't answer the call." << connect << false;
        QTest::newRow("network, placed") << networkFailure() << false << "Couldn't start the call." << connect << false;
        QTest::newRow("unreadable, placed")
            << otherFailure() << false << "Couldn't start the call." << connect << false;
        // The credential was refused: the dial shows the generic text and recovers the device.
        const QString refused = APIError(401).shortMessage();
        // This failure also carries "Call is gone", but the expected claim text is that of a 401
        // built without a message, so the server's wording is not used here.
        QTest::newRow("401") << apiFailure(401) << false << refused << connect << true;
    }

    void failureTexts()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, incoming);
        QFETCH(QString, claim);
        QFETCH(QString, dial);
        QFETCH(bool, recover);
        QCOMPARE(ConnectionRules::claimFailure(error, incoming), claim);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ConnectionRules::dialFailure(error), (ConnectionRules::DialFailure{dial, recover}));
    }

    void placedCallsExpectTheirOwnSipParticipant()
    {
        const QString id = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
        // A placed call expects "sip-" followed by its id in lower case. An incoming call has no
        // expected identity.
        QCOMPARE(ConnectionRules::expectedSipIdentity(id, false), u"sip-0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_qs);
        QCOMPARE(ConnectionRules::expectedSipIdentity(id, true), std::nullopt);
    }

    // A party has a main line and a second line. With a real name the number goes on the second
    // line; otherwise the number moves up and the second line stays empty, so it is not shown
    // twice.
    void callerWords_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<CallParty>("party");
        const QString shown = QStringLiteral("(555) 123-0000");
        QTest::newRow("named") << std::optional<QString>(u"Ann"_qs) << CallParty{u"Ann"_qs, shown, std::nullopt};
        QTest::newRow("no name") << std::optional<QString>() << CallParty{shown, std::nullopt, std::nullopt};
        QTest::newRow("empty name") << std::optional<QString>(u""_qs) << CallParty{shown, std::nullopt, std::nullopt};
        // The name is compared with the number in both its forms, the raw one here and the
        // formatted one in the next row.
        QTest::newRow("name is the number")
            << std::optional<QString>(u"+15551230000"_qs) << CallParty{shown, std::nullopt, std::nullopt};
        QTest::newRow("name is the shown number")
            << std::optional<QString>(shown) << CallParty{shown, std::nullopt, std::nullopt};
    }

    void callerWords()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(CallParty, party);
        const Offer offer{u"id"_qs, u"+15551230000"_qs, name, u"L1"_qs, CallBarWords::IncomingPhase::ringing};
        QCOMPARE(coordinator::callerWords(offer), party);
    }

    // No value and 0.0 are different results: the first gives no delay at all, the second a delay
    // of zero.
    void dismissalDelay_data()
    {
        using By = CallState::EndedBy;
        QTest::addColumn<CallState>("state");
        QTest::addColumn<bool>("parked");
        QTest::addColumn<std::optional<double>>("delay");
        const std::optional<double> none;
        QTest::newRow("ended here") << CallState(ending(true, By::you, true)) << false << std::optional(2.0);
        QTest::newRow("ended there") << CallState(ending(true, By::them, true)) << false << std::optional(2.0);
        QTest::newRow("held") << CallState(ending(true, By::them, true, true)) << false << std::optional(0.0);
        // This row and the next have the same state and differ in the parked flag alone. Parked
        // gives 2.0, a plain transfer 0.0.
        QTest::newRow("parked") << CallState(ending(true, By::them, true, false, true)) << true << std::optional(2.0);
        QTest::newRow("transferred") << CallState(ending(true, By::them, true, false, true)) << false
                                     << std::optional(0.0);
        // For an unanswered placed call the side that ended it decides: the far side gives no
        // delay, this computer gives 2.0.
        QTest::newRow("unanswered, ended there") << CallState(ending(false, By::them, false)) << false << none;
        QTest::newRow("unanswered, ended here")
            << CallState(ending(false, By::you, false)) << false << std::optional(2.0);
        QTest::newRow("failed") << CallState(CallState::Failed{{QStringLiteral("C"), {}, false}, QStringLiteral("x")})
                                << false << none;
        QTest::newRow("active") << CallState(CallState::Active{{QStringLiteral("C"), {}, true}, {}, false, false, {}})
                                << false << none;
    }

    void dismissalDelay()
    {
        QFETCH(CallState, state);
        QFETCH(bool, parked);
        QFETCH(std::optional<double>, delay);
        const CallEntry entry{.id = QStringLiteral("C"), .state = state};
        QCOMPARE(CallDismissal::delay(entry, parked), delay);
    }
};

OSTRANE_TEST_MAIN(TestCallControlRules)
#include "tst_CallControlRules.moc"
