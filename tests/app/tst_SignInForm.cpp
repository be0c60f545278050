/*
 * Drives the sign-in form through a real session whose requests go to a local stub server, then
 * checks the form's properties, the session's user and the recorded request bodies. A test routes
 * its replies before it submits, and where one path gets two replies the tests count on them being
 * served in the order they were routed. Tests await signIn() when they need the finished result,
 * and call submit() when they must look at the form while the request is still out.
 */
#include "FormBusinessUser.h"
#include "app/signin/SignInForm.h"
#include "foundation/keychain/MemoryKeychain.h"
#include "foundation/session/QuorvelSession.h"
#include "support/Await.h"
#include "support/RequestsSettled.h"
#include "support/StubApiServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// The reply that completes a login. The expiry lies in 2099 so that the token is not out of date
// when the test runs.
StubResponse signedIn()
{
    return StubResponse::data(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("tok")},
                                          {QStringLiteral("expires_at"), QStringLiteral("2099-01-01T00:00:00Z")},
                                          {QStringLiteral("user"), formBusinessUser()}});
}

// The reply that makes the form offer accounts instead of signing in. Array order matters to the
// tests: choiceList() index 1 is expected to be t-2.
StubResponse twoAccounts()
{
    return StubResponse::data(
        QJsonObject{{QStringLiteral("requires_tenant_selection"), true},
                    {QStringLiteral("tenants"),
                     QJsonArray{QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("t-1")},
                                            {QStringLiteral("name"), QStringLiteral("Harbour Dental")}},
                                QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("t-2")},
                                            {QStringLiteral("name"), QStringLiteral("Home")}}}}});
}

// Comparing parsed objects leaves key order and spacing out of the test. A body that is not a JSON
// object becomes an empty object, so the comparison fails instead of crashing.
QJsonObject formBodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

/// The sign-in screen's state against a real session that talks to the stand-in server.
class TestSignInForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void signInNeedsBothFields_data();
    void signInNeedsBothFields();
    void returnKeysMoveOnOrSignIn();
    void signsInOnceAndClearsThePassword();
    void failureKeepsTheFieldsAndShowsItsText();
    void accountChoiceSendsTheSameLoginWithTheAccount();
    void emptyAccountChoiceAndAnotherLogin();
    void ownErrorComesBeforeTheSessions();
    void forgotPasswordLinkNeedsAValidDomain_data();
    void forgotPasswordLinkNeedsAValidDomain();

private:
    // Members are destroyed last to first, so even without cleanup() the form would go before the
    // session it points to.
    std::unique_ptr<StubApiServer> m_server;
    std::shared_ptr<MemoryKeychain> m_keychain;
    std::unique_ptr<QuorvelSession> m_session;
    std::unique_ptr<SignInForm> m_form;
};

// Runs before each test and each data row, so no reply, request or typed text carries over. The
// server has to be started before its base URL is handed to the form.
void TestSignInForm::init()
{
    m_server = std::make_unique<StubApiServer>();
    QVERIFY(m_server->start());
    m_keychain = std::make_shared<MemoryKeychain>();
    m_session = std::make_unique<QuorvelSession>(QuorvelSession::Options{.allowLocalHTTP = true}, m_keychain);
    m_form = std::make_unique<SignInForm>();
    m_form->setSession(m_session.get());
    m_form->setServer(m_server->baseUrl().toString());
}

// Takes things down in reverse order of creation: the form was given a raw pointer to the session,
// and the session talks to the server.
void TestSignInForm::cleanup()
{
    m_form.reset();
    m_session.reset();
    m_keychain.reset();
    m_server.reset();
}

// The last row pins that nothing is trimmed: two blanks and one blank are enough to enable
// sign-in.
void TestSignInForm::signInNeedsBothFields_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("no password") << QStringLiteral("ana") << QString() << false;
    QTest::newRow("no username") << QString() << QStringLiteral("pw") << false;
    QTest::newRow("both") << QStringLiteral("ana") << QStringLiteral("pw") << true;
    QTest::newRow("blanks count as text") << QStringLiteral("  ") << QStringLiteral(" ") << true;
}

