#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

/// The rules of dial text: what the user types, pastes or picks becomes something to dial.
/// Pure functions; any thread. "Characters" are user-perceived characters, numerals are
/// characters with a Unicode numeric type.
namespace ostrane::Dialer {

/// The dialable part of a dial text and the extension set aside from its end.
struct SplitNumber {
    /// ASCII digits, "*", "#", one leading "+", and letters while the number has at most 9 digits;
    /// at most 33 characters.
    QString number;
    /// 1 to 6 ASCII digits, from a trailing "ext. 45", "extension 45" or "x45" (digits of other
    /// scripts are read as their ASCII digits).
    std::optional<QString> extension;
    /// The number had more than the 32 characters it keeps; the rest was dropped.
    bool cut = false;
    bool operator==(const SplitNumber &) const = default;
};

/// The letter groups of the keypad, "abc" for 2 through "wxyz" for 9.
inline constexpr std::array<std::u16string_view, 8> keypadLetters{u"abc", u"def",  u"ghi", u"jkl",
                                                                  u"mno", u"pqrs", u"tuv", u"wxyz"};

/// Sets a trailing extension aside (only when what comes before it has 10 or more numerals)
/// and keeps what a phone can dial: "(480) 555-0123 ext. 45" gives "4805550123" and "45";
/// "1-800-FLOWERS" keeps its letters, "1-800-555-0199-CALL" (11 digits) drops them.
SplitNumber splitExtension(const QString &text);

/// How many characters a number keeps, after a leading "+".
inline constexpr qsizetype maxDialed = 32;

/// The end of a dial text that sets an extension aside, or that still may as more is typed
/// (" x45", ",,ext. 4", " ex", ";", " "), when what comes before it has 10 or more numerals;
/// empty otherwise. A dial field keeps it, as typed, after the number it formats, so a text typed
/// key by key splits as the whole text pasted at once does.
QString extensionTail(const QString &text);

/// The ASCII digits, "*" and "#" of the text, its first 32, with one "+" in front when the
/// first kept character was a "+".
QString dialString(const QString &text);

/// "+1" and ten ASCII digits for a North American number (10 digits of any script, or 11
/// starting with 1, whose national part starts with 2 to 9); none otherwise.
std::optional<QString> northAmericanE164(const QString &text);

/// The text with each keypad letter, in either case, replaced by its digit: "1-800-FLOWERS"
/// gives "1-800-3569377". Other characters stay.
QString keypadDigits(const QString &text);

/// True when the text is not empty and made only of ASCII letters.
bool isAllLetters(QStringView text);

/// How many numerals the text holds.
qsizetype digitCount(QStringView text);

/// The last `count` characters of the text (all of it when it is shorter).
QString lastCharacters(qsizetype count, QStringView text);

/// The numeric characters of the text, the last ten of them (all of them when there are
/// fewer): the key by which a dialed number is matched with the company's numbers.
QString lastTenDigits(QStringView text);

/// The text, trimmed, when it is one phone number with an optional extension ("(480)
/// 555-0123 x 12") of at most 32 characters and more than 2 numerals; none otherwise. The
/// result is dialled through splitExtension.
std::optional<QString> dialableText(const QString &text);

} // namespace ostrane::Dialer
