/*
 * Drives the call coordinator against a stub server and checks three things together: the requests
 * it sends, the registration it holds in memory and in storage, and the expiry it gives the
 * session. Tests put a record or options in place, route the server's answers, await one
 * coordinator call and then compare. Where timing matters, an answer is delayed and the test waits
 * until the request has arrived before it acts, so the second step falls while the first is still
 * in flight. The fixture is built anew for each test, signed in and bound to the session, so tests
 * share no coordinator state.
 */
#include "RegistrationScript.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"

#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

class TestCoordinatorRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Signing in comes before the binding, so the coordinator is bound to a session that is
        // already live. The binding is awaited, so its own work is over before a test counts
        // requests.
        m_f = std::make_unique<CoordinatorFixture>();
        m_f->fixture.signIn(u"session-token"_qs);
        await(c().bindTask(&m_f->session()));
    }
    // Qt Test runs this after a failed test too, so a coordinator with requests still in flight
    // does not reach into the next test.
    void cleanup() { m_f.reset(); }

    // ---- refresh -----------------------------------------------------------------------

    void refreshWithoutRegistrationReadsOptionsOnly()
    {
        // Incoming calls are available here, which would start the loop if a device were held.
        // That makes the empty sync() below a result of the missing registration, not of the
        // options.
        server().route("GET", optionsPath, StubResponse::data(optionsJson(true, true)));
        // Set beforehand so that the empty error below shows that the refresh cleared it.
        c().registration().setError(u"Old."_qs);
        await(c().refresh());
        QVERIFY(c().options() && c().options()->available);
        QVERIFY(!c().error());
        QCOMPARE(server().requestsTo("GET", optionsPath).constFirst().query, u"kind=mac"_qs);
        QCOMPARE(server().requestsTo("POST", renewPath).size(), 0);
        QVERIFY(!c().sync()); // the loop is neither started nor stopped
        QCOMPARE(c().unavailableReason().kindName(), u"off"_qs);
    }

    void nobodySignedInSendsNothing()
    {
        // The session ends before the spy is attached and the requests are cleared, so neither the
        // setup nor the ending is counted.
        m_f->session().end();
        QSignalSpy refreshing(&c().registration(), &coordinator::Registration::refreshingChanged);
        server().clearRequests();
        await(c().refresh());
        // No signal at all means that the refresh gives up before it enters its refreshing state,
        // rather than entering and leaving it again.
        QCOMPARE(refreshing.size(), 0);
        QCOMPARE(server().requestsTo("GET", optionsPath).size(), 0);
    }

    void renewsWithinThirtyDays_data()
    {
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("renewed");
        // The session's clock stands at 2030-01-01 12:00 UTC.
        QTest::newRow("29 days 23 hours away") << u"2030-01-31T11:00:00Z"_qs << true;
        // Thirty days from the clock is 2030-01-31 12:00:00. This expiry lies one second beyond
        // that and is left alone; the row above lies an hour inside it and is renewed.
        QTest::newRow("30 days and a second away") << u"2030-01-31T12:00:01Z"_qs << false;
        QTest::newRow("already past") << u"2029-12-01T00:00:00Z"_qs << true;
        // An expiry that is missing or can't be parsed counts as due, so such a registration is
        // renewed instead of being taken as long-lived.
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("unreadable") << u"soon"_qs << true;
    }

    void renewsWithinThirtyDays()
    {
        QFETCH(QString, expires);
        QFETCH(bool, renewed);
        keep(record(expires));
        // Incoming is off, so the refresh has no loop to start, whichever row runs.
        server().route("GET", optionsPath, StubResponse::data(optionsJson(true, false)));
        // The answer carries two dates with different destinations: expires_at goes to the device
        // record, quorvel_expires_at to the session. Both differ from the held values, so a mix-up
        // or a skipped update shows.
        server().route("POST", renewPath,
                       StubResponse::data(QJsonObject{{u"expires_at"_qs, u"2030-09-01T00:00:00Z"_qs},
                                                      {u"quorvel_expires_at"_qs, u"2030-01-09T12:00:00Z"_qs}}));
        await(c().refresh());
        QVERIFY2(!c().error(), qPrintable(c().error().value_or(QString())));
        const auto renewals = server().requestsTo("POST", renewPath);
        QCOMPARE(renewals.size(), renewed ? 1 : 0);
        if (renewed) {
            // A renewal is authorised with the device's own credential, not with the session token
            // used at sign-in.
            QCOMPARE(renewals.constFirst().header("Authorization"), QByteArray("Bearer device-secret"));
            QCOMPARE(c().device()->expires_at, u"2030-09-01T00:00:00Z"_qs);
            // The new expiry has to reach storage as well as memory; otherwise a later start would
            // load the old date and renew again.
            QCOMPARE(stored()->expires_at, u"2030-09-01T00:00:00Z"_qs);
        }
        // The session lasts as long as the registration's session expiry.
        QCOMPARE(m_f->session().record()->expires_at,
                 renewed ? u"2030-01-09T12:00:00Z"_qs : u"2030-01-05T12:00:00Z"_qs);
    }

    void recordOfAnotherSessionIsTurnedOffFirst_data()
    {
        QTest::addColumn<bool>("revoking");
        QTest::addColumn<QString>("binding");
        // Each row upsets one condition only: here the removal flag, below the binding. Either is
        // enough to make the record unusable for this session.
        QTest::newRow("being removed") << true << QString();
        QTest::newRow("bound to another session") << false << u"other"_qs;
    }

    void recordOfAnotherSessionIsTurnedOffFirst()
    {
        QFETCH(bool, revoking);
        QFETCH(QString, binding);
        CallingDeviceRecord held = record();
        held.revoking = revoking;
        // The first row leaves the binding as the helper made it, so only the revoking flag can
        // cause the removal.
        if (!binding.isEmpty())
            held.sessionBinding = binding;
        keep(held);
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()));
        server().route("GET", optionsPath, StubResponse::data(optionsJson()));
        await(c().refresh());
        // The refresh finishes the removal at the server before it lets go of the record, and does
        // so once.
        QCOMPARE(server().requestsTo("DELETE", endpointPath).size(), 1);
        QVERIFY(!c().device());
        QVERIFY(!stored());
        // Removing the old record does not end the refresh: the options are still read, so calling
        // can be turned on again straight away.
        QVERIFY(c().options());
        QVERIFY(!c().error());
    }

    void refusedRenewalTurnsCallingOff()
    {
        // Twelve hours ahead of the clock, well within thirty days, so the refresh has to try a
        // renewal.
        keep(record(u"2030-01-02T00:00:00Z"_qs));
        server().route("GET", optionsPath, StubResponse::data(optionsJson()));
        server().route("POST", renewPath, failure(401));
        // The removal is refused as well. A 401 here counts as removed, as in turnOffByStatus, so
        // the device is forgotten and not kept for another try.
        server().route("DELETE", endpointPath, failure(401));
        await(c().refresh());
        QCOMPARE(server().requestsTo("DELETE", endpointPath).size(), 1);
        QVERIFY(!c().device());
        // The error outlives the turn-off, so the user can see why calling went off. The expected
        // text is built through APIError, so it follows whatever description() makes of a 401.
        QCOMPARE(c().error(),
                 std::optional(APIError(401, APIError::Detail{.message = u"Refused here."_qs}).description()));
    }

    void renewalAnsweredAfterTurnOffIsDropped()
    {
        keep(record(u"2030-01-02T00:00:00Z"_qs));
        server().route("GET", optionsPath, StubResponse::data(optionsJson()));
        server().route("POST", renewPath,
                       StubResponse::data(QJsonObject{{u"expires_at"_qs, u"2030-09-01T00:00:00Z"_qs},
                                                      {u"quorvel_expires_at"_qs, u"2030-01-09T12:00:00Z"_qs}})
                           .withDelay(300));
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()));
        auto refreshing = c().refresh();
        // Wait until the renewal has reached the server. Turning off earlier could stop the
        // refresh before it asks, and the late answer would never be tested.
        QTRY_COMPARE(server().requestsTo("POST", renewPath).size(), 1);
        await(c().turnOff());
        // The overtaken refresh still finishes normally; it must not throw because the device went
        // away meanwhile.
        await(std::move(refreshing));
        QVERIFY(!c().device());
        QVERIFY(!stored());
        // The session keeps its sign-in expiry. Had the late answer been applied, this would read
        // 2030-01-09.
        QCOMPARE(m_f->session().record()->expires_at, QString::fromLatin1(SessionFixture::kLater));
    }

    void incomingFollowsTheOptions()
    {
        keep(record());
        server().route("GET", optionsPath, StubResponse::data(optionsJson(true, true)));
        await(c().refresh());
        QVERIFY(c().sync());
        // Only the incoming flag changes between the two refreshes, so it alone starts the loop
        // and stops it again. Stopping also clears the availability, which would otherwise go on
        // describing a loop that no longer runs.
        server().route("GET", optionsPath, StubResponse::data(optionsJson(true, false)));
        await(c().refresh());
        QVERIFY(!c().sync());
        QVERIFY(!c().availability());
    }

    void pastSessionExpiryIsAnError()
    {
        CallingDeviceRecord held = record();
        // The registration itself runs until June, so no renewal is due and nothing replaces this
        // date. It lies a year before the clock, and the refresh reports it instead of starting
        // the loop.
        held.quorvel_expires_at = u"2029-01-01T00:00:00Z"_qs;
        keep(held);
        server().route("GET", optionsPath, StubResponse::data(optionsJson(true, true)));
        await(c().refresh());
        QCOMPARE(c().error(), std::optional(u"The server returned an expired calling session."_qs));
        QVERIFY(!c().sync());
    }

    void signOutDuringTheOptionsRequestKeepsNothing()
    {
        server().route("GET", optionsPath, StubResponse::data(optionsJson()).withDelay(200));
        server().route("POST", u"auth/logout"_qs, StubResponse::json(204, QJsonValue()));
        auto refreshing = c().refresh();
        // The sign-out has to fall between the request and its delayed answer. The answer then
        // belongs to a session that is gone, so neither its options nor an error may be kept.
        QTRY_COMPARE(server().requestsTo("GET", optionsPath).size(), 1);
        await(m_f->session().signOut());
        await(std::move(refreshing));
        QVERIFY(!c().options());
        QVERIFY(!c().error());
    }

    // ---- turning on ---------------------------------------------------------------------

    void refusedMicrophoneSendsNothing()
    {
        useOptions(optionsJson());
        // The microphone is asked for before the server is, so a refusal leaves no registration
        // behind that would need removing.
        m_f->microphone->allow = false;
        QCOMPARE(failureText(c().turnOn(lineId, true)),
                 u"The desktop app can't use your microphone. Check the input device and its level in your "
                 "desktop's sound settings, and allow the microphone when your desktop asks, then try again."_qs);
        QCOMPARE(c().microphone(), MacCallCoordinator::Microphone::denied);
        QCOMPARE(server().requestsTo("POST", endpointsPath).size(), 0);
    }

    void turnOnKeepsTheRegistration_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::newRow("incoming available") << true;
        QTest::newRow("incoming not available") << false;
    }

    void turnOnKeepsTheRegistration()
    {
        QFETCH(bool, incoming);
        useOptions(optionsJson(true, incoming));
        server().route("POST", endpointsPath, StubResponse::data(registrationJson()));
        // An error from an earlier attempt must be gone once turning on succeeds.
        c().registration().setError(u"Old."_qs);
        await(c().turnOn(lineId, false));
        const QJsonObject body =
            QJsonDocument::fromJson(server().requestsTo("POST", endpointsPath).constFirst().body).object();
        QCOMPARE(body.value(u"installation_id"_qs).toString(), MacCallCoordinator::installationID());
        QCOMPARE(body.value(u"line_id"_qs).toString(), lineId);
        QCOMPARE(body.value(u"kind"_qs).toString(), u"mac"_qs);
        // Compared as a JSON value and not through toBool(), which would also give false for a
        // missing field. The caller's answer has to be sent even when it is no.
        QCOMPARE(body.value(u"acknowledge_e911"_qs), QJsonValue(false));
        QVERIFY(c().device());
        QCOMPARE(c().device()->credential, u"new-secret"_qs);
        QCOMPARE(c().device()->incomingEnabled, incoming);
        QCOMPARE(c().device()->server, m_f->fixture.serverText());
        // Memory and storage must hold the same record, since a restart goes on from the stored
        // one.
        QCOMPARE(*stored(), *c().device());
        QVERIFY(!c().error());
        QVERIFY(!c().registration().busy());
        QCOMPARE(c().microphone(), MacCallCoordinator::Microphone::granted);
        // The registration is kept in both rows; the loop runs only where incoming calls are
        // available.
        QCOMPARE(bool(c().sync()), incoming);
        QCOMPARE(m_f->session().record()->expires_at, u"2030-01-05T12:00:00Z"_qs);
    }

    void unusableAnswerIsDeletedAgain_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        // The request names lineId, so an answer for L2 can't be used even though its credential
        // and dates are sound.
        QTest::newRow("another line") << registrationJson(u"new-secret"_qs, u"L2"_qs);
        QTest::newRow("already expired") << registrationJson(u"new-secret"_qs, lineId, u"2029-01-01T00:00:00Z"_qs);
        QTest::newRow("empty credential") << registrationJson(QString());
    }

    void unusableAnswerIsDeletedAgain()
    {
        QFETCH(QJsonObject, answer);
        useOptions(optionsJson());
        server().route("POST", endpointsPath, StubResponse::data(answer));
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()));
        // The server has already created the registration when its answer turns out unusable. The
        // coordinator therefore deletes it with the credential from that answer and ends the call
        // as cancelled.
        QVERIFY_THROWS_EXCEPTION(CancelledError, await(c().turnOn(lineId, true)));
        const auto deletes = server().requestsTo("DELETE", endpointPath);
        QCOMPARE(deletes.size(), 1);
        // Both sides are trimmed because of the row with the empty credential: "Bearer " may lose
        // its trailing space on the way, and the comparison should not depend on that.
        QCOMPARE(deletes.constFirst().header("Authorization").trimmed(),
                 ("Bearer " + answer.value(u"credential"_qs).toString().toUtf8()).trimmed());
        QVERIFY(!c().device());
        QVERIFY(!stored());
    }

    void turnOffDuringTheRequestUndoesIt()
    {
        useOptions(optionsJson());
        server().route("POST", endpointsPath, StubResponse::data(registrationJson()).withDelay(200));
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()));
        auto turningOn = c().turnOn(lineId, true);
        QTRY_COMPARE(server().requestsTo("POST", endpointsPath).size(), 1);
        // No device is held yet, so this turn-off has nothing to delete by itself. The single
        // DELETE counted below comes from turnOn(), which undoes its own answer when it finds that
        // it was overtaken.
        await(c().turnOff());
        QVERIFY_THROWS_EXCEPTION(CancelledError, await(std::move(turningOn)));
        QCOMPARE(server().requestsTo("DELETE", endpointPath).size(), 1);
        QVERIFY(!c().device());
    }

    void olderRegistrationIsRemovedFirst()
    {
        keep(record());
        useOptions(optionsJson());
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()));
        server().route("POST", endpointsPath, StubResponse::data(registrationJson()));
        await(c().turnOn(lineId, true));
        // The old registration is removed with its own credential. The new one would not identify
        // it, so the removal has to take place while the old record is still at hand.
        QCOMPARE(server().requestsTo("DELETE", endpointPath).constFirst().header("Authorization"),
                 QByteArray("Bearer device-secret"));
        QCOMPARE(c().device()->credential, u"new-secret"_qs);
    }

    void registrationExpiryOnlyForThisSession()
    {
        keep(record());
        const SessionRecord current = *m_f->session().record();
        QCOMPARE(c().registrationExpiry(current), std::optional(u"2030-01-05T12:00:00Z"_qs));
        SessionRecord other = current;
        // Everything but the token stays equal, so the token alone decides whether the
        // registration's expiry applies to a session record.
        other.access_token = u"another"_qs;
        QVERIFY(!c().registrationExpiry(other));
        CallingDeviceRecord revoking = record();
        revoking.revoking = true;
        // A registration on its way out must not set a session's lifetime any more, even for the
        // session it belongs to.
        c().registration().setDevice(revoking);
        QVERIFY(!c().registrationExpiry(current));
    }

    void installationIdIsMadeOnce()
    {
        const QString id = MacCallCoordinator::installationID();
        QVERIFY(!QUuid::fromString(id).isNull());
        // The id is kept in upper case. QUuid writes lower case, so the conversion has to be
        // explicit, and a change here would alter the id sent to the server.
        QCOMPARE(id, id.toUpper());
        QCOMPARE(MacCallCoordinator::installationID(), id);
    }

    // ---- turning off ----------------------------------------------------------------------

    void turnOffWithoutRegistrationSendsNothing()
    {
        // Set by hand so that the turn-off has something to clear; without a registration it still
        // resets the local state.
        c().setAvailabilityValue(IncomingAvailability::ready);
        await(c().turnOff());
        QVERIFY(!c().availability());
        QCOMPARE(server().requestsTo("DELETE", endpointPath).size(), 0);
    }

    void turnOffByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forgotten");
        // After 204, 404 and 401 the credential is of no more use, so the record can go. A 500
        // leaves open whether the registration still exists, so the record has to stay.
        QTest::newRow("removed") << 204 << true;
        QTest::newRow("already gone") << 404 << true;
        QTest::newRow("credential refused") << 401 << true;
        QTest::newRow("server trouble") << 500 << false;
    }

    void turnOffByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, forgotten);
        keep(record());
        server().route("DELETE", endpointPath, status == 204 ? StubResponse::json(204, QJsonValue()) : failure(status));
        bool threw = false;
        try {
            await(c().turnOff());
        } catch (const APIError &) {
            threw = true;
        }
        // Callers see an exception exactly when the registration is kept.
        QCOMPARE(threw, !forgotten);
        QCOMPARE(server().requestsTo("DELETE", endpointPath).constFirst().header("Authorization"),
                 QByteArray("Bearer device-secret"));
        QCOMPARE(bool(c().device()), !forgotten);
        QCOMPARE(bool(stored()), !forgotten);
        // The kept record is marked in memory and in storage, so that even after a restart the
        // next refresh finishes the removal before anything else.
        if (!forgotten)
            QVERIFY(stored()->revoking && c().device()->revoking);
    }

    void invalidatedSessionForgetsAtOnce()
    {
        keep(record());
        useOptions(optionsJson());
        server().route("DELETE", endpointPath, failure(503));
        m_f->session().end();
        // Checked without returning to the event loop: options and device change within end()
        // itself, and only the removal at the server runs in the background.
        QVERIFY(!c().options());
        QVERIFY(c().device() && c().device()->revoking);
        QTRY_COMPARE(
            c().error(),
            std::optional(u"Calling is off on this computer. Reconnect to finish removing its registration."_qs));
        QCOMPARE(server().requestsTo("DELETE", endpointPath).size(), 1);
    }

    void laterTurnOffSupersedesTheBackgroundRemoval()
    {
        keep(record());
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()));
        c().forgetDevice();
        c().forgetDevice(); // the first removal gives way
        QTRY_VERIFY(!c().device());
        // Waiting for the requests to settle gives a second DELETE the time to show up; counting
        // right after the device is gone could miss it.
        QVERIFY(requestsSettled());
        QCOMPARE(server().requestsTo("DELETE", endpointPath).size(), 1);
    }

    void newerRegistrationSurvivesAnOlderTurnOff()
    {
        keep(record());
        server().route("DELETE", endpointPath, StubResponse::json(204, QJsonValue()).withDelay(200));
        auto turningOff = c().turnOff();
        QTRY_COMPARE(server().requestsTo("DELETE", endpointPath).size(), 1);
        CallingDeviceRecord newer = record();
        // The credential is all that tells the newer registration from the one being removed. When
        // the old DELETE is answered, the newer one must stay as it is.
        newer.credential = u"newer-secret"_qs;
        c().registration().setDevice(newer);
        await(std::move(turningOff));
        QCOMPARE(c().device(), std::optional(newer));
    }

    // ---- recovery -------------------------------------------------------------------------

    void recoveryNeedsAUsableStart()
    {
        CallingDeviceRecord revoking = record();
        revoking.revoking = true;
        c().registration().setDevice(revoking);
        QVERIFY_THROWS_EXCEPTION(CancelledError, await(c().recoverDevice()));
        c().registration().setDevice(record());
        m_f->session().end();
        // Ending the session marks the held device as being removed, as
        // invalidatedSessionForgetsAtOnce shows. A fresh record is put back so that only the
        // missing session can stop this recovery.
        c().registration().setDevice(record());
        QVERIFY_THROWS_EXCEPTION(CancelledError, await(c().recoverDevice()));
        QCOMPARE(server().requestsTo("POST", endpointsPath).size(), 0);
    }

    void failedRecoveryForgetsTheRegistration()
    {
        keep(record());
        useOptions(optionsJson(true, true));
        await(c().refresh().then([] {}));
        server().route("POST", endpointsPath, failure(500));
        // A failed recovery is stricter than a failed turn-off: the record is dropped from memory
        // and storage, the loop stops, and the caller gets the exception as well as the visible
        // error.
        QVERIFY_THROWS_EXCEPTION(APIError, await(c().recoverDevice()));
        QVERIFY(!c().device());
        QVERIFY(!stored());
        QVERIFY(!c().sync());
        QCOMPARE(c().error(), std::optional(u"Refused here."_qs));
    }

private:
    // Valid between init() and cleanup() only, as the fixture owns the coordinator.
    MacCallCoordinator &c() { return *m_f->coordinator; }
    StubApiServer &server() { return m_f->server(); }

    // The default expiry is five months after the clock, so a test that leaves it alone sees no
    // renewal.
    CallingDeviceRecord record(const QString &expires = u"2030-06-01T00:00:00Z"_qs) const
    {
        return heldRegistration(m_f->fixture, expires);
    }
    void keep(const CallingDeviceRecord &held) { keepRegistration(c().registration(), held); }
    std::optional<CallingDeviceRecord> stored() { return storedRegistration(c().registration()); }
    // The namespace is needed because this member hides the free function of the same name.
    void useOptions(const QJsonObject &options) { test::useOptions(c().registration(), options); }

    std::unique_ptr<CoordinatorFixture> m_f;
};

OSTRANE_TEST_MAIN(TestCoordinatorRegistration)
#include "tst_CoordinatorRegistration.moc"
