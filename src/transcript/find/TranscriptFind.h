#pragma once

#include "history/transcript/TranscriptPage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

class TranscriptPlayer;

/// Find in the call: the text looked for, its matches in the player's lines and the selected
/// one. Owned by the page of a call, which asks for `refresh` when the lines change and follows
/// playback when a match is selected. Main thread.
class TranscriptFind : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the page of a call")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY changed)
    /// The selected match; -1 for none.
    Q_PROPERTY(int matchIndex READ matchIndex NOTIFY changed)
    Q_PROPERTY(QString matchCountText READ matchCountText NOTIFY changed)
    /// Where the matches start, as fractions of the length (for the lanes).
    Q_PROPERTY(QList<qreal> matchFractions READ matchFractions NOTIFY changed)

public:
    static constexpr int queryLimit = 100;

    explicit TranscriptFind(TranscriptPlayer *player, QObject *parent = nullptr);

    QString query() const { return m_query; }
    /// Typing: the first 100 characters (grapheme clusters); the selection goes.
    void setQuery(const QString &query);
    int matchCount() const { return int(m_matches.size()); }
    int matchIndex() const { return int(m_matchIndex.value_or(-1)); }
    QString matchCountText() const;
    QList<qreal> matchFractions() const;
    const QList<TranscriptPage::Match> &matches() const { return m_matches; }

    /// Searches the player's lines again; a selection past the new matches goes.
    void refresh();

    /// Selects the match at `index` modulo the count and moves playback 0.3 s before it.
    Q_INVOKABLE void selectMatch(int index);
    Q_INVOKABLE void nextMatch() { selectMatch(m_matchIndex ? int(*m_matchIndex + 1) : 0); }
    Q_INVOKABLE void previousMatch() { selectMatch(m_matchIndex ? int(*m_matchIndex - 1) : -1); }
    Q_INVOKABLE void clearSearch();
    /// A keyword of the rail: that text (or nothing when it is the find text already).
    Q_INVOKABLE void searchFor(const QString &text);
    Q_INVOKABLE bool keywordSelected(const QString &keyword) const;

Q_SIGNALS:
    void changed();
    /// A match was selected and playback moved to it.
    void matchSelected();

private:
    TranscriptPlayer *m_player;
    QString m_query;
    QList<TranscriptPage::Match> m_matches;
    std::optional<qsizetype> m_matchIndex;
};

} // namespace ostrane
