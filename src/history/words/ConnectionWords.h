#pragma once

#include "history/records/CallLegQuality.h"
#include "history/words/Connection.h"

#include <QList>
#include <QString>

#include <optional>

/// The words of a leg's connection quality.
namespace ostrane::CallWords {

/// Fills every field of a leg's connection; `partyName` names the leg's extension, `dipped`
/// says a timeline "dip" event names the leg, `deviceCount` is the call's distinct devices.
Connection makeConnection(const CallLegQuality &leg, const QString &partyName, bool dipped, qsizetype deviceCount);

/// "iPhone app", …; the endpoint kind for a platform not listed.
QString platformName(const CallLegQuality &leg);
/// "Wi-Fi", "cellular", "another network", …; an unlisted code unchanged.
QString networkWord(const QString &code);
/// "earpiece", "Bluetooth", "wired headset", …; an unlisted code unchanged.
QString routeWord(const QString &code);

/// Rounded seconds as "%d:%02d", minutes not capped ("75:03").
QString clock(double seconds);
/// "1:16" from a minute on, "45 s" below.
QString clockOrSeconds(qint64 seconds);
/// "2.5%", "3%", "2.0%" (2.04).
QString percentText(double percent);
/// "1,234".
QString groupedCount(qint64 count);
/// "once", "twice", "3 times".
QString timesText(qint64 count);
/// The parts of a worst stretch: filled in, lost, round trip.
QList<QString> worstDetails(const CallLegQuality::Worst &worst);
/// How complete the party's audio reached the phone system; none without a packet count.
std::optional<QString> receivedText(const CallLegQuality::Switch &counted);
/// The device-context marks joined with " · "; none when there are none.
std::optional<QString> contextMarks(const CallLegQuality &leg);

} // namespace ostrane::CallWords
