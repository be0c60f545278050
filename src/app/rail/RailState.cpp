/*
 * Presents the rail's sections as a flat list model and adds the user's names and the Settings
 * item as properties. The selection is not stored here: select() writes it to the shell, whose
 * sectionChanged signal comes back through selectionMoved() and refreshes the rows. Without a
 * shell nothing is selected, and without a session the names fall back to fixed values.
 */
#include "app/rail/RailState.h"

#include "foundation/core/Follow.h"
#include "shell/state/RailSections.h"

namespace ostrane {

RailState::RailState(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RailState::setShell(MacShell *shell)
{
    if (!follow(
            m_shell, shell, this, [this] { selectionMoved(); }, &MacShell::sectionChanged))
        return;
    // A new shell can have another section selected without sending sectionChanged, so the
    // selection is announced here too.
    selectionMoved();
    Q_EMIT shellChanged();
}

void RailState::setSession(QuorvelSession *session)
{
    if (!follow(
            m_session, session, this, [this] { Q_EMIT userChanged(); }, &QuorvelSession::userChanged))
        return;
    Q_EMIT userChanged();
    Q_EMIT sessionChanged();
}

void RailState::selectionMoved()
{
    const int rows = rowCount();
    // Moving from row 0 to row 2 changes both rows, so the whole range is announced, limited to
    // the one role that changed. An empty list has no valid first or last index to announce.
    if (rows > 0)
        Q_EMIT dataChanged(index(0), index(rows - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

bool RailState::settingsSelected() const
{
    return m_shell && m_shell->section() == MacShell::Section::settings;
}

QString RailState::settingsShortcut()
{
    return RailSections::shortcut(MacShell::Section::settings);
}

QString RailState::displayName(const std::optional<QuorvelUser> &user)
{
    if (user) {
        // The list order is the priority: without a person_name, a present username is returned
        // and phone_username is not looked at.
        for (const auto &name : {user->person_name, user->username, user->phone_username}) {
            if (name)
                return *name;
        }
    }
    return QStringLiteral("Your account");
}

QString RailState::displayName() const
{
    return displayName(m_session ? m_session->user() : std::nullopt);
}

QString RailState::companyName() const
{
    if (!m_session)
        return {};
    const auto &user = m_session->user();
    return user ? user->tenant.name : QString();
}

void RailState::select(const QString &section)
{
    // Emits nothing itself; the rail updates when the shell reports the change.
    if (m_shell)
        m_shell->setSection(MacShell::section(section));
}

int RailState::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent yields 0, as a flat list model must.
    return parent.isValid() ? 0 : int(RailSections::numbered().size());
}

QVariant RailState::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and child indexes, which keeps the at() below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MacShell::Section section = RailSections::numbered().at(index.row());
    switch (role) {
    case SectionRole:
    case Qt::DisplayRole:
        return MacShell::title(section);
    case SymbolRole:
        return RailSections::symbol(section);
    case ShortcutRole:
        return RailSections::shortcut(section);
    case IdentifierRole:
        return RailSections::identifier(section);
    case SelectedRole:
        return m_shell && m_shell->section() == section;
    }
    return {};
}

QHash<int, QByteArray> RailState::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks its bindings.
    return {{SectionRole, "section"},
            {SymbolRole, "symbol"},
            {ShortcutRole, "shortcut"},
            {IdentifierRole, "identifier"},
            {SelectedRole, "selected"}};
}

} // namespace ostrane
