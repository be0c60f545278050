/*
 * Holds the typed login and runs the sign-in as a coroutine on the session. submit() and choose()
 * both lead to signIn(), which marks the form busy, waits, and then records an error, offers
 * accounts or finishes; a cancelled attempt changes none of these. canSubmit and errorText are
 * computed, not stored, so code that changes what they read has to end in refreshDerived(), which
 * compares them with the values last announced.
 */
#include "app/signin/SignInForm.h"

#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <QCoro/QCoroTask>

Q_LOGGING_CATEGORY(lcSignIn, "ostrane.app.signin")

namespace ostrane {

SignInForm::SignInForm(QObject *parent)
    : QObject(parent)
{
}

SignInForm::~SignInForm() = default;

void SignInForm::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    // Without this the former session would go on driving the form. On the first call the handles
    // are empty and disconnecting does nothing.
    disconnect(m_sessionError);
    disconnect(m_sessionRetry);
    disconnect(m_sessionKeyring);
    m_session = session;
    if (session) {
        m_sessionError = connect(session, &QuorvelSession::errorChanged, this, &SignInForm::refreshDerived);
        m_sessionRetry =
            connect(session, &QuorvelSession::canRetryRestoreChanged, this, &SignInForm::canRetryRestoreChanged);
        m_sessionKeyring =
            connect(session, &QuorvelSession::waitingForKeyringChanged, this, &SignInForm::waitingForKeyringChanged);
    }
    // Sent even if the values are equal, because these getters read straight from the session and
    // no last value is kept. The error text is compared in refreshDerived().
    Q_EMIT sessionChanged();
    Q_EMIT canRetryRestoreChanged();
    Q_EMIT waitingForKeyringChanged();
    refreshDerived();
}

void SignInForm::setServer(const QString &server)
{
    if (assignIfChanged(m_server, server))
        Q_EMIT serverChanged();
}

void SignInForm::setLinkDomain(const QString &domain)
{
    if (assignIfChanged(m_linkDomain, domain))
        Q_EMIT linkDomainChanged();
}

void SignInForm::setUsername(const QString &username)
{
    if (assignIfChanged(m_username, username)) {
        Q_EMIT usernameChanged();
        refreshDerived();
    }
}

void SignInForm::setPassword(const QString &password)
{
    if (assignIfChanged(m_password, password)) {
        Q_EMIT passwordChanged();
        refreshDerived();
    }
}

void SignInForm::setFocusedField(Field field)
{
    if (assignIfChanged(m_focus, field))
        Q_EMIT focusedFieldChanged();
}

bool SignInForm::canSubmit() const
{
    // Empty means no characters at all: a name of blanks is sent as typed.
    return !m_busy && !m_username.isEmpty() && !m_password.isEmpty();
}

QVariantList SignInForm::choiceList() const
{
    QVariantList list;
    // No offer and an offer of no accounts both give an empty list; hasChoices() tells them apart.
    if (m_choices) {
        for (const TenantChoice &choice : *m_choices)
            list.append(
                QVariantMap{{QStringLiteral("tenantId"), choice.tenant_id}, {QStringLiteral("name"), choice.name}});
    }
    return list;
}

QString SignInForm::errorText() const
{
    // The form's own error hides the session's until the next signIn() clears it.
    if (m_error)
        return *m_error;
    return m_session ? m_session->errorText() : QString();
}

bool SignInForm::canRetryRestore() const
{
    return m_session && m_session->canRetryRestore();
}

QUrl SignInForm::forgotPasswordLink() const
{
    QUrl link(QStringLiteral("https://") + m_linkDomain, QUrl::StrictMode);
    if (!link.isValid() || link.host().isEmpty())
        return {};
    return link;
}

void SignInForm::submit()
{
    if (!canSubmit())
        return;
    // The application holds the task: the screen may go while the request is out.
    detach(signIn(std::nullopt));
}

void SignInForm::choose(const QString &tenantId)
{
    // Signs in again with the username and password still held, now with an account id.
    // canSubmit() is not asked; signIn() itself turns the call away while busy.
    detach(signIn(tenantId));
}

void SignInForm::useAnotherLogin()
{
    setChoices(std::nullopt);
    setPassword(QString());
    // The username is kept: the keyboard goes on with the password.
    setFocusedField(Field::Password);
}

void SignInForm::retrySavedSession()
{
    if (m_session)
        detach(m_session->restore());
}

void SignInForm::cancel()
{
    // Only asks the session to stop. Busy is cleared by signIn() when its wait ends.
    if (m_busy && m_session)
        m_session->cancelSignIn();
}

void SignInForm::acceptUsername()
{
    setFocusedField(Field::Password);
}

void SignInForm::acceptPassword()
{
    // Does not look at busy, since submit() checks it through canSubmit().
    if (!m_username.isEmpty() && !m_password.isEmpty())
        submit();
}

QCoro::Task<> SignInForm::signIn(std::optional<QString> tenantId)
{
    // Nothing suspends between this test and setBusy(true), so a second call on the same thread
    // finds the form busy and returns.
    if (m_busy || !m_session)
        co_return;
    // The form can be destroyed during the wait, so after it no member may be touched until self
    // has been checked.
    QPointer self(this);
    QPointer session = m_session;
    setBusy(true);
    setError(std::nullopt);
    std::optional<QString> failure;
    std::optional<QList<TenantChoice>> choices;
    bool cancelled = false;
    try {
        choices = co_await session->signIn(m_server, m_username, m_password, std::move(tenantId));
    } catch (const CancelledError &) {
        // Cancelled, or superseded by another sign-in or an end of the session: nothing to
        // report, and the form stays as it was filled.
        cancelled = true;
    } catch (const Error &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        setError(std::move(failure));
    } else if (!cancelled) {
        // Read before the list is moved away. No list means the login is complete and the password
        // is dropped; with a list it is kept, because choose() sends it again.
        const bool done = !choices.has_value();
        setChoices(std::move(choices));
        if (done)
            setPassword(QString());
    }
    // Comes last, so handlers of busyChanged see the error, the choices and the password already
    // settled.
    setBusy(false);
}

void SignInForm::setBusy(bool busy)
{
    if (assignIfChanged(m_busy, busy)) {
        Q_EMIT busyChanged();
        refreshDerived();
    }
}

void SignInForm::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        refreshDerived();
}

void SignInForm::setChoices(std::optional<QList<TenantChoice>> choices)
{
    if (choices) {
        qCInfo(lcSignIn) << "offering" << choices->size() << "accounts";
        // The fields go with the form; the account list takes the keyboard.
        setFocusedField(Field::None);
    }
    // Clearing when nothing was offered is no change and sends no signal.
    if (assignIfChanged(m_choices, std::move(choices)))
        Q_EMIT choicesChanged();
}

void SignInForm::refreshDerived()
{
    // With the username "a" and a password typed, canSubmit is true; going on to "ab" leaves it
    // true, so nothing is emitted.
    if (assignIfChanged(m_lastCanSubmit, canSubmit()))
        Q_EMIT canSubmitChanged();
    if (assignIfChanged(m_lastErrorText, errorText()))
        Q_EMIT errorTextChanged();
}

} // namespace ostrane
