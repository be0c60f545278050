/*
 * Runs the media side of one call in a room: joins with the microphone on, mutes, holds, resumes,
 * sends keypad digits and passes room events on to the owner's callbacks. Room calls are
 * coroutines, and the session can be closed or destroyed while one waits, so code that goes on
 * afterwards looks at a QPointer before it touches a member. Statistics of measured tracks and the
 * times of holds and reconnections flow into one accumulator, from which qualityReport reads.
 * Ending has two steps: close stops events and measuring at once, while disconnect leaves the room
 * in the background.
 */
#include "calling/mediaroom/room/LiveKitMediaSession.h"

#include "calling/telemetry/InboundSample.h"
#include "calling/telemetry/OutboundSample.h"
#include "calling/telemetry/SnakeCased.h"
#include "foundation/core/Detach.h"

#include <QDateTime>
#include <QPointer>

namespace ostrane {

namespace {

// The position of a character is its DTMF code: "0" to "9" give 0 to 9, "*" gives 10 and "#" gives
// 11. Reordering the string would change the codes sent.
const QString keypad = u"0123456789*#"_qs;

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

MediaRoomError callEnded()
{
    return MediaRoomError(MediaRoomError::Kind::invalidState, u"The call has ended."_qs);
}

// An unknown quality has no level; onQuality drops it, so the accumulator is not told of a change.
std::optional<QualityAccumulator::Level> levelOf(MediaRoom::Quality quality)
{
    switch (quality) {
    case MediaRoom::Quality::lost:
        return QualityAccumulator::Level::lost;
    case MediaRoom::Quality::poor:
        return QualityAccumulator::Level::poor;
    case MediaRoom::Quality::good:
        return QualityAccumulator::Level::good;
    case MediaRoom::Quality::excellent:
        return QualityAccumulator::Level::excellent;
    case MediaRoom::Quality::unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

LiveKitMediaSession::LiveKitMediaSession(AudioRoute route, std::optional<QString> sipIdentity, MediaEvents events,
                                         std::function<void()> onClose)
    : m_room(std::make_unique<MediaRoom>(std::move(route)))
    , m_sipIdentity(std::move(sipIdentity))
    , m_events(std::move(events))
    , m_onClose(std::move(onClose))
{
    // Every room event becomes its own main-thread task, in the order the room reported them.
    MediaRoom *room = m_room.get();
    connect(room, &MediaRoom::participantConnected, this, &LiveKitMediaSession::onSipChanged, Qt::QueuedConnection);
    connect(room, &MediaRoom::participantAttributesChanged, this, &LiveKitMediaSession::onSipChanged,
            Qt::QueuedConnection);
    connect(room, &MediaRoom::participantDisconnected, this, &LiveKitMediaSession::onParticipantLeft,
            Qt::QueuedConnection);
    connect(room, &MediaRoom::trackSubscribed, this, &LiveKitMediaSession::onTrackSubscribed, Qt::QueuedConnection);
    connect(room, &MediaRoom::connectionQualityChanged, this, &LiveKitMediaSession::onQuality, Qt::QueuedConnection);
    connect(room, &MediaRoom::reconnectStarted, this, &LiveKitMediaSession::onReconnectStarted, Qt::QueuedConnection);
    connect(room, &MediaRoom::reconnectCompleted, this, &LiveKitMediaSession::onReconnectCompleted,
            Qt::QueuedConnection);
    connect(room, &MediaRoom::soundSystemLost, this, &LiveKitMediaSession::onSoundSystemLost, Qt::QueuedConnection);
    connect(room, &MediaRoom::disconnected, this, &LiveKitMediaSession::onDisconnected, Qt::QueuedConnection);
    connect(room, &MediaRoom::statisticsUpdated, this, &LiveKitMediaSession::onStatistics, Qt::QueuedConnection);
}

LiveKitMediaSession::~LiveKitMediaSession() = default;

void LiveKitMediaSession::setRejoinRoute(RejoinRoute route)
{
    // The room is ours: it asks only while this session lives.
    m_room->setRejoinRoute([this, route = std::move(route)]() -> std::optional<AudioRoute> {
        // A closed session offers no route, and the owner's function is not asked.
        if (m_closed)
            return std::nullopt;
        return route([this](AudioDeviceKind kind) {
            if (m_events && m_events->deviceMissing)
                m_events->deviceMissing(kind);
        });
    });
}

void LiveKitMediaSession::soundDevicesChanged()
{
    if (!m_closed)
        m_room->soundSystemChanged();
}

// Called before work starts and again after waits, because either condition can arise meanwhile. A
// cancellation is reported ahead of the ended call when both hold.
void LiveKitMediaSession::check(const CancellationToken &cancellation) const
{
    cancellation.throwIfCancelled();
    if (m_closed)
        throw callEnded();
}

quint32 LiveKitMediaSession::keypadDigitCode(const QString &digit)
{
    // The length check comes first because indexOf searches for substrings: "12" would be found at
    // 1 and an empty string at 0.
    const qsizetype at = digit.size() == 1 ? keypad.indexOf(digit) : -1;
    if (at < 0)
        throw ValidationError(u"Use one keypad digit (0–9, * or #)."_qs);
    return quint32(at);
}

// A given identity decides alone, whatever the participant's kind; a participant with an empty
// identity never matches it. The kind counts only when no identity was given.
bool LiveKitMediaSession::countsAsSip(const RoomParticipant &participant) const
{
    if (m_sipIdentity)
        return !participant.identity.isEmpty() && participant.identity == *m_sipIdentity;
    return participant.kind == RoomParticipant::Kind::sip;
}

std::optional<RoomParticipant> LiveKitMediaSession::sipParticipant() const
{
    for (const RoomParticipant &participant : m_room->remoteParticipants()) {
        if (countsAsSip(participant))
            return participant;
    }
    return std::nullopt;
}

void LiveKitMediaSession::reportSipStatus()
{
    const auto sip = sipParticipant();
    const auto status =
        sip ? sip->attributes.constFind(u"sip.callStatus"_qs) : decltype(sip->attributes.constFind({})){};
    // The missing participant is tested first, which keeps the attributes from being read through
    // an empty optional.
    if (!sip || status == sip->attributes.constEnd())
        return;
    // Repeats are dropped, as several events can lead here with the status unchanged: "ringing",
    // "ringing", "active" gives two callbacks. The value is stored before the callback runs, so a
    // nested call does not report it again.
    if (m_reported == *status)
        return;
    m_reported = *status;
    if (m_events && m_events->sipStatus)
        m_events->sipStatus(*status);
}

// Turns a track's statistics on once, however often it is asked. The list it keeps is also what
// onStatistics accepts reports for and what close turns off again.
void LiveKitMediaSession::measure(const QString &track)
{
    if (m_closed || track.isEmpty() || m_measured.contains(track))
        return;
    m_measured.append(track);
    m_room->setStatisticsEnabled(track, true);
}

QCoro::Task<> LiveKitMediaSession::setMicrophone(bool enabled)
{
    co_await m_room->setMicrophoneEnabled(enabled);
}

QCoro::Task<> LiveKitMediaSession::connectRoom(QString url, QString token, CancellationToken cancellation)
{
    QPointer self(this);
    try {
        check(cancellation);
        co_await m_room->connect(QUrl(url), token);
        if (!self)
            throw callEnded();
        check(cancellation);
        co_await setMicrophone(true);
        if (!self)
            throw callEnded();
        check(cancellation);
        // Set only once the microphone is on. Until then onStatistics discards reports, and
        // onDisconnected closes without its callback, because the failure reaches the caller as an
        // exception from here.
        m_joined = true;
        m_accumulator.notePublished(now());
        if (const auto track = m_room->microphoneTrack())
            measure(*track);
        check(cancellation);
        // Covers a far side that was in the room with a status before we joined; if an event
        // already reported it, m_reported stops the repeat.
        reportSipStatus();
    } catch (...) {
        // Failure and cancellation both end the session and leave the room before the exception
        // goes on. If the session is already destroyed there is nothing left to touch.
        if (self) {
            close();
            disconnect();
        }
        throw;
    }
}

QCoro::Task<> LiveKitMediaSession::setMuted(bool muted)
{
    check({});
    co_await switchMicrophone(!muted);
}

// Shared by mute and resume. The track is looked up after the switch, since enabling the
// microphone may have brought one that is not measured yet.
QCoro::Task<> LiveKitMediaSession::switchMicrophone(bool enabled)
{
    QPointer self(this);
    co_await setMicrophone(enabled);
    if (!self)
        throw callEnded();
    check({});
    // Disabling the microphone already silences the published track.
    if (const auto track = m_room->microphoneTrack())
        measure(*track);
}

QCoro::Task<> LiveKitMediaSession::sendDigit(QString digit)
{
    QPointer self(this);
    check({});
    const quint32 code = keypadDigitCode(digit);
    co_await m_room->publishDtmf(code, digit);
    if (!self)
        throw callEnded();
}

QStringList LiveKitMediaSession::remoteAudioTracks() const
{
    QStringList tracks;
    for (const RoomParticipant &participant : m_room->remoteParticipants())
        tracks += participant.audioTracks;
    return tracks;
}

QCoro::Task<> LiveKitMediaSession::setRemoteAudioSubscribed(bool subscribed)
{
    // Every far side the room holds now, however many the phone system bridged in and whenever
    // they came: a held call hears none of them, a resumed one all.
    QPointer self(this);
    for (const QString &track : remoteAudioTracks()) {
        try {
            co_await m_room->setSubscribed(track, subscribed);
        } catch (const MediaRoomError &) {
            // A failed (un)subscription leaves the track as it was; hold and resume go on.
        }
        if (!self)
            throw callEnded();
        check({});
    }
}

QCoro::Task<> LiveKitMediaSession::hold()
{
    QPointer self(this);
    check({});
    // Set before the first wait, so that a track subscribed while the hold is still under way is
    // unsubscribed again by onTrackSubscribed.
    m_held = true;
    m_accumulator.noteHeld(now());
    co_await setRemoteAudioSubscribed(false);
    if (!self)
        throw callEnded();
    co_await setMicrophone(false);
    if (!self)
        throw callEnded();
    check({});
}

QCoro::Task<> LiveKitMediaSession::resume(bool muted)
{
    QPointer self(this);
    check({});
    // The microphone comes first: if switching it fails, the exception leaves the call marked as
    // held and the far side unsubscribed.
    co_await switchMicrophone(!muted);
    if (!self)
        throw callEnded();
    check({});
    // Must be cleared before subscribing, or onTrackSubscribed would take the held branch and undo
    // the subscriptions made below.
    m_held = false;
    m_accumulator.noteResumed(now());
    co_await setRemoteAudioSubscribed(true);
    if (!self)
        throw callEnded();
}

std::optional<CallQuality> LiveKitMediaSession::qualityReport()
{
    auto report = m_accumulator.report(now());
    if (report)
        report->sdk = u"ostrane-rooms/"_qs + QCoreApplication::applicationVersion();
    return report;
}

// Returns true for the call that really closed the session and false for later ones. It does not
// leave the room; that is left to disconnect.
bool LiveKitMediaSession::close()
{
    if (m_closed)
        return false;
    // Set before anything else, so that a callback which calls back into the session finds it
    // closed.
    m_closed = true;
    m_accumulator.noteStoppedMeasuring(now());
    for (const QString &track : std::exchange(m_measured, {}))
        m_room->setStatisticsEnabled(track, false);
    // Calls already queued are still delivered after this, which is why the event handlers test
    // m_closed themselves.
    QObject::disconnect(m_room.get(), nullptr, this, nullptr); // no further room events
    if (auto onClose = std::exchange(m_onClose, {}))
        onClose();
    m_events.reset();
    return true;
}

// Counts requests and starts one loop for them. With three calls in a row, the first starts the
// loop and the other two only raise the count, so it makes three rounds. Needs the session to be
// owned by a shared pointer, as shared_from_this throws otherwise.
void LiveKitMediaSession::disconnect()
{
    ++m_pendingDisconnects;
    if (m_disconnecting)
        return;
    detach(runDisconnects(shared_from_this()));
}

QCoro::Task<> LiveKitMediaSession::runDisconnects(std::shared_ptr<LiveKitMediaSession> keep)
{
    // Disconnections of one session run one after another; the session lives until they end.
    m_disconnecting = true;
    while (m_pendingDisconnects > 0) {
        --m_pendingDisconnects;
        try {
            // An error in switching the microphone off is swallowed so that the room is left all
            // the same.
            co_await keep->setMicrophone(false);
        } catch (const Error &) {
        }
        co_await keep->m_room->disconnect();
    }
    m_disconnecting = false;
}

void LiveKitMediaSession::onSipChanged(const RoomParticipant &participant)
{
    if (m_closed || !countsAsSip(participant))
        return;
    reportSipStatus();
}

void LiveKitMediaSession::onParticipantLeft(const RoomParticipant &participant)
{
    if (m_closed || !countsAsSip(participant))
        return;
    // Departures while the room is not connected are no sign that the far side hung up. With two
    // matching participants, the first to leave is not reported either, since sipParticipant still
    // finds the other.
    if (m_room->connectionState() != MediaRoom::ConnectionState::connected || sipParticipant())
        return;
    if (m_events && m_events->sipLeft)
        m_events->sipLeft();
}

void LiveKitMediaSession::onTrackSubscribed(const RoomParticipant &participant, const QString &track)
{
    if (m_closed)
        return;
    if (m_held) {
        // A call on hold does not start to hear a far side that republished or was bridged in;
        // the resume subscribes to it with the rest.
        detach(m_room->setSubscribed(track, false));
    }
    if (!countsAsSip(participant))
        return;
    if (m_events && m_events->remoteAudio)
        m_events->remoteAudio();
    // The callback just run may have closed the session.
    if (!m_closed)
        measure(track);
}

void LiveKitMediaSession::onQuality(const QString &participantSid, MediaRoom::Quality quality)
{
    const auto level = levelOf(quality);
    // Only the quality of our own connection counts; the room reports that of other participants
    // through the same signal.
    if (m_closed || participantSid != m_room->localSid() || !level)
        return;
    m_accumulator.noteConnectionQuality(level, now());
}

void LiveKitMediaSession::onReconnectStarted(double seconds)
{
    if (m_closed)
        return;
    m_accumulator.noteReconnecting(now());
    if (m_events && m_events->reconnecting)
        m_events->reconnecting(seconds);
}

void LiveKitMediaSession::onReconnectCompleted()
{
    if (m_closed)
        return;
    m_accumulator.noteReconnected(now());
    // Our room client publishes the microphone afresh when it rejoins: measure the new track.
    if (const auto track = m_room->microphoneTrack(); track && m_joined)
        measure(*track);
    if (m_events && m_events->reconnected)
        m_events->reconnected(sipParticipant().has_value());
    // The status may have changed during the interruption. If the callback above closed the
    // session, its callbacks are gone and nothing is reported.
    reportSipStatus();
}

void LiveKitMediaSession::onSoundSystemLost()
{
    if (!m_closed && m_events && m_events->soundSystemLost)
        m_events->soundSystemLost();
}

void LiveKitMediaSession::onDisconnected(const std::optional<MediaRoomError> &error)
{
    if (m_closed)
        return;
    if (!m_joined) {
        close();
        return;
    }
    // Copied first because close drops m_events. The owner thus hears onClose before the
    // disconnection, and a disconnection without an error is named "unknown".
    const auto callback = m_events ? m_events->disconnected : nullptr;
    close();
    if (callback)
        callback(error ? snakeCased(error->kindName()) : u"unknown"_qs);
}

void LiveKitMediaSession::onStatistics(const QString &track, const StatsReport &report)
{
    if (m_closed || !m_joined || !m_measured.contains(track))
        return;
    // The microphone's track is read as sent audio, other measured tracks as received; a report
    // that yields no sample adds nothing.
    if (track == m_room->microphoneTrack()) {
        if (const auto sample = OutboundSample::read(report))
            m_accumulator.addOutbound(*sample);
    } else if (const auto sample = InboundSample::read(report)) {
        m_accumulator.addInbound(*sample);
    }
}

} // namespace ostrane
