/*
 * Turns directory records, ring groups, history calls and dialed calls into Entry rows.
 * personEntry and recentEntry return nullopt for a record that gets no row, and the list functions
 * leave those out. recentEntries joins the parts: it gathers rows from three sources, sorts them
 * newest first and keeps the first row of each number key. The people list given to the recent
 * functions serves to look up a note.
 */
#include "dialer/entries/DialerEntries.h"

#include "dialer/entries/CallerNames.h"
#include "dialer/text/DialText.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/NumberKey.h"
#include "foundation/phone/NumberPatterns.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace ostrane::Dialer {

namespace {

bool isExtension(const QString &number)
{
    return extensionNumberPattern().match(number).hasMatch();
}

bool hasNumeral(const QString &text)
{
    const QList<QStringView> characters = graphemes(text);
    return std::any_of(characters.cbegin(), characters.cend(), isNumericCharacter);
}

// Numbers are compared as exact strings, and the first match decides even when it carries no note.
std::optional<QString> coworkerNote(const QString &number, const QList<Entry> &people)
{
    for (const Entry &person : people) {
        if (person.number == number)
            return person.note;
    }
    return std::nullopt;
}

} // namespace

void sortByTitle(QList<Entry> &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // QCollator orders titles by locale; the stable sort leaves titles that compare equal, such as
    // Ann and ann, in input order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const Entry &a, const Entry &b) { return collator.compare(a.title, b.title) < 0; });
}

std::optional<Entry> personEntry(const DirectoryEntry &record, const std::optional<QString> &ownExtension)
{
    if (!record.number || record.number->isEmpty() || record.number == ownExtension)
        return std::nullopt;
    const QString number = *record.number;
    const QString label = u"Ext "_qs + number;
    Entry entry{.key = u"person:"_qs + number, .kind = Entry::Kind::person, .number = number};
    // For a placeholder, name and detail stay empty, which tells later readers that the row has no
    // name of its own: Extension 204 becomes the title Ext 204.
    if (isPlaceholderName(record.display_name, number)) {
        entry.title = label;
    } else {
        entry.name = trimmedBlanks(record.display_name).toString();
        entry.title = entry.name;
        entry.detail = label;
    }
    // Do not disturb wins when both flags are set; an absent flag counts as off.
    if (record.dnd.value_or(false))
        entry.note = u"Do not disturb"_qs;
    else if (record.forwarding.value_or(false))
        entry.note = u"Forwarding calls"_qs;
    return entry;
}

QList<Entry> peopleEntries(const QList<DirectoryEntry> &directory, const std::optional<QString> &ownExtension)
{
    QList<Entry> entries;
    entries.reserve(directory.size());
    for (const DirectoryEntry &record : directory) {
        if (std::optional<Entry> entry = personEntry(record, ownExtension))
            entries << std::move(*entry);
    }
    sortByTitle(entries);
    return entries;
}

QList<Entry> groupEntries(const QList<GroupPair> &groups)
{
    QList<Entry> entries;
    for (const GroupPair &group : groups) {
        if (!group.number || group.number->isEmpty())
            continue;
        entries << Entry{.key = u"group:"_qs + *group.number,
                         .kind = Entry::Kind::group,
                         .number = *group.number,
                         .name = group.name,
                         .title = group.name,
                         .detail = u"Ring group "_qs + *group.number};
    }
    sortByTitle(entries);
    return entries;
}

