/*
 * Turns the quality figures of a call's legs into the sentences of the detail pane.
 * CallSummary::connections() starts it: it counts the devices, finds the party name and dip event
 * for each leg and passes them to makeConnection(), which fills one Connection from the small
 * formatters above it. worstPerDevice() then reduces those legs to one per device, and
 * poorConnections() joins the briefs of the poor ones. Nothing is cached except constant word
 * tables, so a new request words the legs afresh. Many figures are optional, and a missing one
 * usually drops its phrase.
 */
#include "history/words/ConnectionWords.h"

#include "foundation/core/PlatformWords.h"
#include "history/words/CallSummary.h"
#include "history/words/CallWords.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace ostrane::CallWords {

namespace {

QString lookedUp(const QHash<QString, QString> &table, const QString &code)
{
    // A code missing from the table is shown as received, so a new grade, network or route still
    // gives text.
    return table.value(code, code);
}

QString gradeWord(const QString &grade)
{
    static const QHash<QString, QString> words{
        {u"excellent"_qs, u"Excellent"_qs}, {u"good"_qs, u"Good"_qs}, {u"poor"_qs, u"Poor"_qs}};
    return lookedUp(words, grade);
}

qint64 rounded(double value)
{
    return qint64(std::round(value)); // half away from zero
}

QString networkSuffix(const std::optional<QString> &network)
{
    return network ? u" on "_qs + networkWord(*network) : QString();
}

QString coverage(const CallLegQuality &leg)
{
    const double seconds = leg.seconds.value_or(0);
    QString text = u"On the call "_qs + clock(seconds);
    const double sampled = leg.sampled.value_or(0);
    // The measured time is mentioned only when it falls more than 10 seconds short: of 250 s on
    // the call, 235 s sampled adds ", 3:55 measured", while 240 s adds nothing.
    if (seconds > 0 && sampled < seconds - 10)
        text += u", "_qs + clock(sampled) + u" measured"_qs;

    const QList<std::pair<QString, std::optional<double>>> grades{
        {u"excellent"_qs, leg.excellent}, {u"good"_qs, leg.good}, {u"poor"_qs, leg.poor}, {u"lost"_qs, leg.lost}};
    // Absent and zero grades are dropped first, because a single survivor is worded "the whole
    // time" without a clock; two give "excellent 3:02, poor 1:08".
    QList<std::pair<QString, double>> kept;
    for (const auto &[name, value] : grades) {
        if (value && *value > 0)
            kept.append({name, *value});
    }
    if (kept.size() == 1) {
        text += u" · "_qs + kept.first().first + u" the whole time"_qs;
    } else if (!kept.isEmpty()) {
        QStringList items;
        for (const auto &[name, value] : kept)
            items.append(name + u' ' + clock(value));
        text += u" · "_qs + items.join(u", "_qs);
    }

    if (leg.reconnects >= 1) {
        text +=
            u" · "_qs + QString::number(leg.reconnects) + (leg.reconnects == 1 ? u" reconnect"_qs : u" reconnects"_qs);
        // Rounded before the test, so a gap under half a second adds no time. One reconnect of 8.4
        // s reads "1 reconnect, 8 s"; three with a longest of 75 s read "3 reconnects, the longest
        // 1:15".
        const qint64 longest = rounded(leg.reconnecting_max.value_or(0));
        if (longest >= 1)
            text += (leg.reconnects == 1 ? u", "_qs : u", the longest "_qs) + clockOrSeconds(longest);
    }
    return text;
}

QString figures(const CallLegQuality &leg)
{
    QStringList items;
    QStringList heard;
    if (leg.heard_loss_pct)
        heard.append(percentText(*leg.heard_loss_pct) + u" loss"_qs);
    if (leg.heard_jitter_ms)
        heard.append(QString::number(*leg.heard_jitter_ms) + u" ms jitter"_qs);
    if (!heard.isEmpty())
        items.append(u"Heard: "_qs + heard.join(u", "_qs));
    if (leg.sent_loss_pct)
        items.append(u"Sent: "_qs + percentText(*leg.sent_loss_pct) + u" loss"_qs);
    if (leg.rtt_ms) {
        QString trip = u"Round trip "_qs + QString::number(*leg.rtt_ms) + u" ms"_qs;
        // The peak is added only when it exceeds rtt_ms, as in "Round trip 80 ms, up to 240 ms";
        // equal values would say nothing new.
        if (leg.rtt_max_ms && *leg.rtt_max_ms > *leg.rtt_ms)
            trip += u", up to "_qs + QString::number(*leg.rtt_max_ms) + u" ms"_qs;
        items.append(trip);
    }
    return items.join(u" · "_qs);
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// An unrecognised grade ranks with "good": it replaces an "excellent" leg in worstPerDevice() but
// gives way to a "poor" one.
int Connection::gradeRank(const QString &grade)
{
    if (grade == u"excellent")
        return 0;
    if (grade == u"poor")
        return 2;
    return 1;
}

QString platformName(const CallLegQuality &leg)
{
    // Built on the first call and then kept, so desktopApp() is asked once per run.
    static const QHash<QString, QString> platforms{{u"iphone"_qs, u"iPhone app"_qs},
                                                   {u"ipad"_qs, u"iPad app"_qs},
                                                   {u"mac"_qs, PlatformWords::desktopApp()},
                                                   {u"android"_qs, u"Android app"_qs},
                                                   {u"windows"_qs, u"Windows app"_qs}};
    if (leg.platform) {
        if (const auto name = platforms.constFind(*leg.platform); name != platforms.cend())
            return *name;
    }
    // The endpoint kinds ("app", "browser") are their own words.
    return leg.endpoint_kind;
}

QString networkWord(const QString &code)
{
    static const QHash<QString, QString> words{{u"wifi"_qs, u"Wi-Fi"_qs},
                                               {u"cellular"_qs, u"cellular"_qs},
                                               {u"ethernet"_qs, u"Ethernet"_qs},
                                               {u"vpn"_qs, u"VPN"_qs},
                                               {u"other"_qs, u"another network"_qs}};
    return lookedUp(words, code);
}

QString routeWord(const QString &code)
{
    static const QHash<QString, QString> words{{u"earpiece"_qs, u"earpiece"_qs},
                                               {u"speaker"_qs, u"speaker"_qs},
                                               {u"bluetooth"_qs, u"Bluetooth"_qs},
                                               {u"wired"_qs, u"wired headset"_qs}};
    return lookedUp(words, code);
}

QString clock(double seconds)
{
    // Rounding comes before the split into minutes and seconds, so 59.6 becomes "1:00" and not
    // "0:60".
    return minutesAndSeconds(rounded(seconds));
}

QString clockOrSeconds(qint64 seconds)
{
    if (seconds >= 60)
        return minutesAndSeconds(seconds);
    return QString::number(seconds) + u" s"_qs;
}

QString percentText(double percent)
{
    const double whole = std::round(percent);
    // Whole values lose the decimal and others keep one digit: 3.0 gives "3%", 2.46 gives "2.5%".
    if (percent != whole)
        return QString::asprintf("%.1f%%", percent);
    return QString::number(qint64(whole)) + u'%';
}

QString groupedCount(qint64 count)
{
    // The locale is fixed so the separators match the English wording whatever the system's
    // settings: 12345 gives "12,345".
    const QString grouped = QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
    return grouped.isEmpty() ? QString::number(count) : grouped;
}

QString timesText(qint64 count)
{
    if (count == 1)
        return QStringLiteral("once");
    if (count == 2)
        return QStringLiteral("twice");
    return QString::number(count) + u" times"_qs;
}

QList<QString> worstDetails(const CallLegQuality::Worst &worst)
{
    QList<QString> details;
    if (worst.filled_pct)
        details.append(percentText(*worst.filled_pct) + u" of what they heard was filled in"_qs);
    if (worst.loss_pct && *worst.loss_pct > 0)
        details.append(percentText(*worst.loss_pct) + u" lost"_qs);
    if (worst.rtt_ms)
        details.append(QString::number(*worst.rtt_ms) + u" ms round trip"_qs);
    return details;
}

std::optional<QString> receivedText(const CallLegQuality::Switch &counted)
{
    // Without a packet count there is no sentence at all, even if flaws were counted.
    if (!counted.packets)
        return std::nullopt;
    const QString packets = groupedCount(*counted.packets);
    if (counted.flaws != 0) {
        return u"What they sent reached our phone system with "_qs + groupedCount(counted.flaws)
            + (counted.flaws == 1 ? u" flaw in "_qs : u" flaws in "_qs) + packets + u" packets."_qs;
    }
    return u"What they sent reached our phone system complete: "_qs + packets + u" packets, no flaws."_qs;
}

std::optional<QString> contextMarks(const CallLegQuality &leg)
{
    QStringList marks;
    if (const qint64 muted = rounded(leg.muted.value_or(0)); muted > 0)
        marks.append(u"Muted for "_qs + clockOrSeconds(muted));

    const qint64 changes = leg.network_changes.value_or(0);
    // Both ends are named only for a single change between two known, different networks. After
    // several changes the ends wouldn't tell the route taken, and one change with equal or missing
    // ends reads "Switched networks once".
    if (changes == 1 && leg.network_start && leg.network && *leg.network_start != *leg.network)
        marks.append(u"Switched from "_qs + networkWord(*leg.network_start) + u" to "_qs + networkWord(*leg.network));
    else if (changes >= 1)
        marks.append(u"Switched networks "_qs + timesText(changes));

    if (const qint64 drops = leg.network_drops.value_or(0); drops >= 1) {
        const qint64 without = rounded(leg.network_unavailable.value_or(0));
        // The time without a network is given only from one rounded second up: two drops with 90 s
        // give "Lost the network twice, 1:30 in all", two with 0.3 s just "Lost the network
        // twice".
        if (without < 1)
            marks.append(u"Lost the network "_qs + timesText(drops));
        else if (drops == 1)
            marks.append(u"Lost the network for "_qs + clockOrSeconds(without));
        else
            marks.append(u"Lost the network "_qs + timesText(drops) + u", "_qs + clockOrSeconds(without)
                         + u" in all"_qs);
    }

    if (leg.audio_interruptions && *leg.audio_interruptions > 0)
        marks.append(u"Audio interrupted "_qs + timesText(*leg.audio_interruptions));

    const qint64 moves = leg.route_changes.value_or(0);
    if (moves == 1 && leg.route_start && leg.route && *leg.route_start != *leg.route) {
        marks.append(upperFirst(routeWord(*leg.route_start) + u", then "_qs + routeWord(*leg.route)));
    } else if (moves >= 1) {
        QString moved = u"Audio moved "_qs + timesText(moves);
        if (leg.route)
            moved += u", ending on "_qs + routeWord(*leg.route);
        marks.append(moved);
    }

    // A leg with no platform gets the Low Power Mode wording, since only "android" picks the
    // other.
    if (leg.low_power == true)
        marks.append(leg.platform == u"android"_qs ? u"Battery Saver on"_qs : u"Low Power Mode on"_qs);
    if (leg.thermal_max == u"serious"_qs)
        marks.append(QStringLiteral("Running hot"));
    else if (leg.thermal_max == u"critical"_qs)
        marks.append(QStringLiteral("Overheating"));
    if (leg.disconnect) {
        // The code itself becomes the reason, with underscores turned to spaces in a copy, so the
        // leg is left unchanged; "unknown" has no reason to show.
        marks.append(*leg.disconnect == u"unknown"
                         ? u"Call dropped"_qs
                         : u"Call dropped: "_qs + QString(*leg.disconnect).replace(u'_', u' '));
    }
    if (marks.isEmpty())
        return std::nullopt;
    return marks.join(u" · "_qs);
}

Connection makeConnection(const CallLegQuality &leg, const QString &partyName, bool dipped, qsizetype deviceCount)
{
    const QString grade = gradeWord(leg.grade);
    const QString platform = platformName(leg);
    QStringList title{partyName, platform};
    if (leg.network)
        title.append(networkWord(*leg.network));
    if (leg.route)
        title.append(routeWord(*leg.route));

    Connection connection;
    connection.legUUID = leg.leg_uuid;
    // connections() counts devices by this same key; the two must be built alike, or deviceCount
    // no longer matches the devices that worstPerDevice() groups.
    connection.device = leg.extension + u'|' + leg.endpoint_kind;
    connection.grade = leg.grade;
    // With one device there is nobody to tell apart, so the name is left out.
    connection.brief = grade + u" connection"_qs + (deviceCount >= 2 ? u" for "_qs + partyName : QString());
    connection.line = grade + u" on "_qs + partyName + u"'s "_qs + platform + networkSuffix(leg.network);
    connection.title = title.join(u" · "_qs);
    connection.coverage = coverage(leg);
    connection.numbers = figures(leg);
    if (leg.worst) {
        const CallLegQuality::Worst &worst = *leg.worst;
        const QString span = worst.span_s ? QString::number(rounded(*worst.span_s)) + u" s"_qs : u"a few seconds"_qs;
        // This is the network of the worst stretch, which can differ from the leg.network used in
        // the line and title.
        const QString suffix = networkSuffix(worst.network);
        connection.worst = u"Worst "_qs + span + u" at "_qs + minutesAndSeconds(worst.at) + u": "_qs
            + QStringList(worstDetails(worst)).join(u", "_qs) + suffix;
        // A dip borrows its length and network from the worst stretch, so a dipped leg without one
        // gets no dip sentence.
        if (dipped)
            connection.dip = partyName + u"'s connection dipped for "_qs + span + suffix;
    }
    if (leg.switch_)
        connection.received = receivedText(*leg.switch_);
    connection.context = contextMarks(leg);
    return connection;
}

} // namespace ostrane::CallWords

namespace ostrane {

QList<CallWords::Connection> CallSummary::connections() const
{
    if (!record.isNewStyle() || !record.quality || record.quality->isEmpty())
        return {};
    // Counted before any leg is worded, because each brief depends on the total. Two legs with the
    // same extension and endpoint kind count as one device.
    QSet<QString> devices;
    for (const CallLegQuality &leg : *record.quality)
        devices.insert(leg.extension + u'|' + leg.endpoint_kind);
    const QList<CallRecord::Event> events = record.events.value_or(QList<CallRecord::Event>{});
    QList<CallWords::Connection> connections;
    for (const CallLegQuality &leg : *record.quality) {
        const bool dipped = std::any_of(events.cbegin(), events.cend(), [&](const CallRecord::Event &event) {
            return event.kind == u"dip" && event.detail == leg.leg_uuid;
        });
        connections.append(
            CallWords::makeConnection(leg, lineName(leg.extension).value_or(leg.extension), dipped, devices.size()));
    }
    return connections;
}

QList<CallWords::Connection> CallSummary::worstPerDevice() const
{
    QList<CallWords::Connection> worst;
    for (const CallWords::Connection &connection : connections()) {
        const auto same = std::find_if(worst.begin(), worst.end(), [&](const CallWords::Connection &kept) {
            return kept.device == connection.device;
        });
        // The rank must be strictly higher to replace, so the first of equally bad legs stays.
        // Assigning in place keeps the device's position: grades good, poor, poor give the second
        // leg in the first leg's slot.
        if (same == worst.end())
            worst.append(connection);
        else if (CallWords::Connection::gradeRank(connection.grade) > CallWords::Connection::gradeRank(same->grade))
            *same = connection;
    }
    return worst;
}

std::optional<QString> CallSummary::poorConnections() const
{
    QStringList briefs;
    for (const CallWords::Connection &connection : worstPerDevice()) {
        // Compares the grade as received, not the capitalised word used in the brief.
        if (connection.grade == u"poor")
            briefs.append(connection.brief);
    }
    if (briefs.isEmpty())
        return std::nullopt;
    return briefs.join(u" · "_qs);
}

} // namespace ostrane
