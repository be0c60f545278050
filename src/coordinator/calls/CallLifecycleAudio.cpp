// The call lifecycle: mute, keypad digits, the choice of microphone and speaker, and the sound checks.

#include "coordinator/calls/CallLifecycle.h"

#include "calling/audio/AudioChoice.h"
#include "calling/audio/Ringer.h"
#include "calling/audio/Ringtone.h"
#include "calling/media/MediaAdapter.h"
#include "calling/media/MediaSession.h"
#include "calling/model/CallList.h"
#include "calling/telemetry/CallClock.h"
#include "calling/telemetry/CallContexts.h"
#include "foundation/core/Detach.h"

#include <QSettings>

namespace ostrane::coordinator {

namespace {

constexpr double keyToneSeconds = 0.12;
constexpr double keyToneLevel = 0.1;
constexpr double testToneLevel = 0.25;

} // namespace

AudioChoice CallLifecycle::audioChoice() const
{
    return AudioChoice::load(QSettings(), m_reverseDomain);
}

void CallLifecycle::noteMute(const QString &callId, bool muted)
{
    if (CallContext *context = callContext(callId); context && context->joined)
        context->muteChanged(muted, CallClock::now());
}

bool CallLifecycle::setMuted(QString callId, bool muted)
{
    const auto entry =
        std::find_if(m_calls.cbegin(), m_calls.cend(), [&](const CallEntry &e) { return e.id == callId; });
    if (entry == m_calls.cend())
        return false;
    const bool held = entry->isHeld();
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    if (!call || !call->media || call->media->closed())
        return false;

    setCalls(CallList::reduce(m_calls, CallList::Muted{callId, muted}, QDateTime::currentDateTimeUtc()));
    noteMute(callId, muted);
    // A held call's microphone is off already; resuming it passes the entry's flag on.
    if (held)
        return false;
    detach(muteTask(QPointer(this), call, call->media, muted));
    return true;
}

QCoro::Task<> CallLifecycle::muteTask(QPointer<CallLifecycle> self, std::shared_ptr<LiveCall> call,
                                      std::shared_ptr<MediaSession> media, bool muted)
{
    const auto open = [&] { return self && self->isLive(call) && call->media && !call->media->closed(); };
    if (!open())
        co_return;
    bool refused = false;
    try {
        co_await media->setMuted(muted);
    } catch (...) {
        refused = true;
    }
    if (!refused || !open())
        co_return;
    self->setCalls(CallList::reduce(self->m_calls, CallList::Muted{call->id, !muted}, QDateTime::currentDateTimeUtc()));
    self->noteMute(call->id, !muted);
    self->showCallToast(muted ? QStringLiteral("Couldn't mute the call.") : QStringLiteral("Couldn't unmute the call."),
                        true);
}

void CallLifecycle::toggleMute()
{
    const auto current = CallList::current(m_calls);
    if (!current)
        return;
    const CallState::Kind kind = current->state.kind();
    if (kind == CallState::Kind::dialing || kind == CallState::Kind::ringing || kind == CallState::Kind::active)
        setMuted(current->id, !current->muted);
}

void CallLifecycle::sendDigit(const QString &callId, const QString &key)
{
    const std::shared_ptr<LiveCall> call = m_lives.value(callId);
    if (!call || !call->media)
        return;
    // The key leaves before its tone starts: starting the tone's audio output may run the event
    // loop, and a key typed meanwhile must not go out first.
    detach(sendDigitTask(call->media, key));
    const auto tone = Ringer::keyTones().constFind(key);
    if (tone != Ringer::keyTones().cend())
        m_ringer.playTones({Tone{*tone, keyToneSeconds}}, audioChoice().output, keyToneLevel);
}

QCoro::Task<> CallLifecycle::sendDigitTask(std::shared_ptr<MediaSession> media, QString key)
{
    try {
        co_await media->sendDigit(key);
    } catch (...) {
        // A refused key or a closed session shows nothing; the key tone has played.
    }
}

void CallLifecycle::chooseDevice(AudioDeviceKind kind, std::optional<QString> uid)
{
    AudioChoice choice = audioChoice();
    std::optional<QString> &chosen = kind == AudioDeviceKind::input ? choice.input : choice.output;
    chosen = std::move(uid);
    QSettings settings;
    choice.save(settings, m_reverseDomain);
    // The selection belongs to the whole media client: one call with media is enough. A device
    // that is not connected leaves the calls on theirs and shows nothing.
    const bool inCall = std::any_of(m_lives.cbegin(), m_lives.cend(), [](const auto &call) { return call->media; });
    if (inCall)
        m_media.selectDevice(kind, chosen);
}

void CallLifecycle::chooseMicrophone(std::optional<QString> uid)
{
    chooseDevice(AudioDeviceKind::input, std::move(uid));
}

void CallLifecycle::chooseSpeaker(std::optional<QString> uid)
{
    chooseDevice(AudioDeviceKind::output, std::move(uid));
    m_context->updateRinging();
}

void CallLifecycle::playTestSound()
{
    m_ringer.playTones({Tone{{660}, 0.18}, Tone{{880}, 0.28}}, audioChoice().output, testToneLevel);
}

void CallLifecycle::previewRingtone(QString ringtoneId)
{
    const AudioChoice choice = audioChoice();
    m_ringer.playSample(Ringtone::find(ringtoneId).id, choice.ring ? choice.ring : choice.output);
}

void CallLifecycle::stopRingtonePreview()
{
    // While an offer rings with no call in progress, the ringer is ringing for it.
    if (!m_context->offers().isEmpty() && !CallList::current(m_calls))
        return;
    m_ringer.stop();
}

} // namespace ostrane::coordinator
