#pragma once

#include "calling/conference/CompanyRoom.h"
#include "calling/model/CallEntry.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/records/DirectoryEntry.h"
#include "foundation/records/RingGroup.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/transfer/OtherCallsModel.h"
#include "phone/transfer/TransferRowsModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The transfer picker of one call: the person's other calls to merge or join with, and the
/// coworkers, ring groups, conference rooms and typed number to transfer to, filtered by the
/// search text. It reads the directory once when it opens. Every action first asks the sheet
/// to close (`done`), then starts one coordinator operation that nothing waits for; the
/// coordinator reports the outcome. Main thread.
class TransferPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The call to hand on; read from the coordinator when set, and kept from then on.
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    /// "Transfer " and the caller's name.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// "Your calls" stands: other calls, and no search text.
    Q_PROPERTY(bool showsCalls READ showsCalls NOTIFY changed)
    /// "Finding people…", "Nothing matches …" or "Type a number to transfer to."; empty while
    /// there are targets.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(ostrane::OtherCallsModel *otherCalls READ otherCalls CONSTANT)
    Q_PROPERTY(ostrane::TransferRowsModel *targets READ targets CONSTANT)

public:
    explicit TransferPickerState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    QString callId() const { return m_call ? m_call->id : QString(); }
    void setCallId(const QString &callId);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    QString title() const;
    bool showsCalls() const;
    QString statusLine() const;
    OtherCallsModel *otherCalls() { return &m_otherCalls; }
    TransferRowsModel *targets() { return &m_targets; }

    /// The status line for a search text, whether the lists are still loading, and whether any
    /// target shows.
    static QString statusFor(const QString &query, bool loading, bool anyTarget);

    /// Transfer: a blind transfer to the target of that key.
    Q_INVOKABLE void transferTo(const QString &key);
    /// Talk first: a consultation call to the target; the person completes the transfer later.
    Q_INVOKABLE void talkFirst(const QString &key);
    /// The voicemail button: the call goes to the person's voicemail box.
    Q_INVOKABLE void sendToVoicemail(const QString &key);
    /// Merge (with a two-party call) or "Merge into …" (a conference room's call).
    Q_INVOKABLE void merge(const QString &otherCallId);
    /// Join: the two other parties talk with each other, and the person leaves both calls.
    Q_INVOKABLE void join(const QString &otherCallId);

Q_SIGNALS:
    void coordinatorChanged();
    void sessionChanged();
    void changed();
    /// The sheet closes: an action was taken.
    void done();

private:
    QCoro::Task<> load();
    void read();
    std::optional<TransferRow> row(const QString &key) const;

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    std::optional<CallEntry> m_call;
    QString m_query;
    std::optional<QList<DirectoryEntry>> m_people;
    std::optional<QList<RingGroup>> m_groups;
    QList<CompanyRoom> m_rooms;
    QHash<QString, QString> m_mailboxes;
    bool m_failed = false;
    bool m_loadStarted = false;
    OtherCallsModel m_otherCalls;
    TransferRowsModel m_targets;
};

} // namespace ostrane
