/*
 * Signs a session in against a stub server, puts a QML window with a permission presenter on
 * screen, and checks both what a person sees and which HTTP requests go out. A test registers
 * replies with server.route(), starts a request on the session and works the sheet through items
 * found by objectName. A refused request stays open until its question is settled, so the item is
 * waited for first and the request awaited last. The sign-in is cleared from the server's record
 * in init(), because the tests count recorded requests and index them from 0.
 */
#include "foundation/api/APIError.h"
#include "foundation/session/AIPermissionPrompt.h"
#include "settings/ai/AIPermissionPresenterState.h"
#include "settings/ai/AIPermissionSheetState.h"
#include "support/TestRegistry.h"
#include "support/session/AIConsentReplies.h"
#include "support/session/SessionFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// Keeps the fixture's user as it is and replaces only the role and the person's id, so both
// sign-ins in these tests are answered with an owner.
QJsonObject owner()
{
    QJsonObject who = test::SessionFixture::user();
    who[u"role"_qs] = u"owner"_qs;
    who[u"person_id"_qs] = u"p1"_qs;
    return who;
}

} // namespace

/// The whole road of an AI question: a request refused for want of consent, the sheet in a real
/// window, the consent posted and the one repeat, over loopback HTTP.
class TestAIConsentRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void allowPostsThenRepeatsOnce();
    void declineSendsNothingMore();
    void asksOneAtATimeInArrivalOrder();
    void noQuestionWithoutPresenterOnScreen();
    void questionOfAnEndedSessionIsNeverShownNorAnswered();
    void failedConsentKeepsTheSheet();

private:
    QQuickItem *item(const QString &name) const;
    bool shown(const QString &name) const;
    void click(const QString &name);
    void startRequest();

    // Declared in order of dependence: members are destroyed in reverse, so even without cleanup()
    // the window would go before the engine and the engine before the fixture.
    std::unique_ptr<test::SessionFixture> m_fixture;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::optional<QCoro::Task<QJsonObject>> m_request;
};

// The order is fixed by what each step needs: the login reply before signIn(), the signed-in
// session before the window that requires it, and a registered presenter before a test body
// starts.
void TestAIConsentRoad::init()
{
    m_fixture = std::make_unique<test::SessionFixture>();
    m_fixture->server.route(
        "POST", u"auth/login"_qs,
        test::SessionFixture::login(u"tok1"_qs, QString::fromLatin1(test::SessionFixture::kLater), owner()));
    test::await(m_fixture->session->signIn(m_fixture->server.baseUrl().toString(), u"ann"_qs, u"pw"_qs));
    m_fixture->server.clearRequests();

    m_engine = std::make_unique<QQmlEngine>();
    // The QML modules are linked into the test runner, so the engine has to look for them in the
    // resources and not in a folder on disk.
    m_engine->addImportPath(u"qrc:/"_qs);
    QQmlComponent component(m_engine.get());
    component.setData(R"(
        import QtQuick
        import Ostrane.Foundation
        import Ostrane.Settings
        Window {
            id: window
            required property QuorvelSession session
            width: 800; height: 640; visible: true
            AIPermissionPresenter {
                anchors.fill: parent
                session: window.session
                Rectangle { anchors.fill: parent; color: "white" }
            }
        })",
                      QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The cast gives null both when creation failed and when the root is no window; the check
    // below catches either before the pointer is used.
    m_window.reset(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{u"session"_qs, QVariant::fromValue(m_fixture->session.get())}})));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // An exposed window is not enough. Without a registered presenter a refused request fails at
    // once, as noQuestionWithoutPresenterOnScreen() shows, and the other tests would never see a
    // sheet.
    QTRY_COMPARE(m_fixture->session->aiPermission()->presenters().size(), 1);
}

void TestAIConsentRoad::cleanup()
{
    m_request.reset();
    // The window goes before the engine that created it, and the fixture goes last, because the
    // QML holds a plain pointer to the fixture's session.
    m_window.reset();
    m_engine.reset();
    m_fixture.reset();
}

