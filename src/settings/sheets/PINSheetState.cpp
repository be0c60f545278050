/*
 * Holds the typed PIN and, on saving, passes it to the store's `savePIN` while the sheet is busy;
 * without a store or session nothing is sent.
 */
#include "settings/sheets/PINSheetState.h"

namespace ostrane {

void PINSheetState::setPin(const QString &pin)
{
    if (m_pin == pin)
        return;
    m_pin = pin;
    Q_EMIT formChanged();
}

QCoro::Task<bool> PINSheetState::saving()
{
    OwnLineStore *lineStore = store();
    if (!lineStore || !session())
        co_return false;
    co_return co_await busyWhile([this, lineStore] { return lineStore->savePIN(m_pin, session(), toasts()); });
}

} // namespace ostrane
