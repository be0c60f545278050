/*
 * Validates two values from signalling, a candidate's JSON and a ping's timestamp, and gives
 * nothing when one is unusable.
 */
#include "calling/media/SignalFrames.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ostrane::SignalFrames {

std::optional<TrickleCandidate> trickleCandidate(const std::string &candidateInit)
{
    // Malformed JSON becomes an empty object here, so it is refused below for its empty candidate.
    const QJsonObject init = QJsonDocument::fromJson(QByteArray::fromStdString(candidateInit)).object();
    QString candidate = init.value(QStringLiteral("candidate")).toString();
    const int mediaSection = init.value(QStringLiteral("sdpMLineIndex")).toInt(-1);
    if (candidate.isEmpty() || mediaSection < 0 || mediaSection > maxMediaSections)
        return std::nullopt;
    return TrickleCandidate{mediaSection, std::move(candidate)};
}

// With now 1000 and longestMs 300, sent 700 gives 300, while 699 and 1001 give nothing.
std::optional<qint64> pongRoundTrip(qint64 sent, qint64 now, qint64 longestMs)
{
    // Compared before subtracting: an extreme timestamp would overflow the difference.
    if (sent > now || sent < now - longestMs)
        return std::nullopt;
    return now - sent;
}

} // namespace ostrane::SignalFrames
