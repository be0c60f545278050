#pragma once

#include <QSettings>
#include <QString>

#include <optional>

namespace ostrane::coordinator {

/// The decline that may still be owed to the server: the user defaults' "callingDeclining",
/// a dictionary of "call_id" (the call id) and "until" (seconds since 1970: the decline plus
/// 200 seconds). At most one mark; a new decline overwrites it. It outlives the application,
/// so a reject that never reached the server is sent again after a restart. Times are
/// wall-clock seconds since 1970.
namespace DeclineMark {

inline constexpr auto key = "callingDeclining";
/// How long a mark stays valid, in seconds.
inline constexpr double lifetime = 200;

/// Marks the call as declined at `now`.
void remember(QSettings &settings, const QString &callId, double now);
/// The call id of a mark still valid at `now`; none for no mark, a malformed one or an expired
/// one. Reading never removes anything.
std::optional<QString> read(const QSettings &settings, double now);
void remove(QSettings &settings);

} // namespace DeclineMark

} // namespace ostrane::coordinator
