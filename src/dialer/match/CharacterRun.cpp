#include "dialer/match/CharacterRun.h"

#include "foundation/core/TextCharacters.h"

namespace ostrane::Dialer {

namespace {

/// Whether the code unit is a character of its own whatever follows it: not part of a pair,
/// not a mark or joiner that extends the character before it, nothing that clusters (carriage
/// return, Hangul jamo, prepended signs, the Thai and Lao spacing vowels).
bool standsAlone(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return u != u'\r';
    if (c.isSurrogate() || c.isMark() || u == 0x200D || u == 0x200C)
        return false;
    if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) || (u >= 0xD7B0 && u <= 0xD7FF))
        return false;
    if ((u >= 0x0600 && u <= 0x0605) || u == 0x06DD || u == 0x070F || u == 0x08E2 || u == 0x0E33 || u == 0x0EB3)
        return false;
    return u < 0xFE00 || u > 0xFE0F;
}

} // namespace

CharacterRun::CharacterRun(QStringView text)
    : m_text(text)
{
    for (const QChar c : text) {
        if (!standsAlone(c)) {
            m_plain = false;
            m_clusters = graphemes(text);
            break;
        }
    }
}

qsizetype CharacterRun::offset(int i) const
{
    if (m_plain)
        return i;
    if (i >= m_clusters.size())
        return m_text.size();
    return m_clusters.at(i).data() - m_text.data();
}

QStringView CharacterRun::slice(int from, int to) const
{
    const qsizetype begin = offset(from);
    return m_text.sliced(begin, offset(to) - begin);
}

bool isNumeral(QStringView character)
{
    if (character.size() == 1 && character.front().unicode() < 128)
        return character.front().isDigit();
    return isNumericCharacter(character);
}

bool isLetterCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    if (character.front().isHighSurrogate() && character.size() > 1)
        return QChar::isLetter(QChar::surrogateToUcs4(character[0], character[1]));
    return character.front().isLetter();
}

} // namespace ostrane::Dialer
