/*
 * Turns a call's recorded events into timeline rows. CallSummary::timeline() walks the events in
 * order and calls timelineRow() for each, which takes the sentence from eventWords(), the mark and
 * phase change from a table keyed by the event's kind, and the length from the time of the next
 * event. One optional phase, owned by timeline(), passes by reference from row to row, so the rows
 * must be built in order from the first event. Details go through small lookup tables, most with a
 * general wording for codes they do not list.
 */
#include "history/words/TimelineWords.h"

#include "foundation/phone/PhoneNumbers.h"
#include "history/words/CallSummary.h"
#include "history/words/CallWords.h"
#include "history/words/ConnectionWords.h"

#include <QStringList>

#include <algorithm>

namespace ostrane::CallWords {

namespace {

using Phase = TimelineRow::Phase;
using Mark = TimelineRow::Mark;

/// What an event of a kind does to the phase and how its row is marked. A kind that is not
/// listed keeps the phase and is marked `system`.
struct KindStyle {
    // `set` moves to the `phase` given beside it, `keep` carries on the phase of the row before
    // and `end` leaves none. For `keep` and `end` the `phase` member is a filler that is not read.
    enum class PhaseChange { set, keep, end };
    PhaseChange change = PhaseChange::keep;
    Phase phase = Phase::system;
    Mark mark = Mark::system;
};

// Built on the first call and kept for the run. timelineRow() compares an iterator from one call
// with the end from another, so this must keep returning the same table, by reference.
const QHash<QString, KindStyle> &kindStyles()
{
    using C = KindStyle::PhaseChange;
    static const QHash<QString, KindStyle> styles{
        {u"started"_qs, {C::set, Phase::ringing, Mark::system}},
        {u"answered"_qs, {C::set, Phase::talking, Mark::acted}},
        {u"resumed"_qs, {C::set, Phase::talking, Mark::system}},
        {u"picked_up"_qs, {C::set, Phase::talking, Mark::acted}},
        {u"joined"_qs, {C::set, Phase::talking, Mark::acted}},
        {u"conference"_qs, {C::set, Phase::talking, Mark::acted}},
        {u"held"_qs, {C::set, Phase::hold, Mark::warn}},
        {u"parked"_qs, {C::set, Phase::hold, Mark::acted}},
        {u"auto_attendant"_qs, {C::set, Phase::system, Mark::system}},
        {u"queue"_qs, {C::set, Phase::system, Mark::system}},
        {u"announcement"_qs, {C::set, Phase::system, Mark::system}},
        {u"voicemail"_qs, {C::set, Phase::system, Mark::system}},
        {u"key"_qs, {C::set, Phase::ringing, Mark::system}},
        {u"queue_exit"_qs, {C::set, Phase::ringing, Mark::system}},
        {u"handoff"_qs, {C::set, Phase::ringing, Mark::system}},
        {u"park_recall"_qs, {C::set, Phase::ringing, Mark::system}},
        // The phase of a transfer depends on its detail (below).
        {u"transferred"_qs, {C::set, Phase::ringing, Mark::acted}},
        {u"ended"_qs, {C::end, Phase::system, Mark::ended}},
        {u"fax"_qs, {C::end, Phase::system, Mark::system}},
        {u"rang"_qs, {C::keep, Phase::system, Mark::ring}},
        {u"dip"_qs, {C::keep, Phase::system, Mark::warn}},
        {u"voicemail_left"_qs, {C::keep, Phase::system, Mark::acted}},
        {u"voicemail_drop"_qs, {C::keep, Phase::system, Mark::acted}},
    };
    return styles;
}

// An unlisted or empty code gives `otherwise`, so the row still reads as a whole sentence.
QString fromTable(const QHash<QString, QString> &table, const QString &code, const QString &otherwise)
{
    return table.value(code, otherwise);
}

// The words begin with a space because they are appended to a name: "app" makes "Rang Ana in the
// app". An unlisted detail adds nothing, and the sentence ends at the name.
QString deviceWords(const QString &detail)
{
    static const QHash<QString, QString> words{
        {u"desk"_qs, u" on the desk phone"_qs}, {u"app"_qs, u" in the app"_qs}, {u"browser"_qs, u" in the browser"_qs}};
    return words.value(detail);
}

// For a handoff `ref` holds the kind of target and `detail` the target itself, so the number to
// look up or format is in `detail`.
QString handoffWords(const CallRecord::Event &event, const QList<CallOptions::Line> &extensions)
{
    if (event.ref == u"extension") {
        const CallOptions::Line *line = CallOptions::lineWithNumber(extensions, event.detail);
        // A line whose name is empty or just repeats its number counts as unnamed: 204 named "204"
        // reads "Sent to Ext 204".
        if (line && !line->name.isEmpty() && line->name != event.detail)
            return u"Sent to "_qs + line->name;
        return u"Sent to Ext "_qs + event.detail;
    }
    if (event.ref == u"voicemail")
        return event.detail.isEmpty() ? u"Sent to voicemail"_qs : u"Sent to mailbox "_qs + event.detail;
    if (event.ref == u"external") {
        const QString number = formatPhoneNumber(event.detail);
        return u"Forwarded to "_qs + (number.isEmpty() ? u"an outside number"_qs : number);
    }
    if (event.ref == u"conference")
        return QStringLiteral("Joined a conference call");
    if (event.ref == u"openai_voice_line")
        return QStringLiteral("Handed to an AI voice line");
    return QStringLiteral("Sent on");
}

// Appended to a finished sentence, hence the leading separator; an unlisted result adds nothing.
QString dropResultWords(const QString &detail)
{
    static const QHash<QString, QString> words{{u"played"_qs, u" · it played to the end"_qs},
                                               {u"cut_off"_qs, u" · they hung up during it"_qs},
                                               {u"not_played"_qs, u" · it didn't play"_qs},
                                               {u"stopped"_qs, u" · it was stopped before the end"_qs}};
    return words.value(detail);
}

QString scheduleWords(const QString &detail)
{
    static const QHash<QString, QString> words{{u"open"_qs, u"Within business hours"_qs},
                                               {u"closed"_qs, u"Outside business hours"_qs},
                                               {u"closure"_qs, u"While closed for a closure"_qs},
                                               {u"exception"_qs, u"On a holiday or special hours"_qs}};
    return fromTable(words, detail, u"Checked business hours"_qs);
}

QString screeningWords(const QString &detail)
{
    static const QHash<QString, QString> words{{u"passed"_qs, u"Passed call screening"_qs},
                                               {u"rejected"_qs, u"Rejected by call screening"_qs},
                                               {u"voicemail"_qs, u"Call screening sent it to voicemail"_qs}};
    return fromTable(words, detail, u"Screened"_qs);
}

QString queueExitWords(const QString &detail, const std::optional<QString> &label)
{
    static const QHash<QString, QString> words{{u"key"_qs, u"Left the queue by pressing a key"_qs},
                                               {u"callback"_qs, u"Left the queue to ask for a callback"_qs},
                                               {u"timeout"_qs, u"Left the queue after the wait ran out"_qs},
                                               {u"no_agent"_qs, u"Left the queue: nobody was available"_qs},
                                               {u"failed"_qs, u"Left the queue: it failed"_qs}};
    QString sentence = fromTable(words, detail, u"Left the queue"_qs);
    // The label is put in by replacing the words "the queue", so each sentence above and the
    // fallback must contain them. With the label "Sales", "Left the queue: nobody was available"
    // becomes "Left the Sales queue: nobody was available".
    if (label)
        sentence.replace(u"the queue"_qs, u"the "_qs + *label + u" queue"_qs);
    return sentence;
}

QString callbackResultWords(const QString &detail)
{
    static const QHash<QString, QString> words{
        {u"answered"_qs, u"Called back"_qs},
        {u"no_answer"_qs, u"Called back; nobody answered"_qs},
        {u"busy"_qs, u"Called back; the line was busy"_qs},
        {u"rejected"_qs, u"Called back; the call was declined"_qs},
        {u"ended_by_agent"_qs, u"The callback ended before they were dialed"_qs},
        {u"failed"_qs, u"The callback didn't go through"_qs},
        {u"unknown"_qs, u"The callback's result couldn't be confirmed"_qs},
        {u"expired"_qs, u"The callback request expired"_qs},
        {u"cancelled"_qs, u"Callback cancelled: they got through on a later call"_qs},
        {u"deleted"_qs, u"Callback cancelled: its list was deleted"_qs}};
    return fromTable(words, detail, u"The callback request closed"_qs);
}

QString startedWords(const QString &detail)
{
    static const QHash<QString, QString> words{{u"inbound"_qs, u"Incoming call started"_qs},
                                               {u"outbound"_qs, u"Outgoing call started"_qs},
                                               {u"local"_qs, u"Internal call started"_qs}};
    return fromTable(words, detail, u"Call started"_qs);
}

/// A kind no sentence knows: "queue_full" reads "Queue full".
QString kindWords(const QString &kind)
{
    QString words = kind;
    words.replace(u'_', u' ');
    // Reaching the first letter needs at least one character; an empty kind stays empty.
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// Tells a phone number or extension from an id: "204" and "+15550100" pass, "agent-7" does not. An
// empty text passes too, which does no harm where it is used, since refName() gives an empty name
// for it.
bool onlyDialable(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'+'; });
}

} // namespace

