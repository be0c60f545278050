/*
 * Words people filters, calls and ring groups for display, and finds the groups a person belongs
 * to. ringGroupsFirst() builds on ringGroupsWith(), which shares targetIsPerson() with
 * ringGroupDetail(); given the same id and number, a group moved to the front is therefore one
 * whose detail mentions the person. Results depend on the arguments alone, apart from what the
 * caller's `routingName` does.
 */
#include "team/words/TeamWords.h"

#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/words/CallWords.h"

#include <QSet>

#include <algorithm>

namespace ostrane::TeamWords {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

/// Whether an extension destination is the person: by id when it has one, else by number.
bool targetIsPerson(const Target &target, const QString &personId, const std::optional<QString> &personNumber)
{
    if (target.type != u"extension")
        return false;
    // A different id rules the person out even when the numbers are equal.
    if (target.id)
        return *target.id == personId;
    // Both numbers must be present, so two missing ones do not count as a match.
    return personNumber && target.number && *personNumber == *target.number;
}

} // namespace

std::optional<PeopleFilter> peopleFilterNamed(const QString &name)
{
    if (name == u"all")
        return PeopleFilter::all;
    if (name == u"free")
        return PeopleFilter::free;
    if (name == u"busy")
        return PeopleFilter::busy;
    return std::nullopt;
}

QString label(PeopleFilter filter)
{
    // Without a default label, compilers that check switches over enums can point here when a
    // filter is added.
    switch (filter) {
    case PeopleFilter::all:
        return QStringLiteral("All");
    case PeopleFilter::free:
        return QStringLiteral("Free");
    case PeopleFilter::busy:
        return QStringLiteral("Busy or away");
    }
    return {};
}

bool admits(PeopleFilter filter, const std::optional<PersonStatus> &status)
{
    // An unknown status is admitted by `all` alone, so the free and busy lists together can be
    // shorter than the full one.
    switch (filter) {
    case PeopleFilter::all:
        return true;
    case PeopleFilter::free:
        return status && status->kind == PersonStatus::Kind::free;
    case PeopleFilter::busy:
        return status && status->kind != PersonStatus::Kind::free;
    }
    return false;
}

std::optional<QString> counterpart(const ActiveCalls::Call &call, const QString &seenFrom)
{
    // A conference is settled before direction and legs are looked at, and one with neither name
    // nor host still gets a general text.
    if (call.conference) {
        if (call.conference->name)
            return *call.conference->name;
        if (call.conference->host)
            return call.conference->host->name + QStringLiteral("\u2019s conference line");
        return QStringLiteral("A conference call");
    }
    std::optional<QString> otherLeg;
    for (const auto &leg : call.people) {
        // Legs without an extension cannot be told from the viewer's own and are passed over. The
        // first remaining one wins, named by its extension if it has no name.
        if (leg.extension && *leg.extension != seenFrom) {
            otherLeg = leg.name ? *leg.name : QStringLiteral("Ext ") + *leg.extension;
            break;
        }
    }
    std::optional<QString> dialled;
    if (call.dialed) {
        const QString formatted = formatPhoneNumber(*call.dialed);
        // Dialled text that formatPhoneNumber() gives nothing for is shown as it came.
        dialled = formatted.isEmpty() ? *call.dialed : formatted;
    }
    if (call.direction == u"inbound") {
        if (call.caller) {
            // Checked before name and number, so a withheld caller stays unnamed even if the
            // record carries them.
            if (call.caller->withheld)
                return QStringLiteral("No caller ID");
            // A name without a letter is passed over in favour of the formatted number.
            if (call.caller->name && hasLetter(*call.caller->name))
                return CallWords::titleCase(*call.caller->name);
            const QString number = formatPhoneNumber(call.caller->number);
            if (!number.isEmpty())
                return number;
        }
        // The dialled number is left out for an inbound call, even when there is no other leg to
        // name.
        return otherLeg;
    }
    if (call.direction == u"outbound")
        return dialled ? dialled : otherLeg;
    // For any other direction a known leg comes before the dialled number, the reverse of an
    // outbound call.
    return otherLeg ? otherLeg : dialled;
}

QList<RingGroup> ringGroupsWith(const QList<RingGroup> &groups, const QString &personId,
                                const std::optional<QString> &personNumber)
{
    QList<RingGroup> out;
    for (const auto &group : groups) {
        const bool includes =
            std::any_of(group.destinations.cbegin(), group.destinations.cend(), [&](const RingMember &member) {
                return targetIsPerson(member.target, personId, personNumber);
            });
        if (includes)
            out.append(group);
    }
    return out;
}

