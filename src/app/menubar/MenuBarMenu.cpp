/*
 * Fills the menu from a snapshot of the agent, line and call state, discarding the previous items
 * each time. The constructor ties rebuild() to the menu's opening, and rebuild() calls the add
 * helpers in the order their items appear. Texts, check marks and enabled states are fixed during
 * a rebuild, while click handlers run later, so they carry copied ids and guarded pointers that
 * are tested again at the click. Changes to status, do not disturb and answering run as detached
 * coroutines, so a click does not wait for their end.
 */
#include "app/menubar/MenuBarMenu.h"

#include "calling/model/CallList.h"
#include "coordinator/CallerWords.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/core/Detach.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/sources/OwnAgentSource.h"
#include "shell/sources/OwnLineSource.h"
#include "team/store/OwnAgentStore.h"
#include "ui/toasts/MacToasts.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

namespace ostrane {

namespace {

/// Clears the way for the offer (holds the current call), then answers it.
QCoro::Task<> holdAndAnswer(QPointer<MacCallCoordinator> calls, QString offerId)
{
    // Both parameters are taken by value, so they live in the coroutine's own frame and outlast
    // the menu item whose click started it.
    if (!calls)
        co_return;
    const bool clear = co_await calls->holdForAnswer();
    // The coordinator may have been destroyed while the hold was awaited, so the pointer is tested
    // a second time. When the hold reports false, the offer is left unanswered.
    if (clear && calls)
        co_await calls->answer(offerId);
}

} // namespace

QString MenuBarMenu::statusWords(AgentStatus status)
{
    return OwnAgentStore::sentence(status);
}

void MenuBarMenu::setStores(Stores stores)
{
    m_agent = stores.agent;
    m_line = stores.line;
    m_session = stores.session;
    m_toasts = stores.toasts;
    // Shows the new stores' groups at once instead of at the next opening.
    rebuild();
}

void MenuBarMenu::addQueueStatus()
{
    const std::optional<OwnAgentRecord> agent = m_agent ? m_agent->agent() : std::nullopt;
    if (!agent)
        return;
    // Such an agent gets one disabled line with the status and the reason, and no choices to
    // click.
    if (agent->always_available) {
        addLine(statusWords(agent->status) + QStringLiteral(" · Your administrator keeps you available."));
    } else {
        // The group is exclusive by default, so one status is checked at a time. Its parent is the
        // menu, which keeps it alive until rebuild() deletes it.
        auto *group = new QActionGroup(m_menu.get());
        const std::pair<AgentStatus, QString> choices[]{{AgentStatus::available, QStringLiteral("Available")},
                                                        {AgentStatus::onBreak, QStringLiteral("On break")},
                                                        {AgentStatus::loggedOut, QStringLiteral("Logged out")}};
        for (const auto &[status, title] : choices) {
            QAction *choice = m_menu->addAction(title);
            choice->setCheckable(true);
            choice->setChecked(status == agent->status);
            // Only the break depends on the permission: with allow_breaks false, "On break" is
            // greyed out and the other two stay enabled. An agent already on break still sees it
            // checked.
            choice->setEnabled(status != AgentStatus::onBreak || agent->allow_breaks);
            group->addAction(choice);
            // Uses triggered, not toggled: a click also unchecks the previous choice, and toggled
            // would fire for that item as well.
            connect(choice, &QAction::triggered, this,
                    [agentStore = m_agent, session = m_session, toasts = m_toasts, status] {
                        if (agentStore)
                            detach(agentStore->setStatus(status, session, toasts, true));
                    });
        }
    }
    m_menu->addSeparator();
}

void MenuBarMenu::addDoNotDisturb()
{
    const std::optional<PhoneLine> line = m_line ? m_line->line() : std::nullopt;
    if (!line)
        return;
    QAction *toggle = m_menu->addAction(QStringLiteral("Do not disturb"));
    toggle->setCheckable(true);
    toggle->setChecked(line->dnd);
    // Disabled while a save is under way, so the menu cannot start a second switch on top of it.
    // Using m_line unchecked is fine here, since a line was just read through it.
    toggle->setEnabled(!m_line->saving());
    connect(toggle, &QAction::triggered, this, [lineStore = m_line, session = m_session, toasts = m_toasts](bool on) {
        if (lineStore)
            detach(lineStore->switchDoNotDisturb(on, session, toasts));
    });
    m_menu->addSeparator();
}

MenuBarMenu::MenuBarMenu(MacCallCoordinator *calls, Actions actions, QObject *parent)
    : QObject(parent)
    , m_calls(calls)
    , m_actions(std::move(actions))
    , m_menu(std::make_unique<QMenu>())
{
    // aboutToShow comes just before the menu appears, so the items match the state at that moment.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarMenu::rebuild);
    rebuild();
}

MenuBarMenu::~MenuBarMenu() = default;

void MenuBarMenu::rebuild()
{
    m_menu->clear();
    // clear() removes the actions but not the action groups, which are separate children of the
    // menu. Without this line one more group could pile up at each opening.
    qDeleteAll(m_menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    addQueueStatus();
    addDoNotDisturb();
    // The call helpers use m_calls without testing it, so they may run only behind this check.
    if (m_calls) {
        addCurrentCall();
        addOffers();
    }
    // openWindow, like setUpCalling and quit, is called without a test and must be set; the two
    // update callbacks may be empty.
    connect(m_menu->addAction(QStringLiteral("Open Ostrane")), &QAction::triggered, this,
            [this] { m_actions.openWindow(); });
    if (m_calls)
        addCalling();
    // Disabled while the app has no updater (the bundle names no feed) or a check is under way.
    QAction *check = m_menu->addAction(QStringLiteral("Check for updates…"));
    check->setEnabled(m_actions.canCheckForUpdates && m_actions.canCheckForUpdates());
    connect(check, &QAction::triggered, this, [this] {
        if (m_actions.checkForUpdates)
            m_actions.checkForUpdates();
    });
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit Ostrane"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, [this] { m_actions.quit(); });
}

void MenuBarMenu::addLine(const QString &text)
{
    // A disabled action serves as a plain text line that cannot be clicked.
    m_menu->addAction(text)->setEnabled(false);
}

void MenuBarMenu::addCurrentCall()
{
    const auto current = CallList::current(m_calls->calls());
    if (!current)
        return;
    using Kind = CallState::Kind;
    const Kind kind = current->state.kind();
    // A current call in another state gets no items here, though addOffers() still counts it as a
    // call.
    if (kind != Kind::dialing && kind != Kind::ringing && kind != Kind::active)
        return;
    addLine(current->party.name);
    // The id and mute state are copied because the handlers run after this method has returned.
    // The click sends the opposite of what was shown: an item reading "Unmute" was built with
    // muted true and sends false, even if the state has changed since.
    const QString id = current->id;
    const bool muted = current->muted;
    connect(m_menu->addAction(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute")), &QAction::triggered, this,
            [calls = m_calls, id, muted] {
                if (calls)
                    calls->setMuted(id, !muted);
            });
    // Straight to the end, without the conference question of the call views.
    connect(m_menu->addAction(QStringLiteral("Hang up")), &QAction::triggered, this, [calls = m_calls, id] {
        if (calls)
            calls->endCall(id, CallState::EndedBy::you);
    });
    m_menu->addSeparator();
}

void MenuBarMenu::addOffers()
{
    // With a current call, offers read "Waiting: " and can end or hold that call; without one they
    // read "Ringing: " and get a plain "Answer".
    const bool onCall = CallList::current(m_calls->calls()).has_value();
    const bool canHold = CallList::currentActiveWithoutTransfer(m_calls->calls());
    for (const coordinator::Offer &offer : m_calls->offers()) {
        // Offers in another phase, such as one already being answered, get no items.
        if (offer.phase != CallBarWords::IncomingPhase::ringing)
            continue;
        const QString title = coordinator::callerWords(offer).name;
        addLine((onCall ? QStringLiteral("Waiting: ") : QStringLiteral("Ringing: ")) + title);
        const QString id = offer.id;
        const QPointer<MacCallCoordinator> calls = m_calls;
        const auto decline = [calls, id] {
            if (calls)
                calls->decline(id);
        };
        if (!onCall) {
            connect(m_menu->addAction(QStringLiteral("Answer")), &QAction::triggered, this, [calls, id] {
                if (calls)
                    detach(calls->answer(id));
            });
            connect(m_menu->addAction(QStringLiteral("Decline")), &QAction::triggered, this, decline);
        } else {
            connect(m_menu->addAction(QStringLiteral("Decline")), &QAction::triggered, this, decline);
            connect(m_menu->addAction(QStringLiteral("End & answer")), &QAction::triggered, this, [calls, id] {
                if (calls)
                    detach(calls->endAndAnswer(id));
            });
            QAction *hold = m_menu->addAction(QStringLiteral("Hold & answer"));
            // Greyed out unless there is an active current call without a transfer. That was true
            // when the menu was built, so holdAndAnswer() still waits for the hold's own result at
            // the click.
            hold->setEnabled(canHold);
            connect(hold, &QAction::triggered, this, [calls, id] { detach(holdAndAnswer(calls, id)); });
        }
        m_menu->addSeparator();
    }
}

void MenuBarMenu::addCalling()
{
    // Only ready and off offer something to click; while readiness is being checked or calling is
    // unavailable, the menu shows no calling item.
    switch (m_calls->unavailableReason().kind) {
    case CallingReadiness::Kind::ready:
        connect(m_menu->addAction(QStringLiteral("Turn off calls from ") + PlatformWords::thisComputer()),
                &QAction::triggered, this, [calls = m_calls] {
                    if (calls)
                        detach(calls->turnOff());
                });
        break;
    case CallingReadiness::Kind::off:
        connect(m_menu->addAction(QStringLiteral("Set up calls from ") + PlatformWords::thisComputer() + u'…'),
                &QAction::triggered, this, [this] { m_actions.setUpCalling(); });
        break;
    case CallingReadiness::Kind::checking:
    case CallingReadiness::Kind::unavailable:
        break;
    }
}

} // namespace ostrane
