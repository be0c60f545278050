/*
 * Holds the voicemail e-mail form. `fillFromMailbox` copies the stored box into it through the
 * setters, so QML hears of real changes only, and `saving` splits the address text and hands it to
 * the store.
 */
#include "settings/sheets/EmailSheetState.h"

namespace ostrane {

void EmailSheetState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT formChanged();
}

void EmailSheetState::setAddresses(const QString &addresses)
{
    if (m_addresses == addresses)
        return;
    m_addresses = addresses;
    Q_EMIT formChanged();
}

void EmailSheetState::fillFromMailbox()
{
    const std::optional<Mailbox> mailbox = store() ? store()->mailbox() : std::nullopt;
    // Without a box both fields are reset, so no earlier input stays in the form.
    setEnabled(mailbox && mailbox->notify_by_email);
    setAddresses(mailbox ? mailbox->emails.join(u", "_qs) : QString());
}

QCoro::Task<bool> EmailSheetState::saving()
{
    OwnLineStore *lineStore = store();
    if (!lineStore || !session())
        co_return false;
    co_return co_await busyWhile([this, lineStore] {
        return lineStore->updateVoicemailEmail(m_enabled, parseEmailList(m_addresses), std::nullopt, session(),
                                               toasts());
    });
}

} // namespace ostrane