QList<RingGroup> ringGroupsFirst(const QList<RingGroup> &groups, const std::optional<QString> &personId,
                                 const std::optional<QString> &personNumber)
{
    if (!personId)
        return groups;
    QSet<QString> mine;
    for (const auto &group : ringGroupsWith(groups, *personId, personNumber))
        mine.insert(group.id);
    QList<RingGroup> first;
    QList<RingGroup> rest;
    // Appending in one pass keeps the order within each part: of groups A, B, C where only C is
    // the person's, the result is C, A, B.
    for (const auto &group : groups)
        (mine.contains(group.id) ? first : rest).append(group);
    return first + rest;
}

QString ordinal(qint64 n)
{
    // A C++ remainder takes the sign of n; adding the modulus and reducing again brings it into 0
    // to 99, and the next line likewise into 0 to 9.
    const qint64 lastTwo = ((n % 100) + 100) % 100;
    const qint64 last = ((n % 10) + 10) % 10;
    QString suffix = QStringLiteral("th");
    // 11, 12 and 13 keep "th" whatever their last digit: 112 has last two digits 12 and becomes
    // "112th", while 122 has 22 and becomes "122nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1)
            suffix = QStringLiteral("st");
        else if (last == 2)
            suffix = QStringLiteral("nd");
        else if (last == 3)
            suffix = QStringLiteral("rd");
    }
    return QString::number(n) + suffix;
}

std::optional<QString> strategyName(const RingGroup &group)
{
    if (group.strategy == u"ring_all")
        return QStringLiteral("All at once");
    if (group.strategy == u"sequential")
        return QStringLiteral("In order");
    if (group.strategy == u"random")
        return QStringLiteral("Random order");
    if (group.strategy == u"rotating")
        return QStringLiteral("Rotating");
    return std::nullopt;
}

QString ringGroupDetail(const RingGroup &group, const std::optional<QString> &personId,
                        const std::optional<QString> &personNumber)
{
    QStringList parts;
    if (const auto name = strategyName(group))
        parts.append(*name);
    if (personId) {
        for (qsizetype i = 0; i < group.destinations.size(); ++i) {
            if (!targetIsPerson(group.destinations.at(i).target, *personId, personNumber))
                continue;
            // A place is told only for these two strategies. It counts every destination, not just
            // extensions, so index 2 reads "you’re 3rd".
            const bool ordered = group.strategy == u"sequential" || group.strategy == u"rotating";
            parts.append(ordered ? QStringLiteral("you\u2019re ") + ordinal(i + 1) : QStringLiteral("you ring"));
            // Stops at the first match, so a person listed twice is given the earlier place.
            break;
        }
    }
    return parts.join(kDot);
}

QString memberName(const Target &target, const CoworkerNames &coworkers,
                   const std::function<std::optional<QString>(const Target &)> &routingName)
{
    if (target.type == u"phone_number")
        return formatPhoneNumber(target.number);
    if (const std::optional<QString> name = coworkers.member(target))
        return *name;
    // Calling an empty std::function throws, and empty is the default argument.
    if (routingName) {
        if (const auto name = routingName(target))
            return *name;
    }
    if (target.number)
        return QStringLiteral("Extension ") + *target.number;
    static const QList<std::pair<QString, QString>> kLabels{
        {QStringLiteral("extension"), QStringLiteral("Extension")},
        {QStringLiteral("ring_group"), QStringLiteral("Ring group")},
        {QStringLiteral("queue"), QStringLiteral("Call queue")},
        {QStringLiteral("auto_attendant"), QStringLiteral("Auto attendant")},
        {QStringLiteral("voicemail"), QStringLiteral("Voicemail")},
        {QStringLiteral("call_flow"), QStringLiteral("Call flow")},
        {QStringLiteral("sip_trunk"), QStringLiteral("SIP trunk")},
        {QStringLiteral("callback_list"), QStringLiteral("Callback list")},
    };
    // The type gives the name only when no lookup and no number did; a type not in the table ends
    // as "Member".
    for (const auto &[type, text] : kLabels) {
        if (type == target.type)
            return text;
    }
    return QStringLiteral("Member");
}

} // namespace ostrane::TeamWords
