/*
 * Checks how the store of a person's own agent record reads it, changes its status and forgets it,
 * against a stub server. AgentRig signs in a user whose company either has the contact-centre
 * service or not, which decides whether refresh asks the server at all. A status change shows at
 * once, goes out as a PATCH, and ends in a toast that may carry an undo. QCoro tasks start running
 * when they are called, so the tests that need overlapping requests keep the task in a variable,
 * do something else, and await it afterwards.
 */
#include "team/store/OwnAgentStore.h"

#include "support/Await.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kAgentPath = QStringLiteral("me/agent");

// The fields stay the same from call to call apart from the status, so a difference between two
// answers is the status alone. An unknown status text makes the whole record fail to decode.
QJsonObject agentJson(const QString &status)
{
    return {{QStringLiteral("id"), QStringLiteral("a1")},
            {QStringLiteral("status"), status},
            {QStringLiteral("status_changed_at"), QStringLiteral("2030-01-01T11:00:00Z")},
            {QStringLiteral("allow_breaks"), false},
            {QStringLiteral("always_available"), false},
            {QStringLiteral("queues"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("q1")},
                                    {QStringLiteral("name"), QStringLiteral("Sales")}}}}};
}

// One call of the toast callback, kept for inspection. An empty undo means that the toast offered
// none.
struct ShownToast {
    QString message;
    bool isError = false;
    std::function<QCoro::Task<>()> undo;
};

/// A signed-in agent of a company with the contact-centre service.
struct AgentRig {
    SessionFixture fixture;
    // Declared after the fixture and so destroyed before it, while the session it worked with
    // still exists.
    OwnAgentStore store;
    QList<ShownToast> toasts;

    explicit AgentRig(bool contactCentre = true)
    {
        // Works on copies: the tenant is taken out, changed and put back, since changing the
        // result of toObject leaves the original as it was.
        QJsonObject who = SessionFixture::user();
        QJsonObject tenant = who.value(u"tenant").toObject();
        if (contactCentre)
            tenant.insert(QStringLiteral("active_services"),
                          QJsonArray{QStringLiteral("hosted_pbx"), QStringLiteral("contact_center")});
        who.insert(QStringLiteral("tenant"), tenant);
        // The services reach the session through the login answer, so this route must be set
        // before signIn runs.
        fixture.server.route(
            "POST", QStringLiteral("auth/login"),
            SessionFixture::login(QStringLiteral("tok"), QString::fromLatin1(SessionFixture::kLater), who));
        await(
            fixture.session->signIn(fixture.server.baseUrl().toString(), QStringLiteral("ann"), QStringLiteral("pw")));
    }

    // The callback captures this rig, so it must not be called after the rig is gone.
    StatusToast toast()
    {
        return [this](const QString &message, bool isError, std::function<QCoro::Task<>()> undo) {
            toasts.append({message, isError, std::move(undo)});
        };
    }
    // Collects the bodies instead of a count, so one comparison shows both what was sent and that
    // nothing else was.
    QList<QByteArray> patches() const
    {
        QList<QByteArray> bodies;
        for (const auto &request : fixture.server.requestsTo("PATCH", kAgentPath))
            bodies.append(request.body);
        return bodies;
    }
};

} // namespace

class TestOwnAgentStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshOutcomes_data();
    void refreshOutcomes();
    void withoutTheServiceNothingIsAsked();
    void changeShowsItAndUndoes();
    void failedChangeGoesBack();
    void readOutDuringAChangeKeepsTheChange();
    void clearDropsAnswersStillOut();
};

// Each row is the answer to a second read, made when the store already holds an available agent. A
// null answer and a 404 both remove the record, but only the 404 marks the person as no agent. A
// 500 and an undecodable record throw and leave the earlier record in place.
void TestOwnAgentStore::refreshOutcomes_data()
{
    QTest::addColumn<StubResponse>("answer");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("hasAgent");
    QTest::addColumn<bool>("notAnAgent");
    QTest::newRow("a record") << StubResponse::data(agentJson(QStringLiteral("on_break"))) << false << true << false;
    QTest::newRow("null") << StubResponse::data(QJsonValue::Null) << false << false << false;
    QTest::newRow("404: no agent") << StubResponse::json(404, QJsonObject{}) << false << false << true;
    QTest::newRow("500 keeps the record") << StubResponse::json(500, QJsonObject{}) << true << true << false;
    QTest::newRow("unknown status keeps the record")
        << StubResponse::data(agentJson(QStringLiteral("away"))) << true << true << false;
}

