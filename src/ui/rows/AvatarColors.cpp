/*
 * Turns a name into avatar text and colours without keeping any state. The colour path hashes the
 * name to a table row and resolves that row's pair for light or dark; the text path checks the
 * first character, then takes initials from the words.
 */
#include "ui/rows/AvatarColors.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace ostrane {

namespace {

// index() divides by 5, so the row count and that divisor must change together; reordering rows
// recolours existing names.
constexpr std::array<AvatarColors::Pair, 5> table{{
    {Theme::adaptive(0xE3E8EF, 0x313946), Theme::adaptive(0x3F4E66, 0xB6C3D6)},
    {Theme::adaptive(0xE2ECE4, 0x2F3D33), Theme::adaptive(0x3B5E45, 0xB4CEBB)},
    {Theme::adaptive(0xEAE6F2, 0x37334A), Theme::adaptive(0x564A78, 0xCDC4E4)},
    {Theme::adaptive(0xDFEAF4, 0x2A3846), Theme::adaptive(0x2E5578, 0xB3CBE1)},
    {Theme::adaptive(0xECEBE8, 0x383735), Theme::adaptive(0x55524C, 0xD0CDC7)},
}};

QString firstCharacter(const QString &word)
{
    // Cuts by grapheme, so a surrogate pair or a letter with combining accents stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    return word.left(end > 0 ? end : 1);
}

} // namespace

AvatarColors::AvatarColors(QObject *parent)
    : QObject(parent)
{
}

int AvatarColors::index(const QString &name)
{
    // djb2 over the UTF-8 bytes, wrapping in 64 bits; computed unsigned so that the wrap is
    // defined, then read as the signed value whose remainder keeps the dividend's sign.
    std::uint64_t hash = 5381;
    for (const char byte : name.toUtf8())
        hash = hash * 33 + static_cast<unsigned char>(byte);
    // The remainder is -4 to 4, so dropping the sign gives a valid row. "a" hashes to 5381 * 33 +
    // 97 = 177670, row 0; an empty name leaves 5381, row 1.
    const auto remainder = static_cast<std::int64_t>(hash) % 5;
    return static_cast<int>(remainder < 0 ? -remainder : remainder);
}

AvatarColors::Pair AvatarColors::colors(const QString &name)
{
    return table[std::size_t(index(name))];
}

QString AvatarColors::initials(const QString &name)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = name.split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    // "Ann Lee Roe" gives "AR"; a single word gives one initial.
    QString result = firstCharacter(words.first());
    if (words.size() > 1)
        result += firstCharacter(words.last());
    return result.toUpper();
}

QString AvatarColors::text(const QString &name)
{
    // An empty name yields the null character, which is no letter, so it shows "#".
    const QChar first = name.isEmpty() ? QChar() : name.front();
    const bool asciiLetter = (first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z');
    return asciiLetter ? initials(name) : QStringLiteral("#");
}

QColor AvatarColors::background(const QString &name, bool dark)
{
    return colors(name).background.resolve(dark);
}

QColor AvatarColors::foreground(const QString &name, bool dark)
{
    return colors(name).foreground.resolve(dark);
}

} // namespace ostrane