std::optional<Entry> recentEntry(const RecentCall &call, const QList<Entry> &people)
{
    if (call.voicemailBox || !hasNumeral(call.number))
        return std::nullopt;
    const QString trimmed = trimmedBlanks(call.number).toString();
    if (specialNumberPattern().match(trimmed).hasMatch())
        return std::nullopt;
    const bool extension = isExtension(trimmed);
    // An extension is kept as written. Another number becomes E.164 where northAmericanE164
    // accepts it, else its dial string.
    const QString number = extension ? trimmed : northAmericanE164(trimmed).value_or(dialString(trimmed));
    const QString numberLabel = extension ? u"Ext "_qs + trimmed : formatPhoneNumber(number);
    const QString label = callerLabel(call);
    // callerLabel falls back to a form of the number, and Ext 204 contains letters, so the letter
    // test alone would take it for a name; the comparison with numberLabel rules that out. Unknown
    // also counts as no name.
    const bool named = hasLetter(label) && label != numberLabel && label != u"Unknown";

    Entry entry{.key = u"recent:"_qs + numberKey(number), .kind = Entry::Kind::recent, .number = number};
    if (named) {
        entry.name = label;
        entry.title = label;
        entry.detail = numberLabel;
    } else {
        entry.title = numberLabel;
    }
    entry.note = coworkerNote(number, people);
    entry.call =
        RecentFacts{.direction = call.direction, .outgoing = call.outgoing, .missed = call.missed, .at = call.at};
    return entry;
}

Entry dialedEntry(const DialedCall &call, const QList<Entry> &people)
{
    const bool extension = isExtension(call.number);
    const QString numberLabel = extension ? u"Ext "_qs + call.number : formatPhoneNumber(call.number);
    Entry entry{.key = u"recent:"_qs + numberKey(call.number),
                .kind = Entry::Kind::recent,
                .number = call.number,
                .name = call.name};
    if (call.name.isEmpty()) {
        entry.title = numberLabel;
    } else {
        entry.title = call.name;
        entry.detail = numberLabel;
    }
    entry.note = coworkerNote(call.number, people);
    entry.call = RecentFacts{
        .direction = extension ? u"local"_qs : u"outbound"_qs, .outgoing = true, .missed = false, .at = call.at};
    return entry;
}

QList<Entry> recentEntries(const QList<RecentCall> &calls, const QList<WaitingCaller> &waiting,
                           const QList<DialedCall> &dialed, const QList<Entry> &people)
{
    QList<Entry> rows;
    for (const DialedCall &call : dialed) {
        // dialedEntry makes a row for whatever it gets, so service numbers are filtered here;
        // recentEntry does its own check.
        if (!specialNumberPattern().match(call.number).hasMatch())
            rows << dialedEntry(call, people);
    }
    for (const RecentCall &call : calls) {
        if (std::optional<Entry> entry = recentEntry(call, people))
            rows << std::move(*entry);
    }
    QHash<QString, const WaitingCaller *> waitingByKey;
    for (const WaitingCaller &caller : waiting) {
        if (!caller.calls.isEmpty()) {
            if (std::optional<Entry> entry = recentEntry(caller.calls.constFirst(), people))
                rows << std::move(*entry);
        }
    }
    // The map points into the waiting list, which outlives it. If two callers share a key, the
    // later one replaces the earlier.
    for (const WaitingCaller &caller : waiting)
        waitingByKey.insert(numberKey(caller.number), &caller);

    // A row without a time counts as the epoch and so sinks below calls of recent date.
    const auto timeOf = [](const Entry &row) {
        return row.call && row.call->at ? row.call->at->toMSecsSinceEpoch() : qint64(0);
    };
    // The stable sort lets the gathering order settle ties: at equal times a dialed row stays
    // ahead of a history row, and that ahead of a waiting caller's.
    std::stable_sort(rows.begin(), rows.end(),
                     [&timeOf](const Entry &a, const Entry &b) { return timeOf(a) > timeOf(b); });

    QList<Entry> kept;
    QSet<QString> seen;
    for (Entry &row : rows) {
        const QString key = numberKey(row.number);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const auto caller = waitingByKey.constFind(key);
        // The row kept for a key is its newest call. Say three calls wait from one number: if the
        // newest call came in, the row carries 3; if the user has called back since, the row is
        // outgoing and carries no count.
        if (caller != waitingByKey.cend() && row.call && !row.call->outgoing)
            row.call->waiting = int((*caller)->calls.size());
        kept << std::move(row);
    }
    return kept;
}

// The first match is the latest outgoing call when the entries are newest first, as recentEntries
// returns them.
std::optional<Entry> firstOutgoingEntry(const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (entry.call && entry.call->outgoing)
            return entry;
    }
    return std::nullopt;
}

} // namespace ostrane::Dialer