namespace {

// Searches depth first and returns the first match, or null. It follows childItems(), the visual
// tree, so an item is found where it is drawn, whichever object owns it.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *TestAIConsentRoad::item(const QString &name) const
{
    // Popups live on the window's overlay, beside the content: search from the root item.
    return findItem(
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem(), name);
}

// isVisible() already takes hidden ancestors into account, but opacity() is the item's own value
// alone. The 0.99 limit keeps an item at 0.5 in the middle of a fade from counting, so callers
// poll this with QTRY_VERIFY.
bool TestAIConsentRoad::shown(const QString &name) const
{
    QQuickItem *found = item(name);
    return found && found->isVisible() && found->opacity() > 0.99;
}

void TestAIConsentRoad::click(const QString &name)
{
    QQuickItem *button = item(name);
    // A failed check returns from this helper only: the test is marked as failed, but its body
    // runs on after the call.
    QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(name));
    // The centre is mapped from the item's coordinates to the window's, which mouseClick()
    // expects: a button of 80 by 30 at (100, 200) is clicked at (140, 215).
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestAIConsentRoad::allowPostsThenRepeatsOnce()
{
    auto &server = m_fixture->server;
    // Two replies for one route are served in turn: the first GET is refused with two disclosures,
    // and the repeat gets the count.
    server.route("GET", u"calls"_qs,
                 test::aiConsentRequired({test::aiDisclosure(u"account"_qs, u"summaries"_qs, u"3"_qs),
                                          test::aiDisclosure(u"personal"_qs, u"notes"_qs, u"7"_qs)}));
    server.route("GET", u"calls"_qs, test::StubResponse::data(QJsonObject{{u"count"_qs, 2}}));
    server.route("POST", u"ai-permissions"_qs, test::aiPermissionsListing(true));

    auto request = m_fixture->session->request<QJsonObject>(u"calls"_qs);
    QTRY_VERIFY(shown(u"aiPermissionAccept"_qs));
    // One sheet stands for both disclosures. Its button names the notes one here, yet the single
    // click below leads to two POSTs.
    QCOMPARE(qobject_cast<QQuickItem *>(item(u"aiPermissionAccept"_qs))->property("text").toString(),
             u"Allow notes"_qs);
    click(u"aiPermissionAccept"_qs);

    // The caller's own request ends with the answer to the repeat, so the refusal in between never
    // reaches it.
    QCOMPARE(test::await(std::move(request)), (QJsonObject{{u"count"_qs, 2}}));
    const auto &sent = server.requests();
    // The four are the refused GET, the consent for summaries, the consent for notes and the
    // repeated GET, in that order.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent.at(0).method, QByteArray("GET"));
    QCOMPARE(sent.at(1).path, u"ai-permissions"_qs);
    // Each POST carries the version of the disclosure it answers, 3 here and 7 below. The account
    // consent is sent as affirmed, the personal one is not.
    QCOMPARE(QJsonDocument::fromJson(sent.at(1).body).object(),
             (QJsonObject{{u"scope"_qs, u"summaries"_qs},
                          {u"kind"_qs, u"account"_qs},
                          {u"version"_qs, u"3"_qs},
                          {u"affirmed"_qs, true}}));
    QCOMPARE(QJsonDocument::fromJson(sent.at(2).body).object(),
             (QJsonObject{{u"scope"_qs, u"notes"_qs},
                          {u"kind"_qs, u"personal"_qs},
                          {u"version"_qs, u"7"_qs},
                          {u"affirmed"_qs, false}}));
    QCOMPARE(sent.at(3).method, QByteArray("GET"));
    QCOMPARE(sent.at(3).path, u"calls"_qs);
    QCOMPARE(sent.at(3).header("Authorization"), QByteArray("Bearer tok1"));
    QTRY_VERIFY(!shown(u"aiPermissionAccept"_qs));
    QVERIFY(!m_fixture->session->aiPermission()->hasPending());
}

void TestAIConsentRoad::declineSendsNothingMore()
{
    auto &server = m_fixture->server;
    server.route("GET", u"calls"_qs,
                 test::aiConsentRequired({test::aiDisclosure(u"personal"_qs, u"notes"_qs, u"7"_qs)}));
    auto request = m_fixture->session->request<QJsonObject>(u"calls"_qs);
    QTRY_VERIFY(shown(u"aiPermissionDecline"_qs));
    click(u"aiPermissionDecline"_qs);
    // Caught by hand because the fields matter: ai_declined tells a person's refusal from
    // ai_permission_required, which a request gets when nobody could be asked.
    try {
        test::await(std::move(request));
        QFAIL("the request did not fail");
    } catch (const APIError &error) {
        QCOMPARE(error.status(), 403);
        QCOMPARE(error.code(), u"ai_declined"_qs);
        QCOMPARE(error.description(), u"Nothing was shared with the AI provider."_qs);
    }
    // Only the refused GET was sent: declining neither posts anything nor repeats the request.
    QCOMPARE(server.requests().size(), 1);
    QTRY_VERIFY(!shown(u"aiPermissionDecline"_qs));
}

void TestAIConsentRoad::asksOneAtATimeInArrivalOrder()
{
    auto &server = m_fixture->server;
    server.route("GET", u"first"_qs, test::aiConsentRequired({test::aiDisclosure(u"personal"_qs, u"one"_qs, u"1"_qs)}));
    server.route("GET", u"second"_qs,
                 test::aiConsentRequired({test::aiDisclosure(u"personal"_qs, u"two"_qs, u"1"_qs)}));
    auto first = m_fixture->session->request<QJsonObject>(u"first"_qs);
    // The second request starts only when the first question is on screen, which settles the order
    // of arrival.
    QTRY_VERIFY(shown(u"aiPermissionDecline"_qs));
    auto second = m_fixture->session->request<QJsonObject>(u"second"_qs);
    // waiting() leaves out the question being shown: two are open here, and it counts one.
    QTRY_COMPARE(m_fixture->session->aiPermission()->waiting().size(), 1);
    QCOMPARE(item(u"aiPermissionTitle"_qs)->property("text").toString(), u"Summaries of one"_qs);

    click(u"aiPermissionDecline"_qs);
    QVERIFY_THROWS_EXCEPTION(APIError, test::await(std::move(first)));
    // Polled, because the second question takes the sheet over only after the first has been
    // answered.
    QTRY_COMPARE(item(u"aiPermissionTitle"_qs)->property("text").toString(), u"Summaries of two"_qs);
    click(u"aiPermissionDecline"_qs);
    QVERIFY_THROWS_EXCEPTION(APIError, test::await(std::move(second)));
    QCOMPARE(server.requests().size(), 2);
}

void TestAIConsentRoad::noQuestionWithoutPresenterOnScreen()
{
    m_window->hide();
    // Hiding the window makes its presenter withdraw. The request must not start before that, or
    // its question could still find a place to be shown.
    QTRY_VERIFY(m_fixture->session->aiPermission()->presenters().isEmpty());
    m_fixture->server.route("GET", u"calls"_qs,
                            test::aiConsentRequired({test::aiDisclosure(u"personal"_qs, u"notes"_qs, u"7"_qs)}));
    try {
        test::await(m_fixture->session->request<QJsonObject>(u"calls"_qs));
        QFAIL("the request did not fail");
    } catch (const APIError &error) {
        QCOMPARE(error.code(), u"ai_permission_required"_qs);
    }
    QVERIFY(!m_fixture->session->aiPermission()->hasPending());
}

void TestAIConsentRoad::questionOfAnEndedSessionIsNeverShownNorAnswered()
{
    auto &server = m_fixture->server;
    server.route("GET", u"calls"_qs,
                 test::aiConsentRequired({test::aiDisclosure(u"personal"_qs, u"notes"_qs, u"7"_qs)}));
    auto request = m_fixture->session->request<QJsonObject>(u"calls"_qs);
    QTRY_VERIFY(shown(u"aiPermissionAccept"_qs));

    // Another person signs in while the question is open.
    server.route("POST", u"auth/login"_qs,
                 test::SessionFixture::login(u"tok2"_qs, QString::fromLatin1(test::SessionFixture::kLater), owner()));
    test::await(m_fixture->session->signIn(server.baseUrl().toString(), u"bob"_qs, u"pw"_qs));
    QTRY_VERIFY(!shown(u"aiPermissionAccept"_qs));
    // The old request ends as cancelled and not with an APIError, so its caller can tell a change
    // of person from a refusal.
    QVERIFY_THROWS_EXCEPTION(CancelledError, test::await(std::move(request)));
    QVERIFY(!m_fixture->session->aiPermission()->hasPending());
    // Counted by method and path, since the second sign-in adds a request of its own to the
    // record.
    QVERIFY(server.requestsTo("POST", u"ai-permissions"_qs).isEmpty());
    QCOMPARE(server.requestsTo("GET", u"calls"_qs).size(), 1);
}

void TestAIConsentRoad::failedConsentKeepsTheSheet()
{
    auto &server = m_fixture->server;
    server.route("GET", u"calls"_qs,
                 test::aiConsentRequired({test::aiDisclosure(u"personal"_qs, u"one"_qs, u"1"_qs),
                                          test::aiDisclosure(u"personal"_qs, u"two"_qs, u"1"_qs)}));
    // The reply depends on the body: the consent for one is accepted and the one for two refused
    // with 422, so saving fails halfway through.
    server.route("POST", u"ai-permissions"_qs, [](const test::RecordedRequest &request) {
        if (request.body.contains("\"two\""))
            return test::StubResponse::json(
                422, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"That version is out of date."_qs}}}});
        return test::aiPermissionsListing(true);
    });
    auto request = m_fixture->session->request<QJsonObject>(u"calls"_qs);
    QTRY_VERIFY(shown(u"aiPermissionAccept"_qs));
    click(u"aiPermissionAccept"_qs);
    QTRY_VERIFY(shown(u"aiPermissionFailure"_qs));
    QCOMPARE(item(u"aiPermissionFailure"_qs)->property("text").toString(), u"That version is out of date."_qs);
    QVERIFY(item(u"aiPermissionAccept"_qs)->isEnabled());
    // Both consents were tried, and the second failed. The question stays open and the button
    // enabled, so the person can try again or decline.
    QCOMPARE(server.requestsTo("POST", u"ai-permissions"_qs).size(), 2);
    QVERIFY(m_fixture->session->aiPermission()->hasPending());

    // Escape declines.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY_THROWS_EXCEPTION(APIError, test::await(std::move(request)));
    // One accepted consent out of two is not enough for a repeat: the GET was sent only the first
    // time.
    QCOMPARE(server.requestsTo("GET", u"calls"_qs).size(), 1);
}

OSTRANE_TEST_MAIN(TestAIConsentRoad)
#include "tst_AIConsentRoad.moc"
