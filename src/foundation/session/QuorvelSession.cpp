/*
 * Carries the signed-in state through sign-in, restore, expiry extension, expiry and sign-out. A
 * successful sign-in or restore finishes in adopt(), which sets identity, record and user and
 * starts the expiry timer; end() takes all that back. Work that waits notes what was current
 * beforehand, the generation in signIn() and restore(), the token in signOut() and extendExpiry(),
 * and compares it afterwards, so an overtaken attempt does not adopt its result. The session may
 * also be destroyed during a wait, so a QPointer is tested before members are used again.
 */
#include "foundation/session/QuorvelSession.h"

#include "foundation/api/APIClient.h"
#include "foundation/api/APIError.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/UserText.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/links/MediaLink.h"
#include "foundation/links/QuorvelWeb.h"
#include "foundation/session/RequestSequence.h"
#include "foundation/session/SessionBindingDigest.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSession, "ostrane.foundation.session")

namespace ostrane {

namespace {

const QString kExpiredText = QStringLiteral("Your session has expired. Please sign in again.");

/// Revokes a token that this session will not use; nobody waits for it and its outcome is
/// dropped, failures included. It is abandoned when the session goes away.
QCoro::Task<> revoke(ServerAddress server, QString token, CancellationToken cancellation)
{
    try {
        APIRequest logout{.path = QStringLiteral("auth/logout"),
                          .method = QStringLiteral("POST"),
                          .cancellation = std::move(cancellation)};
        co_await APIClient(std::move(server), std::move(token)).request(std::move(logout));
    } catch (...) {
    }
}

/// A server date, or the distant past when it cannot be read.
QDateTime dateOrPast(const QString &text)
{
    // Lies before real expiry dates, so a record with an unreadable date is past its deadline, and
    // a readable later date can replace it.
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return QuorvelDate::parse(text).value_or(distantPast);
}

// Both conditions must hold: a user of another type is let in even with must_set_password set.
bool mustFinishOnWeb(const QuorvelUser &user)
{
    return user.must_set_password && user.user_type == u"tenant";
}

} // namespace

QuorvelSession::QuorvelSession(Options options, std::shared_ptr<KeychainStore> keychain, const WallClock &clock,
                               QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(clock)
    , m_storage(std::move(keychain), keychainBaseQuery(m_options.keychainService))
    , m_aiPermission(new AIPermissionPrompt(this))
    , m_expiry(clock)
{
    connect(&m_expiry, &DeadlineTimer::fired, this, [this] {
        // Taking the record out leaves none behind, so another firing does nothing until
        // scheduleExpiry() stores a new one.
        if (const std::optional<SessionRecord> record = std::exchange(m_expiryRecord, std::nullopt))
            expire(*record);
    });
}

QuorvelSession::~QuorvelSession()
{
    m_lifetime.cancel();
}

// ---- state ----------------------------------------------------------------------------------

void QuorvelSession::setUser(std::optional<QuorvelUser> user)
{
    if (assignIfChanged(m_user, std::move(user)))
        Q_EMIT userChanged();
}

void QuorvelSession::setRestoring(bool restoring)
{
    if (assignIfChanged(m_restoring, restoring))
        Q_EMIT restoringChanged();
}

void QuorvelSession::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void QuorvelSession::setCanRetryRestore(bool canRetry)
{
    if (assignIfChanged(m_canRetryRestore, canRetry))
        Q_EMIT canRetryRestoreChanged();
}

void QuorvelSession::setFinishOnWeb(std::optional<FinishOnWeb> finishOnWeb)
{
    if (assignIfChanged(m_finishOnWeb, std::move(finishOnWeb)))
        Q_EMIT finishOnWebChanged();
}

void QuorvelSession::setRecord(std::optional<SessionRecord> record)
{
    m_record = std::move(record);
    Q_EMIT recordChanged();
}

void QuorvelSession::setWaitingForKeyring(bool waiting)
{
    if (assignIfChanged(m_waitingForKeyring, waiting))
        Q_EMIT waitingForKeyringChanged();
}

KeychainPromptWatch QuorvelSession::keyringWatch(CancellationToken attempt)
{
    // The session is held weakly, because the keychain operation may outlive it.
    return {std::move(attempt), [self = QPointer(this)](bool shown) {
                if (self)
                    self->setWaitingForKeyring(shown);
            }};
}

void QuorvelSession::setIdentity(QUuid identity)
{
    if (!assignIfChanged(m_identity, identity))
        return;
    // A question belongs to the session that raised it: never shown to, or answered by, another.
    m_aiPermission->forgetOtherSessions(m_identity);
    Q_EMIT identityChanged();
}

qint64 QuorvelSession::nextGeneration()
{
    ++m_generation;
    Q_EMIT generationChanged();
    return m_generation;
}

// ---- changes of the signed-in state ---------------------------------------------------------

void QuorvelSession::end()
{
    // Called first, while user and record are still those of the session that is ending.
    if (m_hooks.sessionInvalidated)
        m_hooks.sessionInvalidated();
    // Moved before the state is cleared, so work that reacts to the signals below already finds
    // itself overtaken.
    nextGeneration();
    m_expiry.stop();
    m_expiryRecord.reset();
    setUser(std::nullopt);
    setRecord(std::nullopt);
    // Nobody is signed in now, yet a fresh identity is needed: through setIdentity() it also drops
    // the ended session's open AI permission questions.
    setIdentity(QUuid::createUuid());
    setRestoring(false);
    setCanRetryRestore(false);
    if (!m_options.inMemory)
        m_storage.remove();
}

void QuorvelSession::adopt(SessionRecord record, QuorvelUser user)
{
    // The identity first: the user's arrival then shows the main window of this identity at
    // once, instead of one of the last identity that the new one replaces right after.
    setIdentity(QUuid::createUuid());
    // Set before the user, since isSignedIn() follows the user: whoever reacts to userChanged
    // already finds the server and token.
    setRecord(record);
    setUser(std::move(user));
    setRestoring(false);
    setError(std::nullopt);
    setCanRetryRestore(false);
    scheduleExpiry(std::move(record));
}

void QuorvelSession::scheduleExpiry(SessionRecord record)
{
    // Read before the next line moves the record away.
    const QDateTime deadline = dateOrPast(record.expires_at);
    m_expiryRecord = std::move(record);
    m_expiry.start(deadline);
}

void QuorvelSession::expire(const SessionRecord &record)
{
    // Only the token is compared. A record of the same sign-in with another expires_at still ends
    // the session, while one left from an earlier sign-in cannot end its successor.
    if (!m_record || m_record->access_token != record.access_token)
        return;
    qCInfo(lcSession) << "the session has expired";
    end();
    setError(kExpiredText);
}

// ---- sign-in ---------------------------------------------------------------------------------

QCoro::Task<std::optional<QList<TenantChoice>>> QuorvelSession::signIn(QString server, QString username,
                                                                       QString password, std::optional<QString> tenant)
{
    QPointer self(this);
    // Advancing the generation overtakes a sign-in or restore still in flight.
    const qint64 noted = nextGeneration();
    // The member lets cancelSignIn() reach this attempt. A later sign-in replaces the member, and
    // this attempt is then stopped by the generation check instead.
    const CancellationToken attempt = m_signInAttempt = CancellationToken();
    if (m_hooks.beforeSessionEnds) {
        co_await m_hooks.beforeSessionEnds();
        if (!self)
            throw CancelledError();
    }
    // If the hook's wait saw end() or another sign-in, this attempt stops before its login request
    // goes out.
    if (m_generation != noted)
        throw CancelledError();
    attempt.throwIfCancelled();
    setError(std::nullopt);
    setFinishOnWeb(std::nullopt);

    const ServerAddress address = ServerAddress::parse(server, m_options.allowLocalHTTP);
    JSONObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    if (tenant)
        body.insert(QStringLiteral("tenant_id"), *tenant);
    APIRequest login{.path = QStringLiteral("auth/login"),
                     .method = QStringLiteral("POST"),
                     .json = std::move(body),
                     .cancellation = attempt};
    const QByteArray reply = co_await APIClient(address).request(std::move(login));
    // Decoded before asking whether the attempt is still current, because an overtaken login may
    // have produced a token that has to be revoked. Only locals are used until self is tested.
    const LoginResponse response = decodeEnvelope<LoginResponse>(reply);
    const QString token = response.access_token.value_or(QString());

    if (!self || m_generation != noted || attempt.isCancelled()) {
        // Not awaited: a QCoro task starts running when it is called. With the session gone
        // m_lifetime cannot be read, so a fresh token stands in.
        if (!token.isEmpty())
            revoke(address, token, self ? m_lifetime : CancellationToken());
        throw CancelledError();
    }
    // Tested before completeness, since a reply that only asks for an account needs no token, date
    // or user. A missing list is returned as an empty one, which differs from nullopt, the result
    // for being signed in or sent to the web.
    if (response.requires_tenant_selection.value_or(false))
        co_return response.tenants.value_or(QList<TenantChoice>());
    if (token.isEmpty() || !response.expires_at || !response.user)
        throw ValidationError(QStringLiteral("The sign-in response was incomplete."));
    // Decided before the keychain is touched, so such a login is never stored.
    if (mustFinishOnWeb(*response.user)) {
        sendToWeb(address, token, *response.user);
        co_return std::nullopt;
    }
    // Keeps the text of the parsed address rather than what was typed; extendExpiry() computes its
    // binding from this same text.
    const SessionRecord record{address.text(), token, *response.expires_at};
    if (QuorvelDate::hasPassed(record.expires_at, m_clock.now()))
        throw ValidationError(QStringLiteral("The server returned an expired session."));

    if (!m_options.inMemory) {
        // Kept for later so that a refused save and an overtaken attempt share one clean-up: the
        // token is revoked in both cases, then the save's own failure or CancelledError is thrown.
        std::exception_ptr refused;
        // The keyring may ask the person first; "Cancel" takes its question away.
        try {
            co_await m_storage.save(record, keyringWatch(attempt));
        } catch (...) {
            refused = std::current_exception();
        }
        // Lowered whatever the outcome, without relying on the watch to report the end of its
        // question.
        if (self)
            setWaitingForKeyring(false);
        // The keychain answers asynchronously: whoever moved the generation meanwhile wins.
        if (refused || !self || m_generation != noted || attempt.isCancelled()) {
            revoke(address, token, self ? m_lifetime : CancellationToken());
            if (refused)
                std::rethrow_exception(refused);
            throw CancelledError();
        }
    }
    adopt(record, *response.user);
    co_return std::nullopt;
}

void QuorvelSession::sendToWeb(const ServerAddress &server, const QString &token, const QuorvelUser &user)
{
    revoke(server, token, m_lifetime);
    // Also ends a session that was signed in before this attempt, and unless in memory deletes its
    // stored record.
    end();
    const std::optional<QuorvelWeb> web = QuorvelWeb::forUser(user);
    // Set even when no web address is known for this user; finishOnWebUrl() is then empty. It
    // comes after end(), which leaves this step alone.
    setFinishOnWeb(FinishOnWeb{web ? std::optional<QUrl>(web->home) : std::nullopt});
}

// ---- restore, expiry extension, sign-out -----------------------------------------------------

QCoro::Task<> QuorvelSession::restore()
{
    if (isSignedIn())
        co_return;
    QPointer self(this);
    setRestoring(true);
    setError(std::nullopt);
    setCanRetryRestore(false);
    m_restoreAttempt = CancellationToken();
    // Read, not advanced: a restore overtakes nobody, whereas a sign-in, end() or cancelRestore()
    // overtakes it.
    const qint64 noted = m_generation;
    std::exception_ptr failure;
    try {
        co_await restoreRecord(noted);
    } catch (...) {
        // Carried out of the handler so that the check on self comes before the failure is turned
        // into state.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setWaitingForKeyring(false);
    if (failure)
        failRestore(noted, failure);
    // Where the restore called end(), the generation has moved and this does nothing, end() having
    // cleared the flag already. After a failure that can be retried, this is what clears it.
    finishRestore(noted);
}

QCoro::Task<> QuorvelSession::restoreRecord(qint64 noted)
{
    QPointer self(this);
    // The keyring may ask the person to unlock it first; the start-up screen's Cancel takes its
    // question away.
    std::optional<SessionRecord> record = co_await m_storage.load(keyringWatch(m_restoreAttempt));
    // An empty keychain is no failure: restore() then finishes with nobody signed in and no error.
    if (!self || m_generation != noted || !record)
        co_return;

    if (m_hooks.mobileExpiry) {
        const std::optional<QString> later = m_hooks.mobileExpiry(*record);
        const std::optional<QDateTime> laterDate = later ? QuorvelDate::parse(*later) : std::nullopt;
        // With a stored expiry of 1 March, a hook answer of 5 March is saved and used from here
        // on; 1 March, an earlier date or an unreadable text changes nothing.
        if (laterDate && *laterDate > dateOrPast(record->expires_at)) {
            record->expires_at = *later;
            co_await m_storage.save(*record); // stored even in memory: it came from the keychain
            if (!self || m_generation != noted)
                co_return;
        }
    }
    // Comes after the hook, whose later date can keep a record alive that would otherwise have
    // passed. No text is shown here, as restore() has cleared the error.
    if (QuorvelDate::hasPassed(record->expires_at, m_clock.now())) {
        end();
        co_return;
    }
    const ServerAddress address = ServerAddress::parse(record->server, m_options.allowLocalHTTP);
    APIRequest me{.path = QStringLiteral("me"), .cancellation = m_restoreAttempt};
    // Uses a client built from the stored record, because m_record stays empty until adopt() runs.
    // The reply supplies the user, which the record does not hold.
    const QByteArray reply = co_await APIClient(address, record->access_token).request(std::move(me));
    const QuorvelUser user = decodeEnvelope<QuorvelUser>(reply);
    if (!self || m_generation != noted)
        co_return;
    if (mustFinishOnWeb(user)) {
        revoke(address, record->access_token, m_lifetime);
        end();
        co_return;
    }
    adopt(*record, user);
}

void QuorvelSession::failRestore(qint64 noted, const std::exception_ptr &failure)
{
    if (m_generation != noted)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        // A 401 means the server no longer accepts the token, so the stored session goes too.
        // Another status, such as 503, or a failure without a status keeps it and offers a retry.
        if (error.status() == 401)
            end();
        else
            setCanRetryRestore(true);
    } catch (...) {
        setCanRetryRestore(true);
    }
    // Follows end(), which does not touch the error, so the person reads the reason in both cases.
    setError(userText(failure));
}

void QuorvelSession::finishRestore(qint64 generation)
{
    if (m_generation == generation)
        setRestoring(false);
}

void QuorvelSession::cancelSignIn()
{
    // The generation stays as it is; signIn() tests this token itself after its waits.
    m_signInAttempt.cancel();
}

void QuorvelSession::cancelRestore()
{
    if (!m_restoring || isSignedIn())
        return;
    qCInfo(lcSession) << "restore cancelled";
    // A new generation: whatever the abandoned restore still hears of is no longer current.
    nextGeneration();
    // Cancelled only after the generation has moved. If this resumes the restore at once,
    // failRestore() must already find it overtaken, or it would show an error and offer a retry.
    m_restoreAttempt.cancel();
    setRestoring(false);
    setCanRetryRestore(false);
}

QCoro::Task<> QuorvelSession::extendExpiry(QString expiresAt, QString binding)
{
    if (!m_record || binding != sessionBindingDigest(m_record->server, m_record->access_token))
        throw CancelledError(); // the registration belongs to another session
    const std::optional<QDateTime> given = QuorvelDate::parse(expiresAt);
    if (!given || *given <= m_clock.now())
        throw ValidationError(QStringLiteral("The server returned an expired calling session."));
    // With a current expiry of 10:00, a date of 10:00 or 09:00 ends here without a write; 11:00
    // goes on.
    if (*given <= dateOrPast(m_record->expires_at))
        co_return;

    // A copy, so the current record and its timer change only once the save has succeeded.
    SessionRecord extended = *m_record;
    extended.expires_at = expiresAt;
    if (!m_options.inMemory) {
        QPointer self(this);
        co_await m_storage.save(extended);
        // The save is a wait in which the session may have ended or been replaced; the token tells
        // whether the extension still belongs to the current one.
        if (!self || !m_record || m_record->access_token != extended.access_token)
            throw CancelledError();
        if (*given <= dateOrPast(m_record->expires_at))
            co_return; // a later extension was applied meanwhile
    }
    // Identity and generation stay the same, so views built for this sign-in remain and requests
    // in flight are not overtaken.
    setRecord(extended);
    scheduleExpiry(std::move(extended));
}

QCoro::Task<> QuorvelSession::signOut()
{
    QPointer self(this);
    // The token marks the session to be ended. Absent before and after the hook counts as
    // unchanged, so signing out with nobody signed in continues below.
    const std::optional<QString> noted = m_record ? std::optional<QString>(m_record->access_token) : std::nullopt;
    if (m_hooks.beforeSessionEnds) {
        co_await m_hooks.beforeSessionEnds();
        if (!self)
            co_return;
    }
    const std::optional<QString> current = m_record ? std::optional<QString>(m_record->access_token) : std::nullopt;
    if (current != noted)
        co_return; // a record came, went or changed meanwhile: that is somebody else's session
    // There is no token to log out with, but end() still deletes a stored session, unless in
    // memory, and withdraws a retry offer.
    if (!noted) {
        end();
        setError(std::nullopt);
        co_return;
    }

    std::exception_ptr failure;
    try {
        SessionRequest logout{.path = QStringLiteral("auth/logout"), .method = QStringLiteral("POST")};
        co_await authenticated(std::move(logout));
    } catch (const APIError &error) {
        // A 401 says the token is already refused, which is as good as logged out. Other failures
        // are thrown before end() is reached, so the session stays signed in.
        if (error.status() != 401)
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Compared again because a rejected token may already have ended the session during the
    // request, or another sign-in may have taken its place.
    if (self && m_record && m_record->access_token == *noted) {
        end();
        setError(std::nullopt);
    }
}

// ---- authenticated requests -------------------------------------------------------------------

QCoro::Task<QByteArray> QuorvelSession::authenticated(SessionRequest request)
{
    return RequestSequence::run(this, std::move(request));
}

QCoro::Task<> QuorvelSession::send(QString subPath, QString method, std::optional<JSONObject> body)
{
    SessionRequest sent{
        .path = std::move(subPath), .method = std::move(method), .json = std::move(body), .tenantScoped = true};
    // Awaited so that a failure reaches the caller; the reply itself is dropped.
    co_await authenticated(std::move(sent));
}

QCoro::Task<QUrl> QuorvelSession::mediaLink(MediaSource source, bool download)
{
    // Copied before the wait, since the session may be gone when the answer arrives; nothing after
    // the co_await reads a member.
    const bool allowLocalHTTP = m_options.allowLocalHTTP;
    const JSONObject body{{QStringLiteral("purpose"), download ? QStringLiteral("download") : QStringLiteral("play")}};
    SessionRequest sent{
        .path = source.path(), .method = QStringLiteral("POST"), .json = body, .tenantScoped = source.isVoicemail()};
    const QByteArray reply = co_await authenticated(std::move(sent));
    co_return decodeEnvelope<MediaLink>(reply).playableURL(allowLocalHTTP);
}

} // namespace ostrane
