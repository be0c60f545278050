#pragma once

#include "dialer/entries/DialedCall.h"
#include "dialer/entries/DialerEntry.h"
#include "dialer/hints/DialHint.h"
#include "dialer/store/DialerContactsSource.h"
#include "history/handled/HandledTable.h"
#include "history/records/CallOptions.h"
#include "history/waiting/RecentCall.h"

#include "foundation/session/QuorvelSession.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <limits>
#include <optional>

namespace ostrane {

/// The rows beside a dial field: the Recent pane (recent calls, calls dialled from here,
/// callers waiting for a call back), the People pane (coworkers, then ring groups), the match
/// list of a typed text and the directory numbers the dial hint names. One store per screen
/// that shows a dialer, made empty and dropped with it; nothing is written to disk. It loads
/// once (`loaded` is never cleared), at most one history page runs at a time (`loading`), and
/// replies for a token that changed meanwhile are dropped by the session. Main thread.
class DialerListsStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Pane pane READ pane WRITE setPane NOTIFY paneChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    /// The user text of the last failed load; empty when none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool morePages READ morePages NOTIFY morePagesChanged)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY recentsChanged)

public:
    /// The pane shown when nothing is typed; `paneTitle` gives its tab's label.
    enum class Pane { Recent, People };
    Q_ENUM(Pane)

    /// The Recent pane's rows are held to this many.
    static constexpr int maxRecents = 50;
    /// Calls per history page.
    static constexpr int historyPageSize = 30;
    static constexpr qsizetype noLimit = std::numeric_limits<qsizetype>::max();

    explicit DialerListsStore(QObject *parent = nullptr);

    /// "Recent" or "People".
    static QString paneTitle(Pane pane);
    /// The pane of exactly "Recent" or "People".
    static std::optional<Pane> paneFromTitle(const QString &title);

    Pane pane() const { return m_pane; }
    void setPane(Pane pane);
    const QList<Dialer::Entry> &recents() const { return m_recents; }
    const QList<Dialer::Entry> &people() const { return m_people; }
    const QList<Dialer::Entry> &groups() const { return m_groups; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool morePages() const { return m_morePages; }
    const QList<RecentCall> &calls() const { return m_calls; }
    const HandledTable &handled() const { return m_handled; }
    int page() const { return m_page; }
    const QList<Dialer::DialedCall> &dialed() const { return m_dialed; }
    bool loaded() const { return m_loaded; }
    /// The account's time zone (accountZone of the call-history options, read with the first
    /// load), in which the recent calls' times are worded as the Calls screen words them.
    QTimeZone zone() const { return accountZone(m_options); }

    /// Keeps weak links to the contacts the match list reads (either may be null), and follows
    /// their changes.
    void attach(DialerContactsSource *shared, DialerContactsSource *device);

    /// The first load: the directory, the ring groups and the call-history options together, then
    /// the handled marks and history page 1. Does nothing once a load has started. `ownNumber` is the extension of
    /// this computer's calling line, left out of the coworkers. Never throws.
    QCoro::Task<> load(QuorvelSession *session, std::optional<QString> ownNumber);
    /// The next history page, while there are more, nothing else loads and the Recent pane
    /// holds under 50 rows. Never throws.
    QCoro::Task<> loadMore(QuorvelSession *session);
    /// History page 1 read again, so a call that ended meanwhile heads the Recent pane; the
    /// pages read after it are dropped. Nothing before the first load (which reads the page
    /// anyway) and nothing while a page loads: false then, to try again later. Never throws.
    bool refreshRecent(QuorvelSession *session);
    /// Starts load() / loadMore() from QML; the task runs while this store lives.
    Q_INVOKABLE void start(ostrane::QuorvelSession *session, const QString &ownNumber);
    Q_INVOKABLE void more(ostrane::QuorvelSession *session);

    /// A call placed from a dial field: it heads the Recent pane at once.
    Q_INVOKABLE void noteDialed(const QString &number, const QString &name);
    /// The match list of a typed text (at most `limit` rows): address-book contacts, coworkers
    /// and shared contacts, then the recent rows and the ring groups.
    QList<Dialer::Entry> matches(const QString &text, qsizetype limit) const;
    /// The coworkers' extensions (with their notes) and the ring groups' numbers.
    QList<Dialer::Dialable> dialables() const;
    /// Recent rows with callers waiting for a call back.
    int waitingCount() const;

    /// "call-history?who=mine&limit=30&page=<page>".
    static QString historyPath(int page);

Q_SIGNALS:
    void paneChanged();
    void recentsChanged();
    void peopleChanged();
    void groupsChanged();
    void loadingChanged();
    void errorChanged();
    void morePagesChanged();
    void callsChanged();
    void handledChanged();
    void pageChanged();
    void dialedChanged();
    void loadedChanged();
    /// The weak links were set, or the contacts behind them changed; matches may differ.
    void contactsChanged();

private:
    QCoro::Task<> loadPage(QuorvelSession *session, int page);
    QCoro::Task<> reloadFirstPage(QuorvelSession *session);
    void rebuildRecents();
    void setLoading(bool loading);
    void setError(std::optional<QString> error);

    Pane m_pane = Pane::Recent;
    QList<Dialer::Entry> m_recents;
    QList<Dialer::Entry> m_people;
    QList<Dialer::Entry> m_groups;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_morePages = false;
    QList<RecentCall> m_calls;
    HandledTable m_handled;
    std::optional<CallOptions> m_options;
    int m_page = 1;
    QList<Dialer::DialedCall> m_dialed;
    bool m_loaded = false;
    QPointer<DialerContactsSource> m_contacts;
    QPointer<DialerContactsSource> m_device;
};

} // namespace ostrane
