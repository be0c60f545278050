/*
 * Loads a call's notes, shows them as cards and adds new ones. A change of coordinator or call
 * starts a read; its result lands in m_notes, from which showNotes builds the cards for the
 * current zone. Adding runs as a detached coroutine that ends with another read. Both coroutines
 * can outlive this object, so they check a QPointer after each wait before touching it.
 */
#include "phone/notes/CallNotesState.h"

#include "foundation/core/Detach.h"
#include "foundation/core/UserText.h"
#include "history/records/CallNote.h"

#include <QCoreApplication>

namespace ostrane {

CallNotesState::CallNotesState(QObject *parent)
    : QObject(parent)
{
}

CallNotesState::~CallNotesState() = default;

void CallNotesState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT coordinatorChanged();
    reload();
}

void CallNotesState::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    Q_EMIT callIdChanged();
    reload();
}

void CallNotesState::setZoneId(const QString &zone)
{
    const QTimeZone named(zone.toUtf8());
    m_zone = named.isValid() ? named : QTimeZone::systemTimeZone();
    // The raw notes are kept, so new bylines need no second read.
    showNotes();
    Q_EMIT zoneChanged();
}

void CallNotesState::showNotes()
{
    // Replacing rows with the same number of notes changes the cards but must not report a new
    // count.
    const int before = m_cards.rowCount();
    m_cards.setRows(CallNoteCard::cards(m_notes, m_zone));
    if (m_cards.rowCount() != before)
        Q_EMIT countChanged();
}

void CallNotesState::reload()
{
    if (!m_coordinator || m_callId.isEmpty())
        return;
    detach(readNotes());
}

QCoro::Task<> CallNotesState::readNotes()
{
    QPointer self(this);
    QPointer coordinator(m_coordinator);
    // Copied before the wait, so the answer can be compared with the call shown by then.
    const QString callId = m_callId;
    QList<CallNote> notes;
    if (!coordinator)
        co_return;
    try {
        notes = co_await coordinator->loadNotes(callId);
    } catch (...) {
        co_return;
    }
    // A read for a call the screen no longer shows is dropped.
    if (!self || m_callId != callId)
        co_return;
    m_notes = std::move(notes);
    showNotes();
}

void CallNotesState::add(const QString &draft)
{
    const NoteDraft note = NoteDraft::of(draft);
    // m_adding is set before the coroutine starts, so a second click is turned away here.
    if (!m_coordinator || m_callId.isEmpty() || m_adding || !note.sendable())
        return;
    setAdding(true);
    setError({});
    // Held by the application: a note on its way goes on when the screen closes meanwhile.
    auto run = [](QPointer<CallNotesState> state, QPointer<MacCallCoordinator> coordinator, QString callId,
                  QString text) -> QCoro::Task<> {
        QString failure;
        try {
            if (!coordinator)
                co_return;
            co_await coordinator->addNote(callId, text);
        } catch (...) {
            failure = userText(std::current_exception()).value_or(QString());
            // An error without words of its own still needs text, because an empty failure means
            // success below.
            if (failure.isEmpty())
                failure = QStringLiteral("The note wasn’t added. Try again.");
        }
        if (!state)
            co_return;
        if (failure.isEmpty()) {
            Q_EMIT state->added();
            co_await state->readNotes();
        }
        // The re-read is another wait, during which the state may have been destroyed.
        if (!state)
            co_return;
        state->setError(failure);
        state->setAdding(false);
    };
    // The lambda captures nothing: its object is gone when add returns, while its parameters live
    // on in the coroutine.
    detach(run(QPointer(this), m_coordinator, m_callId, note.text));
}

void CallNotesState::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    Q_EMIT addingChanged();
}

void CallNotesState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

} // namespace ostrane
