/*
 * Carries out the call card's commands through a callback and a coordinator supplied from outside;
 * when the one needed is missing, the command does nothing.
 */
#include "app/entry/CardActions.h"

#include "coordinator/MacCallCoordinator.h"

namespace ostrane {

CardActions::CardActions(std::function<void()> bringForward, QObject *parent)
    : QObject(parent)
    , m_bringForward(std::move(bringForward))
{
}

void CardActions::showCall()
{
    if (m_bringForward)
        m_bringForward();
}

void CardActions::endCall(const QString &callId, MacCallCoordinator *coordinator)
{
    if (coordinator)
        coordinator->endCall(callId, CallState::EndedBy::you);
}

} // namespace ostrane
