#pragma once

#include <QString>

namespace ostrane {

class MacCallCoordinator;

/// Calls a number of the call history back: the party is named by the Mac contacts' look-up
/// of the coordinator when it knows the number, else by `name` (the call's own wording). The
/// coordinator reports its own refusals; the task is held by the application, so it runs on
/// when the view that started it goes.
void callBack(MacCallCoordinator *coordinator, const QString &number, const QString &name);

} // namespace ostrane
