#pragma once

#include "calling/endpoint/AudioFile.h"
#include "calling/endpoint/VoicemailDropReady.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/drop/DropRecordingsModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// The voicemail drop of one call: the account's audio files, read when the control shows and
/// at every opening of its picker (a list once read stays when a later read fails), and the
/// picker's choice, which starts empty at every opening. Choosing a file asks the coordinator
/// to prepare it for the call; only the answer for the file still chosen counts. Dropping
/// hands the call to the prepared recording through the coordinator, which reports the
/// outcome. Main thread.
class VoicemailDropState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    Q_PROPERTY(ostrane::DropRecordingsModel *recordings READ recordings CONSTANT)
    /// The files have been read at least once.
    Q_PROPERTY(bool loaded READ loaded NOTIFY filesChanged)
    /// A read failed; shown only while no list has been read.
    Q_PROPERTY(bool failed READ failed NOTIFY filesChanged)
    Q_PROPERTY(int count READ count NOTIFY filesChanged)
    /// Why preparing the chosen file failed; empty otherwise.
    Q_PROPERTY(QString problem READ problem NOTIFY choiceChanged)

public:
    explicit VoicemailDropState(QObject *parent = nullptr);
    ~VoicemailDropState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    DropRecordingsModel *recordings() { return &m_recordings; }
    bool loaded() const { return m_files.has_value(); }
    bool failed() const { return m_failed; }
    int count() const { return m_files ? int(m_files->size()) : 0; }
    QString problem() const { return m_problem; }

    /// Reads the account's audio files; a failure keeps what was read before.
    Q_INVOKABLE void load();
    /// The picker opens: nothing chosen, and the files read again.
    Q_INVOKABLE void opened();
    /// Chooses a file with phone audio and prepares it for the call, again when it is chosen.
    Q_INVOKABLE void choose(const QString &fileId);
    /// Drops the prepared recording: `dropped` first (the picker closes), then the hand-off.
    /// Nothing while no prepared recording is chosen.
    Q_INVOKABLE void drop();

Q_SIGNALS:
    void coordinatorChanged();
    void sessionChanged();
    void callIdChanged();
    void filesChanged();
    void choiceChanged();
    void dropped();

private:
    QCoro::Task<> readFiles();
    QCoro::Task<> prepare(QString fileId);
    void show();

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<QuorvelSession> m_session;
    QString m_callId;
    DropRecordingsModel m_recordings;
    std::optional<QList<AudioFile>> m_files;
    bool m_failed = false;
    QString m_chosen;
    std::optional<VoicemailDropReady> m_ready;
    QString m_problem;
};

} // namespace ostrane