void TestOwnAgentStore::refreshOutcomes()
{
    QFETCH(StubResponse, answer);
    QFETCH(bool, throws);
    QFETCH(bool, hasAgent);
    QFETCH(bool, notAnAgent);
    AgentRig rig;
    // Fills the store first; without a record in it, the rows that expect it to be kept could not
    // be told from those that expect it to be dropped.
    rig.fixture.server.route("GET", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    await(rig.store.refresh(rig.fixture.session.get()));
    QCOMPARE(rig.store.agent()->status, AgentStatus::available);
    rig.fixture.server.route("GET", kAgentPath, answer);
    bool thrown = false;
    // A coroutine's exception comes out where it is awaited, so the await is inside the try. The
    // thrown flag is compared afterwards, which also catches a row that should have thrown and did
    // not.
    try {
        await(rig.store.refresh(rig.fixture.session.get()));
    } catch (const std::exception &) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    QCOMPARE(rig.store.agent().has_value(), hasAgent);
    QCOMPARE(rig.store.notAnAgent(), notAnAgent);
    QVERIFY(!rig.store.loading());
    // load() turns the same failure into the store's error text.
    await(rig.store.load(rig.fixture.session.get()));
    QCOMPARE(rig.store.error().has_value(), throws);
}

// The missing service settles the answer locally: the person counts as no agent, and no GET goes
// out.
void TestOwnAgentStore::withoutTheServiceNothingIsAsked()
{
    AgentRig rig(false);
    await(rig.store.refresh(rig.fixture.session.get()));
    QVERIFY(rig.store.notAnAgent());
    QVERIFY(!rig.store.agent());
    QCOMPARE(rig.fixture.server.requestsTo("GET", kAgentPath).size(), 0);
}

void TestOwnAgentStore::changeShowsItAndUndoes()
{
    AgentRig rig;
    rig.fixture.server.route("GET", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    await(rig.store.refresh(rig.fixture.session.get()));
    rig.fixture.server.route("PATCH", kAgentPath, StubResponse::data(agentJson(QStringLiteral("on_break"))));
    QSignalSpy agentChanged(&rig.store, &OwnAgentStore::agentChanged);
    // The task is kept and not awaited yet. The call runs as far as its PATCH and then suspends,
    // which leaves the store in the saving state for the checks below.
    auto change = rig.store.setStatus(AgentStatus::onBreak, rig.fixture.session.get(), rig.toast(), true);
    // Optimistic: the status moves before the answer.
    QCOMPARE(rig.store.agent()->status, AgentStatus::onBreak);
    QVERIFY(rig.store.saving());
    // A second change while one is out, or to the status held, sends nothing.
    await(rig.store.setStatus(AgentStatus::loggedOut, rig.fixture.session.get(), rig.toast(), true));
    // Task can only be moved, hence std::move. Once this returns, on_break is confirmed and the
    // next call asks for the status already held.
    await(std::move(change));
    await(rig.store.setStatus(AgentStatus::onBreak, rig.fixture.session.get(), rig.toast(), true));
    // Three calls of setStatus and one body: the logged-out change and the repeated break were
    // both dropped, and neither left a toast.
    QCOMPARE(rig.patches(), (QList<QByteArray>{R"({"status":"on_break"})"}));
    QCOMPARE(rig.toasts.size(), 1);
    QCOMPARE(rig.toasts.first().message, QStringLiteral("You're on break"));
    QVERIFY(rig.toasts.first().undo);
    // Undo sends the previous status back; its own toast has no undo.
    rig.fixture.server.route("PATCH", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    // undo returns a task of its own, so it has to be awaited before the second PATCH and its
    // toast can be checked. The status has then gone from available to on_break and back.
    await(rig.toasts.first().undo());
    QCOMPARE(rig.patches().last(), QByteArray(R"({"status":"available"})"));
    QCOMPARE(rig.toasts.last().message, QStringLiteral("You're available"));
    QVERIFY(!rig.toasts.last().undo);
    QCOMPARE(rig.store.agent()->status, AgentStatus::available);
}

// The optimistic status must not outlive a refusal: after the 422 the store is back at available,
// saving is over, and the one toast is an error without an undo.
void TestOwnAgentStore::failedChangeGoesBack()
{
    AgentRig rig;
    rig.fixture.server.route("GET", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    await(rig.store.refresh(rig.fixture.session.get()));
    rig.fixture.server.route(
        "PATCH", kAgentPath,
        StubResponse::json(422, QJsonObject{{QStringLiteral("message"), QStringLiteral("Breaks are off.")}}));
    await(rig.store.setStatus(AgentStatus::onBreak, rig.fixture.session.get(), rig.toast(), true));
    QCOMPARE(rig.store.agent()->status, AgentStatus::available);
    QVERIFY(!rig.store.saving());
    QCOMPARE(rig.toasts.size(), 1);
    QVERIFY(rig.toasts.first().isError);
    // Only the fixed beginning is compared; the text that follows it is left open.
    QVERIFY(rig.toasts.first().message.startsWith(QStringLiteral("Couldn\u2019t change your status. ")));
    QVERIFY(!rig.toasts.first().undo);
}

void TestOwnAgentStore::readOutDuringAChangeKeepsTheChange()
{
    AgentRig rig;
    rig.fixture.server.route("GET", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    await(rig.store.refresh(rig.fixture.session.get()));
    // A scheduled read goes out, the person picks a break, and the read answers last with the
    // status it saw before.
    rig.fixture.server.replaceRoute("GET", kAgentPath,
                                    StubResponse::data(agentJson(QStringLiteral("available"))).withDelay(300));
    // Sent before the status change and answered 300 ms later. The PATCH has no delay, so it
    // finishes first and the read comes back with a status that is out of date.
    auto reading = rig.store.refresh(rig.fixture.session.get());
    rig.fixture.server.route("PATCH", kAgentPath, StubResponse::data(agentJson(QStringLiteral("on_break"))));
    await(rig.store.setStatus(AgentStatus::onBreak, rig.fixture.session.get(), rig.toast(), true));
    await(std::move(reading));
    // One GET from the setup and one delayed. This shows that the second read really went out, so
    // the status below was kept in spite of its answer.
    QCOMPARE(rig.fixture.server.requestsTo("GET", kAgentPath).size(), 2);
    QCOMPARE(rig.store.agent()->status, AgentStatus::onBreak);
    QVERIFY(!rig.store.loading());

    // A read sent after the change is taken as it comes.
    rig.fixture.server.replaceRoute("GET", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    // The server now says available and the store follows it, so a change protects the status only
    // from reads that were already out.
    await(rig.store.refresh(rig.fixture.session.get()));
    QCOMPARE(rig.store.agent()->status, AgentStatus::available);
}

void TestOwnAgentStore::clearDropsAnswersStillOut()
{
    AgentRig rig;
    rig.fixture.server.route("GET", kAgentPath, StubResponse::data(agentJson(QStringLiteral("available"))));
    // Left unawaited so that clear runs while the answer is still on its way.
    auto reading = rig.store.refresh(rig.fixture.session.get());
    rig.store.clear();
    // The abandoned read may end normally or with an exception, and both are accepted; what
    // matters is the state of the store afterwards.
    try {
        await(std::move(reading));
    } catch (const std::exception &) {
    }
    // The answer for the user before the sign-out never shows.
    QVERIFY(!rig.store.agent());
    QVERIFY(!rig.store.notAnAgent());
    QVERIFY(!rig.store.loading());
    // A default record has no queues, which gives a text of its own instead of an empty string.
    QCOMPARE(OwnAgentStore::queueSummary(OwnAgentRecord{}), QStringLiteral("In no queue yet"));
}

OSTRANE_TEST_MAIN(TestOwnAgentStore)
#include "tst_OwnAgentStore.moc"
