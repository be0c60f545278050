/*
 * Puts one call record into the words and symbols the user reads: who the other side was, what
 * happened and how it ended. title() builds on otherName() and otherNumber(), while whatHappened()
 * builds on reachedText(), handledNames() and rangNames(), which turn numbers into names through
 * lineName(). The texts test the special cases first, in a fixed order: screened, then fax, then
 * missed, and only then the direction. Business accounts get the names of lines and company
 * numbers, residential ones simpler sentences.
 */
#include "history/words/CallSummary.h"

#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/NumberKey.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/words/CallWords.h"

#include <QStringList>

#include <algorithm>

namespace ostrane {

namespace {

qsizetype numeralCount(const QString &text)
{
    const QList<QStringView> characters = graphemes(text);
    return std::count_if(characters.cbegin(), characters.cend(), isNumericCharacter);
}

// Empty when nobody talked, which the headline tests to choose its wording.
QString talkText(const CallRecord &record)
{
    return record.talk_seconds > 0 ? CallWords::shortDuration(record.talk_seconds) : QString();
}

bool isScreened(const CallRecord &record)
{
    return record.outcome == u"screened"_qs;
}

} // namespace

QString CallSummary::otherNumber() const
{
    // For a call placed to a voicemail box the dialed number is shown in place of the box's own
    // number.
    if (record.direction == u"outbound")
        return record.to.voicemail_box ? record.dialed_number : record.to.number;
    if (record.direction == u"inbound")
        return record.from.number;
    // Between two extensions: a residential account shows the one called from its own line.
    if (CallOptions::lineWithNumber(extensions, record.from.number) && !business)
        return record.to.number;
    return record.from.number;
}

QString CallSummary::otherName() const
{
    const QString number = otherNumber();
    // Internal calls are looked up among the extensions, all others in the device's contacts. When
    // neither knows the number, the name in the record is used.
    if (record.direction == u"local") {
        if (const CallOptions::Line *line = CallOptions::lineWithNumber(extensions, number))
            return line->name;
    } else {
        try {
            // The contacts are keyed by the normalized number, and normalizing can throw for a
            // short or partial one.
            const auto name = deviceNames.constFind(normalizedPhoneNumber(number));
            if (name != deviceNames.cend())
                return *name;
        } catch (const ValidationError &) {
            // Not a full number: nothing in the contacts can be keyed by it.
        }
    }
    const QString raw = record.direction == u"outbound" ? record.to.name.value_or(QString()) : record.from.name;
    // A name without letters, such as a repeated number, counts as no name, so title() goes on to
    // the formatted number.
    if (!hasLetter(raw))
        return {};
    return CallWords::titleCase(raw.trimmed());
}

QString CallSummary::title() const
{
    if (QString name = otherName(); !name.isEmpty())
        return name;
    if (QString formatted = formatPhoneNumber(otherNumber()); !formatted.isEmpty())
        return formatted;
    return QStringLiteral("Unknown caller");
}

// Gives nothing only for an empty number; otherwise there is a text to show, if need be the number
// itself.
std::optional<QString> CallSummary::lineName(const QString &number) const
{
    if (number.isEmpty())
        return std::nullopt;
    if (const CallOptions::Line *line = CallOptions::lineWithNumber(extensions, number)) {
        // An extension whose name only repeats its number reads "Ext 101" and not just "101".
        if (!line->name.isEmpty() && line->name != number)
            return line->name;
        return u"Ext "_qs + number;
    }
    // Seven numerals or more are taken as a phone number, six or fewer as an extension that is not
    // in the list.
    if (numeralCount(number) > 6) {
        const QString formatted = formatPhoneNumber(number);
        return formatted.isEmpty() ? number : formatted;
    }
    return u"Ext "_qs + number;
}

QString CallSummary::displayNumber(const QString &number, const QList<CallOptions::Number> &numbers)
{
    if (number.isEmpty())
        return {};
    const QString key = numberKey(number);
    // Compared by number key, so two spellings of a number that share a key match. A blank
    // friendly name counts as none.
    const auto own = std::find_if(numbers.cbegin(), numbers.cend(),
                                  [&](const CallOptions::Number &entry) { return numberKey(entry.number) == key; });
    if (own != numbers.cend() && own->friendly_name) {
        if (QString friendly = own->friendly_name->trimmed(); !friendly.isEmpty())
            return friendly;
    }
    return formatPhoneNumber(number);
}

QString CallSummary::rangNames() const
{
    // Empty for older records and for those without a list of rung numbers; whatHappened() then
    // falls back to reachedText().
    if (!record.isNewStyle() || !record.rang)
        return {};
    QList<QString> rung;
    for (const QString &number : *record.rang)
        rung.append(lineName(number).value_or(number));
    return CallWords::joinList(rung);
}

namespace {

QString voicemailWords(const QList<CallOptions::Line> &extensions, const QString &box)
{
    // A mailbox that belongs to no known extension is called just "Voicemail".
    if (const CallOptions::Line *line = CallOptions::lineWithNumber(extensions, box))
        return line->name + u" voicemail"_qs;
    return QStringLiteral("Voicemail");
}

} // namespace

QList<QString> CallSummary::handledNames() const
{
    if (!business || !record.isNewStyle() || !record.handled_by || record.handled_by->isEmpty())
        return {};
    QList<QString> handled;
    for (const QString &number : *record.handled_by)
        handled.append(lineName(number).value_or(number));
    // The mailbox comes last, after those who handled the call, so a joined text reads like "Ana →
    // Ben voicemail".
    if (record.voicemail_box && !record.voicemail_box->isEmpty())
        handled.append(voicemailWords(extensions, *record.voicemail_box));
    return handled;
}

std::optional<CallSummary::Reached> CallSummary::reachedText() const
{
    if (!business || faxOutcome())
        return std::nullopt;
    // The handling chain comes before all else and is not marked as voicemail, even when it ends
    // in a mailbox. whatHappened() relies on that to word it as answered or handled.
    if (const QList<QString> handled = handledNames(); !handled.isEmpty())
        return Reached{QStringList(handled).join(u" → "_qs), false};
    const auto named = [](const std::optional<QString> &name) -> std::optional<Reached> {
        if (!name)
            return std::nullopt;
        return Reached{*name, false};
    };
    if (record.direction == u"inbound") {
        if (record.isNewStyle()) {
            // In newer records without a handling chain only a mailbox can be named; the called
            // line is not used as a guess.
            if (!record.voicemail_box || record.voicemail_box->isEmpty())
                return std::nullopt;
            return Reached{voicemailWords(extensions, *record.voicemail_box), true};
        }
        if (!record.to.voicemail_box)
            return named(lineName(record.to.number));
        // Older records reach a mailbox through its dial code.
        QString box = record.to.number;
        // "*99101" stands for the mailbox of 101.
        if (box.startsWith(u"*99"))
            box.remove(0, 3);
        return Reached{voicemailWords(extensions, box), true};
    }
    // For outgoing and internal calls this is the line that placed the call, which whatHappened()
    // puts before "called".
    return named(lineName(record.from.number));
}

QString CallSummary::headline() const
{
    const QString talk = talkText(record);
    if (isScreened(record))
        return QStringLiteral("Incoming call · Screened out");
    if (const auto fax = faxOutcome())
        return CallWords::faxText(fax->kind, fax->pages, false);
    // Tested before callback and direction, so a missed call reads as missed whatever else the
    // record holds.
    if (record.isMissed())
        return record.voicemail_seconds > 0 ? u"Missed call · left a message"_qs : u"Missed call"_qs;
    if (record.callback) {
        // An attempt has a headline of its own with or without talk. Another callback role is
        // named only when nobody talked; with talk it falls through to the direction below.
        if (record.callback->role == u"attempt")
            return talk.isEmpty() ? u"Callback · No answer"_qs : u"Callback · "_qs + talk;
        if (talk.isEmpty())
            return u"Incoming call · "_qs + CallWords::callbackText(record.callback->role, record.callback->result);
    }
    if (record.direction == u"outbound")
        return u"Outgoing call · "_qs + (talk.isEmpty() ? u"No answer"_qs : talk);
    if (record.direction == u"local")
        return u"Internal call · "_qs + (talk.isEmpty() ? u"Not connected"_qs : talk);
    return talk.isEmpty() ? u"Incoming call"_qs : u"Incoming call · "_qs + talk;
}

QString CallSummary::outcomeText() const
{
    if (isScreened(record))
        return QStringLiteral("Screened out");
    if (const auto fax = faxOutcome())
        return CallWords::faxText(fax->kind, fax->pages, true);
    if (record.isMissed()) {
        if (record.voicemail_seconds >= 1)
            return u"Voicemail · "_qs + CallWords::shortDuration(record.voicemail_seconds);
        return QStringLiteral("Missed");
    }
    // Talk time outranks the callback result, so a requested callback is named only when nobody
    // talked.
    if (record.talk_seconds > 0)
        return CallWords::shortDuration(record.talk_seconds);
    if (record.callback && record.callback->role == u"requested")
        return CallWords::callbackText(record.callback->role, record.callback->result);
    if (record.direction == u"outbound")
        return QStringLiteral("No answer");
    return QStringLiteral("Not connected");
}

QString CallSummary::whatHappened() const
{
    const bool inbound = record.direction == u"inbound";
    const bool outbound = record.direction == u"outbound";
    // `via` and `as` stay empty unless the account is a business and the direction fits, so the
    // sentences below can append them without testing again.
    QString via;
    if (business && inbound) {
        if (const QString company = displayNumber(record.dialed_number, numbers); !company.isEmpty())
            via = u" · via "_qs + company;
    }
    QString as;
    if (business && outbound) {
        const QString shown = displayNumber(record.outbound_caller_id.value_or(QString()), numbers);
        if (!shown.isEmpty())
            as = u" · as "_qs + shown;
    }

    if (isScreened(record))
        return u"Screened out"_qs + via;
    if (const auto fax = faxOutcome()) {
        if (fax->kind == u"sent")
            return QStringLiteral("Sent");
        if (fax->kind == u"received")
            return u"Received"_qs + via;
        // A fax that was neither sent nor received is told as failed, worded by its direction.
        return (inbound ? u"Didn’t come through"_qs : u"Didn’t go through"_qs) + via;
    }
    const std::optional<Reached> reached = reachedText();
    if (inbound) {
        const bool missed = record.isMissed();
        // Must come before the missed and answered cases, so that a call that reached a mailbox
        // names it and does not read as unanswered.
        if (reached && reached->voicemail)
            return u"Went to "_qs + reached->text + via;
        // Stands before the split by account, so business and residential users read the same
        // sentence.
        if (record.outcome == u"short"_qs)
            return u"The caller hung up"_qs + via;
        if (!business) {
            if (!missed)
                return QStringLiteral("You answered");
            return record.voicemail_seconds < 1 ? u"Nobody answered"_qs
                                                : u"Nobody answered, so it went to voicemail"_qs;
        }
        if (missed) {
            // The numbers that rang are preferred, as they can name several lines; the reached
            // line serves when there are none.
            if (const QString rung = rangNames(); !rung.isEmpty())
                return u"Rang "_qs + rung + u", nobody answered"_qs + via;
            if (reached)
                return u"Rang "_qs + reached->text + u", nobody answered"_qs + via;
            return u"Nobody answered"_qs + via;
        }
        // One name or none in the chain reads "Answered by Ana", two or more "Handled by Ana →
        // Ben". The chain can be empty here while `reached` is set, when an older record gave the
        // called line.
        const QString verb = handledNames().size() < 2 ? u"Answered by "_qs : u"Handled by "_qs;
        return (reached ? verb + reached->text : u"Answered"_qs) + via;
    }
    if (outbound) {
        // The first in the chain placed the call and the rest took it on: "Ana called, then Ben →
        // Cleo". With more than one entry sliced(1) is not empty.
        if (const QList<QString> handled = handledNames(); handled.size() > 1)
            return handled.first() + u" called, then "_qs + QStringList(handled.sliced(1)).join(u" → "_qs) + as;
        if (reached)
            return reached->text + u" called"_qs + as;
        return u"You called"_qs + as;
    }
    // Here the call is neither incoming nor outgoing. The called side is an extension's name or,
    // without one, its number; a residential account has no `reached` and reads "Called Ana".
    const CallOptions::Line *called = CallOptions::lineWithNumber(extensions, record.to.number);
    QString callee = called ? CallWords::titleCase(called->name) : QString();
    if (callee.isEmpty())
        callee = record.to.number;
    return reached ? reached->text + u" called "_qs + callee : u"Called "_qs + callee;
}

QString CallSummary::directionSymbol() const
{
    // Missed is tested before the direction, and a message left gives the tape symbol in place of
    // the hung-up phone.
    if (record.isMissed())
        return record.voicemail_seconds > 0 ? u"recordingtape"_qs : u"phone.down.fill"_qs;
    if (record.direction == u"outbound")
        return QStringLiteral("phone.arrow.up.right");
    if (record.direction == u"local")
        return QStringLiteral("arrow.left.arrow.right");
    return QStringLiteral("phone.arrow.down.left");
}

std::optional<QString> CallSummary::droppedVoicemailText() const
{
    if (!record.voicemail_drop)
        return std::nullopt;
    return u"Voicemail dropped · "_qs + record.voicemail_drop->name;
}

QList<QString> CallSummary::throughNames() const
{
    static const QList<QString> routingKinds{u"auto_attendant"_qs, u"ring_group"_qs, u"queue"_qs, u"call_flow"_qs};
    QList<QString> through;
    for (const CallRecord::Event &event : record.events.value_or(QList<CallRecord::Event>{})) {
        if (!routingKinds.contains(event.kind))
            continue;
        const auto label = names.constFind(event.ref);
        // Only neighbours are compared: stops A, A, B give A and B, while A, B, A keeps all three.
        // A stop without a known name is skipped.
        if (label != names.cend() && (through.isEmpty() || through.last() != *label))
            through.append(*label);
    }
    return through;
}

QString CallSummary::accessibilityText(const QString &time) const
{
    QStringList items{title()};
    if (record.callback && record.callback->role == u"attempt")
        items.append(QStringLiteral("callback"));
    if (record.isMissed()) {
        // The length of the message is given in whole words, as in "missed, voicemail, 42
        // seconds", where outcomeText() uses the short form.
        items.append(record.voicemail_seconds >= 1
                         ? u"missed, voicemail, "_qs + QString::number(record.voicemail_seconds) + u" seconds"_qs
                         : u"missed"_qs);
    } else {
        items.append(outcomeText());
    }
    if (const QList<QString> through = throughNames(); !through.isEmpty())
        items.append(u"through "_qs + CallWords::joinList(through));
    if (const std::optional<QString> poor = poorConnections())
        items.append(*poor);
    // The time comes last, after the parts that appear only when they apply, so the text starts
    // with the caller and ends with the time.
    items.append(time);
    return items.join(u", "_qs);
}

} // namespace ostrane
