#pragma once

#include "calling/timing/UndoWindow.h"
#include "foundation/records/Voicemail.h"
#include "foundation/records/VoicemailInbox.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class QuorvelSession;
struct QuorvelUser;
class SyncScheduler;

/// The voicemail of the inboxes the signed-in user may read: the inboxes, their messages, the
/// inbox chosen on the Voicemail screen, the company's time zone and the deletions still inside
/// their undo window. One per signed-in session (made by the delegate, cleared at every change
/// of the signed-in state); the Voicemail screen loads it each time it shows. Nothing is kept
/// on disk. Main thread.
///
/// Marking is optimistic and undone on failure. A deletion leaves the list at once and is sent
/// when its undo window ends; the path is fixed when the user deletes, so a later change of the
/// signed-in account never redirects it. Once sent, a deletion can no longer be undone.
class VoicemailStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per signed-in session, made by the application")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The user text of the last failed load; empty when none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    /// The chosen inbox's id; empty for all inboxes.
    Q_PROPERTY(QString inbox READ inbox WRITE setInbox NOTIFY inboxChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)

public:
    /// Shows a toast: its text, whether it is an error, and an undo action or none.
    using Notice = std::function<void(const QString &, bool, std::function<QCoro::Task<>()>)>;

    /// The undo window of a deletion, in seconds.
    static constexpr double kUndoSeconds = kUndoWindowSeconds;

    /// scheduler: the timers of the undo windows (the main thread's when empty).
    explicit VoicemailStore(std::shared_ptr<SyncScheduler> scheduler = {}, QObject *parent = nullptr);
    ~VoicemailStore() override;

    // ---- state -------------------------------------------------------------------------------

    const QList<VoicemailInbox> &inboxes() const { return m_inboxes; }
    const QList<Voicemail> &messages() const { return m_messages; }
    int messageCount() const { return int(m_messages.size()); }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString inbox() const { return m_inbox; }
    void setInbox(const QString &inbox);
    const QTimeZone &zone() const { return m_zone; }
    /// The ids of the deletions inside their undo window.
    QList<QString> deleting() const { return m_deleting.keys(); }

    // ---- reading -----------------------------------------------------------------------------

    /// The messages of the chosen inbox (all when none is chosen), newest first by their time;
    /// messages of the same time, and those whose time cannot be read (last), keep their order.
    QList<Voicemail> visibleMessages() const;
    /// The name of the message's inbox, shown beside the caller only while all of two or more
    /// inboxes are listed and the inbox is not the user's own.
    std::optional<QString> inboxLabel(const Voicemail &message) const;

    // ---- operations --------------------------------------------------------------------------

    /// Reads the messages and the inboxes together, then the company's time zone. Never throws:
    /// a failure lands in `error`, the lists keep what they held. Nothing without a user.
    QCoro::Task<> load(QuorvelSession *session);
    /// Marks the message heard ("saved") or new at once and sends it; the server's answer
    /// replaces it, a failure puts it back as it was and tells `notice`.
    QCoro::Task<> mark(Voicemail message, bool heard, Notice notice = {});
    /// Takes the message off the list and sends its deletion when the undo window ends;
    /// `notice` shows "Voicemail from … deleted." with the undo action.
    void deleteMessage(const Voicemail &given, const Notice &notice = {});
    /// Puts a deleted message back while its deletion waits; false when it was already sent
    /// (or never waited), then nothing changes.
    bool undoDelete(const QString &id);
    /// Sends every waiting deletion now (the screen goes); their outcome is not reported.
    void sendWaitingDeletes();
    /// Sends what waits, then forgets everything read for the signed-in user.
    void clear();

    /// "tenants/<tenant>/voicemail-boxes/<box>/messages/<id>" of the user's account, every id
    /// as one path segment; throws ValidationError for an empty or dot id.
    static QString messagePath(const QuorvelUser &user, const Voicemail &message);

Q_SIGNALS:
    void inboxesChanged();
    void messagesChanged();
    void loadingChanged();
    void errorChanged();
    void inboxChanged();
    void zoneChanged();
    void deletingChanged();

private:
    struct WaitingDelete {
        Voicemail message;
        QString path;
        Notice notice;
    };

    void setInboxes(QList<VoicemailInbox> inboxes);
    void setMessages(QList<Voicemail> messages);
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    void setZone(const QTimeZone &zone);
    /// The first message with that id takes the new value; nothing when there is none.
    void replaceMessage(const Voicemail &message);
    /// The message goes back to the end of the list unless it is there already.
    void putBack(const Voicemail &message);
    QCoro::Task<> deleteNow(WaitingDelete waiting);

    std::shared_ptr<SyncScheduler> m_scheduler;
    QList<VoicemailInbox> m_inboxes;
    QList<Voicemail> m_messages;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_inbox;
    QTimeZone m_zone;
    /// The deletions inside their undo window, by message id.
    UndoWindow<WaitingDelete> m_deleting;
    /// Bumped by clear(): a load of the user before drops its answer.
    quint64 m_generation = 0;
    QPointer<QuorvelSession> m_session;
};

} // namespace ostrane
