/*
 * Maps each kind of routing target to its titles, list path and key word, and turns listed
 * resources into entries that can be keyed and labelled. The switches are separate tables over the
 * same enum, so a new kind needs a case in each of them and a place in allTargetKinds().
 * RoutingEntry::from() settles the name once; key() and label() then work from the stored entry
 * alone, using the word and title tables.
 */
#include "foundation/records/RoutingTarget.h"

#include <QStringList>

namespace ostrane {

QString targetKindTitle(TargetKind kind)
{
    switch (kind) {
    case TargetKind::phoneExtension:
        return QStringLiteral("Extension");
    case TargetKind::ringGroup:
        return QStringLiteral("Ring group");
    case TargetKind::queue:
        return QStringLiteral("Call queue");
    case TargetKind::autoAttendant:
        return QStringLiteral("Auto attendant");
    case TargetKind::voicemail:
        return QStringLiteral("Voicemail");
    case TargetKind::callFlow:
        return QStringLiteral("Call flow");
    case TargetKind::phoneNumber:
        return QStringLiteral("Phone number");
    case TargetKind::sipTrunk:
        return QStringLiteral("SIP trunk");
    case TargetKind::callbackList:
        return QStringLiteral("Callback list");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new kind is left out.
    return {};
}

QString targetKindPluralTitle(TargetKind kind)
{
    switch (kind) {
    case TargetKind::phoneExtension:
        return QStringLiteral("Extensions");
    case TargetKind::ringGroup:
        return QStringLiteral("Ring groups");
    case TargetKind::queue:
        return QStringLiteral("Call queues");
    case TargetKind::autoAttendant:
        return QStringLiteral("Auto attendants");
    case TargetKind::voicemail:
        return QStringLiteral("Voicemail");
    case TargetKind::callFlow:
        return QStringLiteral("Call flows");
    case TargetKind::phoneNumber:
        return QStringLiteral("Phone number");
    case TargetKind::sipTrunk:
        return QStringLiteral("SIP trunks");
    case TargetKind::callbackList:
        return QStringLiteral("Callback lists");
    }
    return {};
}

QString targetKindListPath(TargetKind kind)
{
    switch (kind) {
    case TargetKind::phoneExtension:
        return QStringLiteral("extension-directory");
    case TargetKind::ringGroup:
        return QStringLiteral("ring-groups");
    case TargetKind::queue:
        return QStringLiteral("queues");
    case TargetKind::autoAttendant:
        return QStringLiteral("auto-attendants");
    case TargetKind::voicemail:
        return QStringLiteral("voicemail-boxes");
    case TargetKind::callFlow:
        return QStringLiteral("call-flows");
    // Test for this empty result before building a request: QuorvelUser::tenantPath() with an
    // empty subPath yields the account's own path, not a list.
    case TargetKind::phoneNumber:
        return {};
    case TargetKind::sipTrunk:
        return QStringLiteral("sip-trunks");
    case TargetKind::callbackList:
        return QStringLiteral("callback-lists");
    }
    return {};
}

// Kept by hand: a kind left out here still has a word, but targetKindFromWord() can no longer find
// it.
QList<TargetKind> allTargetKinds()
{
    return {TargetKind::phoneExtension, TargetKind::ringGroup, TargetKind::queue,
            TargetKind::autoAttendant,  TargetKind::voicemail, TargetKind::callFlow,
            TargetKind::phoneNumber,    TargetKind::sipTrunk,  TargetKind::callbackList};
}

std::optional<TargetKind> targetKindFromWord(const QString &word)
{
    // Searching through targetKindWord() keeps one table for both directions. The comparison is
    // case-sensitive, and empty text matches nothing because every listed kind has a word.
    for (const TargetKind kind : allTargetKinds()) {
        if (targetKindWord(kind) == word)
            return kind;
    }
    return std::nullopt;
}

QString targetKindWord(TargetKind kind)
{
    switch (kind) {
    case TargetKind::phoneExtension:
        return QStringLiteral("extension");
    case TargetKind::ringGroup:
        return QStringLiteral("ring_group");
    case TargetKind::queue:
        return QStringLiteral("queue");
    case TargetKind::autoAttendant:
        return QStringLiteral("auto_attendant");
    case TargetKind::voicemail:
        return QStringLiteral("voicemail");
    case TargetKind::callFlow:
        return QStringLiteral("call_flow");
    case TargetKind::phoneNumber:
        return QStringLiteral("phone_number");
    case TargetKind::sipTrunk:
        return QStringLiteral("sip_trunk");
    case TargetKind::callbackList:
        return QStringLiteral("callback_list");
    }
    return {};
}

RoutingEntry RoutingEntry::from(const RoutingResource &resource, TargetKind kind)
{
    // Presence decides, not content: a name that is present but empty wins over a filled
    // display_name, and label() deals with the empty name later.
    QString name = resource.name ? *resource.name
        : resource.display_name  ? *resource.display_name
        : resource.number        ? *resource.number
                                 : targetKindTitle(kind);
    return RoutingEntry{.kind = kind,
                        .id = resource.id,
                        .name = std::move(name),
                        .number = resource.number,
                        .shared = resource.shared.value_or(true)};
}

QString RoutingEntry::key() const
{
    // No kind word contains a colon, so the first one always ends the word, even if the id has
    // colons of its own.
    return targetKindWord(kind) + u':' + id;
}

QString RoutingEntry::label() const
{
    // A resource with only a number gets that number as its name in from(), so the two are equal
    // here and the label gains the kind's title. An extension with the empty name and number "100"
    // becomes "Extension 100"; named "Front desk", it keeps that name.
    if (!name.isEmpty() && (!number || name != *number))
        return name;
    QStringList parts;
    parts << targetKindTitle(kind);
    // An absent or empty number adds no part, so the title stands without a trailing blank.
    if (number && !number->isEmpty())
        parts << *number;
    return parts.join(u' ');
}

} // namespace ostrane
