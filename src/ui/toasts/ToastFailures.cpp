/*
 * Turns failure sentences into error toasts without an Undo, through a guarded pointer that keeps
 * nothing alive.
 */
#include "ui/toasts/ToastFailures.h"

namespace ostrane {

FailureReport toastFailures(QPointer<MacToasts> toasts)
{
    return [toasts = std::move(toasts)](const QString &sentence) {
        if (toasts)
            toasts->show(sentence, true, MacToasts::UndoAction{});
    };
}

} // namespace ostrane
