#pragma once

#include "contacts/records/Contact.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <optional>

namespace ostrane {

/// The rename sheet of a caller's shared contact: one name for every number of it, for
/// everybody on the account. It keeps the contact as it was when the sheet opened and sends
/// that revision; after a refusal because someone saved the contact first, a second try sends
/// the server's revision. Success closes the sheet and shows a toast whose Undo restores the
/// former name. Made anew for every presentation. Main thread.
class RenameSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session MEMBER m_session NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY inputsChanged)
    /// The contact renamed: read from the store once, when set.
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString note READ note NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY stateChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)

public:
    explicit RenameSheetState(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString contactId() const { return m_original ? m_original->id : m_contactId; }
    void setContactId(const QString &id);
    QString title() const;
    QString note() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString failure() const { return m_failure; }
    bool saving() const { return m_saving; }
    bool canSave() const;

    Q_INVOKABLE void save();

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();
    /// The rename went through: the sheet closes.
    void done();

private:
    void take();
    /// The rename and its toast.
    QCoro::Task<> send();

    QPointer<ContactsStore> m_contacts;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QString m_contactId;
    /// The contact as the sheet opened on it (its name is the former name).
    std::optional<Contact> m_original;
    /// What a save is sent against: the original, or the server's copy after a stale refusal.
    std::optional<Contact> m_base;
    QString m_name;
    QString m_failure;
    bool m_saving = false;
};

} // namespace ostrane
