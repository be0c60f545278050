/*
 * Tests the state behind the AI features group: how a listing becomes rows, how a withdrawal is
 * asked about and sent, and how a feature is turned on through a consent sheet. The tests that
 * need no window give a state the fixture's session and await load() before they act, because
 * activate() works on the rows that were loaded. activate() itself only opens a question or a
 * sheet; the change is sent by withdraw() or by the sheet's save(). The screenshot test lets QML
 * create the state and saves pictures for people to look at, without comparing them with anything.
 */
#include "foundation/api/APIError.h"
#include "settings/ai/AIFeaturesSettingsState.h"
#include "settings/ai/AIPermissionSheetState.h"
#include "support/TestRegistry.h"
#include "support/session/AIConsentReplies.h"
#include "support/session/SessionFixture.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// Goes through the variant maps that QML receives. A row without a name would give an empty entry
// and not vanish, so comparing the lists also checks the number of rows.
QStringList rowNames(const AIFeaturesSettingsState &state)
{
    QStringList names;
    for (const QVariant &row : state.rows())
        names.append(row.toMap().value(u"name"_qs).toString());
    return names;
}

} // namespace

class TestAIFeaturesSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // The states and windows are locals of the tests and already gone here, so nothing still
    // points to the session when the fixture is destroyed.
    void cleanup() { m_fixture.reset(); }
    void loadShowsAvailableScopes();
    void failedLoadAndNullListing();
    void withdrawals_data();
    void withdrawals();
    void cancelSendsNothing();
    void turningOnPostsCurrentVersionThenReloads_data();
    void turningOnPostsCurrentVersionThenReloads();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<test::SessionFixture> m_fixture;
};

// Runs before each test and each data row, so routes and recorded requests never carry over. The
// sign-in is cleared because the tests count requests from zero.
void TestAIFeaturesSettings::init()
{
    m_fixture = std::make_unique<test::SessionFixture>();
    m_fixture->signIn(u"tok1"_qs);
    m_fixture->server.clearRequests();
}

void TestAIFeaturesSettings::loadShowsAvailableScopes()
{
    AIFeaturesSettingsState state;
    state.setSession(m_fixture->session.get());
    // A session without a listing counts as Loading, which keeps it apart from a loaded listing
    // that has no rows.
    QCOMPARE(state.content(), AIFeaturesSettingsState::Loading);
    // The unavailable scope stands between the two available ones, so the checks below also show
    // that leaving it out keeps the others in order.
    m_fixture->server.route(
        "GET", u"ai-permissions"_qs,
        test::aiPermissionsListing(false,
                                   {test::aiPermissionsScope(u"a"_qs, u"on"_qs, u"on"_qs),
                                    test::aiPermissionsScope(u"hidden"_qs, u"on"_qs, {}, false),
                                    test::aiPermissionsScope(u"b"_qs, u"needs_update"_qs, u"off"_qs)}));
    test::await(state.load());
    QCOMPARE(state.content(), AIFeaturesSettingsState::Rows);
    QCOMPARE(rowNames(state), (QStringList{u"Feature a"_qs, u"Feature b"_qs}));
    const QVariantMap last = state.rows().last().toMap();
    // The mark for the last row goes by the rows that are shown: b has it and a has not.
    QVERIFY(last.value(u"last"_qs).toBool());
    QVERIFY(!state.rows().first().toMap().value(u"last"_qs).toBool());
    QCOMPARE(last.value(u"line"_qs).toString(),
             u"For the account: Permission needs updating. Your manual requests: Off."_qs);
    // May not authorize: only the withdrawal of one's own permission, where it stands.
    QCOMPARE(state.rows().first().toMap().value(u"controls"_qs).toList().size(), 1);
    // Neither control is left for b: this person may not authorize, and a personal permission that
    // is off leaves nothing to withdraw.
    QVERIFY(last.value(u"controls"_qs).toList().isEmpty());

    m_fixture->server.route(
        "GET", u"ai-permissions"_qs,
        test::aiPermissionsListing(true, {test::aiPermissionsScope(u"hidden"_qs, u"on"_qs, {}, false)}));
    test::await(state.load());
    QCOMPARE(state.content(), AIFeaturesSettingsState::Rows);
    // A listing whose only scope is unavailable is still a loaded one: the content is Rows, with
    // none in it.
    QVERIFY(state.rows().isEmpty());
}

