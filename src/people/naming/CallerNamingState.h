#pragma once

#include "contacts/records/Contact.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace ostrane {

/// Naming one caller's number for everybody on the account: the shared contact saved for the
/// number (looked up again on every change of the store), which naming sheet is open (name
/// the number, or rename that contact), and the removal of the saved name with its question
/// and undo toast. A screen that shows one caller (a call's detail, a voicemail row) makes one
/// with the window's session, contacts store and toasts, and presents its sheets with
/// `CallerNamingSheets`; `CallerContactSection` is the ready-made block. Main thread.
class CallerNamingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session MEMBER m_session NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY inputsChanged)
    /// The caller's number as the host holds it.
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY inputsChanged)
    /// The caller-ID name that came with the call (may be empty).
    Q_PROPERTY(QString callerID READ callerID WRITE setCallerID NOTIFY inputsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    /// A shared contact is saved for the number, and what the section shows of it.
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString contactId READ contactId NOTIFY changed)
    Q_PROPERTY(QString contactName READ contactName NOTIFY changed)
    Q_PROPERTY(QString contactLine READ contactLine NOTIFY changed)
    /// The contact line's parts as it shows them ("Shared contact", "· 3 numbers"): a narrow
    /// card wraps the line between them, never inside one.
    Q_PROPERTY(QStringList contactPieces READ contactPieces NOTIFY changed)
    Q_PROPERTY(QString renameNote READ renameNote NOTIFY changed)
    Q_PROPERTY(QString callerIDLine READ callerIDLine NOTIFY inputsChanged)
    /// The open sheet: "" (none), "name", or "rename-" and the contact's id.
    Q_PROPERTY(QString naming READ naming NOTIFY namingChanged)
    /// The contact the rename sheet renames, while it is open.
    Q_PROPERTY(QString renamingId READ renamingId NOTIFY namingChanged)
    /// The question before the saved name comes off: shown while `removing`.
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(QString removeMessage READ removeMessage NOTIFY removingChanged)
    Q_PROPERTY(QString removeButton READ removeButton NOTIFY removingChanged)

public:
    explicit CallerNamingState(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString callerID() const { return m_callerID; }
    void setCallerID(const QString &callerID);

    bool loaded() const { return m_contacts && m_contacts->loaded(); }
    bool canEdit() const { return m_contacts && m_contacts->canEdit(); }
    bool found() const { return m_contact.has_value(); }
    QString contactId() const { return m_contact ? m_contact->id : QString(); }
    QString contactName() const { return m_contact ? m_contact->name : QString(); }
    QString contactLine() const;
    QStringList contactPieces() const;
    QString renameNote() const;
    QString callerIDLine() const;
    QString naming() const;
    QString renamingId() const { return m_renaming ? m_renaming->id : QString(); }
    bool removing() const { return m_removing.has_value(); }
    QString removeMessage() const;
    QString removeButton() const;

    /// The caller-ID name tidied for showing and prefilling: blanks trimmed, capitals tidied;
    /// empty when it holds no letter (only digits and signs). Pure.
    static QString usableCallerName(const QString &callerID);

    /// The host comes on screen: loads the contacts when they have not loaded yet.
    Q_INVOKABLE void start();
    /// "Name This Number…".
    Q_INVOKABLE void nameNumber();
    /// "Rename…": the saved contact.
    Q_INVOKABLE void rename();
    /// "Remove Saved Name…": asks first.
    Q_INVOKABLE void askRemove();
    /// The question's destructive button: the number comes off the contact it asked about,
    /// through the store's undo window, with an undo toast.
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void closeNaming();
    Q_INVOKABLE void closeRemove();

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void namingChanged();
    void removingChanged();

private:
    void reread();
    /// "Shared contact" and the count of its numbers; none without a contact.
    QStringList contactParts() const;

    QPointer<ContactsStore> m_contacts;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QString m_number;
    QString m_callerID;
    std::optional<Contact> m_contact;
    bool m_namingNumber = false;
    std::optional<Contact> m_renaming;
    std::optional<Contact> m_removing;
};

} // namespace ostrane
