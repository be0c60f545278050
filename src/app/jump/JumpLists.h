#pragma once

#include "shell/sources/JumpSources.h"

#include <QPointer>

#include <memory>

namespace ostrane {

class ContactsStore;
class DeviceContacts;
class DialerListsStore;
class MessagingStore;

/// What the quick jump searches beyond numbers and sections: the match list of a dialer lists
/// store made afresh at every load (every opening of the panel), linked to the shared contacts
/// and the desktop's address book, and the messaging store's threads. Any of the stores may be
/// missing; what is missing finds nothing. Main thread.
class JumpLists : public JumpSources
{
    Q_OBJECT

public:
    JumpLists(ContactsStore *contacts, DeviceContacts *device, MessagingStore *messaging, QObject *parent = nullptr);
    ~JumpLists() override;

    QList<Dialer::Entry> matches(const QString &text, int limit) const override;
    QList<JumpThread> threads() const override;
    /// Replaces the lists with a new, linked store and loads it; refreshes the shared contacts
    /// beside it while they have never loaded. Never throws.
    QCoro::Task<> load(QuorvelSession *session, std::optional<QString> lineNumber) override;

    /// The lists of the last load; none before it.
    DialerListsStore *lists() const { return m_lists.get(); }

private:
    QPointer<ContactsStore> m_contacts;
    QPointer<DeviceContacts> m_device;
    QPointer<MessagingStore> m_messaging;
    std::unique_ptr<DialerListsStore, void (*)(DialerListsStore *)> m_lists;
};

} // namespace ostrane
