/*
 * Builds the wording of a call from its state and the current time, keeping nothing between calls.
 * status() picks the line by the call's kind and hands over to the helpers for set-up, transfer,
 * reconnecting and ended calls; they share elapsed() for durations. Within a kind the order of the
 * checks is the priority: reconnecting hides a transfer, and both hide the mute suffix. The
 * remaining functions word listen sessions, recording changes and participant counts on their own.
 */
#include "calling/words/CallBarWords.h"

#include <QRegularExpression>

#include <cmath>

namespace ostrane::CallBarWords {

namespace {

using Tone = Status::Tone;

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // Negative when `to` lies before `from`, for instance when the two times come from different
    // clocks; elapsed() then reads 0:00.
    return double(from.msecsTo(to)) / 1000.0;
}

QString firstWord(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    // A name that is empty or only blanks has no words and comes back unchanged, so first() is
    // never called on an empty list.
    return words.isEmpty() ? name : words.first();
}

Status setup(const CallState::Call &call, CallState::Kind kind)
{
    // The direction is tested before the kind, so an incoming call reads "Connecting…" even while
    // its kind is ringing. Only outgoing calls tell ringing from calling.
    if (call.incoming)
        return {QStringLiteral("Connecting…"), QStringLiteral("Connecting"), Tone::muted};
    if (kind == CallState::Kind::ringing)
        return {QStringLiteral("Ringing…"), QStringLiteral("Ringing"), Tone::muted};
    return {QStringLiteral("Calling…"), QStringLiteral("Calling"), Tone::muted};
}

// Takes the status by value and returns the changed copy. Muting also overrides the tone, so
// "0:05" in the normal tone becomes "0:05 · Muted" in the danger tone, with the label "Connected,
// muted".
Status withMuted(Status status)
{
    status.text += QStringLiteral(" · Muted");
    status.label += QStringLiteral(", muted");
    status.tone = Tone::danger;
    return status;
}

Status transferring(CallState::Transfer transfer)
{
    switch (transfer) {
    case CallState::Transfer::pending:
        return {QStringLiteral("Transferring…"), QStringLiteral("Transferring"), Tone::muted};
    case CallState::Transfer::unconfirmed: {
        const QString failed = QStringLiteral("The transfer didn't go through.");
        return {failed, failed, Tone::danger};
    }
    case CallState::Transfer::merging:
        return {QStringLiteral("Merging…"), QStringLiteral("Merging"), Tone::muted};
    case CallState::Transfer::dropping:
        return {QStringLiteral("Dropping the voicemail…"), QStringLiteral("Dropping the voicemail"), Tone::muted};
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enum.
    case CallState::Transfer::dropUnconfirmed:
        break;
    }
    const QString unconfirmedDrop = QStringLiteral("Couldn't confirm the voicemail drop.");
    return {unconfirmedDrop, unconfirmedDrop, Tone::danger};
}

Status endedStatus(const CallState::Finish &finish, bool listening)
{
    if (listening)
        return {QStringLiteral("Listening ended"), QStringLiteral("Listening ended"), Tone::muted};
    const QString callEnded = QStringLiteral("Call ended");
    // A call that was never answered has no talk time to show. One answered for 65 seconds reads
    // "Call ended · 1:05", while its label stays "Call ended".
    if (!finish.answeredAt)
        return {callEnded, callEnded, Tone::muted};
    return {callEnded + QStringLiteral(" · ") + elapsed(secondsBetween(*finish.answeredAt, finish.endedAt)), callEnded,
            Tone::muted};
}

Status reconnecting(const QDateTime &now, const std::optional<QDateTime> &until)
{
    Status status{QStringLiteral("Reconnecting…"), QStringLiteral("Reconnecting"), Tone::danger};
    // Rounded up: the last second left still reads 0:01.
    const double left = until ? std::ceil(secondsBetween(now, *until)) : 0;
    // With 41.2 seconds left the value is 42 and the line ends in "0:42 left". A missing deadline
    // counts as 0 and a passed one gives 0 or less, so both show the plain text without a
    // countdown.
    if (left >= 1)
        status.text += QStringLiteral(" · ") + elapsed(left) + QStringLiteral(" left");
    return status;
}

} // namespace

