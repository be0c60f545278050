#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace ostrane {

/// The user-perceived characters of a text (grapheme clusters: an accented letter, an emoji
/// or a carriage return with its line feed is one character), in order. Views into `text`.
QList<QStringView> graphemes(QStringView text);

/// Whether a character is a numeral, as its first code point's Unicode Numeric_Type says: the
/// decimal digits of every script, fractions, Roman numerals and numeric ideographs alike.
bool isNumericCharacter(QStringView character);

/// Whether the text holds a letter of any script, read by code point, so a letter outside the
/// basic plane (a surrogate pair, such as U+20000 CJK UNIFIED IDEOGRAPH-20000) counts too.
bool hasLetter(QStringView text);

/// The ASCII digit a character stands for when it is a decimal digit of any script (U+0663
/// ARABIC-INDIC DIGIT THREE gives '3'); none for anything else, other numerals included.
std::optional<char16_t> asciiDigit(QStringView character);

/// The text's decimal digits of every script, in order, as ASCII digits; the rest (signs,
/// blanks, punctuation, letters, other numerals) is dropped. The one reading of a number's
/// digits for searching and matching.
QString asciiDigits(QStringView text);

/// Whether a character is one ASCII character: a single code point below 128, or a carriage
/// return with its line feed.
bool isASCIICharacter(QStringView character);

/// Unicode space separators and the tab; line breaks are not blanks.
bool isBlank(QChar c);

/// The text without blanks (isBlank) at either end; line breaks stay.
QStringView trimmedBlanks(QStringView text);

} // namespace ostrane
