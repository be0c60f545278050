#include "people/calling/PaneCalling.h"

#include "coordinator/CallBack.h"
#include "coordinator/NewCallNotice.h"

namespace ostrane {

void PaneCalling::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    if (m_coordinator)
        disconnect(m_coordinator, nullptr, this, nullptr);
    m_coordinator = coordinator;
    if (coordinator) {
        for (const auto signal : {&MacCallCoordinator::callsChanged, &MacCallCoordinator::roomsChanged,
                                  &MacCallCoordinator::listensChanged})
            connect(coordinator, signal, this, &PaneCalling::changed);
    }
    Q_EMIT changed();
}

QString PaneCalling::notice() const
{
    const auto notice = m_coordinator ? coordinator::newCallNotice(*m_coordinator) : std::nullopt;
    return notice ? notice->text : QString();
}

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
