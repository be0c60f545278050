/*
 * Builds the rows and texts of the Team screen from values handed in, with the current moment
 * passed as an argument, so equal inputs give equal words. List builders fill one TeamRowItem per
 * record and send the list through finished(), which may mark the end of the group and makes ids
 * unique. callRow and personRow return a single unfinished row, so a caller that keeps such rows
 * must still run finished() over the assembled list. The first answered coworker's leg decides
 * which ordinary calls are listed, whose name heads them and who counts as the other side.
 */
#include "roster/words/TeamScreenWords.h"

#include "coordinator/CallControlWords.h"
#include "foundation/core/JoinedLine.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/PhoneNumbers.h"
#include "team/words/CallbackWords.h"
#include "team/words/TeamLookups.h"
#include "ui/style/Theme.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace ostrane::TeamScreenWords {

namespace {

const QString kDot = JoinedLine::separator();
const QString kTurnOn = coordinator::CallControlWords::turnOnCallsFirst();

// Dividing by 1000.0 keeps fractions of a second for CallBarWords::elapsed. With no start moment
// the result is empty, and JoinedLine::join then drops that part of the line.
QString elapsedFrom(const std::optional<QDateTime> &since, const QDateTime &now)
{
    return since ? CallBarWords::elapsed(double(since->msecsTo(now)) / 1000.0) : QString();
}

// Text that does not parse to a date ends as an empty string, the same as a missing start.
QString elapsedSince(const QString &text, const QDateTime &now)
{
    return elapsedFrom(QuorvelDate::parse(text), now);
}

/// The first coworker's leg that is not ringing any more.
const ActiveCalls::Person *answeredLeg(const ActiveCalls::Call &call)
{
    // The extension is required as well as the state, so hangUpOwnSide and hangUpOtherSide can
    // dereference it without a check of their own. With legs of an outside caller, 101 ringing and
    // 102 talking, the result is the leg of 102.
    const auto found = std::find_if(call.people.cbegin(), call.people.cend(), [](const ActiveCalls::Person &leg) {
        return leg.extension.has_value() && leg.state != QLatin1String("ringing");
    });
    // The pointer leads into call.people, so it holds only while the call lives and its list is
    // not changed.
    return found == call.people.cend() ? nullptr : &*found;
}

// A name that is present wins even when it is empty; the extension and then "Someone" are used
// only when the field before is absent.
QString legName(const ActiveCalls::Person &leg)
{
    if (leg.name)
        return *leg.name;
    if (leg.extension)
        return QStringLiteral("Ext ") + *leg.extension;
    return QStringLiteral("Someone");
}

// Fills what waiting callers and callback requests have in common. It leaves row.action alone, so
// the caller decides whether the row gets a button at all.
TeamRowItem takeRow(QString id, QString title, const QString &label, const Context &context)
{
    TeamRowItem row;
    row.id = std::move(id);
    row.title = std::move(title);
    // Copied from row.title because `title` has just been moved from.
    row.avatar = row.title;
    row.actionTitle = QStringLiteral("Take");
    // One take in progress disables the button of every row built with this context, not just the
    // row being taken. An unusable device changes the help text below but does not disable the
    // button.
    row.actionEnabled = !context.taking.has_value();
    row.actionHelp = context.deviceUsable ? label : kTurnOn;
    return row;
}

} // namespace

// Run this once, on the complete group: a row added later would miss both the mark and the check
// for repeated ids.
QList<TeamRowItem> finished(QList<TeamRowItem> rows, bool markLast)
{
    if (markLast && !rows.isEmpty())
        rows.last().last = true;
    QHash<QString, int> seen;
    seen.reserve(rows.size());
    for (TeamRowItem &row : rows) {
        // The count is kept under the id as it came in, because row.id is read before it gets a
        // suffix. Ids a, a, b, a become a, a#2, b, a#3: the first keeps its id, and the numbers
        // start at 2.
        const int times = seen[row.id]++;
        if (times > 0)
            row.id += u'#' + QString::number(times + 1);
    }
    return rows;
}

