#pragma once

#include "calling/timing/SyncScheduler.h"
#include "calling/timing/UndoWindow.h"
#include "contacts/records/Contact.h"
#include "contacts/records/ContactDraft.h"
#include "contacts/records/KeptContactEdit.h"
#include "contacts/store/ContactCreation.h"
#include "contacts/store/ContactRemoval.h"
#include "dialer/store/DialerContactsSource.h"
#include "foundation/core/FailureReport.h"
#include "foundation/records/DirectoryEntry.h"
#include "platform/files/KeptRecords.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQmlIntegration>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class QuorvelSession;

/// The account's shared contacts and its coworker directory, for one signed-in session: the
/// main window makes one and every screen that shows contacts reads it. Everything is kept in
/// memory; when the server cannot be reached the last list stays, with the time it arrived.
/// Deleting a contact, removing a number and moving one wait six seconds in an undo window
/// first; meanwhile the visible list shows them done. When another identity signs in the store
/// starts afresh for it, and answers for an earlier identity are dropped. The dialer's match list reads the visible
/// contacts' numbers through it. Main thread.
class ContactsStore : public DialerContactsSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window for the signed-in session")
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString refreshError READ refreshErrorText NOTIFY refreshErrorChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QDateTime savedAt READ savedAtValue NOTIFY savedAtChanged)
    Q_PROPERTY(bool coworkersFailed READ coworkersFailed NOTIFY coworkersFailedChanged)
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged)

