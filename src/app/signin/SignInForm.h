#pragma once

#include "foundation/records/LoginResponse.h"
#include "foundation/session/QuorvelSession.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// The state of the sign-in screen: the typed login, the account choice a login with several
/// accounts gets, the request in flight and the error to show. The screen makes one for as long
/// as it is shown; the session outlives it. Main thread.
class SignInForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The API base address passed to sign-in; no control on the screen changes it.
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY serverChanged)
    /// The domain of the provider's web site, for the forgotten-password link.
    Q_PROPERTY(QString linkDomain READ linkDomain WRITE setLinkDomain NOTIFY linkDomainChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(Field focusedField READ focusedField WRITE setFocusedField NOTIFY focusedFieldChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    /// The accounts offered, in the server's order, as {tenantId, name}; while present
    /// (hasChoices) they replace the credentials form.
    Q_PROPERTY(QVariantList choices READ choiceList NOTIFY choicesChanged)
    Q_PROPERTY(bool hasChoices READ hasChoices NOTIFY choicesChanged)
    /// The screen's own error, else the session's; empty when neither has one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool canRetryRestore READ canRetryRestore NOTIFY canRetryRestoreChanged)
    /// The sign-in waits for the person to answer the keyring; "Cancel" takes its question away.
    Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY waitingForKeyringChanged)
    /// "https://" and the link domain; empty when that is no valid web address.
    Q_PROPERTY(QUrl forgotPasswordLink READ forgotPasswordLink NOTIFY linkDomainChanged)

public:
    enum class Field { None, Username, Password };
    Q_ENUM(Field)

    explicit SignInForm(QObject *parent = nullptr);
    ~SignInForm() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    QString server() const { return m_server; }
    void setServer(const QString &server);
    QString linkDomain() const { return m_linkDomain; }
    void setLinkDomain(const QString &domain);
    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    Field focusedField() const { return m_focus; }
    void setFocusedField(Field field);

    bool busy() const { return m_busy; }
    bool canSubmit() const;
    const std::optional<QList<TenantChoice>> &choices() const { return m_choices; }
    QVariantList choiceList() const;
    bool hasChoices() const { return m_choices.has_value(); }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const;
    bool canRetryRestore() const;
    bool waitingForKeyring() const { return m_session && m_session->waitingForKeyring(); }
    QUrl forgotPasswordLink() const;

    /// The sign-in step: with no account id from "Sign in", with one from an account button.
    /// Nothing happens while a sign-in from this screen is in flight.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void choose(const QString &tenantId);
    /// "Use another login": back to the form with the username kept, the password cleared and
    /// the keyboard in the password field.
    Q_INVOKABLE void useAnotherLogin();
    Q_INVOKABLE void retrySavedSession();
    /// "Cancel" (or Escape) while signing in: the request, or the keyring's question, is
    /// abandoned and the form stays as filled, without an error.
    Q_INVOKABLE void cancel();
    /// Return in the username field moves on to the password field.
    Q_INVOKABLE void acceptUsername();
    /// Return in the password field signs in, but only when both fields are filled.
    Q_INVOKABLE void acceptPassword();

    /// The task behind submit() and choose(), for callers that wait for it.
    QCoro::Task<> signIn(std::optional<QString> tenantId);

Q_SIGNALS:
    void sessionChanged();
    void serverChanged();
    void linkDomainChanged();
    void usernameChanged();
    void passwordChanged();
    void focusedFieldChanged();
    void busyChanged();
    void canSubmitChanged();
    void choicesChanged();
    void errorTextChanged();
    void canRetryRestoreChanged();
    void waitingForKeyringChanged();

private:
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setChoices(std::optional<QList<TenantChoice>> choices);
    /// Emits canSubmitChanged / errorTextChanged when what they read moved.
    void refreshDerived();

    QPointer<QuorvelSession> m_session;
    QString m_server;
    QString m_linkDomain;
    QString m_username;
    QString m_password;
    Field m_focus = Field::None;
    bool m_busy = false;
    std::optional<QList<TenantChoice>> m_choices;
    std::optional<QString> m_error;
    bool m_lastCanSubmit = false;
    QString m_lastErrorText;
    QMetaObject::Connection m_sessionError;
    QMetaObject::Connection m_sessionRetry;
    QMetaObject::Connection m_sessionKeyring;
};

} // namespace ostrane