// The snapshot's order is kept. TeamWords is not asked here; a missing snapshot and a snapshot
// without a call list both give an empty result.
QList<ActiveCalls::Call> callsInProgress(const std::optional<ActiveCalls> &calls, bool statusesKnown)
{
    QList<ActiveCalls::Call> shown;
    if (!statusesKnown || !calls || !calls->calls)
        return shown;
    for (const ActiveCalls::Call &call : *calls->calls) {
        // A conference is listed even when none of its legs counts as answered. Another call needs
        // a coworker past ringing, so one that still rings everywhere is left out.
        if (call.conference || answeredLeg(call))
            shown.append(call);
    }
    return shown;
}

// A board that is held but not live, or whose refresh failed, gives no callers at all instead of
// old ones.
QList<QueueWords::Waiting> waitingCallers(const std::optional<LiveQueues> &board, bool failed)
{
    if (!board || !board->live || failed)
        return {};
    return QueueWords::waitingOldestFirst(board->queues);
}

QList<TeamRowItem> waitingRows(const QList<QueueWords::Waiting> &waiting, const Context &context)
{
    QList<TeamRowItem> rows;
    rows.reserve(waiting.size());
    for (const QueueWords::Waiting &pair : waiting) {
        const QString title = QueueWords::callerLabel(pair.caller.caller);
        // The call's id becomes the row id, while the identifiers below carry their own prefixes,
        // so "waiting-7" and "take-7" can name the row and its button for call 7.
        TeamRowItem row =
            takeRow(pair.caller.call, title,
                    QStringLiteral("Take ") + title + QStringLiteral(" on ") + PlatformWords::thisComputer(), context);
        row.identifier = QStringLiteral("waiting-") + pair.caller.call;
        QStringList ringing;
        for (const LiveCaller::Ringing &entry : pair.caller.ringing)
            ringing.append(entry.name);
        const QString waited = elapsedSince(pair.caller.since, context.now);
        // The words "waiting " and "ringing " are added only when something follows them. An
        // unreadable start time or an empty ringing list therefore leaves out its whole part, not
        // just the value.
        row.line = JoinedLine::join(
            {pair.queue.name, waited.isEmpty() ? QString() : QStringLiteral("waiting ") + waited,
             ringing.isEmpty() ? QString() : QStringLiteral("ringing ") + QLocale().createSeparatedList(ringing)});
        // Without this right the row keeps its default action, although takeRow has already filled
        // in the button's title and help.
        if (pair.queue.may.take) {
            row.action = TeamRowItem::Action::take;
            row.actionLabel = QStringLiteral("Take ") + title;
            row.actionIdentifier = QStringLiteral("take-") + pair.caller.call;
        }
        rows.append(std::move(row));
    }
    return finished(std::move(rows), true);
}

// Each row gets its own end mark in the loop, which is why finished() is called without marking
// and only takes care of the ids.
QList<TeamRowItem> parkedRows(const QList<ParkedCall> &parked, const QDateTime &now)
{
    QList<TeamRowItem> rows;
    for (const ParkedCall &call : parked) {
        const CallParty party = ParkedCall::Caller::party(call.caller.name, call.caller.number);
        TeamRowItem row;
        // The slot identifies the row, but picking up goes by call.number, which is stored
        // separately in row.number.
        row.id = QString::number(call.slot);
        row.identifier = QStringLiteral("parked-") + row.id;
        row.title = party.name;
        row.line = JoinedLine::join({party.detail.value_or(QString()), call.lineText(now)});
        row.symbol = QStringLiteral("parkingsign");
        row.action = TeamRowItem::Action::pickUp;
        row.actionTitle = QStringLiteral("Pick up");
        row.actionLabel = QStringLiteral("Pick up ") + party.name;
        row.actionIdentifier = QStringLiteral("teamPickUp-") + call.number;
        row.number = call.number;
        // The same call listed twice ends the group at both, as the list compares whole records.
        row.last = call == parked.last();
        rows.append(std::move(row));
    }
    return finished(std::move(rows), false);
}

