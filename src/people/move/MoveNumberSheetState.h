#pragma once

#include "contacts/records/Contact.h"
#include "contacts/store/ContactsStore.h"
#include "people/choice/ContactChoiceModel.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <optional>

namespace ostrane {

/// The sheet that moves one number of a shared contact to another one: the other contacts to
/// choose from (with a search from eight contacts on), and the move itself, which waits in
/// the store's undo window while the toast offers Undo. Moving a contact's only number deletes
/// that contact, which the sheet says before and after. Made anew for every presentation.
/// Main thread.
class MoveNumberSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY inputsChanged)
    /// The contact that holds the number, and the number: read from the store once, when both
    /// are set.
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY inputsChanged)
    Q_PROPERTY(QString numberId READ numberId WRITE setNumberId NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString intro READ intro NOTIFY inputsChanged)
    /// The number is the contact's only one: moving it deletes the contact.
    Q_PROPERTY(bool onlyNumber READ onlyNumber NOTIFY inputsChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY inputsChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY inputsChanged)
    Q_PROPERTY(bool showsSearch READ showsSearch NOTIFY listChanged)
    Q_PROPERTY(QString find READ find WRITE setFind NOTIFY listChanged)
    Q_PROPERTY(QString chosen READ chosen NOTIFY listChanged)
    Q_PROPERTY(ostrane::ContactChoiceModel *candidates READ candidates CONSTANT)

public:
    /// From this many visible contacts on (the source counts), the sheet offers a search.
    static constexpr int kSearchFrom = 8;

    explicit MoveNumberSheetState(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString contactId() const { return m_contactId; }
    void setContactId(const QString &id);
    QString numberId() const { return m_numberId; }
    void setNumberId(const QString &id);
    QString title() const;
    QString intro() const;
    bool onlyNumber() const { return m_contact && m_contact->numbers.size() == 1; }
    QString warning() const;
    QString confirmTitle() const;
    bool showsSearch() const { return m_visibleCount >= kSearchFrom; }
    QString find() const { return m_find; }
    void setFind(const QString &find);
    QString chosen() const { return m_chosen; }
    ContactChoiceModel *candidates() const { return m_candidates; }

    Q_INVOKABLE void choose(const QString &contactId);
    /// The confirm button: schedules the move against the chosen contact as the store holds
    /// it now; nothing happens when that contact is gone.
    Q_INVOKABLE void move();

Q_SIGNALS:
    void inputsChanged();
    void listChanged();
    /// The move is scheduled: the sheet closes.
    void done();
    /// The move deletes the source contact: the screen shows the target instead.
    void moved(const QString &targetId);

private:
    void take();
    void relist();

    QPointer<ContactsStore> m_contacts;
    QPointer<MacToasts> m_toasts;
    QString m_contactId;
    QString m_numberId;
    std::optional<Contact> m_contact;
    std::optional<Contact::Number> m_number;
    QString m_find;
    QString m_chosen;
    int m_visibleCount = 0;
    ContactChoiceModel *m_candidates;
};

} // namespace ostrane