// Extensions are tried first, so "204" finds its line before it could be read as a phone number. A
// text that is no extension and cannot be formatted comes back unchanged, so the result is empty
// only for an empty text. eventWords() relies on that when it takes an empty name to mean that the
// event names nobody.
QString refName(const QString &text, const QList<CallOptions::Line> &extensions)
{
    if (text.isEmpty())
        return {};
    if (const CallOptions::Line *line = CallOptions::lineWithNumber(extensions, text))
        return !line->name.isEmpty() && line->name != text ? line->name : u"Ext "_qs + text;
    const QString formatted = formatPhoneNumber(text);
    return formatted.isEmpty() ? text : formatted;
}

QString phaseText(Phase phase, qint64 seconds)
{
    // Zero comes from the last event or from two events in the same second, and a negative length
    // from events out of order; none of them gets a text.
    if (seconds < 1)
        return {};
    QString prefix;
    switch (phase) {
    case Phase::ringing:
        prefix = QStringLiteral("Rang for");
        break;
    case Phase::talking:
        prefix = QStringLiteral("Talked for");
        break;
    case Phase::hold:
        prefix = QStringLiteral("On hold for");
        break;
    case Phase::system:
        prefix = QStringLiteral("Waited for");
        break;
    }
    return prefix + u' ' + clockOrSeconds(seconds);
}