// No read gives no rows. Requests of all lists form one group in the order of the lists, so only
// the very last request is marked as last.
QList<TeamRowItem> callbackRows(const std::optional<CallbackRequests> &read, bool live, const Context &context)
{
    QList<TeamRowItem> rows;
    if (!read)
        return rows;
    for (const CallbackRequests::List &list : read->lists) {
        for (const CallbackRequestRecord &request : list.requests) {
            const QString caller = CallbackWords::callerLabel(request);
            TeamRowItem row = takeRow(request.id, caller,
                                      QStringLiteral("Call ") + caller + QStringLiteral(" back from ")
                                          + PlatformWords::thisComputer(),
                                      context);
            row.identifier = QStringLiteral("callback-") + request.id;
            const QString pending = CallbackWords::waitText(request.confirmed_at, context.now);
            // A plain join keeps all four parts in their places, where JoinedLine::join would drop
            // empty ones.
            row.line = QStringList{QStringLiteral("Call back on ") + formatPhoneNumber(request.callback_number),
                                   QStringLiteral("Pending ") + pending, CallbackWords::stateLabel(request), list.name}
                           .join(kDot);
            // `live` goes into the decision about the single request, so the same request can be
            // open to take on a fresh read and blocked on an old one.
            const std::optional<QString> reason = CallbackWords::takeBlockReason(request, live);
            row.action = TeamRowItem::Action::takeCallback;
            // Both conditions must hold: takeRow may already have disabled the button because
            // another take is running, and a missing reason must not enable it again.
            row.actionEnabled = row.actionEnabled && !reason;
            if (reason)
                row.actionHelp = *reason;
            // The reason is repeated in the label as well as the help, so the label alone also
            // tells why the button is disabled.
            row.actionLabel = QStringLiteral("Take the callback to ") + caller
                + (reason ? QStringLiteral(". ") + *reason : QString());
            row.actionIdentifier = QStringLiteral("takeCallback-") + request.id;
            rows.append(std::move(row));
        }
    }
    return finished(std::move(rows), true);
}

QList<TeamRowItem> queueRows(const std::optional<LiveQueues> &board, const QDateTime &now)
{
    QList<TeamRowItem> rows;
    if (!board)
        return rows;
    // Read before the loop and guarded, because last() must not be called on an empty list.
    const QString lastId = board->queues.isEmpty() ? QString() : board->queues.last().id;
    for (const LiveQueue &queue : board->queues) {
        TeamRowItem row;
        row.id = queue.id;
        row.identifier = QStringLiteral("queue-") + queue.id;
        row.title = queue.number ? queue.name + kDot + *queue.number : queue.name;
        const qint64 callbacks = queue.callbacks.count;
        // A count of 0 adds nothing, 1 gives "1 callback" and 3 gives "3 callbacks".
        row.line =
            JoinedLine::join({QueueWords::summary(queue, now),
                              callbacks < 1 ? QString()
                                            : QString::number(callbacks)
                                      + (callbacks == 1 ? QStringLiteral(" callback") : QStringLiteral(" callbacks"))});
        // Compared by the queue's own id, before finished() may add a suffix. If the last id
        // occurs twice, both rows are marked.
        row.last = queue.id == lastId;
        row.symbol = QStringLiteral("person.3");
        row.badge = queue.kind == QLatin1String("contact_center") ? QStringLiteral("Contact center")
                                                                  : QStringLiteral("Standard");
        rows.append(std::move(row));
    }
    return finished(std::move(rows), false);
}

