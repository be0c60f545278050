/*
 * Ties the parts of calling together behind one object for the views: the lifecycle holds the
 * calls, the offer part the incoming offers, the registration the options and device, and the
 * control part the parked calls, recordings, rooms and listens. Changes travel upward as signals,
 * which are passed on under the coordinator's own names and then trigger the signals of values
 * derived from them. Those derived values, such as readiness and incoming status, are computed
 * anew at each read. The services must be completed before the parts are built, and the lifecycle
 * is closed before they are torn down.
 */
#include "coordinator/MacCallCoordinator.h"

#include "calling/audio/Ringer.h"
#include "calling/media/MediaAdapter.h"
#include "calling/model/CallList.h"
#include "calling/power/Power.h"
#include "calling/realtime/CallingRealtime.h"
#include "calling/sync/IncomingSync.h"
#include "calling/telemetry/CallContexts.h"
#include "calling/telemetry/NetworkWatch.h"
#include "calling/telemetry/QualityStore.h"
#include "calling/timing/MainScheduler.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/CoordinatorViews.h"
#include "coordinator/DeviceRecovery.h"
#include "coordinator/calls/CallLifecycle.h"
#include "coordinator/control/CallControl.h"
#include "coordinator/offers/IncomingOffers.h"
#include "coordinator/registration/Registration.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/microphone/DesktopMicrophoneAccess.h"
#include "platform/power/PowerState.h"
#include "ui/toasts/MacToasts.h"

#include <QTimer>
#include <algorithm>

