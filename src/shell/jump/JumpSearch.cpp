/*
 * Turns the text typed into the quick jump into one flat list of rows. The query is trimmed once
 * and then read three ways: as typed for the dialer's matcher, as keypad digits for the call row
 * and the threads' numbers, and in lower case for thread names and section titles. Groups are
 * appended one after the other and the total is cut from the end, so the later groups give way
 * first.
 */
#include "shell/jump/JumpSearch.h"

#include "dialer/text/DialText.h"
#include "dialer/text/TypedNumbers.h"
#include "foundation/core/PlatformWords.h"
#include "foundation/core/TextCharacters.h"
#include "shell/state/RailSections.h"

namespace ostrane::JumpSearch {

namespace {

constexpr qsizetype kMaxRows = 8;
constexpr int kMaxEntries = 4;
constexpr int kMaxThreads = 4;

QString entryKind(const Dialer::Entry &entry)
{
    switch (entry.kind) {
    case Dialer::Entry::Kind::recent:
        return QStringLiteral("Recent");
    case Dialer::Entry::Kind::person:
        return entry.source == QStringLiteral("Coworker") ? QStringLiteral("Person") : QStringLiteral("Contact");
    case Dialer::Entry::Kind::group:
        return QStringLiteral("Group");
    case Dialer::Entry::Kind::code:
        return QStringLiteral("Code");
    }
    return {};
}

bool threadMatches(const JumpThread &thread, const QString &lower, const QString &digits)
{
    // The names are searched as one joined string, so a text that runs from one name over the
    // comma into the next also matches.
    if (thread.names.join(QStringLiteral(", ")).toLower().contains(lower))
        return true;
    // Without this a text with no digits would match any thread with a participant, because every
    // string contains the empty string.
    if (digits.size() <= 2)
        return false;
    for (const QString &participant : thread.participants) {
        if (participant.contains(digits))
            return true;
    }
    return false;
}

} // namespace

QList<JumpResult> results(const QString &query, const Matches &matches, const QList<JumpThread> &threads)
{
    const QString trimmed = trimmedBlanks(query).toString();
    if (trimmed.isEmpty())
        return {};
    // Letters count as their keypad digits here: a vanity number gets a call row.
    const QString digits = asciiDigits(Dialer::keypadDigits(trimmed));
    const QString lower = trimmed.toLower();
    QList<JumpResult> rows;

    // A plain name also has keypad digits ("anna" gives 2662), so a text of letters alone gets no
    // call row. The row shows the formatted digits but dials the text as typed.
    if (!Dialer::isAllLetters(trimmed) && digits.size() > 2)
        rows << JumpResult{QStringLiteral("number"), QStringLiteral("Number"),
                           QStringLiteral("Call ") + Dialer::formatTyped(digits),
                           QStringLiteral("From ") + PlatformWords::thisComputer(), JumpResult::Dial{trimmed}};

    // Calling an empty std::function would throw.
    if (matches) {
        for (const Dialer::Entry &entry : matches(trimmed, kMaxEntries))
            rows << JumpResult{QStringLiteral("entry:") + entry.key, entryKind(entry), entry.title,
                               entry.note.value_or(entry.detail), JumpResult::Dial{entry.number}};
    }

    int threadRows = 0;
    for (const JumpThread &thread : threads) {
        if (threadRows == kMaxThreads)
            break;
        if (!threadMatches(thread, lower, digits))
            continue;
        rows << JumpResult{QStringLiteral("thread:") + thread.id, QStringLiteral("Thread"), thread.title,
                           thread.preview, JumpResult::Thread{thread.id}};
        ++threadRows;
    }

    for (const MacShell::Section section : MacShell::allSections()) {
        const QString title = MacShell::title(section);
        if (title.toLower().startsWith(lower))
            rows << JumpResult{QStringLiteral("section:") + title, QStringLiteral("Section"), title,
                               RailSections::shortcut(section), section};
    }

    // The caps of the groups add up to more than the total: 1 number, 4 entries and 4 threads make
    // 9 rows, so the last thread is dropped and no section is left.
    if (rows.size() > kMaxRows)
        rows.resize(kMaxRows);
    return rows;
}

} // namespace ostrane::JumpSearch
