#pragma once

#include "dialer/lists/DialerEntriesModel.h"
#include "dialer/store/DialerListsStore.h"

#include "foundation/session/QuorvelSession.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The state of the list beside a dial field: the matches of the typed text (at most 6), or
/// with nothing typed the chosen pane of the store (recent rows, or coworkers then ring
/// groups), with its notes. The host (the dial field) gives the typed text and the keyboard's
/// pick, and hears `entryCalled`. Main thread.
///
///   DialerListsState { id: lists; store: field.store; session: root.session; text: field.text }
///   DialerLists { state: lists }
class DialerListsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::DialerListsStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The extension of this computer's calling line; empty when there is none.
    Q_PROPERTY(QString ownNumber READ ownNumber WRITE setOwnNumber NOTIFY ownNumberChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The row the keyboard picked in the dial field; -1 for none.
    Q_PROPERTY(int pick READ pick WRITE setPick NOTIFY pickChanged)
    Q_PROPERTY(ostrane::DialerEntriesModel *rows READ rows CONSTANT)
    /// "Recent" or "People".
    Q_PROPERTY(QString pane READ pane NOTIFY notesChanged)
    Q_PROPERTY(QStringList panes READ panes CONSTANT)
    /// The Recent tab's count of waiting callers; empty when none wait.
    Q_PROPERTY(QString recentCount READ recentCount NOTIFY notesChanged)
    /// The note shown instead of an empty list; empty while there are rows.
    Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY notesChanged)
    /// The store's error, shown only under an empty list.
    Q_PROPERTY(QString errorText READ errorText NOTIFY notesChanged)
    /// "Older calls in Call history" shows under the last recent row.
    Q_PROPERTY(bool showsOlderNote READ showsOlderNote NOTIFY notesChanged)
    /// The number a row asked to block (its "Block this caller…"); the host shows the block
    /// confirmation while it is set and clears it when the confirmation closes.
    Q_PROPERTY(QString blocking READ blocking WRITE setBlocking NOTIFY blockingChanged)

public:
    static constexpr int typedLimit = 6;

    explicit DialerListsState(QObject *parent = nullptr);

    DialerListsStore *store() const { return m_store; }
    void setStore(DialerListsStore *store);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    const QString &ownNumber() const { return m_ownNumber; }
    void setOwnNumber(const QString &number);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    int pick() const { return m_pick; }
    void setPick(int pick);
    DialerEntriesModel *rows() { return &m_rows; }

    const QString &blocking() const { return m_blocking; }
    void setBlocking(const QString &number);

    QString pane() const;
    static QStringList panes();
    QString recentCount() const;
    QString emptyNote() const;
    QString errorText() const;
    bool showsOlderNote() const;

    /// The view came on screen: the store's first load (once per store) with the own line, and
    /// `appeared` for the host.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void choosePane(const QString &title);
    /// Calls the entry of that row.
    Q_INVOKABLE void call(int row);
    /// Row `row` came into view: near the end of the Recent pane, the next history page.
    Q_INVOKABLE void rowShown(int row);
    /// Asks to block the number of that row, when the row offers it.
    Q_INVOKABLE void block(int row);
    /// The entry of a row, for hosts in C++.
    std::optional<Dialer::Entry> entryAt(int row) const { return m_rows.entryAt(row); }

Q_SIGNALS:
    void storeChanged();
    void sessionChanged();
    void ownNumberChanged();
    void textChanged();
    void pickChanged();
    void notesChanged();
    void blockingChanged();
    /// The view came on screen (appear): the host reads the contacts the matches draw on.
    void appeared();
    /// A row was called (its call button, a double click or its menu).
    void entryCalled(const ostrane::Dialer::Entry &entry);

private:
    void refresh();

    QPointer<DialerListsStore> m_store;
    QPointer<QuorvelSession> m_session;
    QString m_ownNumber;
    QString m_text;
    int m_pick = -1;
    QString m_blocking;
    DialerEntriesModel m_rows;
};

} // namespace ostrane