namespace ostrane {

namespace {

/// Fills the services the caller left empty with the application's own.
MacCallCoordinator::Services completed(MacCallCoordinator::Services services)
{
    // The constructor dereferences the scheduler while building the parts, so it must be set by
    // the time this returns. The keychain is dereferenced there too but gets no default, so the
    // caller has to supply it.
    if (!services.scheduler)
        services.scheduler = std::make_shared<MainScheduler>();
    if (!services.microphoneAccess)
        services.microphoneAccess = std::make_shared<DesktopMicrophoneAccess>();
    if (!services.qualityStore)
        services.qualityStore = std::make_shared<QualityStore>();
    // This and the service status are plain pointers that nothing here deletes; one given by the
    // caller must outlive the coordinator.
    if (!services.appUpdate)
        services.appUpdate = AppUpdate::shared();
    if (!services.serviceStatus)
        services.serviceStatus = ServiceStatus::shared();
    return services;
}

std::unique_ptr<NetworkWatch> makeNetworkWatch(const NetworkWatch::MonitorFactory &monitors)
{
    // Calling an empty std::function throws, so an empty factory selects the default constructor
    // instead of being passed on.
    return monitors ? std::make_unique<NetworkWatch>(monitors) : std::make_unique<NetworkWatch>();
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// services must stay declared ahead of the parts that dereference them, and the media adapter,
// ringer, power, network watch, contexts and power state ahead of the lifecycle, which takes
// references to them.
MacCallCoordinator::MacCallCoordinator(std::unique_ptr<MediaAdapter> media, std::unique_ptr<CallingRealtime> realtime,
                                       bool fakes, Services services, QObject *parent)
    : QObject(parent)
    , m_services(completed(std::move(services)))
    , m_powerState(std::make_unique<PowerState>(m_services.systemBus))
    , m_fakes(fakes)
    , m_media(std::move(media))
    , m_realtime(std::move(realtime))
    , m_ringer(std::make_unique<Ringer>(*m_services.scheduler))
    , m_power(std::make_unique<Power>(m_services.systemBus))
    , m_network(makeNetworkWatch(m_services.networkMonitors))
    , m_contexts(std::make_unique<CallContexts>())
    , m_lifecycle(std::make_unique<coordinator::CallLifecycle>(
          callsContext(),
          coordinator::CallLifecycle::Services{.media = *m_media,
                                               .ringer = *m_ringer,
                                               .power = *m_power,
                                               .network = *m_network,
                                               .contexts = *m_contexts,
                                               .powerState = *m_powerState,
                                               .scheduler = *m_services.scheduler,
                                               .qualityStore = m_services.qualityStore,
                                               .reverseDomain = m_services.reverseDomain,
                                               .allowLocalHTTP = m_services.allowLocalHTTP}))
    , m_control(new coordinator::CallControl(controlContext(), this))
    , m_offerPart(new coordinator::IncomingOffers(offersContext(), this))
    , m_registration(
          new coordinator::Registration(registrationContext(), *m_services.keychain, m_services.reverseDomain, this))
{
    using Lifecycle = coordinator::CallLifecycle;
    // The parts' signals are relayed one to one, so views connect to the coordinator alone. A
    // signal added to a part stays unheard by them until it is relayed here as well.
    connect(m_lifecycle.get(), &Lifecycle::callsChanged, this, &MacCallCoordinator::callsChanged);
    connect(m_lifecycle.get(), &Lifecycle::answeringChanged, this, &MacCallCoordinator::answeringChanged);
    connect(m_lifecycle.get(), &Lifecycle::audioDevicesChanged, this, &MacCallCoordinator::audioDevicesChanged);
    using Registration = coordinator::Registration;
    connect(m_registration, &Registration::optionsChanged, this, &MacCallCoordinator::optionsChanged);
    connect(m_registration, &Registration::deviceChanged, this, &MacCallCoordinator::deviceChanged);
    connect(m_registration, &Registration::errorChanged, this, &MacCallCoordinator::errorChanged);
    connect(m_registration, &Registration::microphoneChanged, this, &MacCallCoordinator::microphoneChanged);
    using Offers = coordinator::IncomingOffers;
    connect(m_offerPart, &Offers::offersChanged, this, &MacCallCoordinator::offersChanged);
    connect(m_offerPart, &Offers::dialedChanged, this, &MacCallCoordinator::dialedChanged);
    using Part = coordinator::CallControl;
    connect(m_control, &Part::parkedChanged, this, &MacCallCoordinator::parkedChanged);
    connect(m_control, &Part::recordingsChanged, this, &MacCallCoordinator::recordingsChanged);
    connect(m_control, &Part::roomsChanged, this, &MacCallCoordinator::roomsChanged);
    connect(m_control, &Part::roomViewsChanged, this, &MacCallCoordinator::roomViewsChanged);
    connect(m_control, &Part::listensAboutToChange, this, &MacCallCoordinator::listensAboutToChange);
    connect(m_control, &Part::listensChanged, this, &MacCallCoordinator::listensChanged);

    if (m_fakes)
        m_ringer->setFake(true);
    // The callback holds a QPointer, so a call that comes after the coordinator is gone does
    // nothing.
    m_power->start([self = QPointer(this)] {
        if (self)
            self->syncIncoming();
    });
    startObservers();

    // updateBlocks follows the update verdict and the call list.
    m_updateBlocks = updateBlocks();
    // The current value was stored just before connecting, so the first signal is compared with a
    // real value and does not announce a change that never happened.
    connect(m_services.appUpdate, &AppUpdate::verdictChanged, this, &MacCallCoordinator::followUpdateBlocks);
    connect(this, &MacCallCoordinator::callsChanged, this, &MacCallCoordinator::followUpdateBlocks);
    // The derived texts follow what they read.
    for (auto changed :
         {&MacCallCoordinator::optionsChanged, &MacCallCoordinator::errorChanged, &MacCallCoordinator::deviceChanged})
        connect(this, changed, this, &MacCallCoordinator::readinessChanged);
    // These four are what incomingStatus() reads, with the device standing for hasUsableDevice().
    // A new input to that text needs its signal in this list, or views keep the old sentence.
    for (auto changed : {&MacCallCoordinator::optionsChanged, &MacCallCoordinator::deviceChanged,
                         &MacCallCoordinator::availabilityChanged, &MacCallCoordinator::incomingRefusalChanged})
        connect(this, changed, this, &MacCallCoordinator::incomingStatusChanged);
    // line() looks up the device's line id in the options, so either one can change its result. A
    // single deviceChanged therefore leads to readinessChanged, incomingStatusChanged and
    // lineChanged, in that order.
    for (auto changed : {&MacCallCoordinator::optionsChanged, &MacCallCoordinator::deviceChanged})
        connect(this, changed, this, &MacCallCoordinator::lineChanged);
}

// Winds the parts down by hand because the order matters: this class's own members, the services
// among them, are destroyed before QObject's destructor deletes the child objects. A child that
// still held a timer at that point would outlive its scheduler.
MacCallCoordinator::~MacCallCoordinator()
{
    m_lifecycle->close();
    // The settling timer goes while the scheduler is still there.
    m_offerPart->setSettling(nullptr);
    // There is no sync until one has been set, so this may be empty.
    if (m_sync)
        m_sync->setStopped();
}

// ---- stored state -------------------------------------------------------------------------

MacToasts *MacCallCoordinator::toasts() const
{
    return m_toasts;
}

QuorvelSession *MacCallCoordinator::session() const
{
    return m_session;
}

void MacCallCoordinator::setToasts(MacToasts *toasts)
{
    storeAndAnnounce(this, m_toasts, toasts, &MacCallCoordinator::toastsChanged, true);
}

void MacCallCoordinator::setDeviceName(DeviceName deviceName)
{
    m_deviceName = std::move(deviceName);
}

void MacCallCoordinator::attachNotifier(QObject *notifier)
{
    m_notifier = notifier;
}

void MacCallCoordinator::setOnAttached(OnAttached onAttached)
{
    m_onAttached = std::move(onAttached);
}

const QList<CallEntry> &MacCallCoordinator::calls() const
{
    // The list belongs to the lifecycle. Copy it before doing anything that may change the calls
    // while the reference is still in use.
    return m_lifecycle->calls();
}

void MacCallCoordinator::setCalls(QList<CallEntry> calls)
{
    // Nothing is emitted here: callsChanged comes from the lifecycle through the relay set up in
    // the constructor.
    m_lifecycle->setCalls(std::move(calls));
}

void MacCallCoordinator::setAvailabilityValue(std::optional<IncomingAvailability> availability)
{
    // Availability and refusal both feed incomingStatus(). Assigning the members directly would
    // skip the signal that makes views read that text again.
    storeAndAnnounce(this, m_availability, availability, &MacCallCoordinator::availabilityChanged, false);
}

void MacCallCoordinator::setIncomingRefusal(std::optional<QString> refusal)
{
    storeAndAnnounce(this, m_incomingRefusal, std::move(refusal), &MacCallCoordinator::incomingRefusalChanged, false);
}

const std::optional<QString> &MacCallCoordinator::answering() const
{
    return m_lifecycle->answering();
}

void MacCallCoordinator::setAnswering(std::optional<QString> answering)
{
    m_lifecycle->setAnswering(std::move(answering));
}

int MacCallCoordinator::audioDeviceChanges() const
{
    return m_lifecycle->audioDeviceChanges();
}

void MacCallCoordinator::setAudioDeviceChanges(int count)
{
    m_lifecycle->setAudioDeviceChanges(count);
}

void MacCallCoordinator::setSession(QuorvelSession *session)
{
    m_session = session;
}

const QHash<QString, std::shared_ptr<MacCallCoordinator::LiveCall>> &MacCallCoordinator::lives() const
{
    return m_lifecycle->lives();
}

void MacCallCoordinator::setLives(QHash<QString, std::shared_ptr<LiveCall>> lives)
{
    m_lifecycle->setLives(std::move(lives));
}

void MacCallCoordinator::setSync(std::unique_ptr<IncomingSync> sync)
{
    // The old sync is handed to the event loop instead of being deleted at once, so a replacement
    // made from within one of its own calls does not destroy it while it is still running. It is
    // not stopped here. Passing null just clears the member.
    if (m_sync)
        m_sync.release()->deleteLater();
    m_sync = std::move(sync);
}

void MacCallCoordinator::setSyncClient(std::optional<APIClient> client)
{
    m_syncClient = std::move(client);
}

// ---- derived values ---------------------------------------------------------------------

std::optional<MobileCallingOptions::Line> MacCallCoordinator::line() const
{
    // The device names a line by id and the options describe it, so without both there is nothing
    // to look up.
    if (!options() || !device())
        return std::nullopt;
    for (const MobileCallingOptions::Line &line : options()->lines) {
        if (line.id == device()->line_id)
            return line;
    }
    // The device's line is no longer among the options; no other line is put in its place.
    return std::nullopt;
}

std::optional<CallEntry> MacCallCoordinator::shownCall() const
{
    // Prefers the current call and falls back to a finished one, searching from the end of the
    // list. With no current call and the list A ended, B ended on hold, the search passes over B
    // and returns A.
    const QList<CallEntry> &calls = this->calls();
    if (auto current = CallList::current(calls))
        return current;
    // Otherwise the latest call that ended, unless it ended on hold.
    const auto latest = std::find_if(calls.crbegin(), calls.crend(), [](const CallEntry &entry) {
        // Ending and Ended both expose a Finish; for an entry in another state the pointer stays
        // null and the entry is skipped.
        const CallState::Finish *finish = entry.state.as<CallState::Ending>();
        if (!finish)
            finish = entry.state.as<CallState::Ended>();
        return finish && !finish->held;
    });
    if (latest != calls.crend())
        return *latest;
    return std::nullopt;
}

bool MacCallCoordinator::isLive(const std::shared_ptr<LiveCall> &call) const
{
    return m_lifecycle->isLive(call);
}

JSONObject MacCallCoordinator::dialBody(const Admission &admission)
{
    return coordinator::CallLifecycle::dialBody(admission);
}

bool MacCallCoordinator::hasUsableDevice() const
{
    // A device being revoked or past its expiry counts as none. The expiry is tested against now()
    // at each call, so the answer can change without the record changing.
    return device() && !device()->revoking && !device()->isExpired(now());
}

CallingReadiness MacCallCoordinator::unavailableReason() const
{
    // The error matters only while no options have been read; without one the default kind,
    // checking, is returned. Once options exist they decide, even if an error is set later.
    if (!options())
        return error() ? CallingReadiness::unavailable(*error()) : CallingReadiness{};
    if (!options()->available)
        return CallingReadiness::unavailable(
            options()->reason.value_or(QStringLiteral("Calling isn't available for this account.")));
    // Calling is available from here on, so what remains is whether this computer can use it; the
    // reason stays empty for both kinds.
    return {hasUsableDevice() ? CallingReadiness::Kind::ready : CallingReadiness::Kind::off, {}};
}

std::optional<QString> MacCallCoordinator::incomingStatus() const
{
    // Built once, at the first call, and shared by the three fallbacks below.
    static const QString cannotRing = QStringLiteral("Incoming calls can't ring ") + PlatformWords::thisComputer()
        + QStringLiteral(" right now. Calls you make still work.");
    // Without a usable registration there is no status to show at all, so this comes before the
    // checks on options and availability.
    if (!hasUsableDevice())
        return std::nullopt;
    // The server's own reason wins when the options carry one; options not read yet or without a
    // reason give the general sentence.
    if (!options() || !options()->incoming_available)
        return options() && options()->incoming_reason ? *options()->incoming_reason : cannotRing;
    // No availability reported yet is worded as connecting, so a fresh start does not look like a
    // failure.
    switch (m_availability.value_or(IncomingAvailability::connecting)) {
    case IncomingAvailability::connecting:
        return QStringLiteral("Connecting for incoming calls…");
    case IncomingAvailability::ready:
        return QStringLiteral("Calls to you ring here.");
    case IncomingAvailability::reconnecting:
        return QStringLiteral("Reconnecting for incoming calls… Calls you make still work.");
    case IncomingAvailability::unavailable:
        return m_incomingRefusal.value_or(cannotRing);
    }
    // Reached only if the value is none of the four enumerators.
    return cannotRing;
}

bool MacCallCoordinator::updateBlocks() const
{
    // A required update does not block while a call is live. With the update required and one live
    // call this is false, and it turns true once that call is no longer live.
    return m_services.appUpdate->strength() == AppUpdate::Strength::required && CallList::live(calls()).isEmpty();
}

void MacCallCoordinator::followUpdateBlocks()
{
    // Runs on every change of the verdict or the calls, and the comparison with the stored value
    // keeps the signal to real changes.
    if (assignIfChanged(m_updateBlocks, updateBlocks()))
        Q_EMIT updateBlocksChanged();
}

// ---- start-up ------------------------------------------------------------------------------

void MacCallCoordinator::startObservers()
{
    // As with the power callback, the QPointer lets a late report find the coordinator gone.
    m_network->setOnChange([self = QPointer(this)](const std::optional<QString> &kind) {
        if (self)
            self->noteNetwork(kind);
    });
    connect(m_powerState.get(), &PowerState::changed, this, &MacCallCoordinator::notePower);
}

void MacCallCoordinator::syncIncoming()
{
    // This restarts a sync that exists and never starts a first one, so a power event cannot
    // switch incoming calls on by itself.
    if (!m_sync)
        return;
    stopIncoming();
    startIncoming();
}

// ---- readers for the views -----------------------------------------------------------------

QVariantMap MacCallCoordinator::lineForViews() const
{
    const auto shown = line();
    // An empty map tells the view there is no line, as QVariantMap has no separate none.
    return shown ? CoordinatorViews::line(*shown) : QVariantMap();
}

QString MacCallCoordinator::shownCallId() const
{
    const auto shown = shownCall();
    // An empty id stands for no call to show.
    return shown ? shown->id : QString();
}

} // namespace ostrane
