/*
 * Builds the rows of one person's recent calls. `load` turns the person into search keys, asks for
 * the account's options, sends one search per key and passes each reply through `involves`;
 * `items` then dates, titles, sorts and cuts what was kept. `items` also accepts texts, though
 * `load` gives it none. The requests run in sequence, and a failed search leaves the rows of the
 * others in place.
 */
#include "history/numbers/NumberHistory.h"

#include "foundation/api/EnvelopeReader.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/NumberKey.h"
#include "foundation/session/LiveSession.h"
#include "history/days/LocalizedDates.h"
#include "history/numbers/DurationClock.h"
#include "history/query/CallQuery.h"
#include "history/records/CallOptions.h"
#include "history/records/CallPage.h"
#include "history/words/CallSummary.h"

#include <algorithm>

namespace ostrane::NumberHistory {

namespace {

constexpr qsizetype kMaxKeys = 3;
constexpr qsizetype kMinNumberKey = 7;

QString searchPath(const QString &key)
{
    // Asks for the newest 20 calls of one key, so three keys yield at most 60 calls before the
    // final cut.
    return CallQuery::requestPath(
        QStringLiteral("call-history"),
        {{u"q"_qs, key}, {u"page"_qs, u"1"_qs}, {u"limit"_qs, u"20"_qs}, {u"sort"_qs, u"-start_time"_qs}});
}

bool involves(const CallRecord &call, const EarlierCalls::Who &who, const QString &key, const CallSummary &context)
{
    // An extension is compared as it stands with both ends of the call. For a person, just the
    // other party's number counts, reduced to its key; since `searchKeys` gives distinct keys, a
    // call cannot be kept under two of them.
    if (who.kind == EarlierCalls::Who::Kind::coworker)
        return call.from.number == key || call.to.number == key;
    // The context carries the account's kind, extensions and numbers, which are the same for all
    // calls; a copy takes the record in question.
    CallSummary summary = context;
    summary.record = call;
    return numberKey(summary.otherNumber()) == key;
}

} // namespace

QList<QString> searchKeys(const EarlierCalls::Who &who)
{
    if (who.kind == EarlierCalls::Who::Kind::coworker)
        return {who.extension};
    QList<QString> keys;
    for (const QString &number : who.numbers) {
        const QString key = numberKey(number);
        // Short keys are dropped and repeats skipped before the cap is applied, so they use up
        // none of the three places. "(480) 555-0123" and "+1 480 555 0123" both reduce to
        // "4805550123" and cost one search.
        if (key.size() < kMinNumberKey || keys.contains(key))
            continue;
        keys.append(key);
        if (keys.size() == kMaxKeys)
            break;
    }
    return keys;
}

QCoro::Task<Loaded> load(EarlierCalls::Who who, QPointer<QuorvelSession> session, qsizetype limit)
{
    // The early returns below give no rows and this computer's zone.
    Loaded loaded{{}, QTimeZone::systemTimeZone()};
    if (!session)
        co_return loaded;
    const auto &user = session->user();
    if (!user)
        co_return loaded;
    // Copied out before the first co_await, so nothing after a suspension reads through `user`,
    // which may refer into a session that is gone by then.
    const bool business = user->tenant.kind == AccountKind::business;
    const QList<QString> keys = searchKeys(who);
    if (keys.isEmpty())
        co_return loaded;

    std::optional<CallOptions> options;
    try {
        QString path = QStringLiteral("call-history/options");
        options = co_await liveSession(session)->request<std::optional<CallOptions>>(std::move(path));
    } catch (...) {
        // Without options the zone is this computer's and no line is known.
    }

    CallSummary context;
    context.business = business;
    if (options) {
        context.extensions = options->extensions;
        context.numbers = options->numbers.value_or(QList<CallOptions::Number>{});
    }

    QList<CallRecord> kept;
    for (const QString &key : keys) {
        CallPage page;
        // The try covers both the request and the decoding, so an unreadable page is skipped just
        // like a refused one.
        try {
            SessionRequest sent{.path = searchPath(key)};
            const QByteArray body = co_await liveSession(session)->authenticated(std::move(sent));
            page = decodeReply<CallPage>(body);
        } catch (...) {
            continue; // this key adds nothing; the next is still asked
        }
        for (const CallRecord &call : page.data) {
            if (involves(call, who, key, context))
                kept.append(call);
        }
    }

    // Sorting has to wait until all keys are in, because each reply is ordered only within itself.
    loaded.items = items(kept, {}, limit);
    loaded.zone = accountZone(options);
    co_return loaded;
}

QList<Item> items(const QList<CallRecord> &calls, const QList<TextMessage> &texts, qsizetype limit)
{
    QList<Item> rows;
    for (const CallRecord &call : calls) {
        const std::optional<QDateTime> at = QuorvelDate::parse(call.start_time);
        if (!at)
            continue;
        rows.append(Item{u"call-"_qs + call.id, *at, callTitle(call), std::nullopt,
                         Item::Source{Item::Source::Kind::call, call, {}}, call.isMissed()});
    }
    for (const TextMessage &text : texts) {
        const std::optional<QDateTime> at = QuorvelDate::parse(text.created_at);
        if (!at)
            continue;
        rows.append(Item{u"text-"_qs + text.id, *at, u"Text"_qs, textDetail(text),
                         Item::Source{Item::Source::Kind::text, std::nullopt, text.conversation_id}, false});
    }
    // The comparison is strict and the sort stable, so rows with equal times stay as appended,
    // calls first. The cut comes after it, so the oldest rows are the ones that go.
    std::stable_sort(rows.begin(), rows.end(), [](const Item &a, const Item &b) { return a.at > b.at; });
    // A negative limit means no cut.
    if (limit >= 0 && rows.size() > limit)
        rows.resize(limit);
    return rows;
}

QString callTitle(const CallRecord &call)
{
    // The wording's missed rule: new-style records say so themselves.
    if (call.isMissed()) {
        // A voicemail replaces the plain missed wording once it lasts a whole second: 75 seconds
        // gives "Voicemail · 1:15".
        if (call.voicemail_seconds >= 1)
            return u"Voicemail · "_qs + durationClock(call.voicemail_seconds);
        return QStringLiteral("Missed call");
    }
    const QString talk = call.talk_seconds >= 1 ? durationClock(call.talk_seconds) : QString();
    if (call.direction == u"outbound")
        return u"Outgoing call · "_qs + (talk.isEmpty() ? u"No answer"_qs : talk);
    if (call.direction == u"local")
        return u"Internal call · "_qs + (talk.isEmpty() ? u"Not connected"_qs : talk);
    return u"Incoming call · "_qs + (talk.isEmpty() ? u"Not connected"_qs : talk);
}

QString textDetail(const TextMessage &text)
{
    const QString body = text.body.trimmed();
    QString inside = body;
    // A body of nothing but white space counts as empty here, and the number of images stands in
    // for it.
    if (body.isEmpty())
        inside = text.mediaCount == 1 ? u"1 image"_qs : QString::number(text.mediaCount) + u" images"_qs;
    QString quoted = u"“"_qs + inside + u"”"_qs;
    // Tested before the direction, so an automatic reply that is also outbound is not worded as
    // "You".
    if (text.automatic)
        return u"Automatic reply: "_qs + quoted;
    if (text.direction == u"outbound")
        return u"You: "_qs + quoted;
    return quoted;
}

QString dayText(const QDateTime &at, const QTimeZone &zone, const QDateTime &now)
{
    // Counts calendar days in the zone, not spans of 24 hours: 23:50 seen at 00:10 the next
    // morning is one day back, "Yesterday". A time after `now` gives zero or less and shows its
    // time of day.
    const qint64 days = at.toTimeZone(zone).date().daysTo(now.toTimeZone(zone).date());
    if (days < 1)
        return LocalizedDates::timeOfDay(at, zone);
    if (days == 1)
        return QStringLiteral("Yesterday");
    // Stops at six days back, since seven days back has the same weekday name as today.
    if (days < 7)
        return LocalizedDates::fromTemplate(at, zone, u"EEE"_qs);
    return LocalizedDates::fromTemplate(at, zone, u"MMMd"_qs);
}

} // namespace ostrane::NumberHistory
