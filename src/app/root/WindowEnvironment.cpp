/*
 * Ties the application's objects to the root view's state. On construction it connects the
 * session's signals to the gate inputs and copies the current values once. The update block comes
 * from the call coordinator when there is one, else from the update verdict. Quitting and closing
 * are passed on to callbacks that are set later.
 */
#include "app/root/WindowEnvironment.h"

#include "app/root/RootActions.h"
#include "app/root/RootViewState.h"
#include "calling/timing/SyncScheduler.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane {

// The initialisers read m_objects, not the parameter it was moved from, so m_objects must stay
// declared before m_actions. The two objects made here are children of this one and are deleted
// with it.
WindowEnvironment::WindowEnvironment(Objects objects, std::shared_ptr<SyncScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_objects(std::move(objects))
    , m_scheduler(std::move(scheduler))
    , m_rootState(new RootViewState(this))
    , m_actions(new RootActions(m_objects.session, m_objects.appUpdate, m_objects.contacts, m_objects.updates, this))
{
    followGateInputs();
}

WindowEnvironment::~WindowEnvironment() = default;

void WindowEnvironment::quit() const
{
    if (m_quitting.quit)
        m_quitting.quit();
}

bool WindowEnvironment::mayCloseWindow() const
{
    // With no callback set, the window may close.
    return !m_quitting.mayCloseWindow || m_quitting.mayCloseWindow();
}

void WindowEnvironment::followGateInputs()
{
    // Used without a null check, so the session is required, unlike calls and appUpdate.
    QuorvelSession *session = m_objects.session;
    RootViewState *state = m_rootState;
    const auto user = [session, state] { state->setUser(session->user()); };
    const auto restoring = [session, state] { state->setRestoring(session->restoring()); };
    const auto identity = [session, state] { state->setIdentity(session->identity()); };
    const auto finishOnWeb = [session, state] {
        // A step without a URL still counts as pending: the gate gets true and an empty URL.
        const auto step = session->finishOnWeb();
        state->setFinishOnWeb(step.has_value(), step ? step->url.value_or(QUrl()) : QUrl());
    };
    // With state as the context object, the connections end when it is destroyed, so the captured
    // pointer to it is not used afterwards.
    connect(session, &QuorvelSession::userChanged, state, user);
    connect(session, &QuorvelSession::restoringChanged, state, restoring);
    connect(session, &QuorvelSession::identityChanged, state, identity);
    connect(session, &QuorvelSession::finishOnWebChanged, state, finishOnWeb);
    // The signals report later changes only, so the values of this moment are copied by hand.
    user();
    restoring();
    identity();
    finishOnWeb();

    if (m_objects.calls) {
        followUpdateBlocks();
        return;
    }
    // Without calling no call can be live, so a required update always blocks.
    if (AppUpdate *update = m_objects.appUpdate) {
        const auto blocks = [update, state] {
            state->setUpdateBlocks(update->strength() == AppUpdate::Strength::required);
        };
        connect(update, &AppUpdate::verdictChanged, state, blocks);
        blocks();
    }
}

void WindowEnvironment::followUpdateBlocks()
{
    MacCallCoordinator *calls = m_objects.calls;
    RootViewState *state = m_rootState;
    connect(calls, &MacCallCoordinator::updateBlocksChanged, state, [calls, state] {
        const bool blocks = calls->updateBlocks();
        state->setUpdateBlocks(blocks);
        if (blocks)
            calls->stopIncoming();
        else
            detach(calls->refresh());
    });
    // Seeds the gate only; stopIncoming() and refresh() run on the signal.
    state->setUpdateBlocks(calls->updateBlocks());
}

} // namespace ostrane
