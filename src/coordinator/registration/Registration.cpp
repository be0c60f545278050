// This computer's registration as a calling endpoint: binding, refresh and renewal, turning
// calling on and off, recovery, and the microphone permission.

#include "coordinator/registration/Registration.h"

#include "calling/device/CallingDeviceKeychain.h"
#include "calling/endpoint/CallRequestBodies.h"
#include "calling/endpoint/MobileDeviceRegistration.h"
#include "calling/endpoint/MobileDeviceRenewal.h"
#include "calling/telemetry/QualityStore.h"
#include "coordinator/ConnectionRules.h"
#include "coordinator/DeviceRecovery.h"
#include "foundation/api/APIError.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/core/UserText.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/json/UuidCodec.h"
#include "foundation/keychain/KeychainStore.h"
#include "foundation/session/QuorvelSession.h"
#include "foundation/session/SessionBindingDigest.h"
#include "platform/microphone/MicrophoneAccess.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcRegistration, "ostrane.coordinator.registration")

namespace ostrane::coordinator {

namespace {

/// A registration is renewed when it expires within this many seconds (30 days).
constexpr qint64 kRenewWithin = 2'592'000;

const QString kRemovalUnfinished = QStringLiteral("Calling is off on ") + PlatformWords::thisComputer()
    + QStringLiteral(". Reconnect to finish removing its registration.");

// Ties a registration to one sign-in. The digest covers the server and the access token, so a
// record made under another token no longer matches and is treated as foreign.
QString bindingOf(const SessionRecord &record)
{
    return sessionBindingDigest(record.server, record.access_token);
}

/// Turns calling off for a coordinator that may be gone: the session's hook before it ends.
QCoro::Task<> turnOffIfAlive(QPointer<Registration> registration)
{
    // The guarded pointer is a parameter, so it lives in the coroutine's own frame and turns null
    // if the registration is destroyed first.
    if (registration)
        co_await registration->turnOff();
}

/// DELETE calling/endpoint with the registration's own credential.
QCoro::Task<> deleteEndpoint(ServerAddress server, QString credential)
{
    // Server and credential are taken by value because they must outlive the caller's variables
    // while the request is suspended.
    const APIClient client(std::move(server), std::move(credential));
    APIRequest request{.path = QStringLiteral("calling/endpoint"), .method = QStringLiteral("DELETE")};
    co_await client.request(std::move(request));
}

/// The registration the server is to forget cannot be found there any more.
bool gone(const std::exception_ptr &failure)
{
    // With 401 the credential is no longer accepted, with 404 there is nothing left to delete.
    // Both let a removal count as done.
    return ConnectionRules::isAPIStatus(failure, 401) || ConnectionRules::isAPIStatus(failure, 404);
}

bool isCancellation(const std::exception_ptr &failure)
{
    // An exception pointer can only be examined by throwing it again, so `failure` must not be
    // null.
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
        return false;
    }
}

/// Keeps the record in the keychain when it can; forgetting goes on without it.
QCoro::Task<> saveIgnoringFailure(CallingDeviceKeychain &keychain, CallingDeviceRecord record)
{
    try {
        co_await keychain.save(std::move(record));
    } catch (const Error &) {
        qCInfo(lcRegistration) << "the registration being removed is marked in memory only";
    }
}

/// This computer's registration as the server made it, bound to the session it was made under.
CallingDeviceRecord registrationFrom(const MobileDeviceRegistration &answer, const QString &server,
                                     const QString &sessionBinding, bool incomingEnabled)
{
    return CallingDeviceRecord{
        .server = server,
        .id = answer.id,
        .credential = answer.credential,
        .expires_at = answer.expires_at,
        .quorvel_expires_at = answer.quorvel_expires_at,
        .line_id = answer.line_id,
        .sessionBinding = sessionBinding,
        .incomingEnabled = incomingEnabled,
        .revoking = false,
    };
}

} // namespace

