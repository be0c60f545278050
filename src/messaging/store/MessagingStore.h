#pragma once

#include "calling/timing/SyncScheduler.h"
#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/records/KeptNewText.h"
#include "messaging/records/MessageImage.h"
#include "messaging/records/MessageThread.h"
#include "messaging/records/MessagingNumber.h"
#include "messaging/records/MessagingView.h"
#include "messaging/records/ThreadPage.h"
#include "messaging/store/KeptReplies.h"
#include "messaging/store/ReplyDrafts.h"
#include "messaging/store/SavedReplies.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <QtQmlIntegration>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

/// The texting state of the signed-in company account: its messaging numbers and unread
/// total, the thread list with its filter, number and search, the open thread with its earlier
/// pages, busy flags and error lines; beside them it owns the unsent reply of each thread
/// (`drafts`) and the account's saved replies (`savedReplies`). One store lives
/// for the whole run; `start` binds it to a session and `reset` returns it to the signed-out
/// state. A started store refreshes at once, then every 5 s while the Messages screen shows and
/// every 30 s otherwise; realtime hints add at most one refresh per 4.5 s. New inbound texts
/// reach `onNewText` once per new inbound time.
///
/// Every result that arrives after a wait is applied only while the store's generation (a UUID
/// replaced by every reset) and the inputs it depends on are unchanged; a stale result changes
/// nothing. Operations that find no session (or no signed-in user, whose tenant every path
/// needs) send nothing and report nothing. Main thread.
class MessagingStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(int unread READ unreadCount NOTIFY unreadChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingThread READ loadingThread NOTIFY loadingThreadChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString threadError READ threadErrorText NOTIFY threadErrorChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    using NewTextHandler = std::function<void(const ThreadSummary &)>;
    /// Seconds on a clock that keeps counting while the computer sleeps.
    using MonotonicClock = std::function<double()>;

    /// Seconds between refreshes while the Messages screen shows, and otherwise.
    static constexpr double kShowingPollSeconds = 5;
    static constexpr double kHiddenPollSeconds = 30;
    /// Hinted refreshes begin at least this far apart.
    static constexpr double kHintSpacingSeconds = 4.5;

    /// `active`: whether messaging may poll and follow hints (the application passes true).
    /// Empty scheduler and clock: the main run loop's and the boot-time clock.
    explicit MessagingStore(bool active = true, std::shared_ptr<SyncScheduler> scheduler = {},
                            MonotonicClock clock = {}, QObject *parent = nullptr);
    ~MessagingStore() override;

    // ---- state ---------------------------------------------------------------------------

    const QList<MessagingNumber> &numbers() const { return m_numbers; }
    qint64 unread() const { return m_unread; }
    int unreadCount() const { return int(std::clamp<qint64>(m_unread, 0, INT_MAX)); }
    const QList<ThreadSummary> &threads() const { return m_threads; }
    const std::optional<ThreadCounts> &counts() const { return m_counts; }
    const QList<MessagingPerson> &assignees() const { return m_assignees; }
    const std::optional<MessageThread> &thread() const { return m_thread; }
    const QList<Message> &older() const { return m_older; }
    bool loading() const { return m_loading; }
    bool loadingThread() const { return m_loadingThread; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const std::optional<QString> &threadError() const { return m_threadError; }
    QString threadErrorText() const { return m_threadError.value_or(QString()); }
    bool sending() const { return m_sending; }
    MessagingView view() const { return m_view; }
    const std::optional<QString> &numberID() const { return m_numberID; }
    const QString &search() const { return m_search; }
    bool showing() const { return m_showing; }
    bool active() const { return m_active; }
    /// The application is the active one (its window in front); read marks wait for it.
    bool inFront() const { return m_inFront; }
    const std::optional<QString> &threadID() const { return m_threadID; }
    const QTimeZone &zone() const { return m_zone; }
    QuorvelSession *session() const { return m_session; }
    bool primed() const { return m_primed; }
    const std::optional<QString> &markedUpTo() const { return m_markedUpTo; }
    /// A polling loop runs (it does only while polling is enabled and the store is active).
    bool polling() const { return m_polling; }
    const QUuid &generation() const { return m_generation; }
    const QSet<QString> &reading() const { return m_reading; }
    const std::optional<bool> &hasOlder() const { return m_hasOlder; }
    /// A hinted refresh is waiting to begin.
    bool hintPending() const { return m_hintPending; }

    void setView(MessagingView view);
    void setNumberID(std::optional<QString> numberID);
    void setSearch(const QString &search);
    /// True from the Messages screen while it shows; turning true (active, polling enabled)
    /// restarts the polling loop, so a refresh runs at once.
    void setShowing(bool showing);
    /// The thread pane's thread.
    void setVisibleThreadID(std::optional<QString> id);
    /// Turning true starts the polling loop (when enabled); any other change stops it.
    void setActive(bool active);
    /// The application came to the front or left it; coming to the front marks the thread on
    /// screen read.
    void setInFront(bool inFront);
    /// Called once for each thread found with a new inbound text.
    void setOnNewText(NewTextHandler handler) { m_onNewText = std::move(handler); }

    /// The search text trimmed, when it has three characters or more.
    std::optional<QString> effectiveSearch() const;
    /// "tenants/" + the signed-in user's tenant id + "/messaging/" + subPath; none without a
    /// session or a signed-in user (nothing is sent then).
    std::optional<QString> messagingPath(const QString &subPath) const;
    /// The thread is in front of the person: the application is active and in front, the
    /// Messages screen shows, and the pane shows that thread, open and loaded.
    bool isOnScreen(const QString &threadId) const;
    /// The signed-in user's id, when there is one.
    std::optional<QString> myUserID() const;
    /// The numbers that can send, in the store's order.
    QList<MessagingNumber> textingNumbers() const;
    /// Whether "Show earlier" can fetch a page: `hasOlder` when known, else whether the open
    /// thread has a cursor.
    bool canLoadOlder() const;
    /// The open thread's texts followed by the earlier pages' texts.
    QList<Message> loadedMessages() const;

    // ---- replies and saved replies, emptied by reset --------------------------------------

    /// The unsent reply of each thread: what `sendReply` sends.
    ReplyDrafts &drafts() { return m_drafts; }
    const ReplyDrafts &drafts() const { return m_drafts; }
    SavedReplies &savedReplies() { return m_savedReplies; }
    const SavedReplies &savedReplies() const { return m_savedReplies; }

    // ---- lifecycle -------------------------------------------------------------------------

    /// Resets, binds the session, puts back the replies kept for its user at the end of the last
    /// run, enables polling and, while active, starts the loop.
    void start(QuorvelSession *session);
    /// Where unsent replies outlive the run; none (the default): nowhere.
    void setKeptReplies(std::shared_ptr<const KeptReplies> kept);
    /// The app ends: every reply on its way, tried or put back and still unsent is kept for the
    /// signed-in user's next run. How many were kept.
    int keepUnsent();
    /// Where new conversations' first texts on their way at quit outlive the run; none (the
    /// default): nowhere.
    void setKeptNewTexts(std::shared_ptr<const KeptRecords<KeptNewText>> kept);
    /// The app ends: the new texts on their way are kept beside those kept before, for the
    /// signed-in user's next run. How many are kept.
    int keepNewTextsOut();
    /// The first new text the last run could not send and that is not on its way again; it goes
    /// from the disk once sent.
    std::optional<KeptNewText> keptNewText() const;
    /// The signed-out state: every list, draft, flag and task gone, a new generation. The
    /// filter, `showing`, `active`, `inFront` and `onNewText` stay.
    void reset();
    /// Replaces the polling loop with one that refreshes at once.
    void startPolling();
    /// The realtime channel says messaging changed: one refresh, coalesced.
    void hintRefresh();
    /// Records the inbound times of the summaries and marks the store primed.
    void primeSeen(const QList<ThreadSummary> &summaries);

    // ---- loads (never throw) -----------------------------------------------------------------

    /// The unread check (new texts), the numbers, and while the screen shows the assignees, the
    /// account's time zone, the list and the open thread.
    QCoro::Task<> refresh();
    /// The thread list for the filter, number and search text.
    QCoro::Task<> loadThreads();
    /// The open thread, then its read mark.
    QCoro::Task<> loadThread();
    /// Opens a thread (the open one is reloaded), or with none closes the open thread.
    QCoro::Task<> openThread(std::optional<QString> threadId);
    /// Marks the open thread read up to its latest inbound text while it is on screen.
    QCoro::Task<> markRead();
    /// The next page of earlier texts of the open thread.
    QCoro::Task<> loadOlder();

    // ---- changes (throw the request's error; change nothing before the server agreed) -----

    /// Status ("open", "done") and/or assignee (a user id, or none to unassign) of the open
    /// thread; an outer none leaves that field alone.
    QCoro::Task<> setStatus(std::optional<QString> status, std::optional<std::optional<QString>> assignee);
    /// One request per thread, one after the other; the ids whose request failed.
    QCoro::Task<QStringList> setStatusMany(QStringList threadIds, std::optional<QString> status,
                                           std::optional<std::optional<QString>> assignee);
    QCoro::Task<> setPinned(QString threadId, bool pinned);
    /// Deletes threads one after the other; the ids whose request failed.
    QCoro::Task<QStringList> deleteMany(QStringList threadIds);
    QCoro::Task<> deleteNote(QString noteId);
    QCoro::Task<> deleteText(QString messageId);
    QCoro::Task<> deleteThread(QString threadId);
    /// Blocks or unblocks the number on the account's blocked list. Unblocking removes every
    /// entry of the same number (written in any form); false when no entry had it.
    QCoro::Task<bool> setBlocked(QString number, bool blocked);

    // ---- sending ---------------------------------------------------------------------------

    /// The open thread's reply as its draft holds it (text and images, multipart), under the
    /// draft's idempotency key; none from the number leaves the choice to the server. A blank
    /// draft sends nothing. The draft goes once the server accepted it, even when another thread
    /// is open by then; a failed send keeps it and its key for the next press.
    QCoro::Task<> sendReply(std::optional<QString> fromNumberID);
    /// A new conversation to `to` (E.164), the text of the New message sheet's draft `draftId`;
    /// ends in the thread of the text. Kept at quit while on its way.
    QCoro::Task<> sendNew(QString to, QString body, QString fromNumberID, QString key, QString draftId);
    /// A team note on the open thread.
    QCoro::Task<> addNote(QString text);
    /// The bytes of one attachment (at most MessageImages::kMaxAttachmentBytes). Without a
    /// session: APIError 401.
    QCoro::Task<QByteArray> loadMedia(QString mediaId);

Q_SIGNALS:
    void numbersChanged();
    void unreadChanged();
    void threadsChanged();
    void countsChanged();
    void assigneesChanged();
    void threadChanged();
    void olderChanged();
    void loadingChanged();
    void loadingThreadChanged();
    void errorChanged();
    void threadErrorChanged();
    void sendingChanged();
    void viewChanged();
    void numberIDChanged();
    void searchChanged();
    void showingChanged();
    void visibleThreadIDChanged();
    void activeChanged();
    void inFrontChanged();
    void threadIDChanged();
    void zoneChanged();

private:
    /// What a thread-list load depends on besides the generation.
    struct ListInputs {
        MessagingView view;
        std::optional<QString> numberID;
        std::optional<QString> search;
        bool operator==(const ListInputs &) const = default;
    };
    ListInputs listInputs() const;

    void setNumbers(QList<MessagingNumber> numbers);
    void setUnread(qint64 unread);
    void setThreads(QList<ThreadSummary> threads);
    void setCounts(std::optional<ThreadCounts> counts);
    void setAssignees(QList<MessagingPerson> assignees);
    void setThread(std::optional<MessageThread> thread);
    void setOlder(QList<Message> older);
    void setLoading(bool loading);
    void setLoadingThread(bool loading);
    void setError(std::optional<QString> error);
    void setThreadError(std::optional<QString> error);
    void setSending(bool sending);
    void setThreadID(std::optional<QString> id);
    void setZone(const QTimeZone &zone);

    void stopPolling();
    void pollPass(quint64 run);
    /// A refresh step may apply its result.
    bool refreshCurrent(const QUuid &generation) const;
    /// The unread check: new inbound texts to `onNewText`, then primeSeen.
    void announceNewTexts(const QList<ThreadSummary> &unreadPage);

    /// One request to a messaging sub-path; the reply body undecoded. The path must exist.
    QCoro::Task<QByteArray> send(QString path, QString method, std::optional<JSONObject> body = std::nullopt,
                                 std::optional<MultipartForm> form = std::nullopt, QMap<QString, QString> headers = {},
                                 std::optional<qint64> maxReplyBytes = std::nullopt);
    /// Sends to a messaging sub-path without a body; false when no session could send it.
    QCoro::Task<bool> sendIfSignedIn(QString subPath, QString method);
    /// Posts a text form with `sending` set for its request (cleared on a failure of the same
    /// generation); the stored text when the reply could be read. A 2xx reply that cannot be
    /// read still means the server took the text: it is reported as none, not as a failure.
    QCoro::Task<std::optional<Message>> postText(QString path, MultipartForm form, QString key);
    /// Drops the kept new text of that draft, which the server has now.
    void forgetKeptNewText(const QString &draftId);
    /// One status PATCH of a thread: the server's summary.
    QCoro::Task<ThreadSummary> patchThread(QString threadId, std::optional<QString> status,
                                           std::optional<std::optional<QString>> assignee);

    std::shared_ptr<SyncScheduler> m_scheduler;
    MonotonicClock m_clock;

    QList<MessagingNumber> m_numbers;
    qint64 m_unread = 0;
    QList<ThreadSummary> m_threads;
    std::optional<ThreadCounts> m_counts;
    QList<MessagingPerson> m_assignees;
    std::optional<MessageThread> m_thread;
    QList<Message> m_older;
    bool m_loading = false;
    bool m_loadingThread = false;
    std::optional<QString> m_error;
    std::optional<QString> m_threadError;
    bool m_sending = false;
    MessagingView m_view = MessagingView::open;
    std::optional<QString> m_numberID;
    QString m_search;
    bool m_showing = false;
    std::optional<QString> m_visibleThreadID;
    bool m_active = true;
    bool m_inFront = true;
    ReplyDrafts m_drafts;
    std::shared_ptr<const KeptReplies> m_kept;
    std::shared_ptr<const KeptRecords<KeptNewText>> m_keptNewTexts;
    /// The new texts on their way, in the order sent.
    QList<KeptNewText> m_newTextsOut;
    SavedReplies m_savedReplies;
    NewTextHandler m_onNewText;
    std::optional<QString> m_threadID;
    QTimeZone m_zone;
    QPointer<QuorvelSession> m_session;
    bool m_zoneRead = false;
    QHash<QString, QString> m_seenInbound;
    bool m_primed = false;
    std::optional<QString> m_markedUpTo;
    bool m_pollingEnabled = false;
    bool m_polling = false;
    quint64 m_pollRun = 0;
    std::unique_ptr<SyncTimer> m_pollTimer;
    QUuid m_generation = QUuid::createUuid();
    QSet<QString> m_reading;
    std::optional<QString> m_olderCursor;
    std::optional<bool> m_hasOlder;
    bool m_hintPending = false;
    std::unique_ptr<SyncTimer> m_hintTimer;
    std::optional<double> m_lastHinted;
};

} // namespace ostrane
