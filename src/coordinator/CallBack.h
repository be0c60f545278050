#pragma once

#include <QString>

namespace ostrane {

class MacCallCoordinator;

/// Calls a number for someone (a call of the history, a contact, a coworker): the party is
/// named by the coordinator's look-up of the desktop's contacts when it knows the number, else
/// by `name`. The coordinator reports its own refusals; the task is held by the application, so
/// it runs on when the view that started it goes.
void callBack(MacCallCoordinator *coordinator, const QString &number, const QString &name);

} // namespace ostrane