// A conference is settled first, so its answered legs never lend it a person's name.
QString hangUpOwnSide(const ActiveCalls::Call &call)
{
    if (call.conference)
        return QStringLiteral("Conference call");
    const ActiveCalls::Person *leg = answeredLeg(call);
    if (!leg)
        return QStringLiteral("A call");
    // The extension can be dereferenced because answeredLeg returns only legs that have one.
    return leg->name ? *leg->name : QStringLiteral("Ext ") + *leg->extension;
}

// The counterpart is worked out as seen from the answered leg's extension; with no such leg an
// empty extension is passed instead.
std::optional<QString> hangUpOtherSide(const ActiveCalls::Call &call)
{
    const ActiveCalls::Person *leg = answeredLeg(call);
    return TeamWords::counterpart(call, leg ? *leg->extension : QString());
}

// With Ann's leg answered and Bo as counterpart, the names read "Ann and Bo". Without a
// counterpart, only the own side is named.
QString hangUpMessage(const ActiveCalls::Call &call)
{
    QString who = hangUpOwnSide(call);
    if (const std::optional<QString> other = hangUpOtherSide(call))
        who += QStringLiteral(" and ") + *other;
    return QStringLiteral("It ends at once for everyone on it: ") + who + u'.';
}

// Only "unknown" counts as an error. Any outcome other than the two tested here is told as a call
// that had already ended.
Toast hangUpToast(const QString &outcome)
{
    if (outcome == QLatin1String("done"))
        return {QStringLiteral("Call hung up."), false};
    if (outcome == QLatin1String("unknown"))
        return {QStringLiteral("The phone system didn’t confirm it. If the call is still listed, try again."), true};
    return {QStringLiteral("That call had already ended."), false};
}

CallLineStart callLineStart(const ActiveCalls::Call &call)
{
    QString who;
    if (call.conference) {
        // Counts all legs of the conference, including any that are still ringing.
        who = QString::number(call.people.size()) + QStringLiteral(" people");
    } else if (const std::optional<QString> other = hangUpOtherSide(call); other && !other->isEmpty()) {
        who = QStringLiteral("With ") + *other;
    }
    // An empty text here or in `who` drops out of the join, so a plain call with no known
    // counterpart starts its line with the time.
    const QString held = call.state == QLatin1String("on_hold") ? QStringLiteral("On hold") : QString();
    // The time runs from the answer, or from the start of the call if it has no answer time. A
    // time that cannot be parsed leaves `since` empty, and the line then shows no time.
    return {JoinedLine::join({who, held}), QuorvelDate::parse(call.answered_at.value_or(call.started_at))};
}

QString callLine(const CallLineStart &start, const QDateTime &now)
{
    return JoinedLine::join({start.words, elapsedFrom(start.since, now)});
}

// Goes through callLineStart, so a line worded from a kept start and one worded from the call
// itself come out the same.
QString callLine(const ActiveCalls::Call &call, const QDateTime &now)
{
    return callLine(callLineStart(call), now);
}

QList<ListenChoice> listenChoices(const ActiveCalls::Call &call)
{
    QList<ListenChoice> choices;
    if (call.conference)
        return choices;
    // The legs are collected before any title is made, because the wording depends on how many
    // there are. The pointers lead into call.people and stay within this function.
    QList<const ActiveCalls::Person *> legs;
    for (const ActiveCalls::Person &leg : call.people) {
        if (leg.listen)
            legs.append(&leg);
    }
    static const QList<std::pair<CallBarWords::ListenMode, QString>> modes{
        {CallBarWords::ListenMode::listen, QStringLiteral("listen")},
        {CallBarWords::ListenMode::whisper, QStringLiteral("whisper")},
        {CallBarWords::ListenMode::join, QStringLiteral("join")}};
    for (const ActiveCalls::Person *leg : legs) {
        const QString name = legName(*leg);
        for (const auto &[mode, value] : modes) {
            QString word = value;
            word[0] = word[0].toUpper();
            // With one leg the title explains who hears the user in that mode. With several it
            // shows the leg's name instead, for example "Whisper · Ann", so the entries can be
            // told apart.
            const QString detail = legs.size() == 1 ? CallBarWords::whoHearsYou(name, mode) : name;
            // The identifier uses the lower-case mode and the extension, as in
            // "listen-whisper-101", or the leg's id when it has no extension.
            choices.append(ListenChoice{leg->leg, name, mode, word + kDot + detail,
                                        QStringLiteral("listen-") + value + u'-' + leg->extension.value_or(leg->leg)});
        }
    }
    return choices;
}

