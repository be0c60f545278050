#pragma once

#include "foundation/api/EnvelopeReader.h"
#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"
#include "foundation/core/CancellationToken.h"
#include "foundation/core/DeadlineTimer.h"
#include "foundation/core/WallClock.h"
#include "foundation/keychain/KeychainPromptWatch.h"
#include "foundation/links/MediaSource.h"
#include "foundation/pipeline/SessionRequest.h"
#include "foundation/records/LoginResponse.h"
#include "foundation/records/QuorvelUser.h"
#include "foundation/records/SessionRecord.h"
#include "foundation/session/AIPermissionPrompt.h"
#include "foundation/session/SessionHooks.h"
#include "foundation/session/SessionStorage.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrane {

class ServerAddress;

/// The one signed-in session of the application, made at launch and kept for the run: who is
/// signed in, the stored credentials of that sign-in (also in the keychain), the flags that the
/// root gates and the sign-in screen show, the generation and identity with which asynchronous
/// work tells whether it is still current, the expiry timer, and the call coordinator's hooks.
/// Every authenticated request takes its server and token from here (request(),
/// tenantRequest(), send()), and a rejected token ends the signed-in state here. Main thread.
class QuorvelSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once at launch")
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY userChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    /// Why nobody is signed in (a failed restore, the expiry, a rejected token); empty when none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool canRetryRestore READ canRetryRestore NOTIFY canRetryRestoreChanged)
    /// A sign-in waits for the person to answer the keyring's question (a password for a new
    /// keyring, an unlock) before its session is stored.
    Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY waitingForKeyringChanged)
    /// The login must first be finished on the web administration site.
    Q_PROPERTY(bool finishOnWeb READ hasFinishOnWeb NOTIFY finishOnWebChanged)
    Q_PROPERTY(QUrl finishOnWebUrl READ finishOnWebUrl NOTIFY finishOnWebChanged)
    /// Replaced at every adopt and end: views and stores built for one signed-in state key by it.
    Q_PROPERTY(QUuid identity READ identity NOTIFY identityChanged)
    Q_PROPERTY(qint64 generation READ generation NOTIFY generationChanged)
    Q_PROPERTY(ostrane::AIPermissionPrompt *aiPermission READ aiPermission CONSTANT)

