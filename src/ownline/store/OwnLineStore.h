#pragma once

#include "calling/conference/ConferenceLine.h"
#include "calling/endpoint/AudioFile.h"
#include "foundation/records/BlockedNumber.h"
#include "foundation/records/Mailbox.h"
#include "foundation/records/PhoneLine.h"
#include "foundation/records/Screening.h"
#include "ownline/routing/RoutingDirectory.h"
#include "ownline/store/GreetingList.h"
#include "shell/sources/OwnLineSource.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ostrane {

class MacToasts;
class QuorvelSession;

/// The signed-in user's own phone service as the Settings page shows and edits it: the line
/// with its settings, the voicemail box and its greetings, the account's blocked numbers and
/// call screening (with the recordings a screening message may use), the conference line and
/// the directory of routing targets. One store for the run, made by the delegate; cleared when
/// nobody is signed in. Fields notify only on a real change where the value can be compared;
/// the mailbox, the greetings, the blocked list and the directory tell on every assignment.
///
/// Every write sends its request, then takes the server's answer; it reports its own failure as
/// an error toast (when toasts are given) and never touches `error`, which belongs to load().
/// Main thread.
class OwnLineStore : public OwnLineSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(bool hasLine READ hasLine NOTIFY lineChanged)
    Q_PROPERTY(bool hasConference READ hasConference NOTIFY conferenceChanged)
    Q_PROPERTY(bool hasScreening READ hasScreening NOTIFY screeningChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    /// Why the last load could not read the line; empty when it could.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    explicit OwnLineStore(QObject *parent = nullptr);
    ~OwnLineStore() override;

    // ---- fields -----------------------------------------------------------------------------

    std::optional<PhoneLine> line() const override { return m_line; }
    const std::optional<Mailbox> &mailbox() const { return m_mailbox; }
    const std::optional<GreetingList> &greetings() const { return m_greetings; }
    const QList<BlockedNumber> &blocked() const { return m_blocked; }
    const std::optional<Screening> &screening() const { return m_screening; }
    const QList<AudioFile> &audioFiles() const { return m_audioFiles; }
    const std::optional<ConferenceLine> &conference() const { return m_conference; }
    RoutingDirectory *directory() const { return m_directory.get(); }
    bool loading() const { return m_loading; }
    /// A change of the line is being sent: true while at least one is under way.
    bool saving() const override { return m_savesRunning > 0; }
    const std::optional<QString> &error() const { return m_error; }

    bool hasLine() const { return m_line.has_value(); }
    bool hasConference() const { return m_conference.has_value(); }
    bool hasScreening() const { return m_screening.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    /// The names the directory has read; empty without a directory.
    RoutingNames routingNames() const;

    void setLine(std::optional<PhoneLine> line);
    void setMailbox(std::optional<Mailbox> mailbox);
    void setGreetings(std::optional<GreetingList> greetings);
    void setBlocked(QList<BlockedNumber> blocked);
    void setScreening(std::optional<Screening> screening);
    void setAudioFiles(QList<AudioFile> audioFiles);
    void setConference(std::optional<ConferenceLine> conference);
    void setDirectory(std::shared_ptr<RoutingDirectory> directory);
    void setLoading(bool loading);
    void setError(std::optional<QString> error);

    /// Forgets everything read for the user who was signed in (sign-out, another user), and
    /// drops the answers of every request still under way.
    void clear();

    // ---- reading ----------------------------------------------------------------------------

    /// Reads everything, one request after another (line, voicemail box, greetings, blocked
    /// numbers, call screening and its recordings for an owner or admin, conference line, then a
    /// new routing directory). Only a failed line read fails the load: its text goes to `error`
    /// and nothing else changes. Never throws.
    QCoro::Task<> load(QuorvelSession *session);
    /// Reads the line alone; a null answer means the user has no line. Throws the failure.
    QCoro::Task<> refreshLine(QuorvelSession *session);
    /// Reads the blocked numbers again; a failed read or a null answer keeps the list, and the
    /// list's observers hear either way. Never throws.
    QCoro::Task<> refreshBlocked(QuorvelSession *session);

    /// The forwarding sheet's destinations: coworkers (never the user's own line), ring groups,
    /// call queues, menus and shared voicemail boxes that have a number, each with its title.
    struct DestinationGroup {
        QString title;
        QList<RoutingEntry> entries;
    };
    QList<DestinationGroup> forwardDestinations() const;

    // ---- writing ----------------------------------------------------------------------------

    /// PATCH me/extension with the changes as given.
    QCoro::Task<bool> updateLine(JSONObject changes, QuorvelSession *session, MacToasts *toasts) override;
    /// PATCH me/voicemail-box with the new PIN (3 to 10 digits); "Your voicemail PIN is saved."
    QCoro::Task<bool> savePIN(QString pin, QuorvelSession *session, MacToasts *toasts);
    /// PATCH me/voicemail-box with what differs from the stored box; an absent argument keeps the
    /// stored value, and nothing to change sends nothing and succeeds.
    QCoro::Task<bool> updateVoicemailEmail(std::optional<bool> notify, std::optional<QStringList> emails,
                                           std::optional<bool> transcribe, QuorvelSession *session, MacToasts *toasts);
    /// PUT me/voicemail-box/greeting-active; none for the standard greeting.
    QCoro::Task<> chooseGreeting(std::optional<qint64> slot, QuorvelSession *session, MacToasts *toasts);
    /// DELETE the block; "(480) 555-0123 can call again."
    QCoro::Task<> unblock(BlockedNumber entry, QuorvelSession *session, MacToasts *toasts);
    /// POST me/conference/reset-pins.
    QCoro::Task<> resetConferencePINs(QuorvelSession *session, MacToasts *toasts);
    /// PATCH call-screening with the changed keys. When changes overlap, the answer to the
    /// newest one is kept and older answers arriving later are dropped.
    QCoro::Task<> updateScreening(JSONObject changes, QuorvelSession *session, MacToasts *toasts);

Q_SIGNALS:
    void mailboxChanged();
    void greetingsChanged();
    void blockedChanged();
    void screeningChanged();
    void audioFilesChanged();
    void conferenceChanged();
    void directoryChanged();
    void loadingChanged();
    void errorChanged();

private:
    /// One line save more or less; `saving` follows the count.
    void beginSave();
    void endSave(quint64 generation);
    /// Sends one change of the user's settings and puts the server's answer in through `apply`
    /// while it still belongs here (the store alive and not cleared since); a failure shows as an
    /// error toast. True when the server took the change.
    template<typename T>
    QCoro::Task<bool> sendChange(QuorvelSession *session, QString path, QString method, std::optional<JSONObject> body,
                                 MacToasts *toasts, void (OwnLineStore::*apply)(std::optional<T>));

    std::optional<PhoneLine> m_line;
    std::optional<Mailbox> m_mailbox;
    std::optional<GreetingList> m_greetings;
    QList<BlockedNumber> m_blocked;
    std::optional<Screening> m_screening;
    QList<AudioFile> m_audioFiles;
    std::optional<ConferenceLine> m_conference;
    std::shared_ptr<RoutingDirectory> m_directory;
    bool m_loading = false;
    int m_savesRunning = 0;
    std::optional<QString> m_error;
    /// Bumped by clear(): answers of an earlier user's requests are dropped.
    quint64 m_generation = 0;
    /// Bumped by every screening change: only the newest change's answer is kept.
    quint64 m_screeningChange = 0;
};

} // namespace ostrane
