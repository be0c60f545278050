#pragma once

#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptPage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

/// The values the page of one call derives from its transcript: speakers, shown lines, holds,
/// the active line at a play position, find matches, and the short texts of the page. Pure.
namespace ostrane::TranscriptPage {

using Line = CallTranscript::Line;

/// The voices of the call: every channel of a segment or of `channels` (decimal keys only),
/// named by `channel_roles` when those hold both sides, else "Speaker <position + 1>".
QList<Speaker> speakerNames(const CallTranscript &transcript, const QString &callerName, const QString &businessName);

/// The on-hold stretches: event lines of hold music with a positive length, in line order.
QList<HoldSpan> holdSpans(const QList<Line> &lines);
/// The larger of the known length and the last line's end, in seconds.
double durationSeconds(const QList<Line> &lines, double knownSeconds);
/// The last line that has started at `seconds` (50 ms early); -1 before the first.
int currentLineIndex(const QList<Line> &lines, double seconds);
/// That line while it is spoken (until 400 ms after its end), else -1.
int lineIndex(const QList<Line> &lines, double seconds);

/// A word or query reduced for find: lower case, only letters, marks and decimal digits.
QString findForm(const QString &text);
/// The words of speech lines that a query finds: each query word of two characters or more is
/// an alternative; one of up to three characters must equal a word, a longer one begins it.
/// Removed words never match.
QList<Match> searchMatches(const QList<Line> &lines, const QString &query);
/// "No matches", "1 match", "4 matches", or "2 of 4" with a selection.
QString matchCountText(qsizetype count, std::optional<qsizetype> selected);

/// "Tue, Mar 4 at 9:05 AM" in `zone`; "Unknown time" for a time that cannot be read.
QString headerDate(const QString &startTime, const QTimeZone &zone);
/// "transcript-2025-03-04-acme-inc.txt"; "call" for a missing date, `fallback` for a name
/// without letters or digits.
QString exportFileName(const std::optional<QDateTime> &start, const QTimeZone &zone, const QString &name,
                       const QString &fallback);
/// A word of the lines was removed for holding card numbers.
bool hasRedactions(const QList<Line> &lines);
/// "English", "Spanish" or "French" when every channel names that one language.
std::optional<QString> languageName(const CallTranscript &transcript);
/// "https://<domain>/calls/<id>?t=<whole seconds>", the time only from one second on.
QString callMomentLink(const QString &domain, const QString &callId, double seconds);

/// The marked moments of the lanes: a needed follow-up and every detail with evidence, by time.
QList<Pin> pins(const std::optional<CallTranscript::Analysis> &analysis);
/// The symbol of a pin or detail kind.
QString pinIcon(const QString &kind);

struct FollowUpSentence {
    QString headline;
    std::optional<QString> detail;
    bool operator==(const FollowUpSentence &) const = default;
};
FollowUpSentence followUpSentence(const CallTranscript::Analysis::FollowUp &followUp, const QList<Speaker> &speakers);
/// The named speaker of a role ("Caller" or "Business" when that side has no name).
std::optional<QString> speakerForRole(const std::optional<QString> &role, const QList<Speaker> &speakers);

struct TalkShare {
    Speaker speaker;
    double seconds = 0;
    int percent = 0;
    bool operator==(const TalkShare &) const = default;
};
/// Each speaker's talk time and whole-percent share of all the talk.
QList<TalkShare> talkShares(const std::optional<QMap<QString, double>> &talkSeconds, const QList<Speaker> &speakers);

} // namespace ostrane::TranscriptPage
