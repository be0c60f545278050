/*
 * Ties four fixed call shortcuts to key grabs on the X11 display. Turning them on asks X11KeyGrabs
 * for each key under its action's number; a press comes back with that number, which
 * handleHotKey() turns into the action again and passes to m_perform. Keys that could not be had
 * are gathered into one problem text, while without grabs the switch still changes but no key is
 * held.
 */
#include "platform/hotkeys/HotKeys.h"

#include "foundation/core/AssignIfChanged.h"
#include "platform/hotkeys/X11KeyGrabs.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHotKeys, "ostrane.platform.hotkeys")

namespace ostrane {

HotKeys::HotKeys(std::unique_ptr<X11KeyGrabs> grabs, QObject *parent)
    : QObject(parent)
    , m_grabs(std::move(grabs))
{
    if (m_grabs)
        m_grabs->setOnPress([this](std::uint32_t id) { handleHotKey(id); });
    else
        m_problem = needsX11Text();
}

// Defined here because the header only declares X11KeyGrabs, and unique_ptr needs the whole type
// to delete it.
HotKeys::~HotKeys() = default;

QList<HotKeys::Action> HotKeys::allActions()
{
    return {Action::answer, Action::decline, Action::hangUp, Action::dial};
}

std::optional<HotKeys::Action> HotKeys::action(std::uint32_t id)
{
    // The range must follow the enum: casting an unchecked id would give an Action with no name. A
    // new action also needs a place in allActions() and chord().
    if (id < 1 || id > 4)
        return std::nullopt;
    return Action(id);
}

HotKeys::Chord HotKeys::chord(Action action)
{
    switch (action) {
    case Action::answer:
        return {0x61, QStringLiteral("Ctrl+Super+A")};
    case Action::decline:
        return {0x78, QStringLiteral("Ctrl+Super+X")};
    case Action::hangUp:
        return {0x68, QStringLiteral("Ctrl+Super+H")};
    case Action::dial:
        break;
    }
    return {0x38, QStringLiteral("Ctrl+Super+8")};
}

QString HotKeys::needsX11Text()
{
    return QStringLiteral("Hot keys need an X11 session. This desktop doesn’t let programs use global shortcuts.");
}

QString HotKeys::missingText(const QList<Action> &actions, const QString &why)
{
    QStringList keys;
    for (const Action action : actions)
        keys.append(chord(action).text);
    if (keys.size() == 1)
        return keys.constFirst() + QStringLiteral(" is ") + why + u'.';
    // The list must not be empty, as setOn() makes sure. Three keys read "Ctrl+Super+A,
    // Ctrl+Super+X and Ctrl+Super+H are ...".
    const QString last = keys.takeLast();
    return keys.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last + QStringLiteral(" are ") + why + u'.';
}

void HotKeys::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (m_grabs) {
        for (const Action action : std::as_const(m_registered))
            m_grabs->release(std::uint32_t(action));
    }
    m_registered.clear();
    if (on && m_grabs) {
        QList<Action> taken;
        QList<Action> refused;
        for (const Action action : allActions()) {
            // A key that cannot be had is left out; the others still work.
            switch (m_grabs->grab(std::uint32_t(action), chord(action).keysym)) {
            case X11KeyGrabs::Outcome::grabbed:
                m_registered.append(action);
                break;
            case X11KeyGrabs::Outcome::taken:
                taken.append(action);
                break;
            case X11KeyGrabs::Outcome::refused:
                refused.append(action);
                break;
            }
        }
        QStringList problems;
        if (!taken.isEmpty())
            problems.append(missingText(taken, QStringLiteral("already used by another program")));
        if (!refused.isEmpty())
            problems.append(missingText(refused, QStringLiteral("not available on this keyboard")));
        // Each turn on replaces the old text, so an empty list clears an earlier problem.
        setProblem(problems.join(u' '));
        if (!m_problem.isEmpty())
            qCWarning(lcHotKeys).noquote() << m_problem;
    } else if (m_grabs) {
        // Keys that are off cannot be missing. Without grabs neither branch runs, so the X11 text
        // from the constructor stays.
        setProblem(QString());
    }
    // Q_EMIT expands to nothing: the check measures the call's column, not the line's.
    Q_EMIT onChanged(); // NOLINT(readability-misleading-indentation)
}

void HotKeys::setProblem(const QString &problem)
{
    if (assignIfChanged(m_problem, problem))
        Q_EMIT problemChanged();
}

bool HotKeys::handleHotKey(std::uint32_t id)
{
    const std::optional<Action> pressed = action(id);
    if (!pressed)
        return false;
    m_perform(*pressed);
    return true;
}

} // namespace ostrane
