/*
 * Completes a call's quality report with facts from outside its audio statistics. finish() works
 * on a copy: it sets application, system, network and route, then lets applyContext() fold in the
 * call's context when there is one. There, figures that count only after joining go through
 * whenJoined(), and set-up times through span(), which leaves a time out unless both its ends are
 * known.
 */
#include "calling/telemetry/CallQuality.h"

#include "calling/telemetry/QualityEnvironment.h"
#include "calling/telemetry/QualityRounding.h"

namespace ostrane {

namespace {

std::optional<qint64> span(const std::optional<double> &from, const std::optional<double> &to)
{
    if (!from || !to)
        return std::nullopt;
    return quality::milliseconds(*to - *from);
}

std::optional<double> markTime(const CallContext &context, CallContext::Mark mark)
{
    // An absent mark gives none rather than 0, so that span() leaves the time out instead of
    // measuring to a false zero.
    const auto it = context.marks.constFind(mark);
    if (it == context.marks.cend())
        return std::nullopt;
    return *it;
}

/// A figure that counts only once the call's media has joined.
template<typename T>
std::optional<T> whenJoined(const CallContext &context, T value)
{
    return context.joined ? std::optional<T>(value) : std::nullopt;
}

} // namespace

CallQuality CallQuality::finish(const std::optional<QString> &networkKind, const std::optional<QString> &audioRoute,
                                const std::optional<CallContext> &context, double now) const
{
    return finish(QualityEnvironment::current(), networkKind, audioRoute, context, now);
}

CallQuality CallQuality::finish(const QualityEnvironment &environment, const std::optional<QString> &networkKind,
                                const std::optional<QString> &audioRoute, const std::optional<CallContext> &context,
                                double now) const
{
    CallQuality report = *this;
    report.app = environment.app;
    report.build = environment.build;
    report.os = environment.os;
    report.device = environment.device;
    report.network = networkKind;
    report.route = audioRoute;
    // Without a context, the members that applyContext() fills stay as they were.
    if (context)
        report.applyContext(*context, now);
    return report;
}

void CallQuality::applyContext(const CallContext &context, double now)
{
    // The report may already carry joined, sampled and held seconds, which must be kept, so a new
    // record is made only when there is none.
    if (!seconds)
        seconds = Seconds{};
    // A mute still open is not yet in the total: 12 s of closed mutes and one open since 100, at a
    // now of 103.5, make 15.5 s.
    const double openMute = context.mutedSince ? now - *context.mutedSince : 0;
    seconds->muted = whenJoined(context, quality::tenths(context.muted + openMute));
    const double openGap = context.unavailableSince ? now - *context.unavailableSince : 0;
    seconds->network_unavailable = whenJoined(context, quality::tenths(context.unavailable + openGap));

    network_start = context.network.start;
    network_changes = whenJoined(context, context.network.count);
    network_drops = whenJoined(context, context.drops);
    route_start = context.route.start;
    // Left out when the route was not tracked, so that 0 does not stand for "unknown".
    route_changes = context.tracksRoute ? whenJoined(context, context.route.count) : std::nullopt;

    using Mark = CallContext::Mark;
    // An action at 10 and a joinedAt of 11.25 give a joined_ms of 1250.
    timing = Timing{
        .ring_ms = span(context.push, context.ring),
        .audio_configured_ms = span(context.action, markTime(context, Mark::audioConfigured)),
        .audio_active_ms = span(context.action, markTime(context, Mark::audioActive)),
        .claimed_ms = span(context.action, markTime(context, Mark::claimed)),
        .joined_ms = span(context.action, context.joinedAt),
        .remote_audio_ms = span(context.action, markTime(context, Mark::remoteAudio)),
        .ringing_ms = span(context.action, markTime(context, Mark::ringing)),
    };

    claim_retries = context.claimRetries;
    disconnect = context.disconnect;
    audio_interruptions = context.tracksInterruptions ? whenJoined(context, context.interruptions) : std::nullopt;
    low_power = context.lowPower;
    thermal_max = context.thermal;
}

} // namespace ostrane
