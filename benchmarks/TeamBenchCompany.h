/*
 * Makes the team benchmarks' data from plain counters, with no randomness or clock, so every run
 * measures the same input. snapshot() gathers calls from call() and lists their extensions through
 * onACall(); record() builds the change that follows that snapshot; people() makes the directory,
 * whose extensions count up from 1000 as those of the calls' legs do.
 */
#pragma once

#include "foundation/records/ActiveCalls.h"
#include "foundation/records/DirectoryEntry.h"
#include "team/records/CallsChanged.h"

#include <QDateTime>
#include <QStringList>

/// A company of 2,000 coworkers with 500 calls in progress, two legs each, and one change
/// record from its version 41 (two calls change, one ends, one begins): what the team
/// benchmarks measure. Smaller companies take their counts as arguments.
namespace ostrane::bench::TeamCompany {

constexpr int kPeople = 2000;
constexpr int kCalls = 500;

inline QDateTime start()
{
    return QDateTime::fromString(QStringLiteral("2030-01-01T08:00:00Z"), Qt::ISODate);
}

// Everything follows from n: call 7 is inbound, on hold, started 7 s after `start`, and has
// extensions 1014 and 1015. `people` is a divisor and must not be zero.
inline ActiveCalls::Call call(int n, const QDateTime &start, int people = kPeople)
{
    ActiveCalls::Call call;
    call.id = QStringLiteral("call-%1").arg(n);
    call.direction = n % 2 ? QStringLiteral("inbound") : QStringLiteral("outbound");
    call.state = n % 7 ? QStringLiteral("active") : QStringLiteral("on_hold");
    call.started_at = start.addSecs(n).toString(Qt::ISODate);
    call.caller = ActiveCalls::Caller{QStringLiteral("CALLER %1").arg(n), QStringLiteral("+1555010%1").arg(n), false};
    call.dialed = QStringLiteral("555%1").arg(n, 4, 10, QLatin1Char('0'));
    for (int leg = 0; leg < 2; ++leg) {
        ActiveCalls::Person person;
        person.leg = call.id + QStringLiteral("-%1").arg(leg);
        // Wraps round in a small company: with 2,000 people, call 1000 is back at extension 1000,
        // while the default 500 calls use 1,000 different ones.
        person.extension = QString::number(1000 + (n * 2 + leg) % people);
        person.name = QStringLiteral("Person %1").arg(person.extension.value());
        person.state = QStringLiteral("answered");
        person.listen = true;
        call.people.append(person);
    }
    return call;
}

// Extensions come in call order, two a call, and are not made unique: one appears twice once the
// calls' legs outnumber the people.
inline QStringList onACall(const QList<ActiveCalls::Call> &calls)
{
    QStringList extensions;
    for (const ActiveCalls::Call &call : calls) {
        for (const auto &leg : call.people)
            extensions.append(leg.extension.value());
    }
    return extensions;
}

inline ActiveCalls snapshot(int count = kCalls, int people = kPeople)
{
    QList<ActiveCalls::Call> calls;
    for (int n = 0; n < count; ++n)
        calls.append(call(n, start(), people));
    const QStringList busy = onACall(calls);
    return ActiveCalls{true, QStringLiteral("2030-01-01T12:00:00Z"), calls, busy, 41};
}

// Goes from version 41, the one snapshot() carries, to 42. Call 7 keeps its id but starts 3 s
// later; call-500 is the first id past the default snapshot's 0 to 499, so it is new; call-100 is
// the one that ends.
inline CallsChanged record(const ActiveCalls &snapshot)
{
    return CallsChanged{41,
                        42,
                        std::nullopt,
                        true,
                        QList<ActiveCalls::Call>{call(7, start().addSecs(3)), call(kCalls, start())},
                        QStringList{QStringLiteral("call-100")},
                        snapshot.on_a_call};
}

// The last field is true for every fiftieth person, 40 of the default 2,000.
inline QList<DirectoryEntry> people(int count = kPeople)
{
    QList<DirectoryEntry> people;
    for (int n = 0; n < count; ++n)
        people.append(DirectoryEntry{QStringLiteral("p%1").arg(n), QString::number(1000 + n),
                                     QStringLiteral("Person %1").arg(n), false, n % 50 == 0});
    return people;
}

} // namespace ostrane::bench::TeamCompany