// The first check that matches returns. What `ref` and `detail` hold depends on the kind: for
// "rang" they are who rang and on which device, for "parked" the slot and who parked the call.
// `name` therefore fits only the kinds whose `ref` is a party, and `label` those whose `ref` is a
// key of `names`. A new kind needs its sentence here, and an entry in kindStyles() if it changes
// the phase or needs its own mark.
QString eventWords(const CallRecord::Event &event, const QList<CallOptions::Line> &extensions, const QString &viaNumber,
                   const QList<Connection> &connections, const QHash<QString, QString> &names)
{
    const QString &kind = event.kind;
    const QString &detail = event.detail;
    const QString name = refName(event.ref, extensions);
    const auto labelled = names.constFind(event.ref);
    // Absent when `names` does not hold the ref. Each sentence with a label has a wording for that
    // case: "Reached the Main menu" or "Reached a menu".
    const std::optional<QString> label = labelled == names.cend() ? std::nullopt : std::optional(*labelled);

    if (kind == u"started")
        return startedWords(detail);
    if (kind == u"dip") {
        // `detail` is the id of the leg that dipped. If that leg has its own dip words they become
        // the whole sentence; otherwise the row tells only whose connection it was, if known.
        const auto leg = std::find_if(connections.cbegin(), connections.cend(),
                                      [&](const Connection &c) { return c.legUUID == detail; });
        if (leg != connections.cend() && leg->dip)
            return *leg->dip;
        return name.isEmpty() ? u"The connection dipped"_qs : name + u"'s connection dipped"_qs;
    }
    if (kind == u"rang")
        return name.isEmpty() ? u"Rang"_qs : u"Rang "_qs + name + deviceWords(detail);
    if (kind == u"answered")
        return name.isEmpty() ? u"Answered"_qs : u"Answered by "_qs + name + deviceWords(detail);
    if (kind == u"held")
        return QStringLiteral("Put on hold");
    if (kind == u"resumed")
        return QStringLiteral("Taken off hold");
    if (kind == u"parked") {
        // The slot is in `ref` here, so `name` would be the slot number read as an extension; the
        // person who parked the call comes from `detail`.
        const QString by = refName(detail, extensions);
        return u"Parked in slot "_qs + event.ref + (by.isEmpty() ? QString() : u" by "_qs + by);
    }
    if (kind == u"picked_up")
        return name.isEmpty() ? u"Picked up from park"_qs : u"Picked up from park by "_qs + name;
    if (kind == u"transferred") {
        if (detail == u"attended") {
            // An attended transfer names who transferred only by number; an id is nobody to show.
            const QString by = onlyDialable(event.ref) ? name : QString();
            return by.isEmpty() ? u"Transferred after talking first"_qs
                                : by + u" transferred the call after talking first"_qs;
        }
        // Here `ref` is the target, while in the attended case above it is the one who
        // transferred: "Transferred to Ana" against "Ana transferred the call after talking
        // first".
        return u"Transferred to "_qs + (name.isEmpty() ? u"another number"_qs : name);
    }
    if (kind == u"joined") {
        const QString with = refName(detail, extensions);
        return with.isEmpty() ? u"Joined with another call"_qs : u"Joined with the call with "_qs + with;
    }
    // A page comes as a conference too, and only the start of its ref tells the two apart.
    if (kind == u"conference")
        return event.ref.startsWith(u"page-") ? u"The page started"_qs : u"Joined a conference call"_qs;
    if (kind == u"page")
        return QStringLiteral("Dialed a paging group");
    if (kind == u"fax") {
        if (detail == u"received")
            return QStringLiteral("Received the fax");
        if (detail == u"sent")
            return QStringLiteral("Sent the fax");
        // Reached for each detail other than the two above, an empty one included.
        return QStringLiteral("The fax didn’t get through");
    }
    if (kind == u"conference_turned_away")
        return QStringLiteral("Turned away by the conference call");
    if (kind == u"voicemail") {
        // `name` is used only for a known extension. Another mailbox number is shown as it stands,
        // because refName() might format it like a phone number.
        if (CallOptions::lineWithNumber(extensions, event.ref))
            return u"Went to "_qs + name + u" voicemail"_qs;
        return u"Went to mailbox "_qs + event.ref;
    }
    // `detail` is the length in seconds as text: "12" reads "Left a 12-second message".
    if (kind == u"voicemail_left")
        return detail.isEmpty() ? u"Left a message"_qs : u"Left a "_qs + detail + u"-second message"_qs;
    if (kind == u"voicemail_drop")
        return u"Dropped “"_qs + event.ref + u"” as a voicemail"_qs + dropResultWords(detail);
    if (kind == u"number")
        return u"Called "_qs + (viaNumber.isEmpty() ? u"a company number"_qs : viaNumber);
    if (kind == u"schedule")
        return scheduleWords(detail);
    if (kind == u"screening")
        return screeningWords(detail);
    if (kind == u"announcement")
        return QStringLiteral("Heard an announcement");
    if (kind == u"auto_attendant")
        return label ? u"Reached the "_qs + *label + u" menu"_qs : u"Reached a menu"_qs;
    // Two words in `detail` stand for no valid choice; everything else is taken as the key itself,
    // so "2" reads "Pressed 2".
    if (kind == u"key") {
        if (detail == u"none")
            return QStringLiteral("Chose nothing in the menu");
        if (detail == u"invalid")
            return QStringLiteral("Pressed a key the menu doesn't have");
        return u"Pressed "_qs + detail;
    }
    if (kind == u"ring_group")
        return label ? u"Rang the "_qs + *label + u" ring group"_qs : u"Rang a ring group"_qs;
    if (kind == u"no_answer")
        return label ? u"Nobody in the "_qs + *label + u" ring group answered"_qs : u"Nobody answered"_qs;
    if (kind == u"queue")
        return label ? u"Waited in the "_qs + *label + u" queue"_qs : u"Waited in a queue"_qs;
    if (kind == u"queue_exit")
        return queueExitWords(detail, label);
    if (kind == u"park_recall")
        return u"Came back from park slot "_qs + event.ref;
    if (kind == u"callback")
        return label ? u"Reached the "_qs + *label + u" callback list"_qs : u"Reached a callback list"_qs;
    if (kind == u"callback_saved")
        return QStringLiteral("Confirmed the number to call back");
    if (kind == u"callback_requested") {
        return detail == u"linked" ? u"Asked for a callback; one was already waiting for this number"_qs
                                   : u"Asked for a callback"_qs;
    }
    if (kind == u"callback_result")
        return callbackResultWords(detail);
    if (kind == u"callback_attempt") {
        return detail == u"manual" ? u"Started the callback, taken from Callbacks"_qs
                                   : u"Started the callback the queue offered"_qs;
    }
    if (kind == u"handoff")
        return handoffWords(event, extensions);
    if (kind == u"call_flow") {
        // `detail` ends the sentence unchanged, so it has to be a word that fits after "was".
        return label ? u"Followed the "_qs + *label + u" call flow, which was "_qs + detail
                     : u"Followed a call flow that was "_qs + detail;
    }
    if (kind == u"ended") {
        // A named party wins over the side given in `detail`; with neither, the row says only
        // "Ended".
        if (!name.isEmpty())
            return u"Ended by "_qs + name;
        if (detail == u"caller")
            return QStringLiteral("Ended by the caller");
        if (detail == u"callee")
            return QStringLiteral("Ended by the other side");
        return QStringLiteral("Ended");
    }
    // Kinds without a sentence above still get a readable row instead of an empty one.
    return kindWords(kind);
}

