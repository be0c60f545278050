/*
 * Rebuilds the card's whole row list from the coordinator and hands it to the rows model, on the
 * tick, on the followed coordinator signals and when the coordinator or the clock is replaced. The
 * buttons go the other way, straight to the coordinator, and change no row themselves; the rows
 * follow when it signals.
 */
#include "phone/card/CallCardState.h"

#include "calling/conference/ConferenceRoom.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "phone/card/CallCardLine.h"
#include "phone/dock/HeldLine.h"

#include <QCoreApplication>

#include <algorithm>

namespace ostrane {

CallCardState::CallCardState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // The timer is only set up here; read starts it with the first row and stops it with the last.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &CallCardState::read);
}

CallCardState::~CallCardState() = default;

void CallCardState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::callsChanged,
            &MacCallCoordinator::roomsChanged, &MacCallCoordinator::roomViewsChanged,
            &MacCallCoordinator::listensChanged))
        return;
    // Read before the signal, so that a listener of coordinatorChanged already finds the new
    // coordinator's rows.
    read();
    Q_EMIT coordinatorChanged();
}

void CallCardState::setClock(Clock clock)
{
    m_clock = std::move(clock);
    read();
}

// Without a coordinator the list stays empty, which clears the rows and stops the tick. A running
// tick is left alone, since starting it anew would push the next second back at each coordinator
// signal.
void CallCardState::read()
{
    QList<CallCardRowsModel::Row> rows;
    if (m_coordinator) {
        const CallList::Entries &calls = m_coordinator->calls();
        // The shown call is never held, so no call has two rows.
        CallList::Entries listed = HeldLine::ordered(calls);
        if (const std::optional<CallEntry> shown = m_coordinator->shownCall())
            listed.append(*shown);
        // One time for the whole pass, so that the rows' timers agree with each other.
        const QDateTime now = m_clock();
        for (const CallEntry &entry : std::as_const(listed)) {
            rows.append({entry.id,
                         CallCardLine::make(entry, calls, m_coordinator->rooms(), m_coordinator->roomViews(),
                                            m_coordinator->listens().contains(entry.id), now)});
        }
    }

    // The timers count only while there is a row.
    if (rows.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();
    m_rows.setRows(rows);
}

void CallCardState::swap(const QString &callId)
{
    if (m_coordinator)
        detach(m_coordinator->swap(callId));
}

void CallCardState::hold(const QString &callId)
{
    if (m_coordinator)
        detach(m_coordinator->hold(callId));
}

void CallCardState::toggleMute(const QString &callId)
{
    if (!m_coordinator)
        return;
    const auto &calls = m_coordinator->calls();
    // The present state comes from the coordinator's own list, not from the row; an id no longer
    // listed does nothing.
    const auto entry = std::find_if(calls.cbegin(), calls.cend(), [&](const CallEntry &e) { return e.id == callId; });
    if (entry != calls.cend())
        m_coordinator->setMuted(callId, !entry->muted);
}

} // namespace ostrane
