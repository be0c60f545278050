/*
 * Derives what the main window shows from the shell's section and the coordinator's shown call.
 * Changes arrive in sectionMoved() and callsMoved(), which update the remembered section and live
 * call id, close the call screen where needed and emit changed(). The getters compute their
 * answers from that remembered state and the shell each time they are read.
 */
#include "app/main/MainWindowState.h"

#include "app/main/SectionScreens.h"
#include "foundation/core/Follow.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMainWindow, "ostrane.app.mainwindow")

namespace ostrane {

MainWindowState::MainWindowState(QObject *parent)
    : QObject(parent)
{
}

void MainWindowState::setShell(MacShell *shell)
{
    if (!follow(
            m_shell, shell, this, [this] { sectionMoved(); }, &MacShell::sectionChanged, &MacShell::showingCallChanged))
        return;
    // Calls noteSection() and not sectionMoved(): against a section not yet seen, the new shell's
    // section would count as navigation and close a call screen it already shows.
    noteSection();
    Q_EMIT shellChanged();
}

void MainWindowState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { callsMoved(); }, &MacCallCoordinator::callsChanged))
        return;
    callsMoved();
    Q_EMIT coordinatorChanged();
}

MacShell::Section MainWindowState::selected() const
{
    const auto section = m_shell ? m_shell->section() : std::nullopt;
    return section.value_or(MacShell::Section::phone);
}

void MainWindowState::sectionMoved()
{
    // Navigating closes the call screen; choosing the section already selected notifies nobody.
    const bool moved = m_shell && m_shell->section() != m_seenSection;
    // This also runs for showingCallChanged. Opening the call screen leaves the section equal to
    // m_seenSection, so it does not close itself. If the call below signals back at once,
    // showingCall() is already false and the nested run closes nothing.
    if (moved && m_shell->showingCall())
        m_shell->setShowingCall(false);
    noteSection();
}

void MainWindowState::noteSection()
{
    const auto section = m_shell ? m_shell->section() : std::nullopt;
    if (section && section != m_seenSection)
        qCInfo(lcMainWindow).noquote() << "section" << MacShell::title(*section);
    m_seenSection = section;
    // Never cleared again, so callsLayer() keeps its address after the user moves to another
    // section.
    if (selected() == MacShell::Section::calls)
        m_keepsCalls = true;
    Q_EMIT changed();
}

QString MainWindowState::liveCallId(const std::optional<CallEntry> &shown)
{
    if (!shown)
        return {};
    switch (shown->state.kind()) {
    case CallState::Kind::ending:
    case CallState::Kind::ended:
    case CallState::Kind::failed:
        return {};
    default:
        return shown->id;
    }
}

void MainWindowState::callsMoved()
{
    const QString live = m_coordinator ? liveCallId(m_coordinator->shownCall()) : QString();
    // A change that leaves the live call's id the same is ignored. When one live call follows
    // another directly, the id changes but is not empty, so the call screen stays open.
    if (live == m_liveCallId)
        return;
    m_liveCallId = live;
    // The call went: the pane comes back, and the next call does not open the screen by itself.
    if (live.isEmpty() && m_shell && m_shell->showingCall())
        m_shell->setShowingCall(false);
    Q_EMIT changed();
}

bool MainWindowState::callOnScreen() const
{
    // Both conditions are needed: the shell may ask for the call screen while no live call exists,
    // and the pane then keeps the section's screen.
    return m_shell && m_shell->showingCall() && !m_liveCallId.isEmpty();
}

QUrl MainWindowState::pane() const
{
    if (callOnScreen())
        return SectionScreens::callScreen();
    if (selected() == MacShell::Section::calls)
        return {};
    return SectionScreens::of(selected());
}

QUrl MainWindowState::callsLayer() const
{
    return m_keepsCalls ? SectionScreens::of(MacShell::Section::calls) : QUrl();
}

bool MainWindowState::callsLayerShown() const
{
    return m_shell && m_shell->showsCallHistory();
}

} // namespace ostrane