void TestAIFeaturesSettings::failedLoadAndNullListing()
{
    AIFeaturesSettingsState state;
    state.setSession(m_fixture->session.get());
    auto &server = m_fixture->server;
    server.route("GET", u"ai-permissions"_qs,
                 test::StubResponse::json(
                     500, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Down for a moment."_qs}}}}));
    test::await(state.load());
    // Nothing had been loaded before, so the failure takes the place of the rows and the server's
    // own message becomes the text.
    QCOMPARE(state.content(), AIFeaturesSettingsState::Failed);
    QCOMPARE(state.failure(), u"Down for a moment."_qs);

    server.route("GET", u"ai-permissions"_qs,
                 test::aiPermissionsListing(true, {test::aiPermissionsScope(u"a"_qs, u"on"_qs, {})}));
    test::await(state.load());
    QCOMPARE(state.content(), AIFeaturesSettingsState::Rows);
    // A successful load also clears the earlier message, so the old failure is not left standing
    // beside the new rows.
    QVERIFY(state.failure().isEmpty());

    // A failed reload keeps the rows.
    server.route(
        "GET", u"ai-permissions"_qs,
        test::StubResponse::json(500, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Down again."_qs}}}}));
    test::await(state.load());
    // Failed is for a load with nothing to fall back on: the first 500 led to it, while this one
    // leaves Feature a in place.
    QCOMPARE(state.content(), AIFeaturesSettingsState::Rows);
    QCOMPARE(rowNames(state), QStringList{u"Feature a"_qs});

    server.route("GET", u"ai-permissions"_qs, test::StubResponse::data(QJsonValue::Null));
    test::await(state.load());
    // Null data is neither a failure nor an empty listing: the state returns to Loading, although
    // it had rows a moment before.
    QCOMPARE(state.content(), AIFeaturesSettingsState::Loading);
}

void TestAIFeaturesSettings::withdrawals_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("scopeId");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("isError");

    // The action decides the path: turning off deletes the account's permission, withdrawing one's
    // own deletes the personal one.
    QTest::newRow("turn off") << int(AIFeaturesSettingsState::TurnOff) << u"a"_qs << u"ai-permissions/account/a"_qs
                              << 200 << u"Turned off."_qs << false;
    QTest::newRow("withdraw mine") << int(AIFeaturesSettingsState::WithdrawMine) << u"a"_qs
                                   << u"ai-permissions/personal/a"_qs << 200 << u"Permission withdrawn."_qs << false;
    // For a refusal the expected toast doubles as the message the stub server sends, so the row
    // checks that the server's words reach the person, marked as an error.
    QTest::newRow("refused") << int(AIFeaturesSettingsState::WithdrawMine) << u"a"_qs << u"ai-permissions/personal/a"_qs
                             << 409 << u"Already withdrawn."_qs << true;
    // The id must stay one segment of the path. Left unescaped, a/b?x=1 would ask for the path a/b
    // with the query x=1; escaped, its three special characters become %2F, %3F and %3D.
    QTest::newRow("scope with a slash and a query")
        << int(AIFeaturesSettingsState::TurnOff) << u"a/b?x=1"_qs << u"ai-permissions/account/a%2Fb%3Fx%3D1"_qs << 200
        << u"Turned off."_qs << false;
}

void TestAIFeaturesSettings::withdrawals()
{
    QFETCH(int, action);
    QFETCH(QString, scopeId);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, toast);
    QFETCH(bool, isError);
    auto &server = m_fixture->server;
    // Both permissions start as on, so the row offers both withdrawals and each action in the
    // table can be opened.
    server.route("GET", u"ai-permissions"_qs,
                 test::aiPermissionsListing(true, {test::aiPermissionsScope(scopeId, u"on"_qs, u"on"_qs)}));
    server.route(
        "DELETE", path,
        status == 200
            ? test::aiPermissionsListing(true, {test::aiPermissionsScope(scopeId, u"off"_qs, u"off"_qs)})
            : test::StubResponse::json(status, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, toast}}}}));
    AIFeaturesSettingsState state;
    state.setSession(m_fixture->session.get());
    test::await(state.load());
    // Attached after the load, so the count below covers the withdrawal alone.
    QSignalSpy toasts(&state, &AIFeaturesSettingsState::toast);

    state.activate(scopeId, AIFeaturesSettingsState::Action(action));
    QVERIFY(state.asking());
    QCOMPARE(state.askingWords().value(u"title"_qs).toString(),
             action == AIFeaturesSettingsState::TurnOff ? u"Turn off "_qs + scopeId + u"?"_qs
                                                        : u"Withdraw "_qs + scopeId + u"?"_qs);
    // Awaiting withdraw() directly means the reply has been handled before the checks run. The
    // check on asking() above makes it valid to dereference here.
    test::await(state.withdraw(*state.asking()));
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first(), (QVariantList{toast, isError}));
    QCOMPARE(server.requestsTo("DELETE", path).size(), 1);
    QCOMPARE(server.requestsTo("GET", u"ai-permissions"_qs).size(), 1); // the reply is the new listing
    // After a 200 the listing in the reply replaces the old one; after the 409 the old one stays,
    // so the account still reads on.
    QCOMPARE(state.listing()->scopes.first().account.state, status == 200 ? u"off"_qs : u"on"_qs);
}

