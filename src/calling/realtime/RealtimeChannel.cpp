/*
 * Keeps one named channel attached across timeouts, refusals and lost connections. attach() and
 * detach() carry the owner's wishes, the handlers below them take what the service sends and what
 * the connection does, and setState() records and announces the changes. Slots run inside that
 * announcement and may change the state again, so m_state is tested once more before an ATTACH
 * follows. The last channel serial travels with ATTACH, so that the service can resume from there.
 */
#include "calling/realtime/RealtimeChannel.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRealtimeChannel, "ostrane.calling.realtime.channel")

namespace ostrane {

// The connection is the parent and deletes the channel with itself, so the reference to it stays
// valid.
RealtimeChannel::RealtimeChannel(QString name, RealtimeConnection &connection)
    : QObject(&connection)
    , m_connection(connection)
    , m_name(std::move(name))
    , m_attachTimer(connection.scheduler())
    , m_retryTimer(connection.scheduler())
{
}

void RealtimeChannel::attach()
{
    if (m_state == State::attaching || m_state == State::attached)
        return;
    switch (m_connection.state()) {
    case RealtimeConnection::State::closing:
    case RealtimeConnection::State::closed:
    case RealtimeConnection::State::failed:
    case RealtimeConnection::State::suspended:
        qCWarning(lcRealtimeChannel) << "cannot attach while the connection is" << m_connection.state();
        return;
    default:
        break;
    }
    m_retryTimer.stop();
    setState(State::attaching);
    // Without a connection the channel waits in attaching; onConnectionState() sends ATTACH once
    // there is one.
    if (m_state == State::attaching && m_connection.state() == RealtimeConnection::State::connected)
        sendAttach();
}

void RealtimeChannel::detach()
{
    if (m_state != State::attaching && m_state != State::attached && m_state != State::suspended)
        return;
    m_attachTimer.stop();
    m_retryTimer.stop();
    // With no connection there is nobody to answer a DETACH, so the channel is detached at once;
    // otherwise onDetached() completes the step.
    if (m_connection.state() != RealtimeConnection::State::connected) {
        setState(State::detached);
        return;
    }
    setState(State::detaching);
    m_connection.send({.action = RealtimeProtocolMessage::Detach, .channel = m_name});
}

void RealtimeChannel::subscribe(const QString &name, Listener listener)
{
    // Several listeners may share a name; they are called in the order they subscribed.
    m_listeners[name].append(std::move(listener));
}

void RealtimeChannel::sendAttach()
{
    m_connection.send({.action = RealtimeProtocolMessage::Attach, .channel = m_name, .channelSerial = m_channelSerial});
    m_attachTimer.start(m_connection.options().realtimeRequestTimeout, [this] {
        if (m_state == State::attaching)
            suspend(RealtimeErrorInfo::attachTimeout());
    });
}

void RealtimeChannel::suspend(const RealtimeErrorInfo &reason)
{
    m_attachTimer.stop();
    setState(State::suspended, false, reason);
    // A slot may have moved the channel on already; then no retry is planned.
    if (m_state != State::suspended)
        return;
    const RealtimeClientOptions &options = m_connection.options();
    // The count rises with each suspension here and returns to 0 on attachment, so the first retry
    // after an attachment passes 1.
    m_retryTimer.start(options.retryDelay(options.channelRetryTimeout, ++m_retryCount), [this] {
        // Retried only while connected; otherwise the next connection re-attaches it.
        if (m_state != State::suspended || m_connection.state() != RealtimeConnection::State::connected)
            return;
        setState(State::attaching);
        if (m_state == State::attaching)
            sendAttach();
    });
}

// ---- what the service sends --------------------------------------------------------------

void RealtimeChannel::onAttached(const RealtimeProtocolMessage &message)
{
    if (message.channelSerial)
        m_channelSerial = message.channelSerial;
    const bool resumed = message.hasFlag(RealtimeProtocolMessage::Resumed);
    switch (m_state) {
    // An answer that comes after the timeout finds the channel suspended and is still accepted.
    case State::attaching:
    case State::suspended:
        m_attachTimer.stop();
        m_retryTimer.stop();
        m_retryCount = 0;
        setState(State::attached, resumed, message.error);
        break;
    case State::attached:
        if (!resumed) { // continuity lost: listeners hear an update
            if (message.error)
                m_errorReason = message.error;
            // Emitted directly, because setState() ignores a change to the same state.
            Q_EMIT stateChanged({State::attached, State::attached, false, message.error});
        }
        break;
    default:
        break;
    }
}

void RealtimeChannel::onDetached(const RealtimeProtocolMessage &message)
{
    m_attachTimer.stop();
    const RealtimeErrorInfo reason = message.error.value_or(RealtimeErrorInfo::detachedByServer());
    switch (m_state) {
    case State::detaching:
        // A requested detach forgets the serial, so a later attach() starts without a resume
        // point.
        m_channelSerial.reset();
        setState(State::detached, false, message.error);
        break;
    case State::attached:
    case State::suspended:
        // Detached by the service: attach again at once.
        setState(State::attaching, false, reason);
        if (m_state == State::attaching)
            sendAttach();
        break;
    case State::attaching:
        // Refused while attaching: this waits for the retry timer, since asking again at once
        // could repeat the refusal in a tight loop.
        suspend(reason);
        break;
    default:
        break;
    }
}

// The channel does not leave failed by itself: the timers are stopped and the serial is gone, and
// it takes another attach() to start again.
void RealtimeChannel::onError(const RealtimeErrorInfo &error)
{
    qCWarning(lcRealtimeChannel) << "channel failed:" << error.code << error.statusCode << error.message;
    m_attachTimer.stop();
    m_retryTimer.stop();
    m_channelSerial.reset();
    setState(State::failed, false, error);
}

void RealtimeChannel::onMessage(const RealtimeProtocolMessage &message)
{
    // Tested before the serial is read, so a message outside attached cannot move the resume
    // point.
    if (m_state != State::attached)
        return;
    if (message.channelSerial)
        m_channelSerial = message.channelSerial;
    const QJsonArray messages = message.messages.value_or(QJsonArray());
    QPointer self(this);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        RealtimeMessage decoded;
        try {
            decoded = RealtimeMessage::fromJson(messages.at(i), message, i);
        } catch (const DecodeError &error) {
            qCWarning(lcRealtimeChannel) << "ignored an unreadable message:" << error.description();
            // One unreadable entry does not cost the rest of the batch.
            continue;
        }
        const QList<Listener> listeners = m_listeners.value(decoded.name); // a listener may subscribe
        for (const Listener &listener : listeners) {
            listener(decoded);
            // The listener may have destroyed the channel; after that no member may be touched.
            if (!self)
                return;
        }
    }
}

