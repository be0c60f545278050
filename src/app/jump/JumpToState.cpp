/*
 * Turns the typed text into rows and carries out the row the user opens. Setting the text, session
 * or sources runs search(), which reads the sources, replaces the rows when they differ and
 * signals the view. start() begins the load in the background; its results arrive through
 * JumpSources::changed, which runs search() again. Opening a row hands its action to the shell and
 * then closes the panel.
 */
#include "app/jump/JumpToState.h"

#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/jump/JumpSearch.h"

#include <QCoreApplication>

namespace ostrane {

JumpToState::JumpToState(QObject *parent)
    : KeyedListModel(parent)
{
}

void JumpToState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT inputsChanged();
}

void JumpToState::setSession(QuorvelSession *session)
{
    // A false result from follow() ends the setter with neither a search nor a signal. Otherwise
    // userChanged also runs search(), because the user's services decide whether threads are
    // included.
    if (!follow(
            m_session, session, this, [this] { search(); }, &QuorvelSession::userChanged))
        return;
    search();
    Q_EMIT inputsChanged();
}

void JumpToState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT inputsChanged();
}

void JumpToState::setSources(JumpSources *sources)
{
    if (!follow(
            m_sources, sources, this, [this] { search(); }, &JumpSources::changed))
        return;
    search();
    Q_EMIT inputsChanged();
}

void JumpToState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    search();
    // search() signals this only when the rows change, yet the hint also depends on the text.
    // Going from "" to "zz" with no rows before or after swaps one hint for the other, and this
    // line reports it.
    Q_EMIT emptyTextChanged();
    // Only a new text resets the highlight; rows that change because the sources changed leave the
    // index as it was.
    setSelected(0);
}

void JumpToState::setSelected(int selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
}

void JumpToState::search()
{
    QList<JumpThread> threads;
    JumpSearch::Matches matches;
    if (m_sources) {
        const auto user = m_session ? m_session->user() : std::nullopt;
        // Without a signed-in user who has the messaging service, the thread list stays empty and
        // no thread can match.
        if (user && user->hasService(QuorvelUser::Service::messaging))
            threads = m_sources->threads();
        matches = [sources = m_sources](const QString &text, int limit) { return sources->matches(text, limit); };
    }
    QList<JumpResult> rows = JumpSearch::results(m_text, matches, threads);
    // Equal rows end here, so a source that signals without affecting this text causes no model
    // change and no signals.
    if (rows == m_rows)
        return;
    replaceRows(m_rows, std::move(rows));
    Q_EMIT rowsChanged();
    Q_EMIT emptyTextChanged();
}

QString JumpToState::emptyText() const
{
    if (!m_rows.isEmpty())
        return {};
    return m_text.isEmpty() ? QStringLiteral("Type a name, a number, a thread or a section.")
                            : QStringLiteral("Nothing matches. Type a number to call it.");
}

void JumpToState::start()
{
    if (!m_sources)
        return;
    const auto line = m_coordinator ? m_coordinator->line() : std::nullopt;
    // Without a coordinator or a line the load gets no number. The task is detached, so start()
    // returns before the lists have filled.
    detach(m_sources->load(m_session, line ? std::optional(line->number) : std::nullopt));
}

void JumpToState::moveUp()
{
    // Clamping to the last row matters when the rows have shrunk under the highlight: with index 7
    // and 3 rows, max(6, 0) is 6 and min(2, 6) gives 2. At row 0 it stays at 0, without wrapping.
    if (!m_rows.isEmpty())
        setSelected(std::min(int(m_rows.size()) - 1, std::max(m_selected - 1, 0)));
}

void JumpToState::moveDown()
{
    if (!m_rows.isEmpty())
        setSelected(std::min(int(m_rows.size()) - 1, std::max(m_selected + 1, 0)));
}

void JumpToState::open(int index)
{
    if (index < 0 || index >= m_rows.size() || !m_shell)
        return;
    // A copy, so the action stays valid even if a shell call below leads to m_rows being replaced.
    const JumpResult row = m_rows.at(index);
    if (const auto *dial = std::get_if<JumpResult::Dial>(&row.action))
        m_shell->dial(dial->text);
    else if (const auto *thread = std::get_if<JumpResult::Thread>(&row.action))
        m_shell->showThread(thread->id);
    else if (const auto *section = std::get_if<MacShell::Section>(&row.action))
        m_shell->setSection(*section);
    close();
}

void JumpToState::close()
{
    if (m_shell)
        m_shell->setJumping(false);
}

int JumpToState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JumpToState::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JumpResult &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case KindRole:
        return row.kind;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case DetailRole:
        return row.detail;
    }
    return {};
}

QHash<int, QByteArray> JumpToState::roleNames() const
{
    return {{IdRole, "id"}, {KindRole, "kind"}, {TitleRole, "title"}, {DetailRole, "detail"}};
}

} // namespace ostrane
