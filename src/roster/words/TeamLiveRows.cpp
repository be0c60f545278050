/*
 * Keeps the rows of calls and people between updates, so that a change to a few calls rebuilds
 * only the rows it reaches. An update either follows on from the inputs held, dropping the rows of
 * touched calls and of people whose status changed, or throws all kept rows away. Rows that
 * survive a new moment get only their time-dependent text redone. Assembly then walks the current
 * inputs in order, reuses what is kept, builds what is absent and hands both lists to their
 * finishing step.
 */
#include "roster/words/TeamLiveRows.h"

#include "team/words/TeamLookups.h"

#include <utility>

namespace ostrane {

namespace {

/// Adds the extensions of every leg of the touched calls.
void addLegsOfTouched(const std::optional<ActiveCalls> &calls, const QSet<QString> &touched, QSet<QString> &into)
{
    if (!calls || !calls->calls)
        return;
    for (const ActiveCalls::Call &call : *calls->calls) {
        if (!touched.contains(call.id))
            continue;
        for (const ActiveCalls::Person &leg : call.people) {
            if (leg.extension)
                into.insert(*leg.extension);
        }
    }
}

/// Adds the extensions on one of the two on-a-call lists but not on the other.
void addOnACallChanges(const QStringList &before, const QStringList &after, QSet<QString> &into)
{
    // Lists that differ only in order pass this check but add nothing below. With 101, 102 before
    // and 102, 103 after, 101 and 103 are added.
    if (before == after)
        return;
    const QSet<QString> was(before.cbegin(), before.cend());
    const QSet<QString> is(after.cbegin(), after.cend());
    for (const QString &extension : was) {
        if (!is.contains(extension))
            into.insert(extension);
    }
    for (const QString &extension : is) {
        if (!was.contains(extension))
            into.insert(extension);
    }
}

} // namespace

// Tells whether kept rows may be reused. People must be equal because statuses and person rows are
// held by position in that list.
bool TeamLiveRows::followsOn(const Inputs &next) const
{
    if (!m_inputs)
        return false;
    const Inputs &last = *m_inputs;
    // A new moment only moves the elapsed times on (retime()).
    TeamScreenWords::Context sameMoment = next.context;
    sameMoment.now = last.context.now;
    if (!(sameMoment == last.context) || next.statusesKnown != last.statusesKnown || next.stale != last.stale
        || next.filter != last.filter || next.people != last.people)
        return false;
    // The calls must keep their shape: a snapshot that comes or goes, turns live or loses its
    // lists changes every status.
    if (next.calls.has_value() != last.calls.has_value())
        return false;
    // Both snapshots are absent here, so there is no shape left to compare.
    if (!next.calls)
        return true;
    return next.calls->live == last.calls->live && next.calls->calls.has_value() == last.calls->calls.has_value()
        && next.calls->on_a_call.has_value() == last.calls->on_a_call.has_value();
}

// Returns positions in the people list, ascending. Call it only after followsOn() has accepted the
// same inputs and before they replace the held ones: it dereferences the held inputs and their
// lists unchecked.
QList<qsizetype> TeamLiveRows::affectedPeople(const Inputs &next, const QSet<QString> &touched) const
{
    QSet<QString> extensions;
    // Both snapshots are read because someone who left a call is a leg only in the old one, and
    // someone who joined only in the new one.
    addLegsOfTouched(m_inputs->calls, touched, extensions);
    addLegsOfTouched(next.calls, touched, extensions);
    if (next.calls && next.calls->on_a_call)
        addOnACallChanges(*m_inputs->calls->on_a_call, *next.calls->on_a_call, extensions);
    QList<qsizetype> affected;
    if (extensions.isEmpty())
        return affected;
    for (qsizetype i = 0; i < next.people.size(); ++i) {
        const std::optional<QString> &number = next.people.at(i).number;
        if (number && extensions.contains(*number))
            affected.append(i);
    }
    return affected;
}

// Without a touched set everything is rebuilt; an empty set means no call changed. The set must
// also name calls that ended, since their kept rows are dropped only through it. If only the
// moment moves from 10:00:00 to 10:00:01, no person is affected, retime() runs, and assemble()
// builds just repeated ids and rows not yet kept.
void TeamLiveRows::update(Inputs inputs, const std::optional<QSet<QString>> &touched)
{
    m_built = 0;
    m_retimed = 0;
    if (touched && followsOn(inputs)) {
        const bool timePassed = inputs.context.now != m_inputs->context.now;
        for (const QString &id : *touched)
            m_callRowById.remove(id);
        const QList<qsizetype> affected = affectedPeople(inputs, *touched);
        if (!affected.isEmpty()) {
            QList<DirectoryEntry> people;
            people.reserve(affected.size());
            for (const qsizetype i : affected)
                people.append(inputs.people.at(i));
            // Statuses come back in the order of the people passed: with affected positions 2 and
            // 5, k = 1 is the person at 5.
            const QList<std::optional<PersonStatus>> statuses =
                TeamLookups::personStatuses(people, inputs.calls, inputs.stale);
            for (qsizetype k = 0; k < affected.size(); ++k) {
                const qsizetype i = affected.at(k);
                if (statuses.at(k) != m_statuses.at(i)) {
                    m_statuses[i] = statuses.at(k);
                    m_personRow[i].reset();
                }
            }
        }
        // The old inputs are replaced only now, as the time comparison and affectedPeople() needed
        // them.
        m_inputs = std::move(inputs);
        if (timePassed)
            retime();
    } else {
        m_inputs = std::move(inputs);
        m_callRowById.clear();
        m_statuses = TeamLookups::personStatuses(m_inputs->people, m_inputs->calls, m_inputs->stale);
        m_personRow = QList<std::optional<TeamRowItem>>(m_inputs->people.size());
    }
    assemble();
}

// Rewrites time-dependent text in place, using the moment in the inputs just stored. Person rows
// not built yet are skipped; assemble() builds them with the current moment.
void TeamLiveRows::retime()
{
    const Inputs &in = *m_inputs;
    const QDateTime &now = in.context.now;
    for (KeptCall &kept : m_callRowById) {
        kept.row.line = TeamScreenWords::callLine(kept.line, now);
        ++m_retimed;
    }
    for (qsizetype i = 0; i < m_personRow.size(); ++i) {
        const std::optional<PersonStatus> &status = m_statuses.at(i);
        if (m_personRow.at(i) && status && status->since) {
            m_personRow[i]->status = TeamScreenWords::statusText(*status, now);
            ++m_retimed;
        }
    }
}

void TeamLiveRows::assemble()
{
    const Inputs &in = *m_inputs;
    QList<TeamRowItem> calls;
    QSet<QString> seen;
    for (const ActiveCalls::Call &call : TeamScreenWords::callsInProgress(in.calls, in.statusesKnown)) {
        // A repeated id is worked out every time: the row kept under the id is its first call's.
        if (seen.contains(call.id)) {
            calls.append(TeamScreenWords::callRow(call, in.context));
            ++m_built;
            continue;
        }
        seen.insert(call.id);
        auto kept = m_callRowById.constFind(call.id);
        // The loop sets the order of the rows; the map only supplies them by id.
        if (kept == m_callRowById.cend()) {
            kept = m_callRowById.insert(
                call.id, {TeamScreenWords::callRow(call, in.context), TeamScreenWords::callLineStart(call)});
            ++m_built;
        }
        calls.append(kept->row);
    }
    m_callRows = TeamScreenWords::finished(std::move(calls), true);

    QList<TeamRowItem> people;
    people.reserve(in.people.size());
    for (qsizetype i = 0; i < in.people.size(); ++i) {
        const std::optional<PersonStatus> &status = m_statuses.at(i);
        // People the filter hides get no row built, but their status is still kept by position.
        if (!TeamWords::admits(in.filter, status))
            continue;
        std::optional<TeamRowItem> &row = m_personRow[i];
        if (!row) {
            row = TeamScreenWords::personRow(in.people.at(i), status, in.context);
            ++m_built;
        }
        people.append(*row);
    }
    m_peopleRows = TeamScreenWords::finished(std::move(people), true);
}

} // namespace ostrane
