/*
 * Turns the lines of a transcript into plain text for export. plainText() first drops the lines
 * that are not shown, then has exportLine() write each remaining one with its start time and
 * speaker, and joins them with line breaks. The speaker names come from the list passed in, with a
 * numbered name where a channel is not in it.
 */
#include "history/numbers/DurationClock.h"
#include "history/transcript/CallTranscript.h"

#include <QStringList>

#include <algorithm>

namespace ostrane {

namespace {

const QString kHoldMusic = QStringLiteral("[on-hold music]");

} // namespace

TranscriptPage::Speaker CallTranscript::speakerLabel(const QList<TranscriptPage::Speaker> &speakers, qint64 channel)
{
    const auto found = std::find_if(speakers.cbegin(), speakers.cend(),
                                    [&](const TranscriptPage::Speaker &s) { return s.channel == channel; });
    if (found != speakers.cend())
        return *found;
    // A channel that is not in the list is numbered by its own value, so channel 2 becomes
    // "Speaker 3", and channel 0 counts as the external side.
    return TranscriptPage::Speaker{channel, u"Speaker "_qs + QString::number(channel + 1), channel == 0, false};
}

QList<CallTranscript::Line> CallTranscript::shownLines(const QList<Line> &lines)
{
    QList<Line> shown;
    std::copy_if(lines.cbegin(), lines.cend(), std::back_inserter(shown),
                 [](const Line &line) { return line.kind == u"speech" || line.text == kHoldMusic; });
    return shown;
}

QString CallTranscript::exportLine(const Line &line, const QList<TranscriptPage::Speaker> &speakers)
{
    const QString start = u'[' + clockText(double(line.start_ms) / 1000) + u']';
    // An event line has no speaker, only the length of the hold. The text fits because
    // shownLines() lets no event through but hold music.
    if (line.kind == u"event")
        return start + u" On hold · "_qs + clockText(double(line.end_ms - line.start_ms) / 1000);
    QStringList words;
    for (const Word &word : line.wordsOrWhole())
        words.append(word.isRedacted() ? u"Card details removed"_qs : word.text);
    return start + u' ' + speakerLabel(speakers, line.channel).label + u": "_qs + words.join(u' ');
}

QString CallTranscript::plainText(const QList<Line> &lines, const QList<TranscriptPage::Speaker> &speakers)
{
    QStringList out;
    for (const Line &line : shownLines(lines))
        out.append(exportLine(line, speakers));
    return out.join(u'\n');
}

} // namespace ostrane
