#pragma once

#include "contacts/store/ContactsStore.h"
#include "ui/toasts/MacToasts.h"

#include <QPointer>

namespace ostrane::RemovalToasts {

/// The Undo of a removal's toast: withdraws the waiting removal, or says in an error toast
/// that it went already.
MacToasts::UndoAction undo(QPointer<ContactsStore> contacts, QPointer<MacToasts> toasts);

} // namespace ostrane::RemovalToasts
