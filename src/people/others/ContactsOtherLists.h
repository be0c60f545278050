#pragma once

#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/records/DirectoryEntry.h"
#include "foundation/session/QuorvelSession.h"
#include "people/others/PersonListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

namespace ostrane {

/// The Contacts screen's two lists beside the shared contacts: the coworkers of the directory
/// and the people of the desktop's address book, each filtered by the screen's search, with
/// what their sections show (the failure row, the turn-on card, the one-line states). Main
/// thread.
class ContactsOtherLists : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::DeviceContacts *device READ device WRITE setDevice NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::PersonListModel *coworkers READ coworkers CONSTANT)
    Q_PROPERTY(ostrane::PersonListModel *people READ people CONSTANT)
    Q_PROPERTY(bool showsCoworkers READ showsCoworkers NOTIFY changed)
    /// The directory never loaded and its load failed: "Coworkers couldn’t be loaded."
    Q_PROPERTY(bool coworkersFailed READ coworkersFailed NOTIFY changed)
    /// What the address-book section shows: Card (the turn-on card), Unavailable, Reading,
    /// Empty ("No contacts with a phone number."), NoMatch or List.
    Q_PROPERTY(Content deviceContent READ deviceContent NOTIFY changed)
    /// The section's one-line state (Unavailable, Reading, Empty, NoMatch); empty otherwise.
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY changed)
    Q_PROPERTY(QString smallPrint READ smallPrint NOTIFY changed)
    Q_PROPERTY(QString turnOnLine READ turnOnLine NOTIFY changed)

public:
    enum class Content { Card, Unavailable, Reading, Empty, NoMatch, List };
    Q_ENUM(Content)

    explicit ContactsOtherLists(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    DeviceContacts *device() const { return m_device; }
    void setDevice(DeviceContacts *device);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    PersonListModel *coworkers() const { return m_coworkers; }
    PersonListModel *people() const { return m_people; }
    bool showsCoworkers() const;
    bool coworkersFailed() const;
    Content deviceContent() const;
    QString deviceLine() const;
    QString smallPrint() const;
    QString turnOnLine() const;

    /// The directory's entries with a number, named ("Ext " and the number without a display
    /// name) and sorted by name, case-insensitively and stably. Pure.
    static QList<PersonListRow> coworkerRows(const QList<DirectoryEntry> &entries);
    /// The query's digits, in order. Pure.
    static QString queryDigits(const QString &lowered);

    /// "Try again" of the coworkers' failure row.
    Q_INVOKABLE void retryCoworkers();

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void refilter();

    QPointer<ContactsStore> m_contacts;
    QPointer<DeviceContacts> m_device;
    QPointer<QuorvelSession> m_session;
    QList<QMetaObject::Connection> m_connections;
    QString m_query;
    PersonListModel *m_coworkers;
    PersonListModel *m_people;
};

} // namespace ostrane
