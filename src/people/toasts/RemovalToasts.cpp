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

ContactsStore::FailureReport failure(QPointer<MacToasts> toasts)
{
    return [toasts = std::move(toasts)](const QString &text) {
        if (toasts)
            toasts->show(text, true);
    };
}

} // namespace ostrane::RemovalToasts