public:
    /// The undo window of a removal, in seconds.
    static constexpr double kUndoSeconds = kUndoWindowSeconds;

    explicit ContactsStore(QuorvelSession *session, std::shared_ptr<SyncScheduler> scheduler = {},
                           QObject *parent = nullptr);
    ~ContactsStore() override;

    // ---- state ---------------------------------------------------------------------------

    const QList<Contact> &saved() const { return m_saved; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString> &refreshError() const { return m_refreshError; }
    QString refreshErrorText() const { return m_refreshError.value_or(QString()); }
    bool offline() const { return m_offline; }
    const std::optional<QDateTime> &savedAt() const { return m_savedAt; }
    QDateTime savedAtValue() const { return m_savedAt.value_or(QDateTime()); }
    const std::optional<QList<DirectoryEntry>> &coworkers() const { return m_coworkers; }
    bool coworkersFailed() const { return m_coworkersFailed; }
    int version() const { return m_version; }
    /// The removal inside its undo window; none when none waits.
    std::optional<ContactRemoval> waiting() const;
    /// The removals whose requests are under way, each until its own answer arrives.
    const QList<ContactRemoval> &sending() const { return m_sending; }
    /// A create or a change (an edit, a rename, an added number) is on its way.
    bool changing() const { return m_changesRunning > 0; }

    /// What the screens list: the saved contacts with the waiting and sending removals done,
    /// sorted by name.
    QList<Contact> visibleContacts() const;
    std::optional<Contact> contactWithID(const QString &id) const;
    /// Loaded, the last refresh succeeded, and a user other than a partner is signed in.
    bool canEdit() const;
    /// The signed-in account has the hosted phone system, and so a directory.
    bool showsCoworkers() const;
    /// A row per number of the visible contacts, short codes left out.
    QList<Dialer::Entry> dialerCandidates() const override;

    void setSaved(QList<Contact> saved);
    void setLoaded(bool loaded);
    void setRefreshError(std::optional<QString> error);
    void setOffline(bool offline);
    void setSavedAt(std::optional<QDateTime> at);
    void setCoworkers(std::optional<QList<DirectoryEntry>> coworkers);
    void setCoworkersFailed(bool failed);
    void setVersion(int version);

    // ---- loads and changes ------------------------------------------------------------------

    /// Loads the contacts (and the directory, the first time); never throws.
    QCoro::Task<> refresh();
    QCoro::Task<> loadCoworkers();
    QCoro::Task<Contact> create(ContactDraft draft);
    /// Creates the contact of a draft once, however often it is sent: after a send whose answer
    /// was lost, the contacts are read first, and the contact that send saved is the answer
    /// (updated to the draft when it changed since). `creation` is the draft's record of its
    /// sends. A failed read is passed on, and nothing is sent then.
    QCoro::Task<Contact> createOnce(ContactDraft draft, std::shared_ptr<ContactCreation> creation);
    QCoro::Task<Contact> update(Contact contact, ContactDraft draft);

    // ---- edits kept for the next run ----------------------------------------------------

    /// Where an editor's save still unanswered at quit is kept for the next run.
    void setKeptEdits(std::shared_ptr<const KeptRecords<KeptContactEdit>> kept);
    /// The editor's save of that contact (empty: the first of the new ones) that the last run
    /// could not finish and that is not on its way again; once saved, it goes from the disk.
    std::optional<KeptContactEdit> keptEdit(const QString &contactId) const;
    /// Drops that kept save, which needs no offer.
    void forgetKeptEdit(const KeptContactEdit &forgotten);
    /// For quitting: keeps the editors' saves still under way beside those kept before; how
    /// many it keeps.
    int keepUnsent();
    QCoro::Task<Contact> rename(Contact contact, QString name);
    QCoro::Task<Contact> addNumber(Contact contact, QString number, std::optional<QString> label);
    /// Puts an answer of the server into `saved` (in place of the contact of its id, or last).
    void remember(const Contact &contact);
    void forget(const QString &id);

    /// The application turned away (a removal still in its window goes out now) or came back
    /// (the contacts are read again, once they have loaded). Called on every change of the
    /// application's state.
    void followApplication(Qt::ApplicationState state);

    // ---- removals ------------------------------------------------------------------------

    /// Starts a removal's undo window; a removal still waiting goes out at once.
    void scheduleRemoval(ContactRemoval removal, FailureReport failed = {});
    /// Sends the waiting removal now. False when none was waiting or it was dropped because
    /// the session changed.
    bool sendWaitingRemoval();
    /// Withdraws the waiting removal; false when none was waiting (it went out already).
    bool undoRemoval();
    /// Sends one removal and folds the answer in; never throws: failures go to `failed`.
    QCoro::Task<> sendRemoval(ContactRemoval removal, FailureReport failed);
    /// Sends the waiting removal and waits for every removal under way: for sign-out and quit,
    /// which would otherwise lose a removal still inside its window.
    QCoro::Task<> flushRemovals();

Q_SIGNALS:
    void savedChanged();
    void loadedChanged();
    void refreshErrorChanged();
    void offlineChanged();
    void savedAtChanged();
    void coworkersChanged();
    void coworkersFailedChanged();
    void versionChanged();
    void canEditChanged();
    /// The visible list may have changed (saved, waiting or sending).
    void visibleChanged();
    void waitingChanged();
    void sendingChanged();
    void changingChanged();

private:
    bool sameSession() const;
    /// Still the session the work started in: the same identity, and no reset since.
    bool current(quint64 epoch) const { return sameSession() && epoch == m_epoch; }
    /// Another identity signed in (or out): everything of the one before goes, a removal still
    /// waiting included (sign-out sends it first), and answers still on their way are dropped.
    void reset();
    /// A removal whose window ended or was cut short: it goes out unless the session changed
    /// meanwhile. False when dropped.
    bool startSending(ContactRemoval removal, FailureReport failed);
    void setSending(QList<ContactRemoval> sending);
    void backgroundRefresh();
    /// After a refused change: folds in the server's copy, reloads after a 404.
    QCoro::Task<> absorbRefusal(std::exception_ptr error, quint64 epoch);
    QCoro::Task<Contact> change(QString path, QString method, JSONObject body);
    /// One create or change request, counted in `changing` until its answer.
    QCoro::Task<Contact> changeRequest(QPointer<QuorvelSession> session, QString path, QString method, JSONObject body);
    QCoro::Task<Contact> createOnceSent(ContactDraft draft, std::shared_ptr<ContactCreation> creation);
    /// An editor's save: `edit` is kept at quit until `save` ends, and goes from the disk once
    /// saved.
    QCoro::Task<Contact> keptUntilSaved(KeptContactEdit edit, QCoro::Task<Contact> save);

    QPointer<QuorvelSession> m_session;
    QUuid m_identity;
    /// Counts the resets; work compares the count it started with.
    quint64 m_epoch = 0;
    std::shared_ptr<SyncScheduler> m_scheduler;

    QList<Contact> m_saved;
    bool m_loaded = false;
    std::optional<QString> m_refreshError;
    bool m_offline = false;
    std::optional<QDateTime> m_savedAt;
    std::optional<QList<DirectoryEntry>> m_coworkers;
    bool m_coworkersFailed = false;
    int m_version = 0;
    quint64 m_reads = 0;
    bool m_lastCanEdit = false;

    /// A removal waiting, with what reports its failure. One at a time: a second one sends the
    /// first at once.
    struct WaitingRemoval {
        ContactRemoval removal;
        FailureReport failed;
    };
    static inline const QString kWaitingKey = QStringLiteral("removal");
    UndoWindow<WaitingRemoval> m_window;
    QList<ContactRemoval> m_sending;
    /// Sends under way, so a flush can wait for them.
    int m_sendsRunning = 0;
    /// Creates and changes under way, so quitting can wait for them.
    int m_changesRunning = 0;
    std::shared_ptr<const KeptRecords<KeptContactEdit>> m_kept;
    /// The editors' saves under way, by a number of their own, kept if the app quits first.
    QMap<quint64, KeptContactEdit> m_editsOut;
    quint64 m_editsSent = 0;
};

} // namespace ostrane
