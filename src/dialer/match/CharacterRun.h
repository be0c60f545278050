#pragma once

#include <QList>
#include <QStringView>

namespace ostrane::Dialer {

/// The user-perceived characters of a text, read without segmenting when every code unit stands
/// alone (ASCII, and precomposed letters such as "é" or "ø"), as most names and numbers do: the
/// match list reads every candidate on every keystroke.
class CharacterRun
{
public:
    explicit CharacterRun(QStringView text);

    int size() const { return m_plain ? int(m_text.size()) : int(m_clusters.size()); }
    QStringView at(int i) const { return m_plain ? m_text.sliced(i, 1) : m_clusters.at(i); }
    /// The code-unit offset of character `i` (`size()` gives the text's length).
    qsizetype offset(int i) const;
    /// The text of characters [from, to).
    QStringView slice(int from, int to) const;

private:
    QStringView m_text;
    bool m_plain = true;
    QList<QStringView> m_clusters;
};

/// Whether the character is a numeral (ASCII digits without a table look-up).
bool isNumeral(QStringView character);
/// Whether the character begins with a letter.
bool isLetterCharacter(QStringView character);

} // namespace ostrane::Dialer
