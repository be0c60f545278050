#pragma once

#include "contacts/records/Contact.h"
#include "contacts/records/ContactWords.h"
#include "contacts/store/ContactRemoval.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "people/pane/ContactNumbersModel.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQmlIntegration>

namespace ostrane {

/// The pane of one shared contact: reads the contact from the store on every change (it keeps
/// only the id), and removes numbers or the contact through the store's undo window with an
/// undo toast. Made anew for each chosen contact. Main thread.
class ContactPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY changed)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY changed)
    Q_PROPERTY(ostrane::QuorvelSession *session MEMBER m_session NOTIFY changed)
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString company READ company NOTIFY changed)
    Q_PROPERTY(QString notesText READ notesText NOTIFY changed)
    Q_PROPERTY(QString notesFootnote READ notesFootnote NOTIFY changed)
    Q_PROPERTY(QStringList emails READ emails NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    /// "Move to Another Contact…": editing is on and there is another contact to move to.
    Q_PROPERTY(bool canMove READ canMove NOTIFY changed)
    /// Why editing is off when the last refresh failed ("Offline. Details as of …"); else empty.
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(ostrane::ContactNumbersModel *numbers READ numbers CONSTANT)
    Q_PROPERTY(int numberCount READ numberCount NOTIFY changed)
    /// The numbers that can be called (not short codes), as stored, in order.
    Q_PROPERTY(QStringList dialable READ dialable NOTIFY changed)
    /// What the recent calls' "See all in Calls" searches: the first dialable number's key.
    Q_PROPERTY(QString recentSearch READ recentSearch NOTIFY changed)
    /// The question before a removal that deletes the contact ("" when none is open).
    Q_PROPERTY(QString askTitle READ askTitle NOTIFY askingChanged)
    Q_PROPERTY(QString askMessage READ askMessage NOTIFY askingChanged)
    Q_PROPERTY(QString askButton READ askButton NOTIFY askingChanged)

public:
    explicit ContactPaneState(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString contactId() const { return m_contactId; }
    void setContactId(const QString &id);
    bool exists() const { return m_contact.has_value(); }
    QString name() const { return m_contact ? m_contact->name : QString(); }
    QString company() const;
    QString notesText() const;
    QString notesFootnote() const;
    QStringList emails() const { return m_contact ? m_contact->emails : QStringList(); }
    bool canEdit() const;
    bool canMove() const;
    QString bannerText() const;
    ContactNumbersModel *numbers() const { return m_numbers; }
    int numberCount() const { return m_contact ? int(m_contact->numbers.size()) : 0; }
    QStringList dialable() const;
    QString recentSearch() const;
    QString askTitle() const { return prompt().title; }
    QString askMessage() const { return prompt().message; }
    QString askButton() const;

    /// "Remove Number": one of several goes at once (with undo); the only one asks first.
    Q_INVOKABLE void removeNumber(const QString &numberId);
    /// "Copy Number": the number as stored (no display form, no extension) on the clipboard, with
    /// a toast.
    Q_INVOKABLE void copyNumber(const QString &numberId) const;
    /// "Delete Contact…": asks first.
    Q_INVOKABLE void askDelete();
    /// The question's destructive button.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismissQuestion();
    /// The mail link of an address: "mailto:" with the address percent-encoded, so nothing in
    /// it can add headers or a body to the message. Empty when the text is no plain address.
    Q_INVOKABLE static QUrl mailLink(const QString &address);
    Q_INVOKABLE void openMail(const QString &address) const;

Q_SIGNALS:
    void changed();
    void askingChanged();

private:
    void reread();
    /// The open question's words.
    ContactWords::Prompt prompt() const;
    void schedule(const ContactRemoval &removal, const QString &message);
    const Contact::Number *numberWithId(const QString &numberId) const;

    QPointer<ContactsStore> m_contacts;
    QPointer<MacToasts> m_toasts;
    QPointer<QuorvelSession> m_session;
    QString m_contactId;
    std::optional<Contact> m_contact;
    ContactNumbersModel *m_numbers;
    /// The open question: the number whose removal deletes the contact, or "delete".
    QString m_asking;
};

} // namespace ostrane
