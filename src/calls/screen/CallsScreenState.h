#pragma once

#include "calls/list/CallListModel.h"
#include "calls/strip/WaitingCallersModel.h"

#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "history/store/CallHistoryStore.h"
#include "shell/state/MacShell.h"
#include "transcript/page/TranscriptPageState.h"
#include "ui/toasts/MacToasts.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The view state of the Calls screen (`MacCallsView`): it owns the screen's store, its list
/// and call-back strip, turns the tab, the typed search (after a pause) and the shell's calls
/// requests into the store's query, reloads the first page after every change of the query
/// and refreshes it whenever the call history comes back on screen. It also holds the
/// selection, the number waiting for the block confirmation.
/// Made by the screen's QML with the window's objects; `start()` once it shows. Main thread.
class CallsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY toastsChanged)
    /// The desktop's address book: its names name the callers of the list and the detail pane.
    Q_PROPERTY(ostrane::DeviceContacts *device READ device WRITE setDevice NOTIFY deviceChanged)
    /// The account's shared contacts: a change of them loads the first page again.
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY contactsChanged)
    Q_PROPERTY(ostrane::CallHistoryStore *store READ store CONSTANT)
    Q_PROPERTY(ostrane::CallListModel *calls READ calls CONSTANT)
    Q_PROPERTY(ostrane::WaitingCallersModel *waiting READ waiting CONSTANT)
    /// The search field's text; it reaches the query 0.35 s after the last edit.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    /// The keys of the tabs offered ("all", "mine", "missed" …), in order.
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString selectedTab READ selectedTab NOTIFY tabsChanged)
    /// "37 calls, 1 caller to call back"; empty for none.
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY summaryLineChanged)
    Q_PROPERTY(ListState listState READ listState NOTIFY listStateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listStateChanged)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY listStateChanged)
    /// A further page is loading under the listed calls.
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY listStateChanged)
    /// The id of the call in the detail pane; empty when none. Choosing the call already shown
    /// changes nothing, and reloads of the list keep it.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)
    /// The detail pane's identity: the selected call's id and the count of transcripts deleted,
    /// empty when none is selected. The view makes a fresh pane when, and only when, it changes.
    Q_PROPERTY(QString paneKey READ paneKey NOTIFY paneKeyChanged)
    /// The number whose block confirmation shows; empty when none.
    Q_PROPERTY(QString blocking READ blocking WRITE setBlocking NOTIFY blockingChanged)
    /// The page of one call while it is open (it covers the list); none otherwise.
    Q_PROPERTY(ostrane::TranscriptPageState *reading READ reading NOTIFY readingChanged)
    /// The account's time zone by its identifier.
    Q_PROPERTY(QString zone READ zone NOTIFY zoneChanged)

public:
    /// What the list shows besides its calls: nothing, the error note, the placeholder rows of a
    /// first load, or the empty note of the tab.
    enum class ListState { Calls, Failed, FirstLoad, Empty };
    Q_ENUM(ListState)

    static constexpr int searchPauseMs = 350;

    explicit CallsScreenState(QObject *parent = nullptr);
    ~CallsScreenState() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    DeviceContacts *device() const { return m_device; }
    void setDevice(DeviceContacts *device);
    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    CallHistoryStore *store() const { return m_store; }
    CallListModel *calls() const { return m_calls; }
    WaitingCallersModel *waiting() const { return m_waiting; }

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QStringList tabs() const;
    QString selectedTab() const;
    QString summaryLine() const;
    ListState listState() const;
    QString emptyTitle() const;
    QString emptyLine() const;
    bool loadingMore() const;
    QString selectedId() const { return m_selected ? m_selected->id : QString(); }
    const std::optional<CallRecord> &selected() const { return m_selected; }
    QString paneKey() const;
    QString blocking() const { return m_blocking; }
    void setBlocking(const QString &number);
    QString zone() const { return QString::fromUtf8(m_store->zone().id()); }

    /// The screen shows for the first time: the store's set-up, then any calls request already
    /// posted. Runs once.
    Q_INVOKABLE void start();
    Q_INVOKABLE QString tabTitle(const QString &key) const;
    /// The count beside a tab as text; empty when none is known.
    Q_INVOKABLE QString tabCount(const QString &key) const;
    Q_INVOKABLE void chooseTab(const QString &key);
    /// The first page afresh ("Try again").
    Q_INVOKABLE void retry();
    /// The list made a row for the call of that id (it came into view), or let it go. While
    /// the row of the last loaded call is on show, the next page loads: when the row comes, and
    /// again when a load ends with that call still the last (the row came while another load
    /// ran, or the page added no call not listed already).
    Q_INVOKABLE void rowShown(const QString &callId);
    Q_INVOKABLE void rowGone(const QString &callId);
    /// Opens the call of that id in the detail pane; the call already open stays as it is.
    Q_INVOKABLE void select(const QString &callId);
    Q_INVOKABLE void clearSelection();
    TranscriptPageState *reading() const { return m_reading; }
    /// The business side's name in a transcript: whom the call reached, else the account's
    /// name, else "Us".
    QString businessName(const CallSummary &summary) const;
    /// Opens the page of the selected call (its transcript, summary and recording). From the
    /// narrow window's sheet the selection goes first, and the sheet with it.
    Q_INVOKABLE void openTranscript(bool fromSheet = false);
    /// Leaves the page: its polling and player stop, the recording's file goes.
    Q_INVOKABLE void closeTranscript();
    /// Where downloads of the page go; the desktop's Downloads folder when empty (tests).
    void setDownloadsFolder(const QString &folder) { m_downloadsFolder = folder; }
    /// Calls a number back, named by `name` unless the address book knows it.
    Q_INVOKABLE void callBack(const QString &number, const QString &name);

Q_SIGNALS:
    void sessionChanged();
    void shellChanged();
    void coordinatorChanged();
    void toastsChanged();
    void deviceChanged();
    void contactsChanged();
    void searchChanged();
    void tabsChanged();
    void summaryLineChanged();
    void listStateChanged();
    void selectedChanged();
    void paneKeyChanged();
    void blockingChanged();
    void zoneChanged();
    void readingChanged();

private:
    void applySearch();
    void applyCallsRequest();
    void queryChanged();
    void loadFirstPage();
    /// The next page, when the row of the last loaded call is on show (decided once the
    /// current event is over).
    void loadMoreIfLastShown();
    bool business() const;

    CallHistoryStore *m_store;
    CallListModel *m_calls;
    WaitingCallersModel *m_waiting;
    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<MacToasts> m_toasts;
    QPointer<DeviceContacts> m_device;
    QMetaObject::Connection m_namesConnection;
    QPointer<ContactsStore> m_contacts;
    QMetaObject::Connection m_versionConnection;
    QMetaObject::Connection m_userConnection;
    QMetaObject::Connection m_requestConnection;
    QMetaObject::Connection m_showsConnection;
    QTimer m_searchPause;
    QString m_search;
    std::optional<CallRecord> m_selected;
    int m_transcripts = 0;
    QString m_blocking;
    /// The calls whose rows the list has made, each with its number of rows (a row on its way
    /// out may still be there when its call's new row comes).
    QHash<QString, int> m_shownRows;
    /// loadMoreIfLastShown() has a decision on its way.
    bool m_moreAsked = false;
    QPointer<TranscriptPageState> m_reading;
    QString m_downloadsFolder;
    bool m_started = false;
    /// The token of the last calls request applied: each request acts once.
    QUuid m_appliedRequest;
};

} // namespace ostrane
