#pragma once

#include "foundation/records/ActiveCalls.h"
#include "foundation/records/DirectoryEntry.h"
#include "roster/rows/TeamRowItem.h"
#include "roster/words/TeamScreenWords.h"
#include "team/words/PersonStatus.h"
#include "team/words/TeamWords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ostrane {

/// The rows of the calls in progress and of the people on the Team screen, kept from one update
/// to the next. When the team store says which calls a change record touched and nothing else
/// that the rows depend on moved, only the rows of those calls and of the people on them (or
/// whose on-a-call state changed) are worked out again; the others are kept as they were. When
/// the moment moves on (the screen's tick), only the words that count time are worded again
/// (a call's line, an on-a-call status). The rows are always those TeamScreenWords gives for
/// the whole company. Main thread.
class TeamLiveRows
{
public:
    /// What the rows are worked out from.
    struct Inputs {
        std::optional<ActiveCalls> calls;
        bool statusesKnown = false;
        bool stale = false;
        /// In the people order (TeamScreenWords::sortedPeople).
        QList<DirectoryEntry> people;
        TeamWords::PeopleFilter filter = TeamWords::PeopleFilter::all;
        TeamScreenWords::Context context;
    };

    /// Brings the rows to `inputs`. `touched`: the ids of the calls that may differ from those
    /// of the last update (the store's touched calls; empty when the calls did not change);
    /// none when anything may have changed.
    void update(Inputs inputs, const std::optional<QSet<QString>> &touched);

    const QList<TeamRowItem> &callRows() const { return m_callRows; }
    const QList<TeamRowItem> &peopleRows() const { return m_peopleRows; }
    /// Each person's status, in the order of the people.
    const QList<std::optional<PersonStatus>> &statuses() const { return m_statuses; }
    /// How many call rows and person rows the last update worked out (tests).
    qsizetype builtRows() const { return m_built; }
    /// How many kept rows the last update worded again for the time that passed (tests).
    qsizetype retimedRows() const { return m_retimed; }

private:
    /// Whether `next` differs from the last inputs only in calls the store can name.
    bool followsOn(const Inputs &next) const;
    /// The people whose status may have changed with the touched calls.
    QList<qsizetype> affectedPeople(const Inputs &next, const QSet<QString> &touched) const;
    /// Words the elapsed times of the kept rows again at the inputs' moment.
    void retime();
    void assemble();

    std::optional<Inputs> m_inputs;
    /// A call's row before the group is finished, with what its line says before the time.
    struct KeptCall {
        TeamRowItem row;
        TeamScreenWords::CallLineStart line;
    };
    /// Each call's row by id; a repeated id is not kept.
    QHash<QString, KeptCall> m_callRowById;
    /// Each person's row, built when the filter first admits them.
    QList<std::optional<TeamRowItem>> m_personRow;
    QList<std::optional<PersonStatus>> m_statuses;
    QList<TeamRowItem> m_callRows;
    QList<TeamRowItem> m_peopleRows;
    qsizetype m_built = 0;
    qsizetype m_retimed = 0;
};

} // namespace ostrane
