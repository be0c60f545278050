/*
 * Derives each coworker's status from the active calls snapshot and the person's own directory
 * flags, and orders people by extension number. personStatuses() does the work: it indexes the
 * call legs by extension, then decides person by person, and personStatus() runs it on a list of
 * one.
 */
#include "team/words/TeamLookups.h"

#include "foundation/dates/QuorvelDate.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamWords.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace ostrane::TeamLookups {

bool statusesKnown(const TeamStore &store)
{
    const auto &calls = store.calls();
    return calls && calls->live && calls->on_a_call && !store.stale();
}

std::optional<PersonStatus> personStatus(const DirectoryEntry &person, const std::optional<ActiveCalls> &calls,
                                         bool stale)
{
    // constFirst() needs a non-empty list, which holds because the result has one entry per person
    // even when no status is known.
    return personStatuses({person}, calls, stale).constFirst();
}

QList<std::optional<PersonStatus>> personStatuses(const QList<DirectoryEntry> &people,
                                                  const std::optional<ActiveCalls> &calls, bool stale)
{
    // Starts with an empty status per person, so the early return and the people skipped below
    // leave the result aligned with `people` by index.
    QList<std::optional<PersonStatus>> out(people.size());
    if (!calls || !calls->live || stale || !calls->on_a_call)
        return out;
    const QSet<QString> onACall(calls->on_a_call->cbegin(), calls->on_a_call->cend());
    // Per extension, the first call (in list order) with an answered leg of it, and the first
    // with a ringing one.
    QHash<QString, const ActiveCalls::Call *> answered;
    QHash<QString, const ActiveCalls::Call *> ringing;
    if (calls->calls) {
        // The hashes keep pointers into this list, so the loop must go by reference; a copied call
        // would leave them dangling.
        for (const auto &call : *calls->calls) {
            for (const auto &leg : call.people) {
                // Every leg state other than ringing counts as answered.
                auto &first = leg.state == u"ringing" ? ringing : answered;
                if (leg.extension && !first.contains(*leg.extension))
                    first.insert(*leg.extension, &call);
            }
        }
    }
    for (qsizetype i = 0; i < people.size(); ++i) {
        const DirectoryEntry &person = people.at(i);
        if (!person.number)
            continue;
        const QString &number = *person.number;
        // The on-a-call list decides, not the legs. An extension in it without an answered leg is
        // still on a call, just without time or counterpart; an answered leg of an extension
        // outside it is ignored, and the checks below go on.
        if (onACall.contains(number)) {
            if (const auto *call = answered.value(number)) {
                const QString &since = call->answered_at ? *call->answered_at : call->started_at;
                out[i] = PersonStatus::onCall(QuorvelDate::parse(since), TeamWords::counterpart(*call, number));
            } else {
                out[i] = PersonStatus::onCall(std::nullopt, std::nullopt);
            }
        } else if (const auto *call = ringing.value(number)) {
            out[i] = PersonStatus::ringing(TeamWords::counterpart(*call, number));
        } else if (person.dnd.value_or(false)) {
            out[i] = PersonStatus::of(PersonStatus::Kind::doNotDisturb);
        } else if (person.forwarding.value_or(false)) {
            out[i] = PersonStatus::of(PersonStatus::Kind::forwarding);
        } else {
            out[i] = PersonStatus::of(PersonStatus::Kind::free);
        }
    }
    return out;
}

bool peopleOrder(const DirectoryEntry &a, const DirectoryEntry &b)
{
    // Built on first use and then shared, so a later change of the default locale has no effect on
    // the order.
    static const QCollator collator = [] {
        // The C locale's collator compares code points and has no numeric mode: order digits by
        // value with the English rules there.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Numeric mode puts 99 before 100, which comparing character by character would reverse.
    return collator.compare(a.number.value_or(QString()), b.number.value_or(QString())) < 0;
}

} // namespace ostrane::TeamLookups
