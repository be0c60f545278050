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
    QPointer self(this);
    const QPointer<OwnLineStore> lineStore = store();
    if (!lineStore || !session())
        co_return false;
    setBusy(true);
    const bool saved = co_await lineStore->savePIN(m_pin, session(), toasts());
    if (!self)
        co_return saved;
    if (saved)
        Q_EMIT dismiss();
    setBusy(false);
    co_return saved;
}

} // namespace ostrane