void TestAIFeaturesSettings::cancelSendsNothing()
{
    m_fixture->server.route("GET", u"ai-permissions"_qs,
                            test::aiPermissionsListing(true, {test::aiPermissionsScope(u"a"_qs, u"on"_qs, u"on"_qs)}));
    AIFeaturesSettingsState state;
    state.setSession(m_fixture->session.get());
    test::await(state.load());
    state.activate(u"a"_qs, AIFeaturesSettingsState::TurnOff);
    // Attached after activate(), so the one signal counted is the dismissal and not the opening of
    // the question.
    QSignalSpy asking(&state, &AIFeaturesSettingsState::askingChanged);
    state.dismissAsking();
    QCOMPARE(asking.size(), 1);
    QVERIFY(!state.asking());
    // A button the row does not offer does nothing.
    state.activate(u"a"_qs, AIFeaturesSettingsState::TurnOn);
    // An id without a row is ignored like an action that is not offered: neither a question nor a
    // sheet opens.
    state.activate(u"missing"_qs, AIFeaturesSettingsState::TurnOff);
    QVERIFY(!state.asking() && !state.turningOn());
    // The only request is the GET of the first load, so opening and dismissing the question sent
    // nothing.
    QCOMPARE(m_fixture->server.requests().size(), 1);
}

void TestAIFeaturesSettings::turningOnPostsCurrentVersionThenReloads_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("allowed") << true;
    QTest::newRow("declined") << false;
}

