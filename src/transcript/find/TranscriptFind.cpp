/*
 * Keeps a search text, its matches in the transcript lines and the selected match together. Each
 * change of text ends in refresh(), which searches again and emits changed(); selectMatch() picks
 * from that result and seeks the player. The player is used unchecked, so it must be non-null and
 * outlive this object.
 */
#include "transcript/find/TranscriptFind.h"

#include "foundation/core/FirstCharacters.h"
#include "history/transcript/TranscriptWords.h"
#include "playback/transcript/TranscriptPlayer.h"
#include "transcript/player/LaneAxis.h"

#include <QRegularExpression>

#include <algorithm>

namespace ostrane {

TranscriptFind::TranscriptFind(TranscriptPlayer *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    // The fractions are of the length.
    connect(m_player, &TranscriptPlayer::lengthChanged, this, &TranscriptFind::changed);
}

void TranscriptFind::setQuery(const QString &query)
{
    m_query = firstCharacters(query, queryLimit);
    // refresh() keeps an index that is still in range, which would select an unrelated match of
    // the new text.
    m_matchIndex.reset();
    refresh();
}

void TranscriptFind::refresh()
{
    m_matches = TranscriptPage::searchMatches(m_player->lines(), m_query);
    if (m_matchIndex && *m_matchIndex >= m_matches.size())
        m_matchIndex.reset();
    Q_EMIT changed();
}

QString TranscriptFind::matchCountText() const
{
    return TranscriptPage::matchCountText(m_matches.size(), m_matchIndex);
}

QList<qreal> TranscriptFind::matchFractions() const
{
    QList<qreal> fractions;
    const double length = m_player->length();
    for (const TranscriptPage::Match &match : m_matches)
        fractions.append(laneFraction(double(match.startMs) / 1000.0, length));
    return fractions;
}

void TranscriptFind::selectMatch(int index)
{
    const qsizetype n = m_matches.size();
    // Also keeps the modulo below from dividing by zero.
    if (n == 0)
        return;
    // Wraps both ways: with 5 matches, index 5 gives 0 and -1 gives 4, the last.
    const qsizetype k = ((index % n) + n) % n;
    m_matchIndex = k;
    // Clamped for matches near the beginning: a start at 200 ms would give -0.1 s.
    m_player->seek(std::max(0.0, double(m_matches[k].startMs) / 1000.0 - 0.3));
    Q_EMIT matchSelected();
    Q_EMIT changed();
}

void TranscriptFind::clearSearch()
{
    m_query.clear();
    m_matchIndex.reset();
    refresh();
}

void TranscriptFind::searchFor(const QString &text)
{
    m_query = text;
    m_matchIndex.reset();
    refresh();
    if (!m_matches.isEmpty())
        selectMatch(0);
}

bool TranscriptFind::keywordSelected(const QString &keyword) const
{
    static const QRegularExpression blanks(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    // remove() edits in place, so it works on a copy. Only the query is trimmed, and case is
    // ignored: " Refund " selects "refund".
    return QString(m_query).remove(blanks).toLower() == keyword.toLower();
}

} // namespace ostrane
