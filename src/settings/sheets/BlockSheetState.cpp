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

QCoro::Task<bool> BlockSheetState::saving()
{
    QPointer self(this);
    const QPointer<OwnLineStore> lineStore = store();
    const QPointer<QuorvelSession> signedIn = session();
    if (!lineStore || !signedIn)
        co_return false;
    setBusy(true);
    const bool blocked = co_await BlockNumber::block(m_number, m_note, signedIn, toasts());
    if (blocked && lineStore && signedIn)
        co_await lineStore->refreshBlocked(signedIn);
    if (!self)
        co_return blocked;
    if (blocked)
        Q_EMIT dismiss();
    setBusy(false);
    co_return blocked;
}

} // namespace ostrane
