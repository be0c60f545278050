#pragma once

#include "calling/model/CallState.h"
#include "foundation/records/CallRecordingView.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The fixed wording of calls in progress, shared by the call bar, the call screen, the call
/// card, the listen controls and the coordinator, so that they all say the same thing.
namespace CallBarWords {

/// How a supervisor joins a coworker's call; the raw texts are "listen", "whisper", "join".
enum class ListenMode { listen, whisper, join };
/// Where an incoming offer stands.
enum class IncomingPhase { ringing, connectingElsewhere, answeredElsewhere, ended };

QList<ListenMode> listenModes();
QString rawValue(ListenMode mode);
/// "Listen", "Whisper" or "Join".
QString label(ListenMode mode);
/// The keypad digit that tells the call's bridge the mode: "0", "2" or "3".
QString keypadDigit(ListenMode mode);
/// Exactly "listen", "whisper" or "join" (case matters); none for anything else.
std::optional<ListenMode> listenModeFromRaw(const QString &raw);

/// The status line of a call.
struct Status {
    /// The emphasis the views give the line.
    enum class Tone { muted, normal, danger };

    /// What the call views show.
    QString text;
    /// The same status as a plain phrase: no ellipsis, no middle dot, no duration.
    QString label;
    Tone tone = Tone::muted;

    bool operator==(const Status &) const = default;
};

/// A duration as minutes and two-digit seconds ("0:05", "59:59"), with hours in front from one
/// hour on ("1:02:03"). Fractions are dropped; a negative or non-finite value reads as 0:00.
QString elapsed(double seconds);

/// The status line of a call; none for a failed or idle call. `consulting`: the call is the
/// consultation leg of an attended transfer; `listening`: it is a supervisor listen session;
/// `reconnectingUntil`: when a reconnecting call's room gives up, said as the time left
/// ("Reconnecting… · 0:42 left").
std::optional<Status> status(const CallState &state, const QDateTime &now, bool muted, bool consulting, bool listening,
                             const std::optional<QDateTime> &reconnectingUntil = std::nullopt);

/// Who hears the supervisor in a listen session.
QString whoHearsYou(const QString &name, ListenMode mode);
/// The label of the button that abandons a transfer and goes back to the held caller.
QString cancelTransfer(const QString &name);
/// The line shown for a waiting incoming call.
QString callWaiting(const std::optional<QString> &name);

/// The message for a refused or uncertain recording change, and whether the caller should read
/// the recording's state again.
struct RecordingError {
    QString message;
    bool recheck = false;
    bool operator==(const RecordingError &) const = default;
};
RecordingError recordingError(const std::optional<QString> &code);
/// The waits, in seconds, before the recording's state is read again after a change.
QList<double> recordingRecheckWaits();

/// The announcement after a call's recording state changed ("Recording started", "Recording
/// paused" …); none when nothing worth saying changed or the controls are hidden.
std::optional<QString> recordingChange(const CallRecordingView &before, const CallRecordingView &after);

/// "1 participant", "3 participants", with " · Locked" for a locked room.
QString participants(qint64 count, bool locked);

} // namespace CallBarWords

} // namespace ostrane