TeamRowItem callRow(const ActiveCalls::Call &call, const Context &context)
{
    const QString base = hangUpOwnSide(call);
    // ownExtension must be tested first: two empty optionals compare equal, so a user without an
    // extension would otherwise match any leg that has none.
    const bool own = !call.conference && context.ownExtension
        && std::any_of(call.people.cbegin(), call.people.cend(),
                       [&](const ActiveCalls::Person &leg) { return leg.extension == context.ownExtension; });
    TeamRowItem row;
    row.id = call.id;
    row.identifier = QStringLiteral("teamCall-") + call.id;
    row.title = own ? base + QStringLiteral(" (you)") : base;
    row.line = callLine(call, context.now);
    // Uses the name without " (you)", so the mark does not affect the avatar.
    row.avatar = base;
    row.busyDot = true;
    // Conferences get no hang-up button, not even for an owner or admin.
    row.hangUp = context.ownerOrAdmin && !call.conference;
    row.hangUpLabel = QStringLiteral("Hang up ") + base + QStringLiteral("’s call");
    const QList<ListenChoice> choices = listenChoices(call);
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // The value is the position in listenChoices(call), so whoever handles the pick must look
        // it up in a list built the same way. With two legs, positions 0 to 2 belong to the first
        // and 3 to 5 to the second, and the divider falls on 3.
        QVariantMap choice{{QStringLiteral("value"), int(i)}, {QStringLiteral("title"), choices[i].title}};
        // A divider sets each further leg's items apart from the leg before.
        if (i > 0 && choices[i].leg != choices[i - 1].leg)
            choice.insert(QStringLiteral("divider"), true);
        row.listenChoices.append(choice);
    }
    row.listenHelp = context.deviceUsable ? QStringLiteral("Listen, whisper or join") : kTurnOn;
    return row;
}

QList<TeamRowItem> callRows(const QList<ActiveCalls::Call> &calls, const Context &context)
{
    QList<TeamRowItem> rows;
    rows.reserve(calls.size());
    for (const ActiveCalls::Call &call : calls)
        rows.append(callRow(call, context));
    return finished(std::move(rows), true);
}

QList<DirectoryEntry> sortedPeople(QList<DirectoryEntry> people)
{
    std::stable_sort(people.begin(), people.end(), TeamLookups::peopleOrder);
    return people;
}

QString statusText(const PersonStatus &status, const QDateTime &now)
{
    // A new kind needs a case both here and in toneOf; without one it gets an empty text here and
    // the soft ink tone there.
    switch (status.kind) {
    case PersonStatus::Kind::onCall:
        if (status.since)
            return QStringLiteral("On a call") + kDot
                + CallBarWords::elapsed(double(status.since->msecsTo(now)) / 1000.0);
        return QStringLiteral("On a call");
    case PersonStatus::Kind::ringing:
        return QStringLiteral("Ringing");
    case PersonStatus::Kind::free:
        return QStringLiteral("Free");
    case PersonStatus::Kind::doNotDisturb:
        return QStringLiteral("Do not disturb");
    case PersonStatus::Kind::forwarding:
        return QStringLiteral("Forwarding calls");
    }
    return {};
}

