#pragma once

#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "mailbox/list/VoicemailDaysModel.h"
#include "playback/player/VoicemailPlayer.h"
#include "shell/state/MacShell.h"
#include "ui/toasts/MacToasts.h"
#include "voicemail/store/VoicemailStore.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The view state of the Voicemail screen: the day groups of the shown messages, the inbox
/// picker, the state note, and the rows' actions (play, mark, call back, block, delete, open or
/// name the caller). It reads the session's voicemail store (or makes one of its own when the
/// window has none) and owns the screen's one player. `start` when the screen shows, `stop`
/// when it goes: playback ends and its file goes, waiting deletions are sent. Main thread.
class VoicemailScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts READ toasts WRITE setToasts NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::DeviceContacts *device READ device WRITE setDevice NOTIFY objectsChanged)
    /// The session's store; one of the screen's own when the window gives none.
    Q_PROPERTY(ostrane::VoicemailStore *store READ store WRITE setStore NOTIFY objectsChanged)
    Q_PROPERTY(ostrane::VoicemailPlayer *player READ player CONSTANT)
    Q_PROPERTY(ostrane::VoicemailDaysModel *days READ days CONSTANT)
    /// {value, title} of "All inboxes" and each inbox; the picker shows with two or more inboxes.
    Q_PROPERTY(QVariantList inboxChoices READ inboxChoices NOTIFY inboxesChanged)
    Q_PROPERTY(bool showsPicker READ showsPicker NOTIFY inboxesChanged)
    Q_PROPERTY(Note note READ note NOTIFY noteChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY noteChanged)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY noteChanged)
    Q_PROPERTY(bool contactsLoaded READ contactsLoaded NOTIFY contactsStateChanged)
    Q_PROPERTY(bool canEditContacts READ canEditContacts NOTIFY contactsStateChanged)
    /// The number the block confirmation asks about; empty when it is closed.
    Q_PROPERTY(QString blocking READ blocking WRITE setBlocking NOTIFY blockingChanged)

public:
    /// What stands above the groups: the load's error, "Loading messages…" on a first load,
    /// "You’re all caught up" when nothing is shown, or nothing.
    enum class Note { None, Error, Loading, Empty };
    Q_ENUM(Note)

    /// How the caller is to be named: a new name for a saved contact, or a name for a number
    /// that no contact holds, or the saved name taken off.
    enum class Naming { Rename, Name, Remove };
    Q_ENUM(Naming)

    explicit VoicemailScreenState(QObject *parent = nullptr);
    ~VoicemailScreenState() override;

    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacToasts *toasts() const { return m_toasts; }
    void setToasts(MacToasts *toasts);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    DeviceContacts *device() const { return m_device; }
    void setDevice(DeviceContacts *device);
    VoicemailStore *store() const;
    void setStore(VoicemailStore *store);
    VoicemailPlayer *player() const { return m_player; }
    VoicemailDaysModel *days() const { return m_days; }

    QVariantList inboxChoices() const;
    bool showsPicker() const;
    Note note() const;
    QString errorText() const;
    bool hasMessages() const;
    bool contactsLoaded() const { return m_contacts && m_contacts->loaded(); }
    bool canEditContacts() const { return m_contacts && m_contacts->canEdit(); }
    QString blocking() const { return m_blocking; }
    void setBlocking(const QString &number);

    /// The screen shows: the messages load, and the shared contacts when not loaded yet.
    Q_INVOKABLE void start();
    /// The screen goes: playback stops (its file goes), waiting deletions and a waiting contact
    /// removal are sent now.
    Q_INVOKABLE void stop();
    /// "Try again".
    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseInbox(const QString &inbox) const;

    /// Plays the message, or pauses and resumes it when it is the player's.
    Q_INVOKABLE void play(const QString &messageId);
    /// A new message is marked heard, any other new again.
    Q_INVOKABLE void mark(const QString &messageId);
    Q_INVOKABLE void callBack(const QString &messageId);
    /// Stops the player first when it holds the message, then deletes with the undo toast.
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void openContact(const QString &contactId);
    /// The naming hook of a row's menu ("Rename…", "Name This Number…", "Remove Saved
    /// Name…"): tells callerNamingRequested, where the caller-naming sheets attach.
    Q_INVOKABLE void requestNaming(const QString &messageId, ostrane::VoicemailScreenState::Naming naming);

    /// The message with that id among the store's; none when it is no longer there.
    std::optional<Voicemail> message(const QString &messageId) const;

Q_SIGNALS:
    void objectsChanged();
    void inboxesChanged();
    void noteChanged();
    void contactsStateChanged();
    void blockingChanged();
    /// A row asks to name its caller: `number` in international form, `callerID` the caller ID
    /// name as received (empty when none), `contactId` the saved contact (empty for `Name`).
    void callerNamingRequested(ostrane::VoicemailScreenState::Naming naming, const QString &number,
                               const QString &callerID, const QString &contactId);

private:
    /// Follows the store, the contacts and the address book: rows, picker and note anew.
    void follow();
    void rebuild();
    VoicemailStore::Notice notice() const;

    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QPointer<MacShell> m_shell;
    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<ContactsStore> m_contacts;
    QPointer<DeviceContacts> m_device;
    QPointer<VoicemailStore> m_store;
    /// The screen's own store, made when the window gives none.
    VoicemailStore *m_ownStore = nullptr;
    VoicemailPlayer *m_player;
    VoicemailDaysModel *m_days;
    QString m_blocking;
    bool m_started = false;
    QList<QMetaObject::Connection> m_following;
};

} // namespace ostrane
