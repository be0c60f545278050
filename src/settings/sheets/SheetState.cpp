/*
 * Runs the saves of the settings sheets. `save` starts the subclass's `saving` without waiting for
 * it, and `saving` wraps its store call in `busyWhile`, which handles the busy flag and the
 * request to close.
 */
#include "settings/sheets/SheetState.h"

#include "foundation/core/Detach.h"
#include "ui/toasts/ToastFailures.h"

namespace ostrane {

void SheetState::setStore(OwnLineStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

void SheetState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT inputsChanged();
}

void SheetState::setToasts(MacToasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    Q_EMIT inputsChanged();
}

void SheetState::save()
{
    detach(saving());
}

QCoro::Task<bool> SheetState::busyWhile(std::function<QCoro::Task<bool>()> change)
{
    QPointer self(this);
    setBusy(true);
    const bool saved = co_await change();
    // The sheet can be destroyed during the wait; its members and signals are then off limits, but
    // the result still goes back.
    if (!self)
        co_return saved;
    if (saved)
        Q_EMIT dismiss();
    // Cleared after failures as well, so the user can try again.
    setBusy(false);
    co_return saved;
}

void SheetState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void SheetState::showError(const std::exception_ptr &failure) const
{
    reportFailure(toastFailures(m_toasts), failure);
}

} // namespace ostrane
