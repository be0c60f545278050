#include "team/words/TeamLookups.h"

#include "foundation/dates/QuorvelDate.h"
#include "team/store/TeamStore.h"
#include "team/words/TeamWords.h"

#include <QCollator>

namespace ostrane::TeamLookups {

bool statusesKnown(const TeamStore &store)
{
    const auto &calls = store.calls();
    return calls && calls->live && calls->on_a_call && !store.stale();
}

std::optional<PersonStatus> personStatus(const DirectoryEntry &person, const std::optional<ActiveCalls> &calls,
                                         bool stale)
{
    if (!calls || !calls->live || stale || !calls->on_a_call || !person.number)
        return std::nullopt;
    const QString &number = *person.number;
    const QList<ActiveCalls::Call> none;
    const QList<ActiveCalls::Call> &list = calls->calls ? *calls->calls : none;
    const auto findLeg = [&](bool ringing) -> const ActiveCalls::Call * {
        for (const auto &call : list) {
            for (const auto &leg : call.people) {
                if (leg.extension && *leg.extension == number && (leg.state == u"ringing") == ringing)
                    return &call;
            }
        }
        return nullptr;
    };
    if (calls->on_a_call->contains(number)) {
        if (const auto *call = findLeg(false)) {
            const QString &since = call->answered_at ? *call->answered_at : call->started_at;
            return PersonStatus::onCall(QuorvelDate::parse(since), TeamWords::counterpart(*call, number));
        }
        return PersonStatus::onCall(std::nullopt, std::nullopt);
    }
    if (const auto *call = findLeg(true))
        return PersonStatus::ringing(TeamWords::counterpart(*call, number));
    if (person.dnd.value_or(false))
        return PersonStatus::of(PersonStatus::Kind::doNotDisturb);
    if (person.forwarding.value_or(false))
        return PersonStatus::of(PersonStatus::Kind::forwarding);
    return PersonStatus::of(PersonStatus::Kind::free);
}

Counts peopleCounts(const QList<DirectoryEntry> &people, const TeamStore &store)
{
    Counts counts{people.size(), 0};
    for (const auto &person : people) {
        const auto status = personStatus(person, store.calls(), store.stale());
        if (status && status->kind == PersonStatus::Kind::free)
            ++counts.free;
    }
    return counts;
}

bool peopleOrder(const DirectoryEntry &a, const DirectoryEntry &b)
{
    static const QCollator collator = [] {
        QCollator c;
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a.number.value_or(QString()), b.number.value_or(QString())) < 0;
}

} // namespace ostrane::TeamLookups