QList<ListenMode> listenModes()
{
    // listenModeFromRaw() searches this list, so a mode left out here can't be read back from its
    // raw text.
    return {ListenMode::listen, ListenMode::whisper, ListenMode::join};
}

QString label(ListenMode mode)
{
    switch (mode) {
    case ListenMode::listen:
        return QStringLiteral("Listen");
    case ListenMode::whisper:
        return QStringLiteral("Whisper");
    case ListenMode::join:
        return QStringLiteral("Join");
    }
    return {};
}

QString keypadDigit(ListenMode mode)
{
    switch (mode) {
    case ListenMode::listen:
        return QStringLiteral("0");
    case ListenMode::whisper:
        return QStringLiteral("2");
    case ListenMode::join:
        return QStringLiteral("3");
    }
    return {};
}

QString rawValue(ListenMode mode)
{
    switch (mode) {
    case ListenMode::listen:
        return QStringLiteral("listen");
    case ListenMode::whisper:
        return QStringLiteral("whisper");
    case ListenMode::join:
        break;
    }
    return QStringLiteral("join");
}

std::optional<ListenMode> listenModeFromRaw(const QString &raw)
{
    for (const ListenMode mode : listenModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString elapsed(double seconds)
{
    // Beyond about 292 billion years a whole number of seconds no longer fits; nobody talks
    // that long, so the value is capped rather than overflowing.
    constexpr double cap = 9.0e15;
    // The finite test keeps NaN and infinity away from the integer conversion, and the cap is
    // applied before it because converting a double that doesn't fit is undefined.
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(std::min(seconds, cap))) : 0;
    // Digit by digit: the Team screen words hundreds of these every second.
    QString text = QString::number(s >= 3600 ? s / 3600 : s / 60);
    // Works for 0 to 99 only, since it writes exactly two digits. Both callers pass a remainder
    // below 60.
    const auto twoDigits = [&text](qint64 n) {
        text += u':';
        text += QChar(u'0' + int(n / 10));
        text += QChar(u'0' + int(n % 10));
    };
    // For 3723 seconds the text starts as "1", then 3723 % 3600 / 60 adds ":02" and 3723 % 60 adds
    // ":03", giving "1:02:03". Below an hour the leading part already holds the minutes, so this
    // step is skipped: 65 gives "1:05".
    if (s >= 3600)
        twoDigits(s % 3600 / 60);
    twoDigits(s % 60);
    return text;
}

std::optional<Status> status(const CallState &state, const QDateTime &now, bool muted, bool consulting, bool listening,
                             const std::optional<QDateTime> &reconnectingUntil)
{
    using K = CallState::Kind;
    const K kind = state.kind();
    switch (kind) {
    case K::creating:
    case K::connecting:
    case K::dialing:
    case K::ringing: {
        const auto *dialing = state.as<CallState::Dialing>();
        const auto *ringing = state.as<CallState::Ringing>();
        // Only dialing and ringing carry a reconnecting flag here, and each pointer is tested
        // before use because the state holds at most one of the two. Creating and connecting calls
        // go straight on to the set-up wording.
        if ((dialing && dialing->reconnecting) || (ringing && ringing->reconnecting))
            return reconnecting(now, reconnectingUntil);
        const Status line = setup(*state.call(), kind);
        return muted ? withMuted(line) : line;
    }
    case K::active: {
        const auto &active = *state.as<CallState::Active>();
        // A reconnecting call shows no talk time, transfer or mute, because this return comes
        // before all three. A transfer in turn hides the talk time and the mute suffix.
        if (active.reconnecting)
            return reconnecting(now, reconnectingUntil);
        if (active.transfer)
            return transferring(*active.transfer);
        // Computed from `now` on each call, so the duration moves on only when the caller asks
        // again with a later time.
        const QString talk = elapsed(secondsBetween(active.answeredAt, now));
        const Status line = consulting ? Status{talk + QStringLiteral(" · talking before transferring"),
                                                QStringLiteral("Talking before transferring"), Tone::normal}
                                       : Status{talk, QStringLiteral("Connected"), Tone::normal};
        return muted ? withMuted(line) : line;
    }
    case K::ending:
        return endedStatus(*state.as<CallState::Ending>(), listening);
    case K::ended:
        return endedStatus(*state.as<CallState::Ended>(), listening);
    case K::failed:
    case K::idle:
        break;
    }
    return std::nullopt;
}

QString whoHearsYou(const QString &name, ListenMode mode)
{
    switch (mode) {
    case ListenMode::listen:
        return QStringLiteral("No one hears you");
    case ListenMode::join:
        return QStringLiteral("Everyone hears you");
    case ListenMode::whisper:
        break;
    }
    // An extension such as "Ext 204" is kept whole, because its first word alone would be "Ext"
    // and say nothing about who hears the supervisor. "Dana Smith" is shortened to "Dana".
    const QString shortName = name.startsWith(QStringLiteral("Ext ")) ? name : firstWord(name);
    return QStringLiteral("Only ") + shortName + QStringLiteral(" hears you");
}

QString cancelTransfer(const QString &name)
{
    // Only a name that starts with an ASCII letter is cut to its first word. A formatted phone
    // number such as "(555) 010-0000" stays whole, where the first word would leave just "(555)".
    // The empty test must come first, since front() needs a character.
    const bool startsWithLetter = !name.isEmpty() && name.front().unicode() < 128 && name.front().isLetter();
    return QStringLiteral("Cancel, back to ") + (startsWithLetter ? firstWord(name) : name);
}

QString callWaiting(const std::optional<QString> &name)
{
    if (!name)
        return QStringLiteral("Call waiting");
    return QStringLiteral("Call waiting · Calling ") + *name;
}

RecordingError recordingError(const std::optional<QString> &code)
{
    // The answer both for a missing code and for any code not listed below: the outcome is
    // unknown, so it asks the caller to read the recording's state again.
    RecordingError unconfirmed{QStringLiteral("We couldn't confirm the recording changed."), true};
    if (!code)
        return unconfirmed;
    if (*code == u"recording_not_allowed")
        return {QStringLiteral("You can't change this recording."), true};
    if (*code == u"recording_changed")
        return {QStringLiteral("The recording changed. Try again."), false};
    if (*code == u"recording_busy")
        return {QStringLiteral("Still working on the last change."), false};
    if (*code == u"recording_failed")
        return {QStringLiteral("The recording didn't change. Try again."), false};
    if (*code == u"node_unavailable")
        return {QStringLiteral("Recording isn't available right now. Try again."), false};
    return unconfirmed;
}

QList<double> recordingRecheckWaits()
{
    return {1, 2, 4};
}

std::optional<QString> recordingChange(const CallRecordingView &before, const CallRecordingView &after)
{
    // If the controls are hidden on either side, showing or hiding them is not announced as a
    // recording change.
    if (!before.shown || !after.shown)
        return std::nullopt;
    const QString started = QStringLiteral("Recording started");
    const QString stopped = QStringLiteral("Recording stopped");
    if (!before.recording && !after.recording)
        return std::nullopt;
    if (!after.recording)
        return stopped;
    // A change of the recording flag is announced before the pause flag is looked at, so a
    // recording that starts already paused reads "Recording started".
    if (!before.recording || *before.recording != *after.recording)
        return *after.recording ? started : stopped;
    if (!*after.recording)
        return std::nullopt; // both false
    // Reached only when both views say the call is being recorded, so from here on only the pause
    // flag can differ.
    if (before.paused == after.paused)
        return std::nullopt;
    // An unset pause flag counts as not paused: going from paused to unset reads "Recording
    // resumed".
    if (!after.paused || !*after.paused)
        return QStringLiteral("Recording resumed");
    return QStringLiteral("Recording paused");
}

QString participants(qint64 count, bool locked)
{
    // Only exactly 1 takes the singular, so an empty room reads "0 participants".
    QString line =
        count == 1 ? QStringLiteral("1 participant") : QString::number(count) + QStringLiteral(" participants");
    if (locked)
        line += QStringLiteral(" · Locked");
    return line;
}

} // namespace ostrane::CallBarWords
