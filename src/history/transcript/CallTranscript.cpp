/*
 * Converts a timed word to and from its array form, and turns a transcript's state, failure,
 * category and mood codes into what the user sees. The transcription state is read first, and the
 * analysis state counts only once the text is done. Codes that aren't recognised raise no error:
 * each function has its own fallback for them. Nothing is remembered between calls except constant
 * lookup tables.
 */
#include "history/transcript/CallTranscript.h"

#include "foundation/core/TextCharacters.h"

#include <QJsonArray>

namespace ostrane {

namespace json {

CallTranscript::Word Codec<CallTranscript::Word>::decode(const QJsonValue &value)
{
    if (!value.isArray())
        failType("a list", value);
    const QJsonArray parts = value.toArray();
    if (parts.size() < 3)
        throw DecodeError(QStringLiteral("a word needs its start, end and text"));
    CallTranscript::Word word;
    // Adds the element's position to a decoding error on its way out, so a bad end time is
    // reported under index 1. The bare throw passes on the same error object, with the position in
    // it.
    const auto at = [&](qsizetype position, auto read) {
        try {
            read(parts.at(position));
        } catch (DecodeError &e) {
            e.prependIndex(position);
            throw;
        }
    };
    at(0, [&](const QJsonValue &v) { word.start_ms = Codec<qint64>::decode(v); });
    at(1, [&](const QJsonValue &v) { word.end_ms = Codec<qint64>::decode(v); });
    at(2, [&](const QJsonValue &v) { word.text = Codec<QString>::decode(v); });
    if (parts.size() > 3)
        at(3, [&](const QJsonValue &v) { word.flags = Codec<std::optional<QString>>::decode(v).value_or(QString()); });
    return word;
}

QJsonValue Codec<CallTranscript::Word>::encode(const CallTranscript::Word &word)
{
    QJsonArray parts{word.start_ms, word.end_ms, word.text};
    // Empty flags are left out, so [0, 400, "hi", null] is written back as [0, 400, "hi"], which
    // decodes to an equal word.
    if (!word.flags.isEmpty())
        parts.append(word.flags);
    return parts;
}

} // namespace json

bool CallTranscript::Word::isRedacted() const
{
    // The letter may stand anywhere among the flags, but case matters: "xr" matches, "R" doesn't.
    return flags.contains(u'r') || text.contains(u"[redacted]");
}

QList<CallTranscript::Word> CallTranscript::Line::wordsOrWhole() const
{
    if (words && !words->isEmpty())
        return *words;
    // The result therefore has at least one word. It carries no flags, so it counts as redacted
    // only through its text.
    return {Word{start_ms, end_ms, text, QString()}};
}

bool CallTranscript::needsPolling() const
{
    if (state == u"queued")
        return true;
    if (state != u"done" || !analysis_state)
        return false;
    // The final states are listed, not the pending ones: an unfamiliar analysis state such as
    // "running" keeps the polling going, whereas an unfamiliar transcription state has already
    // ended it above.
    return *analysis_state != u"done" && *analysis_state != u"skipped" && *analysis_state != u"failed";
}

TranscriptProgress CallTranscript::progress(const std::optional<CallTranscript> &loaded,
                                            const std::optional<CallRecord::TranscriptFacts> &facts,
                                            bool transcriptionOn)
{
    // The switch matters only while there is no usable state: a finished transcript is still
    // reported as such after transcription is turned off.
    const TranscriptProgress nothingYet =
        transcriptionOn ? TranscriptProgress::notTranscribed : TranscriptProgress::turnedOff;
    QString state;
    std::optional<QString> analysisState;
    if (loaded) {
        state = loaded->state;
        analysisState = loaded->analysis_state;
        // Only the analysis state is filled in from the facts; the transcription state of a loaded
        // transcript stands.
        if (!analysisState && facts)
            analysisState = facts->analysis_state;
    } else if (facts) {
        state = facts->state;
        analysisState = facts->analysis_state;
    } else {
        return nothingYet;
    }

    if (state == u"queued")
        return TranscriptProgress::queued;
    if (state == u"failed")
        return TranscriptProgress::failed;
    if (state != u"done")
        return nothingYet;
    if (!analysisState)
        return TranscriptProgress::transcribed;
    if (*analysisState == u"done") {
        // The facts can run ahead of a transcript loaded earlier: ready only with a title.
        const bool titled = !loaded || (loaded->analysis && loaded->analysis->title);
        // With facts alone, "done" is taken at its word and gives analyzed. A loaded transcript
        // without a title gives transcribed, even when the facts already say "done".
        return titled ? TranscriptProgress::analyzed : TranscriptProgress::transcribed;
    }
    if (*analysisState == u"skipped" || *analysisState == u"failed")
        return TranscriptProgress::noAnalysis;
    return TranscriptProgress::transcribed;
}

QString CallTranscript::failureText(const std::optional<QString> &failure)
{
    static const QHash<QString, QString> sentences{
        {u"recording_not_found"_qs, u"The recording couldn't be found."_qs},
        {u"recording_too_long"_qs, u"This recording is too long to transcribe."_qs},
        {u"vendor_rejected"_qs, u"The recording couldn't be read."_qs},
        {u"ai_withdrawn"_qs, u"AI transcription was off for this account, so nothing was sent."_qs},
        {u"ai_not_authorized"_qs, u"AI transcription was off for this account, so nothing was sent."_qs},
    };
    // An absent code gets the same general sentence as one outside the table.
    return sentences.value(failure.value_or(QString()), u"The transcription service didn't answer."_qs);
}

const QHash<QString, QString> &CallTranscript::categoryNames()
{
    static const QHash<QString, QString> names{
        {u"new_inquiry"_qs, u"New inquiry"_qs},
        {u"scheduling"_qs, u"Scheduling"_qs},
        {u"billing"_qs, u"Billing"_qs},
        {u"service_issue"_qs, u"Service issue"_qs},
        {u"complaint"_qs, u"Complaint"_qs},
        {u"vendor"_qs, u"Vendor"_qs},
        {u"spam"_qs, u"Spam"_qs},
        {u"wrong_number"_qs, u"Wrong number"_qs},
        {u"other"_qs, u"Other"_qs},
        {u"unknown"_qs, u"Unclear"_qs},
    };
    return names;
}

std::optional<QString> CallTranscript::categoryName(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    // Looked up with constFind so that an unknown code can be told from a known one. Both calls
    // return the same static table, which makes comparing with its cend() valid.
    const auto name = categoryNames().constFind(*code);
    if (name == categoryNames().cend())
        return std::nullopt;
    return *name;
}

std::optional<QString> CallTranscript::moodText(const std::optional<Analysis::Sentiment> &sentiment)
{
    if (!sentiment || sentiment->value == u"not_applicable")
        return std::nullopt;
    if (sentiment->value == u"unknown")
        return QStringLiteral("Customer mood: unclear");
    // Spaces and tabs only: a note of line breaks is shown as it is.
    const QString note = sentiment->note ? trimmedBlanks(*sentiment->note).toString() : QString();
    // A note replaces the bare value: "mixed" with the note "calmer at the end" reads "Customer
    // mood: calmer at the end", and with a blank note "Customer mood: mixed".
    return u"Customer mood: "_qs + (note.isEmpty() ? sentiment->value : note);
}

} // namespace ostrane
