#pragma once

#include "calling/conference/ConferenceLine.h"
#include "foundation/records/BlockedNumber.h"
#include "settings/sections/SettingRowsModel.h"

#include <QUrl>

namespace ostrane::ListRows {

/// "Your conference line": extension, PINs, reset, dial-in numbers (or the note that none
/// reaches the bridge, with the link to the numbers page when `numbersPage` is given), menu
/// keys and the feature code.
QList<SettingRowsModel::Row> conference(const ConferenceLine &line, const QUrl &numbersPage);
/// "Blocked numbers": each block with its unblock button, then the row that blocks another.
QList<SettingRowsModel::Row> blocked(const QList<BlockedNumber> &blocked);

/// The web page where numbers are routed, for an owner or admin; empty when the domain gives
/// no address.
QUrl numbersPage(const QString &linkDomain);

} // namespace ostrane::ListRows