void TestAIFeaturesSettings::turningOnPostsCurrentVersionThenReloads()
{
    QFETCH(bool, allow);
    auto &server = m_fixture->server;
    // A permission that needs updating is offered as Turn on, which is what lets the action below
    // open a sheet. This single route answers both GETs of the test.
    server.route("GET", u"ai-permissions"_qs,
                 test::aiPermissionsListing(true, {test::aiPermissionsScope(u"a"_qs, u"needs_update"_qs, {})}));
    server.route("POST", u"ai-permissions"_qs,
                 test::aiPermissionsListing(true, {test::aiPermissionsScope(u"a"_qs, u"on"_qs, {})}));
    AIFeaturesSettingsState state;
    state.setSession(m_fixture->session.get());
    test::await(state.load());
    state.activate(u"a"_qs, AIFeaturesSettingsState::TurnOn);
    QVERIFY(state.turningOnSheet());
    QCOMPARE(state.turningOnSheet()->title(), u"Turn on a"_qs);
    if (allow)
        test::await(state.turningOnSheet()->save());
    else
        state.turningOnSheet()->decline();
    // Saving and declining both end the question, so nothing is left open whichever way the person
    // chose.
    QVERIFY(!state.turningOn());
    // The listing is loaded again after a decline too, so the count is 2 in both rows. It is
    // polled because the sheet's end does not wait for that reload.
    QTRY_COMPARE(server.requestsTo("GET", u"ai-permissions"_qs).size(), 2);
    const auto posts = server.requestsTo("POST", u"ai-permissions"_qs);
    QCOMPARE(posts.size(), allow ? 1 : 0);
    if (allow) {
        // The version is not set in this test: 4 comes with the scope that the helper builds, so
        // the consent names the text that was offered.
        QCOMPARE(QJsonDocument::fromJson(posts.first().body).object(),
                 (QJsonObject{{u"scope"_qs, u"a"_qs},
                              {u"kind"_qs, u"account"_qs},
                              {u"version"_qs, u"4"_qs},
                              {u"affirmed"_qs, true}}));
    }
}

void TestAIFeaturesSettings::screenshots_data()
{
    QTest::addColumn<int>("appearance");
    QTest::addColumn<QString>("name");
    // The number goes to Theme.appearance in the QML; the name only ends up in the file names.
    QTest::newRow("light") << 1 << u"light"_qs;
    QTest::newRow("dark") << 2 << u"dark"_qs;
}

void TestAIFeaturesSettings::screenshots()
{
    // The group and the consent sheet as people see them, saved beside the test binaries.
    QFETCH(int, appearance);
    QFETCH(QString, name);
    auto &server = m_fixture->server;
    server.route("GET", u"ai-permissions"_qs,
                 test::aiPermissionsListing(true,
                                            {test::aiPermissionsScope(u"summaries"_qs, u"on"_qs, u"on"_qs),
                                             test::aiPermissionsScope(u"notes"_qs, u"needs_update"_qs, u"off"_qs)}));
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ostrane.Foundation
        import Ostrane.Ui
        import Ostrane.Settings
        Window {
            id: window
            required property QuorvelSession session
            required property MacToasts toasts
            required property int appearance
            Theme.appearance: appearance
            width: 720; height: 420; visible: true
            color: Theme.page
            AIFeaturesSettings {
                objectName: "group"
                x: 24; y: 24; width: parent.width - 48
                session: window.session
                toasts: window.toasts
            }
        })",
                      QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Declared before the window, and therefore destroyed after it: the QML keeps a pointer to
    // this object.
    MacToasts toasts;
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{u"session"_qs, QVariant::fromValue(m_fixture->session.get())},
                                               {u"toasts"_qs, QVariant::fromValue(&toasts)},
                                               {u"appearance"_qs, appearance}})));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *group = window->findChild<QObject *>(u"group"_qs);
    QVERIFY(group);
    // The group creates its state itself in QML, so it is looked up by type among the group's
    // children.
    auto *state = group->findChild<AIFeaturesSettingsState *>();
    QVERIFY(state);
    // Nothing here calls load(): the group does so once it has its session, and the test waits for
    // the two rows.
    QTRY_COMPARE(state->rows().size(), 2);
    QTest::qWait(50);
    const QString folder = QCoreApplication::applicationDirPath() + u"/../screens"_qs;
    QDir().mkpath(folder);
    // A folder that could not be made or written to shows up here, as a save that returns false.
    QVERIFY(window->grabWindow().save(folder + u"/ai-features-"_qs + name + u".png"_qs));

    state->activate(u"notes"_qs, AIFeaturesSettingsState::TurnOn);
    QTRY_VERIFY(state->turningOnSheet());
    // The check above proves only that the state has a sheet. The pause gives the window time to
    // draw it before the picture is taken.
    QTest::qWait(300);
    QVERIFY(window->grabWindow().save(folder + u"/ai-consent-sheet-"_qs + name + u".png"_qs));
}

OSTRANE_TEST_MAIN(TestAIFeaturesSettings)
#include "tst_AIFeaturesSettings.moc"