void TestSignInForm::signInNeedsBothFields()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    m_server->route("POST", QStringLiteral("auth/login"), signedIn());
    m_form->setUsername(username);
    m_form->setPassword(password);
    QCOMPARE(m_form->canSubmit(), enabled);

    // Called for the disabled rows too, so the handler itself has to refuse and not just report
    // canSubmit() as false.
    m_form->acceptPassword();
    if (enabled) {
        // Sign-in finishes later, on the event loop. Waiting for the user also guarantees that a
        // request has been recorded before constFirst() reads it.
        QTRY_VERIFY(m_session->user().has_value());
        // Sent exactly as typed, blanks included.
        QCOMPARE(formBodyOf(m_server->requests().constFirst()),
                 (QJsonObject{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}}));
    } else {
        // That nothing was sent can be told only after a stray request has had time to arrive.
        QVERIFY(requestsSettled());
        QVERIFY(m_server->requests().isEmpty());
    }
}

void TestSignInForm::returnKeysMoveOnOrSignIn()
{
    // Both fields are filled, so the form could sign in; only the choice of key handler keeps it
    // from doing so.
    m_form->setUsername(QStringLiteral("ana"));
    m_form->setPassword(QStringLiteral("pw"));
    m_form->setFocusedField(SignInForm::Field::Username);
    m_form->acceptUsername();
    QCOMPARE(m_form->focusedField(), SignInForm::Field::Password);
    // submit() sets busy before it returns, as the next test shows, so this can be read without
    // waiting.
    QVERIFY(!m_form->busy()); // Return in the username field never signs in
    QVERIFY(m_server->requests().isEmpty());
}

void TestSignInForm::signsInOnceAndClearsThePassword()
{
    // The 200 ms delay keeps the first login unanswered while the second submit() and choose() are
    // called; both must be dropped because the form is busy.
    StubResponse slow = signedIn();
    slow.delayMs = 200;
    m_server->route("POST", QStringLiteral("auth/login"), slow);
    m_form->setUsername(QStringLiteral("ana"));
    m_form->setPassword(QStringLiteral("pw"));

    m_form->submit();
    QVERIFY(m_form->busy());
    QVERIFY(!m_form->canSubmit());
    m_form->submit(); // a second click while the first is out
    m_form->choose(QStringLiteral("t-1"));
    QTRY_VERIFY(!m_form->busy());

    QCOMPARE(m_server->requestsTo("POST", QStringLiteral("auth/login")).size(), 1);
    QVERIFY(m_session->user().has_value());
    // Success clears the password but keeps the username.
    QCOMPARE(m_form->password(), QString());
    QCOMPARE(m_form->username(), QStringLiteral("ana"));
    QVERIFY(!m_form->hasChoices());
}

void TestSignInForm::failureKeepsTheFieldsAndShowsItsText()
{
    StubResponse refused =
        StubResponse::json(401,
                           QJsonObject{{QStringLiteral("error"),
                                        QJsonObject{{QStringLiteral("code"), QStringLiteral("invalid_credentials")},
                                                    {QStringLiteral("message"), QStringLiteral("Wrong password.")}}}});
    // The first attempt gets this refusal and the second gets the slow success routed below, whose
    // delay leaves time to see the form busy with its error text gone.
    m_server->route("POST", QStringLiteral("auth/login"), refused);
    m_server->route("POST", QStringLiteral("auth/login"), [](const RecordedRequest &) {
        StubResponse slow = signedIn();
        slow.delayMs = 200;
        return slow;
    });
    m_form->setUsername(QStringLiteral("ana"));
    m_form->setPassword(QStringLiteral("bad"));

    await(m_form->signIn(std::nullopt));
    // Only the presence of a text is checked, not its wording.
    QVERIFY(!m_form->errorText().isEmpty());
    QCOMPARE(m_form->username(), QStringLiteral("ana"));
    QCOMPARE(m_form->password(), QStringLiteral("bad"));

    // The next attempt removes the text while it runs.
    m_form->submit();
    QVERIFY(m_form->busy());
    QCOMPARE(m_form->errorText(), QString());
    // Waits the second login out, so that cleanup() does not remove the server under a running
    // request.
    QTRY_VERIFY(!m_form->busy());
}

