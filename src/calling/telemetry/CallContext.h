#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace ostrane {

/// The circumstances of one call, kept by the call coordinator from the user's answer or dial
/// until the call ends on this machine, and copied into the call's quality report at hang-up.
/// Every time is call-clock seconds (CallClock). The network, thermal, low-power and mute
/// figures change only once the call's media has joined its room. Main thread only.
struct CallContext {
    /// Milestones of the call set-up, measured from `action`.
    enum class Mark { audioConfigured, audioActive, claimed, remoteAudio, ringing };

    /// Values seen over the call: the first, the latest, and how often the value changed.
    struct Changes {
        std::optional<QString> start;
        std::optional<QString> last;
        qint64 count = 0;
        bool operator==(const Changes &) const = default;
    };

    CallContext() = default;
    CallContext(bool tracksRoute, bool tracksInterruptions);

    /// The thermal state names, lowest first: the desktop's thermal levels 0 to 3.
    static std::optional<QString> thermalName(int level);

    /// A network report: a kind, or none for no usable path.
    void networkChanged(const std::optional<QString> &kind, double now);
    /// Keeps the highest thermal state seen; names outside the four are ignored.
    void thermalChanged(const QString &name);
    /// A power-state or thermal-state notification: low-power mode once on stays on.
    void powerChanged(bool lowPowerMode, const std::optional<QString> &thermalState);
    /// Opens or closes the mute span.
    void muteChanged(bool callMuted, double now);
    /// Records the first time a milestone is reached; needs `action`.
    void recordMark(Mark mark, double now);
    /// The call's media has joined its room: the context starts tracking, with the network
    /// kind, mute state, low-power mode and thermal state of that moment.
    void join(double now, const std::optional<QString> &networkKind, bool callMuted, bool lowPowerMode,
              const std::optional<QString> &thermalState);

    bool tracksRoute = false;
    bool tracksInterruptions = false;
    std::optional<qint64> claimRetries;
    bool joined = false;
    /// Why the media connection ended, in snake case.
    std::optional<QString> disconnect;
    /// When the user answered or dialled: the origin of the timing marks.
    std::optional<double> action;
    bool audioWasActive = false;
    std::optional<double> push;
    std::optional<double> ring;
    QMap<Mark, double> marks;
    std::optional<double> joinedAt;
    Changes network;
    Changes route;
    bool networkUp = false;
    qint64 drops = 0;
    double unavailable = 0;
    std::optional<double> unavailableSince;
    double muted = 0;
    std::optional<double> mutedSince;
    qint64 interruptions = 0;
    std::optional<bool> lowPower;
    std::optional<QString> thermal;

    bool operator==(const CallContext &) const = default;
};

} // namespace ostrane