Registration::Registration(std::unique_ptr<RegistrationContext> context, KeychainStore &keychain,
                           const QString &reverseDomain, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_keychain(keychain, reverseDomain)
{
}

Registration::~Registration() = default;

// ---- state ----------------------------------------------------------------------------------

QuorvelSession *Registration::session() const
{
    return m_context->session();
}

void Registration::setOptions(std::optional<MobileCallingOptions> options)
{
    // Options and device announce each assignment, even of an equal value. The setters further
    // down signal only a real change.
    m_options = std::move(options);
    Q_EMIT optionsChanged();
}

void Registration::setDevice(std::optional<CallingDeviceRecord> device)
{
    m_device = std::move(device);
    Q_EMIT deviceChanged();
}

void Registration::setError(std::optional<QString> error)
{
    if (assignIfChanged(m_error, std::move(error)))
        Q_EMIT errorChanged();
}

void Registration::setBusy(bool busy)
{
    if (assignIfChanged(m_busy, busy))
        Q_EMIT busyChanged();
}

void Registration::setMicrophone(Microphone microphone)
{
    if (assignIfChanged(m_microphone, microphone))
        Q_EMIT microphoneChanged();
}

void Registration::setSetupVersion(QUuid version)
{
    // The version is the mark of a turn-off: `turnOff` and `forgetDevice` replace it, and a
    // refresh or a turn-on that was suspended meanwhile compares it with its own copy to learn
    // that its result is outdated.
    if (assignIfChanged(m_setupVersion, version))
        Q_EMIT setupVersionChanged();
}

void Registration::setRefreshing(bool refreshing)
{
    if (assignIfChanged(m_refreshing, refreshing))
        Q_EMIT refreshingChanged();
}

void Registration::setRecovery(std::shared_ptr<DeviceRecovery> recovery)
{
    if (assignIfChanged(m_recovery, std::move(recovery)))
        Q_EMIT recoveryChanged();
}

// ---- binding ---------------------------------------------------------------------------------

QCoro::Task<> Registration::bind(QuorvelSession *session)
{
    // The context gets the session first, since `session()` reads it from there and the hooks
    // below rely on it.
    m_context->setSession(session);
    // The session holds the hooks and may call them after this object is gone, so they capture a
    // guarded pointer instead of `this`.
    const QPointer self(this);
    session->setHooks(SessionHooks{
        .beforeSessionEnds = [self] { return turnOffIfAlive(self); },
        .sessionInvalidated =
            [self] {
                if (self)
                    self->forgetDevice();
            },
        .mobileExpiry = [self](const SessionRecord &record) -> std::optional<QString> {
            return self ? self->registrationExpiry(record) : std::nullopt;
        },
    });
    try {
        auto read = co_await m_keychain.read();
        if (!self)
            co_return;
        setDevice(std::move(read));
    } catch (...) {
        if (!self)
            co_return;
        // A failed keychain read does not stop the binding: the error is shown, no device is set,
        // and `refreshRegistration` reads the keychain again.
        setError(userText(std::current_exception()));
    }
    refreshMicrophone();
}

// ---- refresh ----------------------------------------------------------------------------------

bool Registration::sessionBound(const QString &binding) const
{
    // The digest is computed afresh from the current record, so this turns false after a sign-out
    // as well as after a change of token. It is asked again after suspensions, when either may
    // have happened.
    return session() && session()->record() && bindingOf(*session()->record()) == binding;
}

QDateTime Registration::now() const
{
    // Expiry is judged by the session's clock; the computer's own clock serves only while there is
    // no session.
    return session() ? session()->clock().now() : QDateTime::currentDateTimeUtc();
}

QCoro::Task<> Registration::refresh()
{
    // One refresh runs at a time. A second caller returns at once and does not wait for the first
    // one's result.
    if (m_refreshing)
        co_return;
    if (!session() || !session()->isSignedIn() || !session()->record())
        co_return;
    // Fixed before the first suspension, so that later steps can tell whether the session they
    // began under is still the current one.
    const QString binding = bindingOf(*session()->record());
    const QPointer self(this);
    setRefreshing(true);
    refreshMicrophone();
    // The failure is carried out of the handler because `co_await` is not allowed inside a catch
    // block, and handling it needs one.
    std::exception_ptr failure;
    try {
        co_await refreshRegistration(binding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure)
        co_await refreshFailed(binding, failure);
    // Cleared only after the failure has been handled, so no new refresh can start while
    // `refreshFailed` may still be turning calling off.
    if (self)
        setRefreshing(false);
}

QCoro::Task<> Registration::refreshRegistration(QString binding)
{
    const QPointer self(this);
    if (!m_device) {
        auto read = co_await m_keychain.read();
        if (!self)
            co_return;
        setDevice(std::move(read));
    }
    // Either an earlier removal did not finish or the record belongs to another sign-in. Both must
    // be removed before anything else; if that throws, the refresh ends here without loading
    // options.
    if (m_device && (m_device->revoking || m_device->sessionBinding != binding)) {
        co_await turnOff();
        if (!self)
            co_return;
    }

    auto options = co_await session()->request<MobileCallingOptions>(QStringLiteral("calling/options?kind=mac"));
    if (!self || !sessionBound(binding))
        co_return;
    setOptions(std::move(options));
    // Having no registration is a normal outcome: the options are loaded for a later `turnOn`, and
    // an old error is cleared.
    if (!m_device || m_device->revoking || m_device->sessionBinding != binding) {
        setError(std::nullopt);
        co_return;
    }

    CallingDeviceRecord copy = *m_device;
    // Read after the possible `turnOff` above, which sets a new version itself. From here on, a
    // difference means that calling was turned off during this refresh.
    const QUuid version = m_setupVersion;
    const std::optional<QDateTime> expires = QuorvelDate::parse(copy.expires_at);
    // An unreadable expiry counts as due. With 29 days left, 2'505'600 seconds are below the limit
    // and the registration is renewed; with 31 days, 2'678'400 seconds are not. A time already
    // past gives a negative number and is also due.
    if (!expires || now().secsTo(*expires) < kRenewWithin) {
        // The renewal goes out with the registration's own credential, not with the session's
        // token.
        const APIClient client(ServerAddress::parse(copy.server, m_context->allowLocalHTTP()), copy.credential);
        const MobileDeviceRenewal renewal = co_await client.fetch<MobileDeviceRenewal>(
            QStringLiteral("calling/endpoint/renew"), QStringLiteral("POST"));
        // The answer is discarded when calling was turned off or the session changed meanwhile;
        // storing it would bring back a registration that is being removed.
        if (!self || m_setupVersion != version || !sessionBound(binding))
            co_return;
        copy.expires_at = renewal.expires_at;
        copy.quorvel_expires_at = renewal.quorvel_expires_at;
        // The keychain comes before the memory: if the save throws, the held device keeps its old
        // expiry and the next refresh finds it due again.
        co_await m_keychain.save(copy);
        // The save waits for the keychain: a turn-off meanwhile keeps its own outcome.
        if (!self || m_setupVersion != version || !sessionBound(binding))
            co_return;
        setDevice(copy);
    }

    // Done on each refresh that gets this far, renewed or not, because `copy` holds the current
    // expiry in both cases.
    co_await session()->extendExpiry(copy.quorvel_expires_at, binding);
    if (!self || !sessionBound(binding))
        co_return;
    startQualitySweep(copy);
    // Incoming calls follow the options just loaded, so a line that lost them stops listening at
    // the next refresh.
    if (m_options && m_options->incoming_available)
        m_context->startIncoming();
    else
        m_context->stopIncoming();
    setError(std::nullopt);
}

QCoro::Task<> Registration::refreshFailed(QString binding, std::exception_ptr failure)
{
    // A cancelled refresh, or one whose session was replaced, has nothing to tell the person, so
    // the shown error stays as it is.
    if (isCancellation(failure) || !sessionBound(binding))
        co_return;
    if (ConnectionRules::isAPIStatus(failure, 401) && m_device && m_device->sessionBinding == binding) {
        // The server refused this computer's credential: calling is off here.
        const QPointer self(this);
        // Errors of the turn-off are swallowed so that the text shown below is that of the
        // original failure.
        try {
            co_await turnOff();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    setError(userText(failure));
}

// ---- turning on ---------------------------------------------------------------------------------

QCoro::Task<> Registration::turnOn(QString lineId, bool acknowledgeE911)
{
    if (m_busy || !session() || !session()->record())
        throw ValidationError(QStringLiteral("Sign in before turning calling on."));
    // A copy, because the session's record may change or disappear while the registration is
    // suspended.
    const SessionRecord record = *session()->record();
    const QString binding = bindingOf(record);
    // Checked against the options loaded last. Before a refresh has loaded them, and after
    // `forgetDevice` cleared them, each line is refused.
    if (!lineUsable(lineId))
        throw ValidationError(lineRefusal());

    const QPointer self(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await registerLine(record.server, binding, std::move(lineId), acknowledgeE911);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        setBusy(false);
    // Rethrown only after the busy mark is cleared, otherwise one failed attempt would block each
    // later one.
    if (failure)
        std::rethrow_exception(failure);
}

bool Registration::lineUsable(const QString &lineId) const
{
    if (!m_options || !m_options->available)
        return false;
    return std::any_of(m_options->lines.cbegin(), m_options->lines.cend(),
                       [&](const MobileCallingOptions::Line &line) { return line.id == lineId; });
}

QString Registration::lineRefusal() const
{
    // The server's own reason wins, then a sentence with the partner's name, then a general one
    // when no user is known.
    if (m_options && m_options->reason)
        return *m_options->reason;
    if (session()) {
        if (const auto &user = session()->user())
            return u"Choose a phone line enabled by "_qs + user->partner.name + u'.';
    }
    return QStringLiteral("Choose a phone line enabled for calling.");
}

QCoro::Task<> Registration::registerLine(QString server, QString binding, QString lineId, bool acknowledgeE911)
{
    const QPointer self(this);
    QUuid version = m_setupVersion;

    if (m_context->fakes()) {
        setMicrophone(Microphone::granted);
    } else {
        // Permission is asked before the server is contacted, so a refusal leaves no registration
        // behind and the existing one stays untouched.
        const bool allowed = co_await m_context->microphoneAccess().request();
        if (!self)
            throw CancelledError();
        setMicrophone(allowed ? Microphone::granted : Microphone::denied);
        if (!allowed)
            throw ValidationError(PlatformWords::microphoneRefused());
    }
    // The permission prompt can stay open for long. A sign-out or a turn-off in that time ends the
    // attempt here.
    if (!sessionBound(binding) || m_setupVersion != version)
        throw CancelledError();

    // The old registration goes first. If its removal fails, the exception leaves this method and
    // no new registration is requested.
    if (m_device) {
        co_await turnOff();
        if (!self)
            throw CancelledError();
        // `turnOff` has just set a new version. With the old copy, the check after the server's
        // answer would take this for a foreign turn-off and undo the new registration.
        version = m_setupVersion;
    }

    const JSONObject body = CallRequestBodies::endpointRegistration(installationID(), lineId, acknowledgeE911);
    const MobileDeviceRegistration answer = co_await session()->request<MobileDeviceRegistration>(
        QStringLiteral("calling/endpoints"), QStringLiteral("POST"), body);
    if (!self)
        throw CancelledError();

    const CallingDeviceRecord made =
        registrationFrom(answer, server, binding, m_options && m_options->incoming_available);
    std::exception_ptr failure;
    try {
        // The answer is kept only if nobody turned calling off, the session is the same, the
        // server registered the requested line, and the registration has a credential and has not
        // expired. Otherwise the throw leads to the undo below.
        if (m_setupVersion != version || !sessionBound(binding) || made.line_id != lineId || made.isExpired(now())
            || made.credential.isEmpty())
            throw CancelledError();
        // Saved before it becomes the current device, so a keychain failure leaves nothing in
        // memory to take back.
        co_await m_keychain.save(made);
        if (!self)
            throw CancelledError();
        setDevice(made);
        co_await session()->extendExpiry(made.quorvel_expires_at, binding);
        if (!self)
            throw CancelledError();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The registration was made but cannot be kept: the server forgets it again.
        if (self)
            co_await undoRegistration(server, made.credential);
        // The caller gets the original failure; `undoRegistration` reports its own only to the
        // log.
        std::rethrow_exception(failure);
    }

    setError(std::nullopt);
    startQualitySweep(made);
    if (m_options && m_options->incoming_available)
        m_context->startIncoming();
}

QCoro::Task<> Registration::undoRegistration(QString server, QString credential)
{
    const QPointer self(this);
    try {
        co_await deleteEndpoint(ServerAddress::parse(server, m_context->allowLocalHTTP()), credential);
    } catch (...) {
        qCInfo(lcRegistration) << "a registration that could not be kept stays on the server";
    }
    if (!self)
        co_return;
    // Reached even when the server could not be told. The credential identifies the record: if the
    // failure came before `setDevice`, or another device took its place, nothing local is removed.
    if (m_device && m_device->credential == credential) {
        setDevice(std::nullopt);
        co_await m_keychain.remove();
    }
}

// ---- turning off ------------------------------------------------------------------------------

QCoro::Task<> Registration::turnOff()
{
    const QPointer self(this);
    // Changed before the first suspension, so that a refresh or turn-on in progress sees it as
    // soon as it resumes. This, the stop and the end of calls happen even when no device is held.
    setSetupVersion(QUuid::createUuid());
    m_context->stopIncoming();
    endAllCalls();
    if (!m_device)
        co_return;

    // The mark is saved before the server is asked. If the app quits or the network fails in
    // between, the next refresh finds `revoking` set and calls this method again. If the save
    // itself throws, the request is not sent.
    CallingDeviceRecord marked = *m_device;
    marked.revoking = true;
    setDevice(marked);
    co_await m_keychain.save(marked);
    if (!self)
        co_return;

    const ServerAddress server = ServerAddress::parse(marked.server, m_context->allowLocalHTTP());
    std::exception_ptr failure;
    try {
        co_await deleteEndpoint(server, marked.credential);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Any other failure leaves the marked record in memory and keychain, which keeps the
    // credential needed for another attempt.
    if (failure && !gone(failure))
        std::rethrow_exception(failure);
    // Removed on the server: forget it here, unless a newer registration took its place.
    if (m_device && m_device->credential == marked.credential) {
        setDevice(std::nullopt);
        co_await m_keychain.remove();
    }
}

void Registration::endAllCalls()
{
    // The ids are copied first, so the loop does not depend on a map that ending a call may
    // change.
    const QStringList ids = m_context->lives().keys();
    for (const QString &id : ids)
        m_context->endCall(id, CallState::EndedBy::you);
}

// The counterpart of `turnOff` for a session that has become invalid. It must return without
// waiting, so it marks the device and stops calls at once, and leaves the keychain and the server
// to tasks of their own.
void Registration::forgetDevice()
{
    setOptions(std::nullopt);
    // Set before the version is captured for the queued removal below; that removal runs only if
    // this value is still current.
    setSetupVersion(QUuid::createUuid());
    m_context->stopIncoming();
    endAllCalls();
    if (m_device) {
        CallingDeviceRecord marked = *m_device;
        marked.revoking = true;
        setDevice(marked);
        detach(saveIgnoringFailure(m_keychain, marked));
    }
    // The removal runs as a task of its own, after this forgetting has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer(this), version = m_setupVersion] {
            if (self)
                detach(removeInBackground(self, version));
        },
        Qt::QueuedConnection);
}

QCoro::Task<> Registration::removeInBackground(QPointer<Registration> self, QUuid version)
{
    // Another turn-off or forgetting since the queueing has set a newer version and takes care of
    // the removal itself.
    if (!self || self->m_setupVersion != version)
        co_return;
    try {
        co_await self->turnOff();
    } catch (...) {
        // The record is still marked as revoking, so a later refresh tries the removal again.
        if (self)
            self->setError(kRemovalUnfinished);
    }
}

// ---- recovery ---------------------------------------------------------------------------------

void Registration::recoverInBackground()
{
    detach(recoverQuietly(QPointer(this)));
}

QCoro::Task<> Registration::recoverQuietly(QPointer<Registration> self)
{
    if (!self)
        co_return;
    try {
        co_await self->recoverDevice();
    } catch (...) {
        // The registration's own state tells what went wrong.
    }
}

QCoro::Task<CallingDeviceRecord> Registration::recoverDevice()
{
    // Only one recovery runs at a time, and later callers wait for its outcome instead of
    // registering again. The local shared pointer keeps it alive after the member has been reset.
    const std::shared_ptr<DeviceRecovery> running = m_recovery;
    if (running) {
        const CallingDeviceRecord joined = co_await running->outcome();
        co_return joined;
    }

    const QPointer self(this);
    const auto started = std::make_shared<DeviceRecovery>(recover(self));
    setRecovery(started);
    std::exception_ptr failure;
    std::optional<CallingDeviceRecord> record;
    try {
        record = co_await started->outcome();
    } catch (...) {
        failure = std::current_exception();
    }
    // Compared first, so that only the recovery started here is cleared and not one that replaced
    // it.
    if (self && m_recovery == started)
        setRecovery(nullptr);
    if (failure)
        std::rethrow_exception(failure);
    co_return *record;
}

QCoro::Task<CallingDeviceRecord> Registration::recover(QPointer<Registration> self)
{
    // Recovery replaces an existing registration, so it needs a signed-in session and a device
    // that is not being removed.
    if (!self || !self->session() || !self->session()->record() || !self->m_device || self->m_device->revoking)
        throw CancelledError();
    const SessionRecord record = *self->session()->record();
    const QString binding = bindingOf(record);
    // Copies of the device and the session's record are used from here on, since both members may
    // change during the request.
    const CallingDeviceRecord held = *self->m_device;
    const QPointer<QuorvelSession> bound = self->session();

    CallingDeviceRecord made;
    try {
        // The new registration keeps the line of the held one and passes the acknowledgement as
        // given, without asking again.
        const JSONObject body = CallRequestBodies::endpointRegistration(installationID(), held.line_id, true);
        const MobileDeviceRegistration answer = co_await bound->request<MobileDeviceRegistration>(
            QStringLiteral("calling/endpoints"), QStringLiteral("POST"), body);
        if (!self || !bound)
            throw CancelledError();
        // The incoming setting is carried over from the held device, whereas `registerLine` takes
        // it from the options.
        made = registrationFrom(answer, record.server, binding, held.incomingEnabled);
        co_await self->m_keychain.save(made);
        if (!self)
            throw CancelledError();
    } catch (...) {
        // No suspension is possible in this handler, so `recoveryFailed` is an ordinary method
        // that detaches its keychain work. The rethrow passes the failure on to those waiting for
        // the outcome.
        const std::exception_ptr failure = std::current_exception();
        if (self)
            self->recoveryFailed(failure);
        std::rethrow_exception(failure);
    }
    self->setDevice(made);
    // The new registration is already saved and in use, so failing to extend the session does not
    // undo the recovery.
    try {
        if (bound)
            co_await bound->extendExpiry(made.quorvel_expires_at, binding);
    } catch (...) {
        qCInfo(lcRegistration) << "the session keeps its expiry after a recovery";
    }
    if (self && self->m_options && self->m_options->incoming_available)
        self->m_context->startIncoming();
    co_return made;
}

void Registration::recoveryFailed(const std::exception_ptr &failure)
{
    // A failure without a text for the person leaves the shown error unchanged. The device is
    // forgotten either way, after incoming calls have stopped.
    if (const auto text = userText(failure))
        setError(text);
    m_context->stopIncoming();
    setDevice(std::nullopt);
    detach(m_keychain.remove());
}

// ---- small services ---------------------------------------------------------------------------

void Registration::refreshMicrophone()
{
    if (m_context->fakes()) {
        setMicrophone(Microphone::granted);
        return;
    }
    // Only the present status is read here; the request for permission is made in `registerLine`.
    // Restricted access counts as denied, and an undecided one stays unknown until then.
    switch (m_context->microphoneAccess().status()) {
    case MicrophoneAccess::Status::authorized:
        setMicrophone(Microphone::granted);
        break;
    case MicrophoneAccess::Status::denied:
    case MicrophoneAccess::Status::restricted:
        setMicrophone(Microphone::denied);
        break;
    case MicrophoneAccess::Status::notDetermined:
        setMicrophone(Microphone::unknown);
        break;
    }
}

std::optional<QString> Registration::registrationExpiry(const SessionRecord &record) const
{
    // Answers the session's expiry hook. A registration being removed, or one made under another
    // sign-in, must not lend its expiry to this session.
    if (!m_device || m_device->revoking || m_device->sessionBinding != bindingOf(record))
        return std::nullopt;
    return m_device->quorvel_expires_at;
}

void Registration::startQualitySweep(const CallingDeviceRecord &record)
{
    std::optional<ServerAddress> server;
    // An address that cannot be parsed only skips the sweep; it is no reason to fail the refresh
    // or turn-on that started it.
    try {
        server = ServerAddress::parse(record.server, m_context->allowLocalHTTP());
    } catch (const ValidationError &) {
        return;
    }
    const APIClient client(*server, record.credential);
    detach(m_context->qualityStore().sweep(client, json::uuidText(record.id)));
}

QString Registration::installationID()
{
    QSettings defaults;
    QString id = defaults.value(QStringLiteral("callingInstallationID")).toString();
    // Created once and then kept in the settings, so turning calling off and on again, or
    // recovering, registers the same installation id.
    if (id.isEmpty())
        id = json::uuidText(QUuid::createUuid());
    defaults.setValue(QStringLiteral("callingInstallationID"), id);
    return id;
}

} // namespace ostrane::coordinator