// Choosing an account repeats the whole login with tenant_id added, so the form must still hold
// the password after the first reply.
void TestSignInForm::accountChoiceSendsTheSameLoginWithTheAccount()
{
    m_server->route("POST", QStringLiteral("auth/login"), twoAccounts());
    m_server->route("POST", QStringLiteral("auth/login"), signedIn());
    m_form->setUsername(QStringLiteral("ana"));
    m_form->setPassword(QStringLiteral("pw"));

    await(m_form->signIn(std::nullopt));
    QVERIFY(m_form->hasChoices());
    QCOMPARE(m_form->choiceList().size(), 2);
    QCOMPARE(m_form->choiceList().at(1).toMap().value(QStringLiteral("tenantId")).toString(), QStringLiteral("t-2"));
    QCOMPARE(m_form->password(), QStringLiteral("pw")); // kept for the second request

    await(m_form->signIn(QStringLiteral("t-2")));
    const auto logins = m_server->requestsTo("POST", QStringLiteral("auth/login"));
    QCOMPARE(logins.size(), 2);
    QCOMPARE(formBodyOf(logins.at(0)),
             (QJsonObject{{QStringLiteral("username"), QStringLiteral("ana")},
                          {QStringLiteral("password"), QStringLiteral("pw")}}));
    // The whole object is compared, so an extra field fails the test as surely as a missing one.
    QCOMPARE(formBodyOf(logins.at(1)),
             (QJsonObject{{QStringLiteral("username"), QStringLiteral("ana")},
                          {QStringLiteral("password"), QStringLiteral("pw")},
                          {QStringLiteral("tenant_id"), QStringLiteral("t-2")}}));
    QVERIFY(m_session->user().has_value());
}

void TestSignInForm::emptyAccountChoiceAndAnotherLogin()
{
    // The reply asks for a choice but has no tenants key: hasChoices() is true while choiceList()
    // is empty, so the two must not be treated as the same thing.
    m_server->route("POST", QStringLiteral("auth/login"),
                    StubResponse::data(QJsonObject{{QStringLiteral("requires_tenant_selection"), true}}));
    m_form->setUsername(QStringLiteral("ana"));
    m_form->setPassword(QStringLiteral("pw"));
    m_form->setFocusedField(SignInForm::Field::Password);
    await(m_form->signIn(std::nullopt));
    QVERIFY(m_form->hasChoices());
    QVERIFY(m_form->choiceList().isEmpty());
    QCOMPARE(m_form->focusedField(), SignInForm::Field::None); // the fields are gone with the form

    // Created after the login, so it counts just what useAnotherLogin() causes, which must be
    // nothing.
    QSignalSpy requests(m_server.get(), &StubApiServer::requestReceived);
    m_form->useAnotherLogin();
    QVERIFY(!m_form->hasChoices());
    QCOMPARE(m_form->username(), QStringLiteral("ana"));
    QCOMPARE(m_form->password(), QString());
    // The username is kept and the password cleared, so focus goes to the field that needs typing.
    QCOMPARE(m_form->focusedField(), SignInForm::Field::Password);
    QVERIFY(requestsSettled());
    QCOMPARE(requests.size(), 0);
}

void TestSignInForm::ownErrorComesBeforeTheSessions()
{
    // One setError() on the session must reach the form as exactly one change.
    QSignalSpy texts(m_form.get(), &SignInForm::errorTextChanged);
    m_session->setError(QStringLiteral("Your session has expired. Please sign in again."));
    QCOMPARE(m_form->errorText(), QStringLiteral("Your session has expired. Please sign in again."));
    QCOMPARE(texts.size(), 1);

    // The body carries no message, yet the form must still find a text to show.
    m_server->route("POST", QStringLiteral("auth/login"), StubResponse::json(500, QJsonObject{}));
    m_form->setUsername(QStringLiteral("ana"));
    m_form->setPassword(QStringLiteral("pw"));
    await(m_form->signIn(std::nullopt));
    // Sign-in cleared the session's text; the screen shows its own failure.
    QVERIFY(!m_form->errorText().isEmpty());
    // With an error of its own on show, the form must not switch to a newer one from the session.
    m_session->setError(QStringLiteral("Another text"));
    QVERIFY(m_form->errorText() != QStringLiteral("Another text"));
}

// A valid domain gains the https scheme; blanks and a name with a space inside both give an empty
// QUrl.
void TestSignInForm::forgotPasswordLinkNeedsAValidDomain_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QUrl>("link");
    QTest::newRow("domain") << QStringLiteral("example.test") << QUrl(QStringLiteral("https://example.test"));
    QTest::newRow("blanks") << QStringLiteral("  ") << QUrl();
    QTest::newRow("not a host") << QStringLiteral("exa mple") << QUrl();
}

void TestSignInForm::forgotPasswordLinkNeedsAValidDomain()
{
    QFETCH(QString, domain);
    QFETCH(QUrl, link);
    m_form->setLinkDomain(domain);
    QCOMPARE(m_form->forgotPasswordLink(), link);
}

// No window is needed, but the core application supplies the event loop that the network and the
// QTRY waits depend on.
QTEST_GUILESS_MAIN(TestSignInForm)
#include "tst_SignInForm.moc"
