/*
 * Builds the action behind a toast's Undo, holding the store and the toasts weakly because either
 * may be gone when it runs.
 */
#include "people/toasts/RemovalToasts.h"

namespace ostrane::RemovalToasts {

MacToasts::UndoAction undo(QPointer<ContactsStore> contacts, QPointer<MacToasts> toasts)
{
    return [contacts = std::move(contacts), toasts = std::move(toasts)]() -> QCoro::Task<> {
        if (contacts && !contacts->undoRemoval() && toasts)
            toasts->show(u"It was already sent, so it can’t be undone."_qs, true);
        co_return;
    };
}

} // namespace ostrane::RemovalToasts
