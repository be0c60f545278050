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
    setEnabled(mailbox && mailbox->notify_by_email);
    setAddresses(mailbox ? mailbox->emails.join(u", "_qs) : QString());
}

QCoro::Task<bool> EmailSheetState::saving()
{
    QPointer self(this);
    const QPointer<OwnLineStore> lineStore = store();
    if (!lineStore || !session())
        co_return false;
    setBusy(true);
    const bool saved = co_await lineStore->updateVoicemailEmail(m_enabled, parseEmailList(m_addresses), std::nullopt,
                                                                session(), toasts());
    if (!self)
        co_return saved;
    if (saved)
        Q_EMIT dismiss();
    setBusy(false);
    co_return saved;
}

} // namespace ostrane
