#pragma once

#include "calling/endpoint/AudioFile.h"
#include "foundation/api/JSONValue.h"
#include "foundation/records/RoutingTarget.h"
#include "foundation/records/Screening.h"
#include "settings/sections/SettingRowsModel.h"

namespace ostrane::ScreeningRows {

/// "Call screening": the switch, then (while on) what it does and, unless it only labels spam,
/// the message, how often and what happens to callers who do not press 1. `voicemailBoxes` are
/// offered as rejection destinations only when `hostedPhone`.
QList<SettingRowsModel::Row> rows(const Screening &screening, const QList<AudioFile> &audioFiles,
                                  const QList<RoutingEntry> &voicemailBoxes, bool hostedPhone);

/// The PATCH body of one change: the switch (`value` "true"/"false") or a pop-up's chosen
/// value ("audio:<id>" and "voicemail:<id>" name a recording and a box). None for a row that
/// changes nothing.
std::optional<JSONObject> change(const QString &rowId, const QString &value);

} // namespace ostrane::ScreeningRows
