/*
 * Carries out the root view's button actions by passing them to the session, the update verdict or
 * the updater. The collaborators are held as guarded pointers and tested before use, so an action
 * whose target is gone does nothing. Signing out runs as a detached coroutine, and web pages go
 * through one replaceable opener.
 */
#include "app/root/RootActions.h"

#include "contacts/store/ContactsStore.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/core/Detach.h"
#include "foundation/session/QuorvelSession.h"
#include "platform/update/Updates.h"

#include <QDesktopServices>
#include <QLoggingCategory>

#include <QCoro/QCoroTask>

Q_LOGGING_CATEGORY(lcRootActions, "ostrane.app.rootactions")

namespace ostrane {

namespace {

QCoro::Task<> signOutQuietly(QPointer<QuorvelSession> session, QPointer<ContactsStore> contacts)
{
    // A removal still inside its undo window is sent first: signing out would drop it.
    if (contacts)
        co_await contacts->flushRemovals();
    // The session may have gone away while the removals were being sent, so it is tested only
    // after that wait.
    if (!session)
        co_return;
    try {
        co_await session->signOut();
    } catch (const std::exception &) {
        // The notice shows no outcome: it stays until the session has no user.
        qCInfo(lcRootActions) << "sign-out from the account notice failed";
    }
}

} // namespace

RootActions::RootActions(QuorvelSession *session, AppUpdate *appUpdate, ContactsStore *contacts, Updates *updates,
                         QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_appUpdate(appUpdate)
    , m_contacts(contacts)
    , m_updates(updates)
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // canUpdate() is computed from both sources, so a change in either one must announce it.
    if (appUpdate)
        connect(appUpdate, &AppUpdate::verdictChanged, this, &RootActions::canUpdateChanged);
    if (updates)
        connect(updates, &Updates::stateChanged, this, &RootActions::canUpdateChanged);
}

bool RootActions::canUpdate() const
{
    // These are the same two conditions, in the same order, that update() tests; keep them in
    // step, or the button may be enabled with nothing to do.
    return (m_updates && m_updates->canCheck()) || (m_appUpdate && m_appUpdate->link().isValid());
}

void RootActions::leaveFinishOnWeb()
{
    if (m_session)
        m_session->setFinishOnWeb(std::nullopt);
}

void RootActions::signOut()
{
    if (m_session)
        detach(signOutQuietly(m_session, m_contacts));
}

void RootActions::cancelRestore()
{
    if (m_session)
        m_session->cancelRestore();
}

void RootActions::update()
{
    // The updater is asked at the click, not when the button was drawn.
    if (m_updates && m_updates->canCheck())
        m_updates->checkForUpdates();
    else if (m_appUpdate && m_appUpdate->link().isValid())
        openExternally(m_appUpdate->link());
}

void RootActions::later()
{
    if (m_appUpdate)
        m_appUpdate->setLater(true);
}

void RootActions::openExternally(const QUrl &url)
{
    if (url.scheme() == u"https" && !url.host().isEmpty())
        m_openUrl(url);
}

} // namespace ostrane
