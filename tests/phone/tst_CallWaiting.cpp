/*
 * Checks the strip's words and permissions by calling CallWaiting::make directly with hand-built
 * offers and calls, without a window or a coordinator. One test goes through the situations in
 * which there is a strip, the other through two in which make returns none and one that names the
 * called group.
 */
#include "ListedCalls.h"
#include "phone/incoming/CallWaiting.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// What the call-waiting strip says and offers in each situation of the current call.
class TestCallWaiting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripFollowsTheCurrentCall_data();
    void stripFollowsTheCurrentCall();
    void plainPanelWithoutACurrentCall();
};

// The caller, Ana Lima, and the offer, o1, are the same in every row; the situation and the
// answering id vary. While dialling or transferring, holding is refused but ending and answering
// is still offered.
void TestCallWaiting::stripFollowsTheCurrentCall_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("answering");
    QTest::addColumn<QString>("consequence");
    QTest::addColumn<QString>("answerLabel");
    QTest::addColumn<bool>("canAnswer");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("canEndAndAnswer");

    const QString holds = QStringLiteral("Hold and answer puts Ana Lima on hold.");
    QTest::newRow("active") << u"active"_qs << QString() << holds << u"Hold & answer"_qs << true << false << true;
    QTest::newRow("dialing out") << u"dialing"_qs << QString() << holds << u"Hold & answer"_qs << false << false
                                 << true;
    QTest::newRow("transferring") << u"transfer"_qs << QString() << holds << u"Hold & answer"_qs << false << false
                                  << true;
    QTest::newRow("listening") << u"listening"_qs << QString() << u"Answering ends listening to Bo Chen."_qs
                               << u"Answer"_qs << true << true << false;
    // The answering id decides the label: for o1, the offer itself, it turns to "Connecting…",
    // while for o2 it stays as it was. Both ways of answering are blocked in either case.
    QTest::newRow("answering this") << u"active"_qs << u"o1"_qs << holds << u"Connecting…"_qs << false << false
                                    << false;
    QTest::newRow("answering another") << u"active"_qs << u"o2"_qs << holds << u"Hold & answer"_qs << false << false
                                       << false;
}

void TestCallWaiting::stripFollowsTheCurrentCall()
{
    QFETCH(QString, situation);
    QFETCH(QString, answering);
    QFETCH(QString, consequence);
    QFETCH(QString, answerLabel);
    QFETCH(bool, canAnswer);
    QFETCH(bool, listening);
    QFETCH(bool, canEndAndAnswer);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    CallEntry current = listedCall(u"c1"_qs, u"Ana Lima"_qs, now, 30);
    if (situation == u"dialing") {
        CallState::Dialing dialing;
        dialing.callId = current.id;
        dialing.to = u"+14805550123"_qs;
        current.state = dialing;
    } else if (situation == u"transfer") {
        // The state is copied, changed and put back. The pointer is dereferenced unchecked, which
        // relies on listedCall() giving an active call here.
        CallState::Active active = *current.state.as<CallState::Active>();
        active.transfer = CallState::Transfer::pending;
        current.state = active;
    }
    // Keyed by the call's id, so the entry under c1 is what turns the current call into a
    // listening one.
    QHash<QString, coordinator::Listening> listens;
    if (situation == u"listening")
        listens.insert(u"c1"_qs, {u"c1"_qs, u"leg"_qs, u"Bo Chen"_qs});
    const coordinator::Offer offer{u"o1"_qs, u"4805550999"_qs, std::nullopt, u"L1"_qs,
                                   CallBarWords::IncomingPhase::ringing};
    // The data column is a plain string, so its empty value is turned into nullopt, meaning that
    // no offer is being answered.
    const auto strip =
        CallWaiting::make(offer, answering.isEmpty() ? std::nullopt : std::optional(answering), {}, {current}, listens);
    QVERIFY(strip);
    QCOMPARE(strip->tag, u"Call waiting"_qs);
    QCOMPARE(strip->consequence, consequence);
    QCOMPARE(strip->answerLabel, answerLabel);
    QCOMPARE(strip->canAnswer, canAnswer);
    QCOMPARE(strip->listening, listening);
    QCOMPARE(strip->canEndAndAnswer, canEndAndAnswer);
}

void TestCallWaiting::plainPanelWithoutACurrentCall()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const coordinator::Offer ringing{u"o1"_qs, u"4805550999"_qs, std::nullopt, u"L1"_qs,
                                     CallBarWords::IncomingPhase::ringing};
    // The extra last argument makes this call a held one. A held call alone is not a current call,
    // so there is nothing to wait behind and no strip.
    const CallEntry held = listedCall(u"h1"_qs, u"Ana Lima"_qs, now, 30, 5);
    QCOMPARE(CallWaiting::make(ringing, std::nullopt, {}, {held}, {}), std::nullopt);
    coordinator::Offer elsewhere = ringing;
    elsewhere.phase = CallBarWords::IncomingPhase::answeredElsewhere;
    // Here the call is active, so it is the offer's phase alone that rules out the strip.
    const CallEntry active = listedCall(u"c1"_qs, u"Bo Chen"_qs, now, 30);
    QCOMPARE(CallWaiting::make(elsewhere, std::nullopt, {}, {active}, {}), std::nullopt);
    // The caller dialled a ring group.
    const auto strip = CallWaiting::make(ringing, std::nullopt, {{u"o1"_qs, u"Sales"_qs}}, {active}, {});
    QVERIFY(strip);
    // The group's name is looked up by the offer's id, o1, and joined to the usual tag.
    QCOMPARE(strip->tag, u"Call waiting · Calling Sales"_qs);
}

OSTRANE_TEST_MAIN(TestCallWaiting)
#include "tst_CallWaiting.moc"
