/*
 * Turns one call's transcript into what the analysis rail shows. show() stores the transcript and
 * speakers, refills the five row models through refreshRows() and then emits changed(). The
 * single-value getters compute their answers from the stored data at each read, while the rows are
 * built once per show(). Analysis, metrics and many of their fields are optional, so getters test
 * for them first and fall back to an empty value, "plain", false or -1.
 */
#include "transcript/rail/TranscriptAnalysisRail.h"

#include "history/days/ServerTimeText.h"
#include "history/numbers/DurationClock.h"
#include "history/transcript/TranscriptWords.h"

#include <QRegularExpression>

namespace ostrane {

namespace {

using RailAnalysis = CallTranscript::Analysis;

// Takes the start of the first piece of evidence and ignores the rest. Milliseconds become
// seconds, so a start_ms of 12500 gives 12.5. Missing or empty evidence gives -1, the value a Row
// uses for no moment.
double railMomentSeconds(const RailAnalysis::Evidence &evidence)
{
    return evidence && !evidence->isEmpty() ? double(evidence->first().start_ms) / 1000.0 : -1.0;
}

QString railSentimentTone(const std::optional<RailAnalysis::Sentiment> &sentiment)
{
    if (!sentiment)
        return QStringLiteral("plain");
    if (sentiment->value == u"positive")
        return QStringLiteral("good");
    if (sentiment->value == u"negative")
        return QStringLiteral("bad");
    if (sentiment->value == u"mixed")
        return QStringLiteral("mixed");
    // A sentiment with any other value gets the same tone as no sentiment at all.
    return QStringLiteral("plain");
}

const QStringList &copyableDetailKinds()
{
    // These are compared exactly with a detail's kind in refreshRows(); a kind not listed here
    // gives a row without a copy label.
    static const QStringList kinds{u"phone"_qs, u"email"_qs, u"address"_qs, u"reference"_qs};
    return kinds;
}

} // namespace

// The models are children of the rail and are deleted with it. They are created once and only
// their rows change, which the CONSTANT properties rely on.
TranscriptAnalysisRail::TranscriptAnalysisRail(const QTimeZone &zone, QObject *parent)
    : QObject(parent)
    , m_zone(zone)
    , m_claims(new RailRowsModel(this))
    , m_commitments(new RailRowsModel(this))
    , m_suggestions(new RailRowsModel(this))
    , m_details(new RailRowsModel(this))
    , m_shares(new RailRowsModel(this))
{
}

void TranscriptAnalysisRail::show(const std::optional<CallTranscript> &transcript,
                                  QList<TranscriptPage::Speaker> speakers)
{
    m_transcript = transcript;
    m_speakers = std::move(speakers);
    // Both members must be set before this call, because the rows are built from them. The signal
    // comes last, so whoever reacts to it finds getters and models describing the same transcript.
    refreshRows();
    Q_EMIT changed();
}

QString TranscriptAnalysisRail::state() const
{
    if (!m_transcript)
        return QStringLiteral("none");
    // The title decides whether the analysis counts as full, and it is tested before the state
    // word: a titled analysis shows as "full" even if analysis_state says "failed". An analysis
    // without a title falls through to the tests below.
    if (m_transcript->analysis && m_transcript->analysis->title)
        return QStringLiteral("full");
    if (m_transcript->analysis_state == u"failed"_qs)
        return QStringLiteral("failed");
    if (m_transcript->analysis_state == u"skipped"_qs)
        return QStringLiteral("skipped");
    // Every other analysis_state ends here, including one this code does not know.
    return QStringLiteral("onItsWay");
}

QString TranscriptAnalysisRail::title() const
{
    return m_transcript && m_transcript->analysis ? m_transcript->analysis->title.value_or(QString()) : QString();
}

QString TranscriptAnalysisRail::categoryWords() const
{
    if (!m_transcript || !m_transcript->analysis)
        return {};
    return CallTranscript::categoryName(m_transcript->analysis->category).value_or(QString());
}

QString TranscriptAnalysisRail::moodText() const
{
    if (!m_transcript || !m_transcript->analysis)
        return {};
    return CallTranscript::moodText(m_transcript->analysis->customer_sentiment).value_or(QString());
}

QString TranscriptAnalysisRail::moodTone() const
{
    return m_transcript && m_transcript->analysis ? railSentimentTone(m_transcript->analysis->customer_sentiment)
                                                  : u"plain"_qs;
}

bool TranscriptAnalysisRail::hasFollowUp() const
{
    // The follow-up getters go through this test before they dereference the analysis and its
    // follow_up, so it has to keep covering all three optionals.
    return m_transcript && m_transcript->analysis && m_transcript->analysis->follow_up;
}

bool TranscriptAnalysisRail::followUpNeeded() const
{
    return hasFollowUp() && m_transcript->analysis->follow_up->status == u"needed";
}

QString TranscriptAnalysisRail::followUpHeadline() const
{
    return hasFollowUp() ? TranscriptPage::followUpSentence(*m_transcript->analysis->follow_up, m_speakers).headline
                         : QString();
}

QString TranscriptAnalysisRail::followUpReason() const
{
    // The reason is given only while the status is "needed"; with another status it stays hidden
    // even if the follow-up has one.
    return followUpNeeded() ? m_transcript->analysis->follow_up->reason.value_or(QString()) : QString();
}

QString TranscriptAnalysisRail::followUpDetail() const
{
    if (!hasFollowUp())
        return {};
    return TranscriptPage::followUpSentence(*m_transcript->analysis->follow_up, m_speakers).detail.value_or(QString());
}

double TranscriptAnalysisRail::followUpSeconds() const
{
    // Only a follow-up based on a commitment has a moment to play. With another basis the result
    // is -1, even when evidence is present.
    if (!hasFollowUp() || m_transcript->analysis->follow_up->basis != u"commitment"_qs)
        return -1;
    return railMomentSeconds(m_transcript->analysis->follow_up->evidence);
}

QStringList TranscriptAnalysisRail::keywords() const
{
    return m_transcript && m_transcript->analysis ? m_transcript->analysis->keywords.value_or(QStringList())
                                                  : QStringList();
}

QString TranscriptAnalysisRail::footer() const
{
    QString text = QStringLiteral("Written by AI from the transcript. Check anything important against the recording.");
    // The time is added only when analyzed_at is known, and it is written in the zone given to the
    // constructor.
    if (m_transcript && m_transcript->analyzed_at)
        text += u" Analyzed "_qs + formatServerDateTime(*m_transcript->analyzed_at, m_zone) + u'.';
    return text;
}

QStringList TranscriptAnalysisRail::figures() const
{
    // The same condition guards the talk shares in refreshRows(), so figures and shares are absent
    // together when metrics or speakers are missing.
    if (!m_transcript || !m_transcript->metrics || m_speakers.isEmpty())
        return {};
    const CallTranscript::Metrics &metrics = *m_transcript->metrics;
    // The position tells the reader which figure is which: hold time, number of overlaps, longest
    // pause. Keep the order when changing this list.
    return {clockText(metrics.hold_seconds), QString::number(metrics.overlap_count),
            clockText(metrics.longest_pause_seconds)};
}

void TranscriptAnalysisRail::refreshRows()
{
    // All five lists start empty and are all handed over at the end, so a section without data is
    // cleared of the previous transcript's rows.
    QList<RailRowsModel::Row> claims;
    QList<RailRowsModel::Row> commitments;
    QList<RailRowsModel::Row> suggestions;
    QList<RailRowsModel::Row> details;
    QList<RailRowsModel::Row> shares;
    if (m_transcript && m_transcript->analysis) {
        const RailAnalysis &analysis = *m_transcript->analysis;
        const auto claimList = analysis.summary.value_or(QList<RailAnalysis::Claim>());
        // In every section the id is the position in the list, not something drawn from the
        // content: an entry added at the front shifts the ids of all that follow.
        for (qsizetype i = 0; i < claimList.size(); ++i)
            claims.append({QString::number(i),
                           claimList[i].text,
                           {},
                           {},
                           {},
                           railMomentSeconds(claimList[i].evidence),
                           {},
                           {},
                           0});
        const auto promised = analysis.commitments.value_or(QList<RailAnalysis::Commitment>());
        for (qsizetype i = 0; i < promised.size(); ++i) {
            const auto &c = promised[i];
            // The chip names the speaker who holds the owner's role and is empty if none is found.
            // Any owner other than "business" gets the "external" tone.
            commitments.append({QString::number(i),
                                c.text,
                                c.deadline ? u"Said: "_qs + *c.deadline : QString(),
                                TranscriptPage::speakerForRole(c.owner, m_speakers).value_or(QString()),
                                c.owner == u"business"_qs ? u"business"_qs : u"external"_qs,
                                railMomentSeconds(c.evidence),
                                {},
                                {},
                                0});
        }
        const auto steps = analysis.suggestions.value_or(QList<RailAnalysis::Suggestion>());
        // Suggestions carry no moment, so their seconds are always -1, and each has the same chip
        // and tone.
        for (qsizetype i = 0; i < steps.size(); ++i)
            suggestions.append({QString::number(i),
                                steps[i].text,
                                steps[i].reason.value_or(QString()),
                                u"Suggested"_qs,
                                u"plain"_qs,
                                -1,
                                {},
                                {},
                                0});
        const auto found = analysis.details.value_or(QList<RailAnalysis::Detail>());
        for (qsizetype i = 0; i < found.size(); ++i) {
            const auto &d = found[i];
            // Without a label the kind stands in, both as second line and as copy label: an
            // unlabelled "phone" detail reads "phone" in detail, chip and copy.
            const QString label = d.label.value_or(d.kind);
            details.append({QString::number(i),
                            d.value,
                            label,
                            d.kind,
                            {},
                            railMomentSeconds(d.evidence),
                            TranscriptPage::pinIcon(d.kind),
                            copyableDetailKinds().contains(d.kind) ? label : QString(),
                            0});
        }
    }
    // Shares depend on the metrics, not on the analysis, so they can be filled while the other
    // four sections are empty.
    if (m_transcript && m_transcript->metrics && !m_speakers.isEmpty()) {
        const auto talk = TranscriptPage::talkShares(m_transcript->metrics->talk_seconds, m_speakers);
        // The percent appears twice: in the text, as in "Ana 62%", and as the number 62 in share.
        for (qsizetype i = 0; i < talk.size(); ++i)
            shares.append({QString::number(i),
                           talk[i].speaker.label + u' ' + QString::number(talk[i].percent) + u'%',
                           {},
                           {},
                           talk[i].speaker.external ? u"external"_qs : u"business"_qs,
                           talk[i].seconds,
                           {},
                           {},
                           talk[i].percent});
    }
    m_claims->setRows(claims);
    m_commitments->setRows(commitments);
    m_suggestions->setRows(suggestions);
    m_details->setRows(details);
    m_shares->setRows(shares);
}

} // namespace ostrane
