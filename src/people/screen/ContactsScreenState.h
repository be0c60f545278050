#pragma once

#include "contacts/records/ContactSearch.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "people/list/ContactListModel.h"
#include "shell/state/MacShell.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <memory>

namespace ostrane {

/// The Contacts screen's view state: the search, the filtered shared contacts, the chosen
/// contact (a key only: the pane looks the record up again on every change), the section's
/// status line and the stale-data banner. The view makes one with the window's objects each
/// time the section shows. Main thread.
class ContactsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY inputsChanged)
    /// The window's shared store; the state makes one for the session when none is given.
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(ostrane::ContactListModel *list READ list CONSTANT)
    Q_PROPERTY(QString chosenId READ chosenId NOTIFY chosenIdChanged)
    Q_PROPERTY(bool chosenExists READ chosenExists NOTIFY textsChanged)
    /// The chosen contact while the visible list holds it, else empty: the pane is built anew
    /// only when this changes.
    Q_PROPERTY(QString shownContactId READ shownContactId NOTIFY shownContactIdChanged)
    Q_PROPERTY(QString sharedTitle READ sharedTitle NOTIFY textsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY textsChanged)
    Q_PROPERTY(bool failedFirstLoad READ failedFirstLoad NOTIFY textsChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY textsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY textsChanged)

public:
    explicit ContactsScreenState(QObject *parent = nullptr);
    ~ContactsScreenState() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    ContactListModel *list() const { return m_list; }
    QString chosenId() const { return m_chosenId; }
    bool chosenExists() const;
    QString shownContactId() const { return m_shownContactId; }
    QString sharedTitle() const;
    QString statusText() const;
    bool failedFirstLoad() const;
    QString bannerText() const;
    bool canAdd() const;

    /// The screen appears: refresh, and take the shell's pending contact request.
    Q_INVOKABLE void start();
    /// The screen goes away: a removal still in its undo window goes out now.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void choose(const QString &contactId);
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void inputsChanged();
    void queryChanged();
    void chosenIdChanged();
    void textsChanged();
    void shownContactIdChanged();
    /// The chosen contact's row, the first time the list shows it after it was chosen (at once,
    /// or once a load or a search brings it): the view brings it into sight.
    void chosenRowListed(int row);

private:
    void follow();
    /// The store's visible list changed: sort once, then filter.
    void reread();
    void refilter();
    void takeRequest();
    void updateShown();
    void announceChosenRow();

    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QPointer<MacToasts> m_toasts;
    QPointer<ContactsStore> m_contacts;
    /// The store this state made when the window gave none.
    std::unique_ptr<ContactsStore> m_ownStore;
    QList<QMetaObject::Connection> m_connections;
    ContactListModel *m_list;
    QString m_query;
    QString m_chosenId;
    QString m_shownContactId;
    /// The chosen contact's row has not been announced since it was chosen.
    bool m_chosenRowDue = false;
    /// The store's visible list, sorted, as last read: the list's rows point into it.
    std::shared_ptr<const QList<Contact>> m_visible;
    /// What the search reads of the visible contacts.
    ContactSearch m_search;
};

} // namespace ostrane
