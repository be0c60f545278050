/*
 * Turns the coordinator's state into the notice text and the blocking flag, both worked out afresh
 * on each read. A single changed() signal covers them and the coordinator itself.
 */
#include "people/calling/PaneCalling.h"

#include "coordinator/CallBack.h"
#include "coordinator/NewCallNotice.h"
#include "foundation/core/Follow.h"

namespace ostrane {

void PaneCalling::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(m_coordinator, coordinator, this, &PaneCalling::changed, &MacCallCoordinator::callsChanged,
                &MacCallCoordinator::roomsChanged, &MacCallCoordinator::listensChanged))
        return;
    Q_EMIT changed();
}

QString PaneCalling::notice() const
{
    const auto notice = m_coordinator ? coordinator::newCallNotice(*m_coordinator) : std::nullopt;
    return notice ? notice->text : QString();
}

// Separate from the text: a notice can be shown while this stays false. Without a coordinator or a
// notice it is false too.
bool PaneCalling::blocks() const
{
    const auto notice = m_coordinator ? coordinator::newCallNotice(*m_coordinator) : std::nullopt;
    return notice && notice->blocks;
}

void PaneCalling::call(const QString &number, const QString &name) const
{
    callBack(m_coordinator, number, name);
}

} // namespace ostrane