TimelineRow timelineRow(const CallRecord::Event &event, qsizetype index, const CallSummary &summary,
                        const QList<Connection> &connections, std::optional<Phase> &phase,
                        const QList<CallRecord::Event> &events)
{
    // Stays empty unless the call is inbound; a "number" event then reads "Called a company
    // number".
    const QString via = summary.record.direction == u"inbound"
        ? CallSummary::displayNumber(summary.record.dialed_number, summary.numbers)
        : QString();
    TimelineRow row;
    row.at = event.at;
    row.atWords = event.at == 0 ? u"Start"_qs : minutesAndSeconds(event.at);
    row.words = eventWords(event, summary.extensions, via, connections, summary.names);
    // The name is emphasized only if the finished sentence holds it literally. "Put on hold" never
    // shows the ref's name, so `strong` stays empty there even when the event has a ref.
    if (const QString name = refName(event.ref, summary.extensions); !name.isEmpty() && row.words.contains(name))
        row.strong = name;

    const auto style = kindStyles().constFind(event.kind);
    if (style != kindStyles().cend()) {
        row.mark = style->mark;
        // The transfer check must come before the `set` check: its table entry is `set` to
        // ringing, which would be wrong for an attended transfer, where talking goes on. After
        // `end` the phase stays absent until a later event sets one.
        if (style->change == KindStyle::PhaseChange::end)
            phase = std::nullopt;
        else if (event.kind == u"transferred")
            phase = event.detail == u"attended" ? Phase::talking : Phase::ringing;
        else if (style->change == KindStyle::PhaseChange::set)
            phase = style->phase;
    }
    // Stored after the update above, so the row carries the phase its own event begins, not the
    // one it closes.
    row.phase = phase;
    // The length runs to the next event of whatever kind, so one phase can spread over several
    // rows. Answered at 10, a dip at 70 and ended at 100 give "Talked for 1:00" on the first row
    // and "Talked for 30 s" on the second. The last event has no next one and gets 0, hence no
    // phase words.
    const qint64 length = index + 1 < events.size() ? events.at(index + 1).at - event.at : 0;
    if (phase)
        row.phaseWords = phaseText(*phase, length);
    return row;
}

} // namespace ostrane::CallWords

namespace ostrane {

QList<CallWords::TimelineRow> CallSummary::timeline() const
{
    // `events` is optional and is dereferenced below, so a record without it must leave here.
    if (!record.isNewStyle() || !record.events)
        return {};
    // Made once and shared by the rows, which search it for the leg of a "dip" event.
    const QList<CallWords::Connection> legs = connections();
    std::optional<CallWords::TimelineRow::Phase> phase;
    QList<CallWords::TimelineRow> rows;
    rows.reserve(record.events->size());
    // `phase` carries over between turns: skipping or reordering events would give later rows the
    // wrong phase.
    for (qsizetype i = 0; i < record.events->size(); ++i)
        rows.append(CallWords::timelineRow(record.events->at(i), i, *this, legs, phase, *record.events));
    return rows;
}

} // namespace ostrane
