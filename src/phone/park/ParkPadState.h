#pragma once

#include "phone/park/ParkSlotsModel.h"
#include "shell/sources/ParkedCallsSource.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ostrane {

/// The park pad while it is open: every slot of the account with the call parked in it and
/// the time since, read once a second, and which slot a typed digit parks in. The pad parks
/// through its host (the call controls' state). Main thread.
class ParkPadState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The company's parked calls; none shows every slot free.
    Q_PROPERTY(ostrane::ParkedCallsSource *parked READ parked WRITE setParked NOTIFY parkedChanged)
    Q_PROPERTY(int slots READ slots WRITE setSlots NOTIFY slotsChanged)
    Q_PROPERTY(int columns READ columns NOTIFY slotsChanged)
    Q_PROPERTY(ostrane::ParkSlotsModel *cells READ cells CONSTANT)

public:
    using Clock = std::function<QDateTime()>;

    explicit ParkPadState(QObject *parent = nullptr);

    ParkedCallsSource *parked() const { return m_parked; }
    void setParked(ParkedCallsSource *parked);
    int slots() const { return m_slots; }
    void setSlots(int slots);
    int columns() const { return ParkSlot::columns(m_slots); }
    ParkSlotsModel *cells() { return &m_cells; }
    /// Tests read the time from their own clock.
    void setClock(Clock clock);

    /// The slot a key typed on the pad parks in; 0 when the key parks nowhere.
    Q_INVOKABLE int slotFor(const QString &typed) const;

Q_SIGNALS:
    void parkedChanged();
    void slotsChanged();

private:
    void read();
    QList<ParkedCall> rows() const;

    QPointer<ParkedCallsSource> m_parked;
    int m_slots = 1;
    Clock m_clock;
    QTimer m_tick;
    ParkSlotsModel m_cells;
};

} // namespace ostrane
