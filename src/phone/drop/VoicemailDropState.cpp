/*
 * Reads the account's audio files, keeps one choice among them, has it prepared for the call and
 * hands the call over. load() and choose() start detached coroutines whose results land in the
 * members, from which show() rebuilds the rows. After its wait each coroutine checks that this
 * object still exists before it touches a member. drop() works only after choose() and a
 * successful prepare().
 */
#include "phone/drop/VoicemailDropState.h"

#include "calling/endpoint/VoicemailDropReady.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>

#include <algorithm>

namespace ostrane {

VoicemailDropState::VoicemailDropState(QObject *parent)
    : QObject(parent)
{
}

VoicemailDropState::~VoicemailDropState() = default;

void VoicemailDropState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT coordinatorChanged();
}

void VoicemailDropState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

void VoicemailDropState::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    Q_EMIT callIdChanged();
}

// Has to run after each change to the files or the choice, as the rows hold copies of both. Before
// the first read the list is empty.
void VoicemailDropState::show()
{
    const DropRecording::Choice choice{m_chosen, m_ready.has_value(), !m_problem.isEmpty()};
    m_recordings.setRows(DropRecording::rows(m_files.value_or(QList<AudioFile>{}), choice));
}

void VoicemailDropState::load()
{
    detach(readFiles());
}

QCoro::Task<> VoicemailDropState::readFiles()
{
    // Both pointers turn null if their object is destroyed during the wait, which a plain `this`
    // would not reveal.
    QPointer self(this);
    QPointer session(m_session);
    if (!session)
        co_return;
    std::optional<QList<AudioFile>> files;
    try {
        files = co_await session->tenantRequest<QList<AudioFile>>(QStringLiteral("audio-files"));
    } catch (...) {
        files.reset();
    }
    if (!self)
        co_return;
    if (files)
        m_files = std::move(files);
    else
        m_failed = true;
    show();
    // Sent after a failure too, since `failed` notifies through the same signal.
    Q_EMIT filesChanged();
}

// Clearing the choice also makes prepare() discard an answer still on its way, unless that file is
// chosen again. The files read earlier stay listed, unchosen, while the new read runs.
void VoicemailDropState::opened()
{
    m_chosen.clear();
    m_ready.reset();
    m_problem.clear();
    show();
    Q_EMIT choiceChanged();
    load();
}

void VoicemailDropState::choose(const QString &fileId)
{
    // Before the first read no file qualifies. An unknown id or a file without phone audio leaves
    // the earlier choice untouched.
    const bool droppable = m_files && std::any_of(m_files->cbegin(), m_files->cend(), [&fileId](const AudioFile &file) {
                               return file.id == fileId && file.hasPhoneAudio();
                           });
    if (!droppable)
        return;
    m_chosen = fileId;
    // The previous file's result must go before the wait starts, or drop() could pair it with the
    // new id.
    m_ready.reset();
    m_problem.clear();
    show();
    Q_EMIT choiceChanged();
    detach(prepare(fileId));
}

// Takes the id by value because the coroutine outlives the reference that choose() was given.
QCoro::Task<> VoicemailDropState::prepare(QString fileId)
{
    QPointer self(this);
    QPointer coordinator(m_coordinator);
    std::optional<VoicemailDropReady> ready;
    QString problem;
    try {
        if (coordinator)
            ready = co_await coordinator->prepareVoicemailDrop(m_callId, fileId);
    } catch (const APIError &error) {
        problem = error.shortMessage();
    } catch (...) {
        // Any other failure, a call no longer here included, gets the general words below.
    }
    // Only the answer for the file that is chosen now counts.
    if (!self || m_chosen != fileId)
        co_return;
    // A missing coordinator ends here as well: nothing was prepared and no error was caught.
    if (!ready && problem.isEmpty())
        problem = QStringLiteral("The recording couldn't be loaded for this call. Try again.");
    m_ready = std::move(ready);
    m_problem = problem;
    show();
    Q_EMIT choiceChanged();
}

void VoicemailDropState::drop()
{
    if (m_chosen.isEmpty() || !m_ready || !m_coordinator)
        return;
    Q_EMIT dropped();
    // Held by the application: the hand-off goes on after the picker has closed.
    detach(m_coordinator->transfer(m_callId, coordinator::Handoff::drop(m_chosen, *m_ready)));
}

} // namespace ostrane
