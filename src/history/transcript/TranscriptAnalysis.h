#pragma once

#include "foundation/json/JsonCodec.h"
#include "history/transcript/TranscriptMoment.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The AI analysis of a transcribed call: title, summary claims that point back into the
/// transcript, category, the customer's mood, follow-up, promises, next steps, details and
/// keywords. Every key is optional; codes are kept as sent. Named `CallTranscript::Analysis`
/// where it is read.
struct TranscriptAnalysis {
    using Evidence = std::optional<QList<TranscriptMoment>>;

    /// One sentence of the summary.
    struct Claim {
        QString text;
        Evidence evidence;
        bool operator==(const Claim &) const = default;
    };

    struct Sentiment {
        /// "positive", "negative", "mixed", "unknown" (not clear), "not_applicable" (no line).
        QString value;
        std::optional<QString> note;
        bool operator==(const Sentiment &) const = default;
    };

    struct FollowUp {
        /// "needed", "not_needed"; anything else leaves the need unclear.
        QString status;
        std::optional<QString> reason;
        std::optional<QString> basis;
        Evidence evidence;
        bool operator==(const FollowUp &) const = default;
    };

    struct Commitment {
        QString text;
        std::optional<QString> owner;
        std::optional<QString> deadline;
        Evidence evidence;
        bool operator==(const Commitment &) const = default;
    };

    struct Suggestion {
        QString text;
        std::optional<QString> reason;
        bool operator==(const Suggestion &) const = default;
    };

    struct Detail {
        QString kind;
        QString value;
        std::optional<QString> label;
        Evidence evidence;
        bool operator==(const Detail &) const = default;
    };

    /// Its presence makes the analysis count as ready.
    std::optional<QString> title;
    std::optional<QList<Claim>> summary;
    std::optional<QString> category;
    std::optional<Sentiment> customer_sentiment;
    std::optional<FollowUp> follow_up;
    std::optional<QList<Commitment>> commitments;
    std::optional<QList<Suggestion>> suggestions;
    std::optional<QList<Detail>> details;
    std::optional<QList<QString>> keywords;
    std::optional<QString> skipped_reason;

    bool operator==(const TranscriptAnalysis &) const = default;
};
OSTRANE_JSON_RECORD(TranscriptAnalysis::Claim, text, evidence)
OSTRANE_JSON_RECORD(TranscriptAnalysis::Sentiment, value, note)
OSTRANE_JSON_RECORD(TranscriptAnalysis::FollowUp, status, reason, basis, evidence)
OSTRANE_JSON_RECORD(TranscriptAnalysis::Commitment, text, owner, deadline, evidence)
OSTRANE_JSON_RECORD(TranscriptAnalysis::Suggestion, text, reason)
OSTRANE_JSON_RECORD(TranscriptAnalysis::Detail, kind, value, label, evidence)
OSTRANE_JSON_RECORD(TranscriptAnalysis, title, summary, category, customer_sentiment, follow_up, commitments,
                    suggestions, details, keywords, skipped_reason)

} // namespace ostrane
