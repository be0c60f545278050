/*
 * Filters people, ring groups and rooms by one search text into picker sections, and separately
 * maps extensions to voicemail dial codes. The search is used in two forms, as lower-cased text
 * and as its numerals alone, and both go through the same test for every listed target. Nothing is
 * kept between calls, so a changed search means building the sections again.
 */
#include "dialer/transfer/TransferTargets.h"

#include "dialer/match/CharacterRun.h"
#include "dialer/text/DialText.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::Dialer {

namespace {

QString typedDigits(const QString &search)
{
    QString digits;
    const CharacterRun run(search);
    for (int i = 0; i < run.size(); ++i) {
        if (isNumeral(run.at(i)))
            digits += run.at(i);
    }
    return digits;
}

bool kept(const TransferTarget &target, const QString &query, const QString &digits)
{
    if (query.isEmpty())
        return true;
    if (target.name.toLower().contains(query) || target.number.toLower().contains(query)
        || target.detail.toLower().contains(query))
        return true;
    // Lets "555-0123" find the number 5550123, which the text with its hyphen misses. The empty
    // check matters: every string contains the empty one, so a search of letters alone would
    // otherwise keep every target.
    return !digits.isEmpty() && target.number.contains(digits);
}

} // namespace

QList<TransferSection> transferSections(const QList<TransferPerson> &people, const QList<TransferGroup> &groups,
                                        const QList<TransferRoom> &rooms, const QString &search,
                                        const std::optional<QString> &lineNumber)
{
    const QString query = search.trimmed().toLower();
    const QString digits = typedDigits(search);

    TransferSection peopleSection{u"People"_qs, {}};
    for (const TransferPerson &person : people) {
        // An empty optional equals no string, so without a line number nobody is left out as the
        // user's own line.
        if (person.number.isEmpty() || person.number == lineNumber)
            continue;
        const TransferTarget target{u"person:"_qs + person.number, person.number, person.name, person.detail,
                                    TransferTarget::Kind::person};
        if (kept(target, query, digits))
            peopleSection.targets << target;
    }
    TransferSection groupSection{u"Groups"_qs, {}};
    for (const TransferGroup &group : groups) {
        if (!group.number || group.number->isEmpty())
            continue;
        // The prefix in the key keeps a group and a room with the same number apart.
        const TransferTarget target{u"group:"_qs + *group.number, *group.number, group.name,
                                    u"Ring group "_qs + *group.number, TransferTarget::Kind::group};
        if (kept(target, query, digits))
            groupSection.targets << target;
    }
    // Rooms join the section of the ring groups, after them, so a match among the rooms alone
    // still shows "Groups".
    for (const TransferRoom &room : rooms) {
        const TransferTarget target{u"room:"_qs + room.number, room.number, room.name,
                                    u"Conference call "_qs + room.number, TransferTarget::Kind::room};
        if (kept(target, query, digits))
            groupSection.targets << target;
    }

    QList<TransferSection> sections;
    if (!peopleSection.targets.isEmpty())
        sections << peopleSection;
    if (!groupSection.targets.isEmpty())
        sections << groupSection;
    // This row skips the filter and appears even when listed targets match. Its number is reduced
    // again from the search, not taken from the numerals, so a leading "+", "*" and "#" survive:
    // "+1 (480) 555-0123" dials "+14805550123".
    if (digits.size() >= 7) {
        const QString dial = dialString(search);
        sections << TransferSection{u"Another number"_qs,
                                    {TransferTarget{u"number:"_qs + dial, dial, formatPhoneNumber(dial),
                                                    u"Outside number"_qs, TransferTarget::Kind::number}}};
    }
    return sections;
}

QHash<QString, QString> voicemailTransferCodes(const QList<MailboxLine> &lines, const QList<MailboxNumber> &boxes)
{
    // Indexed by id first, so each line needs one lookup. A box without a number never enters the
    // index, which also drops the lines that point to it.
    QHash<QString, QString> boxNumbers;
    for (const MailboxNumber &box : boxes) {
        if (box.number)
            boxNumbers.insert(box.id, *box.number);
    }
    QHash<QString, QString> codes;
    for (const MailboxLine &line : lines) {
        if (!line.number || !line.voicemail_enabled || !line.voicemail_id)
            continue;
        const auto box = boxNumbers.constFind(*line.voicemail_id);
        // A box numbered 204 gives "*99204" under the extension's number, not the box's.
        if (box != boxNumbers.cend())
            codes.insert(*line.number, u"*99"_qs + *box);
    }
    return codes;
}

} // namespace ostrane::Dialer
