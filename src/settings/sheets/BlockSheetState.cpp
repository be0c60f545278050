/*
 * Holds the block sheet's form and sends it. `saving` copies the number and note into a separate
 * coroutine, which blocks the number and then refreshes the store's list, while the base keeps the
 * sheet busy.
 */
#include "settings/sheets/BlockSheetState.h"

#include "ownline/blocking/BlockNumber.h"

namespace ostrane {

void BlockSheetState::setNumber(const QString &number)
{
    if (m_number == number)
        return;
    m_number = number;
    Q_EMIT formChanged();
}

void BlockSheetState::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT formChanged();
}

namespace {

/// Blocks the number; once it is blocked the store reads its list again.
QCoro::Task<bool> blockAndRefresh(QString number, QString note, QPointer<OwnLineStore> lineStore,
                                  QPointer<QuorvelSession> signedIn, QPointer<MacToasts> toasts)
{
    const bool blocked = co_await BlockNumber::block(number, note, signedIn, toasts);
    // The store or session may have gone during the wait, so both are checked again. The refresh
    // does not alter the result: the number is blocked either way.
    if (blocked && lineStore && signedIn)
        co_await lineStore->refreshBlocked(signedIn);
    co_return blocked;
}

} // namespace

QCoro::Task<bool> BlockSheetState::saving()
{
    if (!store() || !session())
        co_return false;
    co_return co_await busyWhile([this] { return blockAndRefresh(m_number, m_note, store(), session(), toasts()); });
}

} // namespace ostrane