void RealtimeChannel::onConnectionState(RealtimeConnection::State state, const std::optional<RealtimeErrorInfo> &reason)
{
    const bool active = m_state == State::attaching || m_state == State::attached;
    switch (state) {
    case RealtimeConnection::State::connected:
        // Every new transport attaches again, from the last serial.
        if (active || m_state == State::suspended) {
            m_retryTimer.stop();
            // If the channel is already attaching, setState() does nothing and ATTACH is still
            // sent, because an earlier one went out on the old transport.
            setState(State::attaching, false, reason);
            if (m_state == State::attaching)
                sendAttach();
        }
        break;
    case RealtimeConnection::State::disconnected:
        m_attachTimer.stop(); // the next connection sends ATTACH again
        break;
    case RealtimeConnection::State::suspended:
        if (active) {
            m_attachTimer.stop();
            m_retryTimer.stop();
            // Set directly and not through suspend(): no retry timer is needed, as the next
            // connected state attaches a suspended channel again.
            setState(State::suspended, false, reason.value_or(RealtimeErrorInfo::suspended()));
        }
        break;
    case RealtimeConnection::State::closed:
        if (active) {
            m_attachTimer.stop();
            setState(State::detached, false, reason);
        }
        break;
    case RealtimeConnection::State::failed:
        if (active) {
            m_attachTimer.stop();
            m_retryTimer.stop();
            m_channelSerial.reset();
            setState(State::failed, false, reason);
        }
        break;
    default:
        break;
    }
}

// Emits last, so slots that ask the channel see the new state and reason. Without a reason the
// earlier m_errorReason stays.
void RealtimeChannel::setState(State state, bool resumed, const std::optional<RealtimeErrorInfo> &reason)
{
    if (state == m_state)
        return;
    if (reason)
        m_errorReason = reason;
    const State previous = m_state;
    m_state = state;
    Q_EMIT stateChanged({previous, state, resumed, reason});
}

} // namespace ostrane
