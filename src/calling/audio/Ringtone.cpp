/*
 * Holds the fixed list of ringtones and answers lookups by id, so that a caller gets a usable
 * entry even for an absent or outdated choice. The group functions supply the order and headings
 * for presenting the list.
 */
#include "calling/audio/Ringtone.h"

#include <algorithm>

namespace ostrane {

const QList<Ringtone> &Ringtone::catalogue()
{
    // Order matters: the first entry is the fallback of find(), and the groups follow one another
    // as in groups().
    static const QList<Ringtone> all{
        {QStringLiteral("front-desk"), QStringLiteral("Front Desk"), Group::rings},
        {QStringLiteral("landline"), QStringLiteral("Landline"), Group::rings},
        {QStringLiteral("retro-digital"), QStringLiteral("Retro Digital"), Group::rings},
        {QStringLiteral("rotary"), QStringLiteral("Rotary"), Group::rings},
        {QStringLiteral("crystal"), QStringLiteral("Crystal"), Group::chimes},
        {QStringLiteral("halo"), QStringLiteral("Halo"), Group::chimes},
        {QStringLiteral("bellhop"), QStringLiteral("Bellhop"), Group::chimes},
        {QStringLiteral("breeze"), QStringLiteral("Breeze"), Group::chimes},
        {QStringLiteral("pocket"), QStringLiteral("Pocket"), Group::melodies},
        {QStringLiteral("aero"), QStringLiteral("Aero"), Group::melodies},
        {QStringLiteral("neon"), QStringLiteral("Neon"), Group::melodies},
        {QStringLiteral("southwinds"), QStringLiteral("Southwinds"), Group::melodies},
    };
    return all;
}

QList<Ringtone::Group> Ringtone::groups()
{
    return {Group::rings, Group::chimes, Group::melodies};
}

QString Ringtone::groupName(Group group)
{
    switch (group) {
    case Group::rings:
        return QStringLiteral("Rings");
    case Group::chimes:
        return QStringLiteral("Chimes");
    case Group::melodies:
        // Leaves the switch for the final return, so the function has a result on every path.
        break;
    }
    return QStringLiteral("Melodies");
}

Ringtone Ringtone::find(const std::optional<QString> &id)
{
    const QList<Ringtone> &all = catalogue();
    // Without an id the test fails for each entry, so the search ends at cend() and the first
    // entry is returned, as for an unknown id.
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const Ringtone &r) { return id && r.id == *id; });
    return found == all.cend() ? all.first() : *found;
}

} // namespace ostrane
