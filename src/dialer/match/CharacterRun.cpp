#include "dialer/match/CharacterRun.h"

#include "foundation/core/TextCharacters.h"

namespace ostrane::Dialer {

CharacterRun::CharacterRun(QStringView text)
    : m_text(text)
{
    for (const QChar c : text) {
        // A carriage return with its line feed is one character.
        if (c.unicode() >= 128 || c == u'\r') {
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
