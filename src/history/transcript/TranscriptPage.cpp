/*
 * Puts speakers and pins in display order and works out a word's play state from the playback
 * position.
 */
#include "history/transcript/TranscriptPage.h"

#include <algorithm>

namespace ostrane::TranscriptPage {

bool speakerBefore(const Speaker &a, const Speaker &b)
{
    if (a.external != b.external)
        return a.external;
    return a.channel < b.channel;
}

void sortSpeakers(QList<Speaker> &speakers)
{
    std::stable_sort(speakers.begin(), speakers.end(), speakerBefore);
}

void sortPins(QList<Pin> &pins)
{
    std::stable_sort(pins.begin(), pins.end(), [](const Pin &a, const Pin &b) { return a.startMs < b.startMs; });
}

WordState wordState(qint64 startMs, qint64 endMs, qint64 positionMs, bool lineAfterPlaying)
{
    if (lineAfterPlaying)
        return WordState::waiting;
    // The end is tested first and both bounds are inclusive: a word from 100 to 200 is waiting at
    // 99, now at 100 and said at 200.
    if (endMs <= positionMs)
        return WordState::said;
    if (startMs <= positionMs)
        return WordState::now;
    return WordState::waiting;
}

} // namespace ostrane::TranscriptPage
