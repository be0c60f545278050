#pragma once

#include "calling/endpoint/MobileCallingOptions.h"
#include "foundation/records/Mailbox.h"
#include "foundation/records/PhoneLine.h"
#include "ownline/routing/RoutingNames.h"
#include "ownline/store/GreetingList.h"
#include "settings/sections/SettingRowsModel.h"

#include <optional>

namespace ostrane::LineRows {

/// One pop-up choice as the kit's PopUpButton reads it.
QVariantMap choice(const QString &value, const QString &title, const QString &section = {});

/// "Your line": the line, caller ID, recording, desk phones and emergency location.
QList<SettingRowsModel::Row> yourLine(const PhoneLine &line,
                                      const std::optional<MobileCallingOptions::Line> &callingLine);
/// "Calls to you": do not disturb, the four forwarding rules, ring time.
QList<SettingRowsModel::Row> callsToYou(const PhoneLine &line, const RoutingNames &names, bool saving);
/// "Voicemail": on or off, and the box's greeting, PIN, e-mail and transcription, or the note
/// on a shared box.
QList<SettingRowsModel::Row> voicemail(const PhoneLine &line, const std::optional<Mailbox> &mailbox,
                                       const std::optional<GreetingList> &greetings, bool saving);

/// Rings before voicemail or forwarding: ring_seconds / 6 rounded, 2 to 10; 5 when unset.
int ringCount(const PhoneLine &line);
/// Where an emergency call is said to come from: the line's address, else the calling line's
/// label and address; none when neither is known.
std::optional<QString> emergencyLocation(const PhoneLine &line,
                                         const std::optional<MobileCallingOptions::Line> &callingLine);
/// A box the user only uses: marked shared, or owned by no line or by another line.
bool isSharedMailbox(const PhoneLine &line, const std::optional<Mailbox> &mailbox);

} // namespace ostrane::LineRows
