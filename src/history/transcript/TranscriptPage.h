#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

/// The small values the transcript page of a call works with: speakers, spans of the
/// recording, find matches, pins on the player's lanes and the play state of a word.
namespace ostrane::TranscriptPage {

/// One side of the call on one audio channel.
struct Speaker {
    /// Counted from 0.
    qint64 channel = 0;
    /// A name, or the generic "Speaker <channel + 1>".
    QString label;
    /// The outside party (the caller side); false for the company side.
    bool external = false;
    /// `label` is a name.
    bool named = false;
    bool operator==(const Speaker &) const = default;
};

/// A stretch of the recording in milliseconds: time on hold, or the part the lanes show.
struct HoldSpan {
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool operator==(const HoldSpan &) const = default;
};

/// One find hit: the line's position in the transcript, the word's position in the line (0 for
/// a line without word timings), and where the word starts.
struct Match {
    qint64 line = 0;
    qint64 word = 0;
    qint64 startMs = 0;
    bool operator==(const Match &) const = default;
};

/// A marker on the player's lanes ("follow_up" for a needed follow-up, …).
struct Pin {
    QString kind;
    QString label;
    qint64 startMs = 0;
    bool operator==(const Pin &) const = default;
};

/// The play state of a word of a shown line.
enum class WordState { said, now, waiting };

inline size_t qHash(WordState state, size_t seed = 0)
{
    return ::qHash(int(state), seed);
}

/// Whether `a` is listed before `b`: external speakers first, then by channel.
bool speakerBefore(const Speaker &a, const Speaker &b);
/// Sorts speakers by speakerBefore, keeping the order of equals.
void sortSpeakers(QList<Speaker> &speakers);
/// Sorts pins by where they sit, keeping the order of equals.
void sortPins(QList<Pin> &pins);

/// A word's state at the playback position: said once it has ended, now once it has begun,
/// else waiting; every word of a line after the one being played is waiting.
WordState wordState(qint64 startMs, qint64 endMs, qint64 positionMs, bool lineAfterPlaying);

} // namespace ostrane::TranscriptPage
