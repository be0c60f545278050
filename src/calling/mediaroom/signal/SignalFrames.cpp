/*
 * Screens two values taken from signalling messages, a candidate's JSON text and a ping's
 * timestamp, and turns unusable input into nullopt.
 */
#include "calling/mediaroom/signal/SignalFrames.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>

namespace ostrane::SignalFrames {

std::optional<TrickleCandidate> trickleCandidate(const std::string &candidateInit)
{
    // Text that does not parse as a JSON object gives an empty object here, which the check below
    // then rejects.
    const QJsonObject init = QJsonDocument::fromJson(QByteArray::fromStdString(candidateInit)).object();
    QString candidate = init.value(QStringLiteral("candidate")).toString();
    // A missing or non-integer index becomes -1 and fails the range check.
    const int mediaSection = init.value(QStringLiteral("sdpMLineIndex")).toInt(-1);
    if (candidate.isEmpty() || mediaSection < 0 || mediaSection > maxMediaSections)
        return std::nullopt;
    return TrickleCandidate{mediaSection, std::move(candidate)};
}

std::optional<qint64> pongRoundTrip(qint64 sent, qint64 now, qint64 longestMs)
{
    // An extreme timestamp (or clock) would overflow the difference: checked, not assumed.
    qint64 rtt = 0;
    // The subtraction fills rtt before the last test reads it: sent 1000 and now 1250 give 250.
    if (sent > now || qSubOverflow(now, sent, &rtt) || rtt > longestMs)
        return std::nullopt;
    return rtt;
}

} // namespace ostrane::SignalFrames