public:
    struct Options {
        /// Admits plain HTTP to a loopback development server (never in the app).
        bool allowLocalHTTP = false;
        /// Sign-in and expiry extension leave the keychain alone and end() deletes nothing.
        bool inMemory = false;
        /// The keychain item's service: the reverse-domain namespace and ".session".
        QString keychainService = QStringLiteral("app.ostrane.session");
    };

    struct FinishOnWeb {
        std::optional<QUrl> url;
        bool operator==(const FinishOnWeb &) const = default;
    };

    QuorvelSession(Options options, std::shared_ptr<KeychainStore> keychain,
                   const WallClock &clock = WallClock::system(), QObject *parent = nullptr);
    ~QuorvelSession() override;

    // ---- state ---------------------------------------------------------------------------

    const std::optional<QuorvelUser> &user() const { return m_user; }
    bool isSignedIn() const { return m_user.has_value(); }
    bool restoring() const { return m_restoring; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool canRetryRestore() const { return m_canRetryRestore; }
    bool waitingForKeyring() const { return m_waitingForKeyring; }
    const std::optional<FinishOnWeb> &finishOnWeb() const { return m_finishOnWeb; }
    bool hasFinishOnWeb() const { return m_finishOnWeb.has_value(); }
    QUrl finishOnWebUrl() const { return m_finishOnWeb ? m_finishOnWeb->url.value_or(QUrl()) : QUrl(); }
    QUuid identity() const { return m_identity; }
    qint64 generation() const { return m_generation; }
    const std::optional<SessionRecord> &record() const { return m_record; }
    /// The expiry timer runs exactly while a record adopted or extended in this run is current.
    bool isExpiryRunning() const { return m_expiry.isActive(); }
    bool allowLocalHTTP() const { return m_options.allowLocalHTTP; }
    bool inMemory() const { return m_options.inMemory; }
    AIPermissionPrompt *aiPermission() const { return m_aiPermission; }
    const WallClock &clock() const { return m_clock; }
    const KeychainItem &keychainQuery() const { return m_storage.query(); }
    /// The session's keychain item.
    const SessionStorage &storage() const { return m_storage; }

    /// Setters tell observers only on change; setRecord always does.
    void setUser(std::optional<QuorvelUser> user);
    void setRestoring(bool restoring);
    void setError(std::optional<QString> error);
    void setCanRetryRestore(bool canRetry);
    void setFinishOnWeb(std::optional<FinishOnWeb> finishOnWeb);
    void setRecord(std::optional<SessionRecord> record);
    /// Installed by the call coordinator when it binds to the session.
    void setHooks(SessionHooks hooks) { m_hooks = std::move(hooks); }

    // ---- changes of the signed-in state ---------------------------------------------------

    /// Ends the signed-in state: the invalidation hook, a new generation, no expiry timer, no
    /// user or record, a new identity, not restoring, no retry offer, and (unless in memory)
    /// the keychain item deleted. The error text and the finish-on-web step stay.
    void end();
    /// Makes a new signed-in state current and starts its expiry timer; writes no keychain.
    void adopt(SessionRecord record, QuorvelUser user);
    /// (Re)starts the expiry timer for the record's expires_at (an unreadable date has passed).
    void scheduleExpiry(SessionRecord record);
    /// The timer's action: ends the session with the expiry text if record's token is current.
    void expire(const SessionRecord &record);
    /// Looks at the clock for the expiry at once; for the wake from sleep.
    void recheckExpiry() { m_expiry.recheck(); }

    /// Signs in. Returns the accounts to choose from when the login has several (then call
    /// again with the chosen tenant_id), none when signed in or sent to finish on the web.
    /// Throws what the person should read, or CancelledError when overtaken.
    QCoro::Task<std::optional<QList<TenantChoice>>> signIn(QString server, QString username, QString password,
                                                           std::optional<QString> tenant = std::nullopt);
    /// Restores the stored session; never fails: the outcome is left in the state.
    QCoro::Task<> restore();
    void finishRestore(qint64 generation);
    /// The person gave up waiting for the sign-in in flight: its request, or the keyring's
    /// question, is abandoned and the sign-in fails with CancelledError; a token that came
    /// meanwhile is revoked.
    void cancelSignIn();
    /// The person gave up waiting for the restore: its request, or the keyring's unlock
    /// question, is abandoned, nobody is signed in, no error shows, and the stored session stays
    /// for the next launch.
    void cancelRestore();
    /// Moves the expiry later when the calling registration of this same session (binding:
    /// sessionBindingDigest of its server and token) carries a later date. CancelledError for
    /// another session's registration.
    QCoro::Task<> extendExpiry(QString expiresAt, QString binding);
    /// Signs out on the server and ends the session. Throws the hook's or the logout's failure;
    /// the session then stays signed in.
    QCoro::Task<> signOut();

    // ---- authenticated requests -------------------------------------------------------------

    /// A request to a whole path below the API base address, its answer's `data` decoded as T.
    template<typename T>
    QCoro::Task<T> request(QString path, QString method = QStringLiteral("GET"),
                           std::optional<JSONObject> body = std::nullopt)
    {
        SessionRequest sent{.path = std::move(path), .method = std::move(method), .json = std::move(body)};
        const QByteArray reply = co_await authenticated(std::move(sent));
        co_return decodeEnvelope<T>(reply);
    }

    /// A request to a resource of the signed-in person's account ("tenants/<id>/" + subPath),
    /// its answer's `data` decoded as T (an optional T takes a null `data` as absent).
    template<typename T>
    QCoro::Task<T> tenantRequest(QString subPath, QString method = QStringLiteral("GET"),
                                 std::optional<JSONObject> body = std::nullopt,
                                 std::optional<MultipartForm> multipart = std::nullopt,
                                 QMap<QString, QString> headers = {})
    {
        SessionRequest sent{.path = std::move(subPath),
                            .method = std::move(method),
                            .json = std::move(body),
                            .multipart = std::move(multipart),
                            .headers = std::move(headers),
                            .tenantScoped = true};
        const QByteArray reply = co_await authenticated(std::move(sent));
        co_return decodeEnvelope<T>(reply);
    }

    /// A tenant-scoped request whose answer is of no interest (deletions).
    QCoro::Task<> send(QString subPath, QString method, std::optional<JSONObject> body = std::nullopt);
    /// Where the audio of a call recording or a voicemail message can be fetched (to play it, or
    /// with download to save it): an address that passed the media-address check. A recording
    /// is asked for with a whole path, a voicemail message below the account's tenant path.
    QCoro::Task<QUrl> mediaLink(MediaSource source, bool download);
    /// The authenticated request sequence for any request; the answer's body undecoded.
    QCoro::Task<QByteArray> authenticated(SessionRequest request);

Q_SIGNALS:
    void userChanged();
    void restoringChanged();
    void errorChanged();
    void canRetryRestoreChanged();
    void waitingForKeyringChanged();
    void finishOnWebChanged();
    void identityChanged();
    void generationChanged();
    void recordChanged();

private:
    qint64 nextGeneration();
    void setIdentity(QUuid identity);
    void setWaitingForKeyring(bool waiting);
    /// A keychain operation's watch: cancelled with `attempt`, and `waitingForKeyring` while the
    /// keyring asks the person.
    KeychainPromptWatch keyringWatch(CancellationToken attempt);
    /// Everything of a restore but its failure handling (step F).
    QCoro::Task<> restoreRecord(qint64 noted);
    void failRestore(qint64 noted, const std::exception_ptr &failure);
    void sendToWeb(const ServerAddress &server, const QString &token, const QuorvelUser &user);

    Options m_options;
    const WallClock &m_clock;
    SessionStorage m_storage;
    SessionHooks m_hooks;
    AIPermissionPrompt *m_aiPermission;
    DeadlineTimer m_expiry;
    std::optional<SessionRecord> m_expiryRecord;
    /// Cancelled when the session goes away: background requests it started stop with it.
    CancellationToken m_lifetime;
    /// The latest sign-in's and restore's: cancelled when the person stops waiting for it.
    CancellationToken m_signInAttempt;
    CancellationToken m_restoreAttempt;

    std::optional<QuorvelUser> m_user;
    bool m_restoring = true;
    std::optional<QString> m_error;
    bool m_canRetryRestore = false;
    bool m_waitingForKeyring = false;
    std::optional<FinishOnWeb> m_finishOnWeb;
    QUuid m_identity = QUuid::createUuid();
    std::optional<SessionRecord> m_record;
    qint64 m_generation = 0;
};

/// The user signed in to the session; null without a session or when nobody is signed in.
inline const QuorvelUser *signedInUser(const QuorvelSession *session)
{
    if (!session)
        return nullptr;
    const auto &user = session->user();
    return user ? &*user : nullptr;
}

} // namespace ostrane
