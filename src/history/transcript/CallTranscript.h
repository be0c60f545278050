#pragma once

#include "foundation/json/JsonCodec.h"
#include "history/records/CallRecord.h"
#include "history/transcript/TranscriptAnalysis.h"
#include "history/transcript/TranscriptMoment.h"
#include "history/transcript/TranscriptPage.h"
#include "history/transcript/TranscriptProgress.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ostrane {

/// The machine transcript of one recorded call (`call-history/<call>/transcript`, in the `data`
/// envelope): where transcription stands, its timed lines and words, the analysis, per-channel
/// facts and talk metrics. Decoded strictly, a plain value copied freely.
struct CallTranscript {
    using Moment = TranscriptMoment;
    using Analysis = TranscriptAnalysis;

    /// One timed word. On the wire a JSON array read by position: start, end, text and
    /// optional flags (null or missing give ""); elements after the fourth are not read.
    struct Word {
        qint64 start_ms = 0;
        qint64 end_ms = 0;
        QString text;
        /// Letters that mark the word ("r": removed for privacy).
        QString flags;
        bool operator==(const Word &) const = default;

        /// Removed for privacy: an "r" among the flags, or "[redacted]" in the text.
        bool isRedacted() const;
    };

    /// One line of the transcript, identified by `index`.
    struct Line {
        qint64 index = 0;
        qint64 start_ms = 0;
        qint64 end_ms = 0;
        /// Counted from 0.
        qint64 channel = 0;
        /// "speech", or "event" for a non-speech stretch ("[on-hold music]" marks a hold).
        QString kind;
        QString text;
        std::optional<bool> overlap;
        std::optional<QList<Word>> words;
        bool operator==(const Line &) const = default;

        /// The word timings, or the whole line as one word when there are none.
        QList<Word> wordsOrWhole() const;
    };

    struct Channel {
        std::optional<QString> language;
        bool operator==(const Channel &) const = default;
    };

    struct Metrics {
        /// Seconds of talk by channel number ("0", "1").
        QMap<QString, double> talk_seconds;
        /// How often both sides talked at once.
        qint64 overlap_count = 0;
        double longest_pause_seconds = 0;
        double hold_seconds = 0;
        bool operator==(const Metrics &) const = default;
    };

    /// "queued", "done", "failed", or another state kept as sent.
    QString state;
    /// "done", "skipped", "failed", or another state kept as sent.
    std::optional<QString> analysis_state;
    std::optional<QString> failure;
    /// The role of each channel by its number: "external" (the outside party) or "business".
    std::optional<QMap<QString, QString>> channel_roles;
    std::optional<QList<Line>> segments;
    std::optional<Analysis> analysis;
    std::optional<QMap<QString, Channel>> channels;
    std::optional<Metrics> metrics;
    std::optional<QString> stereo_mp3_at;
    std::optional<QString> analyzed_at;

    bool operator==(const CallTranscript &) const = default;

    /// Whether asking the server again can still change this transcript: while it is queued,
    /// and while its text is done but an analysis is still being made. A transcript that is
    /// done without any analysis state is finished: no analysis is coming.
    bool needsPolling() const;

    /// Where a call's transcript stands, from the loaded transcript, else the call record's
    /// facts, else the account's transcription switch.
    static TranscriptProgress progress(const std::optional<CallTranscript> &loaded,
                                       const std::optional<CallRecord::TranscriptFacts> &facts, bool transcriptionOn);

    /// The sentence shown for a failure code.
    static QString failureText(const std::optional<QString> &failure);

    /// Category codes and their display names ("billing" → "Billing", "unknown" → "Unclear").
    static const QHash<QString, QString> &categoryNames();
    /// The display name of a category; none for an absent or unknown code (not shown then).
    static std::optional<QString> categoryName(const std::optional<QString> &code);

    /// "Customer mood: …"; none without a sentiment or for "not_applicable".
    static std::optional<QString> moodText(const std::optional<Analysis::Sentiment> &sentiment);

    // ---- the transcript as the page shows and exports it ----

    /// The speaker of a channel, or the generic one ("Speaker <channel + 1>", external only
    /// for channel 0).
    static TranscriptPage::Speaker speakerLabel(const QList<TranscriptPage::Speaker> &speakers, qint64 channel);
    /// The lines the page shows: speech, and the hold markers ("[on-hold music]").
    static QList<Line> shownLines(const QList<Line> &lines);
    /// "[0:42] On hold · 1:04", or "[1:02:05] Ann: words…" with each redacted word written as
    /// "Card details removed".
    static QString exportLine(const Line &line, const QList<TranscriptPage::Speaker> &speakers);
    /// The shown lines as export lines joined with line feeds: what is copied and saved.
    static QString plainText(const QList<Line> &lines, const QList<TranscriptPage::Speaker> &speakers);
};

namespace json {

/// A word is an array read by position.
template<>
struct Codec<CallTranscript::Word> {
    static CallTranscript::Word decode(const QJsonValue &value);
    static QJsonValue encode(const CallTranscript::Word &word);
};

} // namespace json

OSTRANE_JSON_RECORD(CallTranscript::Line, index, start_ms, end_ms, channel, kind, text, overlap, words)
OSTRANE_JSON_RECORD(CallTranscript::Channel, language)
OSTRANE_JSON_RECORD(CallTranscript::Metrics, talk_seconds, overlap_count, longest_pause_seconds, hold_seconds)
OSTRANE_JSON_RECORD(CallTranscript, state, analysis_state, failure, channel_roles, segments, analysis, channels,
                    metrics, stereo_mp3_at, analyzed_at)

} // namespace ostrane
