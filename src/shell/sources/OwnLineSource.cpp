/*
 * Switches do not disturb through the virtual updateLine and adds the toast for success.
 */
#include "shell/sources/OwnLineSource.h"

#include "ui/toasts/MacToasts.h"

#include <QPointer>

namespace ostrane {

QCoro::Task<bool> OwnLineSource::switchDoNotDisturb(bool on, QuorvelSession *session, MacToasts *toasts)
{
    // The toasts may be destroyed while the request is pending; the QPointer then reads null and
    // no toast is shown.
    const QPointer<MacToasts> told(toasts);
    const bool saved = co_await updateLine({{QStringLiteral("dnd"), JSONValue(on)}}, session, toasts);
    if (saved && told)
        told->show(on ? u"Do not disturb is on. This phone won’t ring."_qs : QStringLiteral("Do not disturb is off."),
                   false);
    co_return saved;
}

} // namespace ostrane
