/*
 * Turns the state of a transcript page into flat rows and serves them to QML by role. `rowsFor`
 * works only from its `Inputs`: the page gathers these afresh on each change, and `setRows` swaps
 * the result in. Offsets in `Inputs` (the active line, the current line, the hits) count in
 * `Inputs::lines`, not in the transcript's own numbering. The per-word lists of a row run in
 * parallel, and `data` hands each over whole under its own role.
 */
#include "transcript/lines/TranscriptLinesModel.h"

#include "history/numbers/DurationClock.h"

namespace ostrane {

TranscriptLinesModel::TranscriptLinesModel(QObject *parent)
    : KeyedListModel(parent)
{
}

QList<TranscriptLinesModel::Row> TranscriptLinesModel::rowsFor(const Inputs &inputs)
{
    QList<Row> rows;
    rows.reserve(inputs.lines.size());
    // The position comes in seconds and word times in milliseconds; the cast to qint64 further
    // down drops the fraction, so 12.3456 s is compared as 12345 ms.
    const double positionMs = inputs.position * 1000.0;
    for (qsizetype i = 0; i < inputs.lines.size(); ++i) {
        const CallTranscript::Line &line = inputs.lines[i];
        Row row;
        // The id is the offset among the given lines, while `lineIndex` carries the index stored
        // in the line itself; the two need not agree.
        row.id = QString::number(i);
        row.lineIndex = int(line.index);
        row.startSeconds = double(line.start_ms) / 1000.0;
        row.timeText = clockText(row.startSeconds);
        row.active = inputs.activeLine == i;
        if (line.kind == u"event") {
            row.hold = true;
            // A hold is drawn as a row with one pseudo-word: from 60000 to 150000 ms it lasts 90
            // s, and speaker, external and overlap keep their defaults.
            row.holdText = u"On hold · "_qs + clockText(double(line.end_ms - line.start_ms) / 1000.0);
            row.words = {inputs.skipHold ? u"Skipped while playing"_qs
                                         : u"Music while "_qs + inputs.caller + u" waited"_qs};
            // Every per-word list holds one entry per word, so a delegate may read them by index.
            row.wordKinds = {PlainWord};
            row.wordStarts = {row.startSeconds};
            row.wordStates = {
                int(TranscriptPage::wordState(line.start_ms, line.end_ms, qint64(positionMs), inputs.currentLine < i))};
            row.hits = {NoHit};
            rows.append(row);
            continue;
        }
        const TranscriptPage::Speaker speaker = CallTranscript::speakerLabel(inputs.speakers, line.channel);
        row.speaker = speaker.label;
        row.external = speaker.external;
        row.overlap = line.overlap.value_or(false);
        const QHash<qsizetype, bool> lineHits = inputs.hits.value(i);
        const QList<CallTranscript::Word> words = line.wordsOrWhole();
        const bool notReached = inputs.currentLine < i;
        for (qsizetype j = 0; j < words.size(); ++j) {
            const CallTranscript::Word &word = words[j];
            const bool removed = word.isRedacted();
            row.words.append(removed ? u"Card details removed"_qs : word.text);
            // Redaction wins over the low-confidence flag, so a removed word flagged `l` still
            // counts as RemovedWord.
            row.wordKinds.append(removed ? RemovedWord : word.flags.contains(u'l') ? UnsureWord : PlainWord);
            row.wordStarts.append(double(word.start_ms) / 1000.0);
            row.wordStates.append(
                int(TranscriptPage::wordState(word.start_ms, word.end_ms, qint64(positionMs), notReached)));
            // A word absent from the hash is no match, while a stored false is a match that is not
            // the selected one, so the lookup must tell the two apart.
            const auto hit = lineHits.constFind(j);
            row.hits.append(hit == lineHits.cend() ? NoHit : *hit ? SelectedHit : OtherHit);
        }
        rows.append(row);
    }
    return rows;
}

int TranscriptLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TranscriptLinesModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, rows out of range and indexes of another model, which keeps the row
    // access below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case LineIndexRole:
        return row.lineIndex;
    case HoldRole:
        return row.hold;
    case SpeakerRole:
        return row.speaker;
    case ExternalRole:
        return row.external;
    case TimeTextRole:
        return row.timeText;
    case StartSecondsRole:
        return row.startSeconds;
    case OverlapRole:
        return row.overlap;
    case HoldTextRole:
        return row.holdText;
    case ActiveRole:
        return row.active;
    case WordsRole:
        return row.words;
    case WordKindsRole:
        // QVariant has a constructor for QStringList but not for these lists, hence `fromValue`.
        return QVariant::fromValue(row.wordKinds);
    case WordStartsRole:
        return QVariant::fromValue(row.wordStarts);
    case WordStatesRole:
        return QVariant::fromValue(row.wordStates);
    case HitsRole:
        return QVariant::fromValue(row.hits);
    default:
        return {};
    }
}

QHash<int, QByteArray> TranscriptLinesModel::roleNames() const
{
    // Delegates bind to these names, so a rename here has to be made in the QML as well.
    return {{LineIndexRole, "lineIndex"},   {HoldRole, "hold"},
            {SpeakerRole, "speaker"},       {ExternalRole, "external"},
            {TimeTextRole, "timeText"},     {StartSecondsRole, "startSeconds"},
            {OverlapRole, "overlap"},       {HoldTextRole, "holdText"},
            {ActiveRole, "active"},         {WordsRole, "words"},
            {WordKindsRole, "wordKinds"},   {WordStartsRole, "wordStarts"},
            {WordStatesRole, "wordStates"}, {HitsRole, "hits"}};
}

} // namespace ostrane
