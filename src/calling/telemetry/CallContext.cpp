/*
 * Folds the events of one call into running figures. join opens the tracking and passes the state
 * of that moment through the same methods that take later changes. Lost network and mute are
 * measured as spans: a start time is held while a span is open, and its length is added to the
 * total when it closes.
 */
#include "calling/telemetry/CallContext.h"

#include <QStringList>

namespace ostrane {

namespace {

const QStringList &thermalNames()
{
    static const QStringList names{QStringLiteral("nominal"), QStringLiteral("fair"), QStringLiteral("serious"),
                                   QStringLiteral("critical")};
    return names;
}

} // namespace

CallContext::CallContext(bool tracksRoute, bool tracksInterruptions)
    : tracksRoute(tracksRoute)
    , tracksInterruptions(tracksInterruptions)
{
}

std::optional<QString> CallContext::thermalName(int level)
{
    if (level < 0 || level >= thermalNames().size())
        return std::nullopt;
    return thermalNames().at(level);
}

void CallContext::networkChanged(const std::optional<QString> &kind, double now)
{
    if (!joined)
        return;
    if (kind) {
        if (unavailableSince) {
            unavailable += now - *unavailableSince;
            unavailableSince.reset();
        }
        networkUp = true;
        // Compared with the last kind seen, even across a gap: losing the network and returning to
        // the same kind is a drop but not a change.
        if (!network.last) {
            network.start = kind;
            network.last = kind;
        } else if (*kind != *network.last) {
            ++network.count;
            network.last = kind;
        }
    } else if (networkUp) {
        // Only the step from a usable path to none counts; repeated reports of none do not.
        networkUp = false;
        // networkUp is false until the first usable path, so joining without one counts no drop. A
        // loss at 100 and a return at 107 add 7 seconds to unavailable.
        ++drops;
        unavailableSince = now;
    }
}

void CallContext::thermalChanged(const QString &name)
{
    if (!joined)
        return;
    const qsizetype rank = thermalNames().indexOf(name);
    if (rank < 0)
        return;
    // The position in the list is the severity: serious replaces fair, and a later nominal changes
    // nothing.
    if (!thermal || rank > thermalNames().indexOf(*thermal))
        thermal = name;
}

void CallContext::powerChanged(bool lowPowerMode, const std::optional<QString> &thermalState)
{
    if (!joined)
        return;
    lowPower = lowPower.value_or(false) || lowPowerMode;
    if (thermalState)
        thermalChanged(*thermalState);
}

void CallContext::muteChanged(bool callMuted, double now)
{
    if (!joined)
        return;
    if (callMuted && !mutedSince) {
        mutedSince = now;
    } else if (!callMuted && mutedSince) {
        // Only closed spans are added; one still open at the end remains in mutedSince.
        muted += now - *mutedSince;
        mutedSince.reset();
    }
}

void CallContext::recordMark(Mark mark, double now)
{
    if (action && !marks.contains(mark))
        marks.insert(mark, now);
}

void CallContext::join(double now, const std::optional<QString> &networkKind, bool callMuted, bool lowPowerMode,
                       const std::optional<QString> &thermalState)
{
    if (joined)
        return;
    // Set first, because the three calls below return early while joined is false.
    joined = true;
    joinedAt = now;
    networkChanged(networkKind, now);
    muteChanged(callMuted, now);
    powerChanged(lowPowerMode, thermalState);
}

} // namespace ostrane
