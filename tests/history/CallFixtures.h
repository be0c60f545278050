#pragma once

#include "history/records/CallRecord.h"
#include "history/words/CallSummary.h"

namespace ostrane::test {

/// A call of the history: from an outside number to extension 201, dialled on the company
/// number +16025550100; legacy unless changed.
inline CallRecord makeCall(const QString &direction, qint64 talkSeconds = 0)
{
    CallRecord call;
    call.id = QStringLiteral("c-1");
    call.start_time = QStringLiteral("2026-12-15T15:45:00Z");
    call.direction = direction;
    call.from = {QStringLiteral("+14805550123"), QStringLiteral("Ann Caller")};
    call.to = {QStringLiteral("201"), false, std::nullopt};
    call.dialed_number = QStringLiteral("+16025550100");
    call.talk_seconds = talkSeconds;
    call.answered = talkSeconds > 0;
    return call;
}

/// The call after `change`.
template<typename Change>
CallRecord changed(CallRecord call, Change change)
{
    change(call);
    return call;
}

/// A new-style call (the server's own facts apply).
inline CallRecord newStyle(CallRecord call)
{
    call.legacy = false;
    return call;
}

/// Extensions 201 Ana, 202 Bo, 203 Cy, 205 named by its number; the company number
/// +16025550100 "Sales line".
inline CallSummary businessSummary(CallRecord call, bool business = true)
{
    CallSummary summary;
    summary.record = std::move(call);
    summary.business = business;
    summary.extensions = {{QStringLiteral("201"), QStringLiteral("Ana")},
                          {QStringLiteral("202"), QStringLiteral("Bo")},
                          {QStringLiteral("203"), QStringLiteral("Cy")},
                          {QStringLiteral("205"), QStringLiteral("205")}};
    summary.numbers = {{QStringLiteral("+16025550100"), QStringLiteral(" Sales line ")}};
    return summary;
}

} // namespace ostrane::test
