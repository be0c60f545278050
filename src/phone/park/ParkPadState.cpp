#include "phone/park/ParkPadState.h"

#include "foundation/core/Follow.h"

namespace ostrane {

ParkPadState::ParkPadState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // The times since parking advance while the pad is open.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ParkPadState::read);
    m_tick.start();
    read();
}

void ParkPadState::setParked(ParkedCallsSource *parked)
{
    if (!follow(
            m_parked, parked, this, [this] { read(); }, &ParkedCallsSource::rowsChanged))
        return;
    read();
    Q_EMIT parkedChanged();
}

void ParkPadState::setSlots(int slots)
{
    // The phone system has nine slots; the pad shows at least one.
    slots = std::clamp(slots, 1, 9);
    if (m_slots == slots)
        return;
    m_slots = slots;
    read();
    Q_EMIT slotsChanged();
}

void ParkPadState::setClock(Clock clock)
{
    m_clock = std::move(clock);
    read();
}

QList<ParkedCall> ParkPadState::rows() const
{
    return m_parked ? m_parked->rows() : QList<ParkedCall>{};
}

void ParkPadState::read()
{
    m_cells.setRows(ParkSlot::all(m_slots, rows(), m_clock()));
}

int ParkPadState::slotFor(const QString &typed) const
{
    return ParkSlot::typed(typed, m_slots, rows()).value_or(0);
}

} // namespace ostrane
