#include "dialer/match/MatchList.h"

#include "dialer/codes/BuiltInFeatureCode.h"
#include "dialer/match/CharacterRun.h"
#include "dialer/text/DialText.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/NumberKey.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace ostrane::Dialer {

namespace {

/// The keypad digit of one character, or the character itself.
QStringView keypadCharacter(QStringView character, QChar &digit)
{
    static constexpr char16_t digits[26] = {u'2', u'2', u'2', u'3', u'3', u'3', u'4', u'4', u'4',
                                            u'5', u'5', u'5', u'6', u'6', u'6', u'7', u'7', u'7',
                                            u'7', u'8', u'8', u'8', u'9', u'9', u'9', u'9'};
    if (character.size() == 1) {
        const char16_t c = character.front().toLower().unicode();
        if (c >= u'a' && c <= u'z') {
            digit = QChar(digits[c - u'a']);
            return QStringView(&digit, 1);
        }
    }
    return character;
}

struct Queries {
    std::optional<QString> word;
    std::optional<QString> keypad;
    std::optional<QString> digits;
};

Queries queriesOf(const QString &text)
{
    if (isAllLetters(text))
        return Queries{text, std::nullopt, std::nullopt};
    const QString digits = asciiDigits(keypadDigits(text));
    if (digits.isEmpty())
        return {};
    const bool keypadOnly = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'2' && c <= u'9'; });
    if (keypadOnly)
        return Queries{std::nullopt, digits, digits};
    return Queries{std::nullopt, std::nullopt, digits};
}

bool continuesWord(QStringView character)
{
    return character == u"'" || character == u"\u2019" || character == u"-";
}

/// The mark of characters [from, to) of `run` as one word.
std::optional<Mark> runWordMark(const CharacterRun &run, int from, int to, const std::optional<QString> &wordQuery,
                                const std::optional<QString> &keypadQuery)
{
    if (to <= from)
        return std::nullopt;
    const auto spells = [&](const QString &query, bool keypad) -> std::optional<Mark> {
        const CharacterRun typed(query);
        if (to - from < typed.size())
            return std::nullopt;
        for (int i = 0; i < typed.size(); ++i) {
            QChar digit;
            const QStringView character = keypad ? keypadCharacter(run.at(from + i), digit) : run.at(from + i);
            if (character.compare(typed.at(i), keypad ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
                return std::nullopt;
        }
        return Mark{Mark::Place::title, from, from + typed.size()};
    };
    if (wordQuery) {
        if (auto mark = spells(*wordQuery, false))
            return mark;
    }
    if (keypadQuery)
        return spells(*keypadQuery, true);
    return std::nullopt;
}

/// The mark of the first word of the title that matches.
std::optional<Mark> titleMark(const QString &title, const Queries &queries)
{
    const CharacterRun run(title);
    int wordStart = -1;
    for (int i = 0; i < run.size(); ++i) {
        const QStringView character = run.at(i);
        if (isLetterCharacter(character)) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        if (wordStart >= 0 && continuesWord(character))
            continue;
        if (wordStart >= 0) {
            if (auto mark = runWordMark(run, wordStart, i, queries.word, queries.keypad))
                return mark;
            wordStart = -1;
        }
    }
    if (wordStart >= 0)
        return runWordMark(run, wordStart, run.size(), queries.word, queries.keypad);
    return std::nullopt;
}

QList<Entry> codeEntries(const QString &text, qsizetype limit)
{
    QList<Entry> out;
    const int typed = CharacterRun(text).size();
    for (const BuiltInFeatureCode &row : builtInFeatureCodes()) {
        if (out.size() >= limit)
            break;
        if (!row.code.startsWith(text))
            continue;
        out << Entry{.key = u"code:"_qs + row.code,
                     .kind = Entry::Kind::code,
                     .number = row.code,
                     .title = row.name,
                     .detail = u"Star code "_qs + row.code,
                     .mark = Mark{Mark::Place::detail, 10, 10 + typed}};
    }
    return out;
}

} // namespace

std::optional<Mark> numberMark(const Entry &entry, const QString &digitQuery)
{
    // Numbers are short: their numerals fit a buffer on the stack, read on every keystroke.
    QVarLengthArray<QChar, 40> buffer;
    if (std::all_of(entry.number.cbegin(), entry.number.cend(), [](QChar c) { return c.unicode() < 128; })) {
        for (const QChar c : entry.number) {
            if (c.isDigit())
                buffer.append(c);
        }
    } else {
        const QString numerals = asciiDigits(entry.number);
        buffer.append(numerals.constData(), numerals.size());
    }
    const QStringView digits(buffer.constData(), buffer.size());
    const QStringView national = digits.size() == 11 && digits.front() == u'1' ? digits.sliced(1) : digits;
    const int length = int(digitQuery.size());
    int first = 0;
    int count = 0;
    if (national.startsWith(digitQuery)) {
        count = length;
    } else if (national.size() != digits.size() && length >= 2 && digits.startsWith(digitQuery)) {
        count = length - 1;
    } else if (const qsizetype at = length >= 3 ? national.indexOf(digitQuery) : -1; at >= 0) {
        first = int(at);
        count = length;
    } else {
        return std::nullopt;
    }
    const bool onDetail = !entry.detail.isEmpty();
    const auto span = digitSpan(onDetail ? entry.detail : entry.title, first, count);
    if (!span)
        return std::nullopt;
    return Mark{onDetail ? Mark::Place::detail : Mark::Place::title, span->first, span->second};
}

std::optional<std::pair<int, int>> digitSpan(QStringView text, int first, int count)
{
    if (count <= 0 || first < 0)
        return std::nullopt;
    const CharacterRun run(text);
    int position = 0;
    int start = -1;
    for (int i = 0; i < run.size(); ++i) {
        if (!isNumeral(run.at(i)))
            continue;
        if (position == first)
            start = i;
        if (position == first + count - 1)
            return std::pair{start, i + 1};
        ++position;
    }
    return std::nullopt;
}

QList<Entry> matchEntries(const QString &text, const QList<Entry> &candidates, const QList<Entry> &recents,
                          const QList<Entry> &groups, qsizetype limit)
{
    if (text.isEmpty() || limit <= 0)
        return {};
    if (text.startsWith(u'*') || text.startsWith(u'#'))
        return codeEntries(text, limit);

    const Queries queries = queriesOf(text);
    const bool wordSearch = queries.word || queries.keypad;
    const std::initializer_list<const QList<Entry> *> pool{&candidates, &recents, &groups};
    QList<Entry> taken;
    QSet<QString> takenKeys;
    const auto take = [&](const Entry &row, std::optional<Mark> mark) {
        const QString key = numberKey(row.number);
        if (takenKeys.contains(key))
            return;
        takenKeys.insert(key);
        taken << row;
        taken.back().mark = mark;
    };

    if (queries.digits) {
        for (const QList<Entry> *list : pool) {
            for (const Entry &row : *list) {
                if (taken.size() >= limit)
                    return taken;
                if (row.number == *queries.digits)
                    take(row, numberMark(row, *queries.digits));
            }
        }
    }
    for (const QList<Entry> *list : pool) {
        for (const Entry &row : *list) {
            if (taken.size() >= limit)
                return taken;
            if (wordSearch && !row.name.isEmpty()) {
                if (const std::optional<Mark> mark = titleMark(row.title, queries)) {
                    take(row, mark);
                    continue;
                }
            }
            if (queries.digits) {
                if (const std::optional<Mark> mark = numberMark(row, *queries.digits))
                    take(row, mark);
            }
        }
    }
    return taken;
}

} // namespace ostrane::Dialer