namespace {

int toneOf(PersonStatus::Kind kind)
{
    switch (kind) {
    case PersonStatus::Kind::onCall:
        return Theme::Red;
    case PersonStatus::Kind::ringing:
        return Theme::Amber;
    case PersonStatus::Kind::free:
        return Theme::Green;
    case PersonStatus::Kind::doNotDisturb:
    case PersonStatus::Kind::forwarding:
        break;
    }
    return Theme::InkSoft;
}

} // namespace

TeamRowItem personRow(const DirectoryEntry &person, const std::optional<PersonStatus> &status, const Context &context)
{
    // Both numbers must be present, so a person without an extension is never taken for a user who
    // has none either.
    const bool own = person.number && context.ownExtension && *person.number == *context.ownExtension;
    TeamRowItem row;
    row.id = person.id;
    row.identifier = QStringLiteral("person-") + person.number.value_or(person.id);
    row.title = own ? person.display_name + QStringLiteral(" (you)") : person.display_name;
    row.avatar = person.display_name;
    if (person.number)
        row.line = QStringLiteral("Ext ") + *person.number;
    // An unknown status leaves the row's status text and tone at their defaults instead of showing
    // the person as free.
    if (status) {
        row.status = statusText(*status, context.now);
        row.statusTone = toneOf(status->kind);
    }
    // The user's own row and people without an extension get no call button.
    if (!own && person.number) {
        row.action = TeamRowItem::Action::call;
        row.actionTitle = QStringLiteral("Call ") + person.display_name;
        row.actionIdentifier = QStringLiteral("callPerson-") + *person.number;
        row.number = *person.number;
    }
    return row;
}

QList<TeamRowItem> peopleRows(const QList<DirectoryEntry> &people, const QList<std::optional<PersonStatus>> &statuses,
                              TeamWords::PeopleFilter filter, const Context &context)
{
    QList<TeamRowItem> rows;
    rows.reserve(people.size());
    for (qsizetype i = 0; i < people.size(); ++i) {
        // value() gives an empty status when `statuses` is shorter than `people`, where indexing
        // would run past the end. The reference keeps the returned temporary alive for the rest of
        // the pass.
        const std::optional<PersonStatus> &status = statuses.value(i);
        if (TeamWords::admits(filter, status))
            rows.append(personRow(people[i], status, context));
    }
    return finished(std::move(rows), true);
}

QString freeSummary(qsizetype free, qsizetype total)
{
    return QString::number(free) + QStringLiteral(" free of ") + QString::number(total);
}

QList<TeamRowItem> ringGroupRows(const QList<RingGroup> &groups, const CoworkerNames &coworkers,
                                 const std::optional<QString> &ownExtension)
{
    // Stays empty when the user has no extension or it belongs to no known coworker; the extension
    // is still passed along beside it.
    const std::optional<QString> ownId = ownExtension ? coworkers.idOfNumber(*ownExtension) : std::nullopt;
    const QList<RingGroup> ordered = TeamWords::ringGroupsFirst(groups, ownId, ownExtension);
    QList<TeamRowItem> rows;
    for (const RingGroup &group : ordered) {
        TeamRowItem row;
        row.id = group.id;
        row.identifier = QStringLiteral("ringGroup-") + group.number.value_or(group.id);
        row.title = group.number ? group.name + kDot + *group.number : group.name;
        row.line = TeamWords::ringGroupDetail(group, ownId, ownExtension);
        // Compared with the reordered list, since the group that came last in `groups` may have
        // moved. last() is reached only inside the loop, so the list is not empty here.
        row.last = group.id == ordered.last().id;
        row.symbol = QStringLiteral("person.2.fill");
        QStringList members;
        for (const RingMember &member : group.destinations)
            members.append(TeamWords::memberName(member.target, coworkers));
        row.under = members.join(QStringLiteral(", "));
        rows.append(std::move(row));
    }
    return finished(std::move(rows), false);
}

} // namespace ostrane::TeamScreenWords
