/*
 * Follows one call's transcript on the server and turns it into the texts and flags the card
 * shows. The two setters lead to startOnce(), which copies the call's record and starts the first
 * load(); from then on load() decides after each answer whether to read again at once, after a
 * pause or not at all. transcribeTask() posts the request and hands over to load() when the new
 * stage calls for polling. Every getter is worked out afresh from the held transcript, record and
 * screen, and the single changed() signal refreshes them all.
 */
#include "calls/detail/TranscriptCard.h"

#include "foundation/api/APIError.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"
#include "history/numbers/DurationClock.h"
#include "history/transcript/TranscriptWords.h"

namespace ostrane {

namespace {

QString cardTranscriptPath(const QString &callId)
{
    return u"call-history/"_qs + pathSegment(callId) + u"/transcript"_qs;
}

// Gives "1 commitment" for 1, but "0 commitments" and "3 commitments" for other counts.
QString cardCount(qsizetype n, const QString &one, const QString &many)
{
    return n == 1 ? u"1 "_qs + one : QString::number(n) + u' ' + many;
}

} // namespace

TranscriptCard::TranscriptCard(QObject *parent)
    : QObject(parent)
{
    // Single shot, so the next pause begins only after load() has dealt with an answer; a slow
    // server doesn't get timed reads piled on top of each other.
    m_poll.setSingleShot(true);
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { detach(load()); });
}

TranscriptCard::~TranscriptCard() = default;

void TranscriptCard::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    startOnce();
}

void TranscriptCard::setScreen(CallsScreenState *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    startOnce();
}

// Called by both setters, so the order in which the properties arrive doesn't matter. While the
// store has no record with this id, m_started stays false and a later setter call tries again.
// Once started, the card keeps its own copy of the record and a changed id or screen starts no new
// first read.
void TranscriptCard::startOnce()
{
    if (m_started || !m_screen || m_callId.isEmpty())
        return;
    for (const CallRecord &record : m_screen->store()->calls())
        if (record.id == m_callId)
            m_call = record;
    if (!m_call)
        return;
    m_started = true;
    Q_EMIT changed();
    detach(load());
}

// Needs all three: a business account, transcription switched on and the hosted phone service. A
// transcription setting that is absent counts as off, as does having no session or no signed-in
// user.
bool TranscriptCard::enabled() const
{
    QuorvelSession *session = m_screen ? m_screen->session() : nullptr;
    if (!session)
        return false;
    const auto &user = session->user();
    return user && user->tenant.kind == AccountKind::business && user->tenant.call_transcription.value_or(false)
        && user->hasService(QuorvelUser::Service::hosted_pbx);
}

TranscriptProgress TranscriptCard::progress() const
{
    // The record's facts count only until the server has answered.
    const std::optional<CallRecord::TranscriptFacts> facts = m_loaded || !m_call ? std::nullopt : m_call->transcript;
    // After a 404 both the transcript and the facts are empty, so the result then rests on
    // enabled() alone.
    return CallTranscript::progress(m_transcript, facts, enabled());
}

QString TranscriptCard::stage() const
{
    switch (progress()) {
    case TranscriptProgress::turnedOff:
        return QStringLiteral("off");
    case TranscriptProgress::notTranscribed:
        return QStringLiteral("offer");
    case TranscriptProgress::queued:
        return QStringLiteral("transcribing");
    case TranscriptProgress::failed:
        return QStringLiteral("failed");
    case TranscriptProgress::transcribed:
        return QStringLiteral("summarizing");
    case TranscriptProgress::analyzed:
        return QStringLiteral("summarized");
    case TranscriptProgress::noAnalysis:
        return QStringLiteral("noSummary");
    }
    return QStringLiteral("off");
}

// True for the two stages in which the server still has work to do: the transcript is queued, or
// it is there and its summary is pending.
bool TranscriptCard::polls() const
{
    const TranscriptProgress now = progress();
    return now == TranscriptProgress::queued || now == TranscriptProgress::transcribed;
}

QCoro::Task<> TranscriptCard::load()
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_screen ? m_screen->session() : nullptr;
    if (!session || !m_call)
        co_return;
    // A load can also come from transcribeTask(), so a pause still running is dropped to keep it
    // from adding a second read.
    m_poll.stop();
    // Compared with the stage after the answer. From transcribed to analyzed it goes from true to
    // false, so one more read runs; that one begins and ends at false, and reading stops. From
    // queued to transcribed both are true, so only the timer starts.
    const bool polled = polls();
    try {
        auto answer = co_await session->request<std::optional<CallTranscript>>(cardTranscriptPath(m_call->id));
        if (!self)
            co_return;
        m_transcript = std::move(answer);
        m_error.reset();
    } catch (const APIError &error) {
        if (!self)
            co_return;
        // A 404 is the answer for a call without a transcript, so it clears the held one and shows
        // no error. Other API errors keep the held transcript, so the stage stays and polling can
        // go on.
        if (error.status() == 404)
            m_transcript.reset();
        else
            m_error = error.errorDescription();
    } catch (const CancelledError &) {
        // A cancelled read is no answer: nothing is marked as loaded, no error is shown and no
        // further read is set up.
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        m_error = userText(std::current_exception());
    }
    m_loaded = true;
    Q_EMIT changed();
    // Read once more as soon as the stage stops (or starts) needing it, else every 4 s.
    if (polls() != polled)
        detach(load());
    else if (polls())
        m_poll.start();
}

void TranscriptCard::transcribe()
{
    // Not tied to the card: it runs to its end when another call is shown.
    detach(transcribeTask());
}

QCoro::Task<> TranscriptCard::transcribeTask()
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_screen ? m_screen->session() : nullptr;
    if (!session || !m_call)
        co_return;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    // Taken before the request, so an offer (false) that becomes queued (true) is noticed at the
    // end and load() takes over the polling.
    const bool polled = polls();
    try {
        auto answer =
            co_await session->request<std::optional<CallTranscript>>(cardTranscriptPath(m_call->id), u"POST"_qs);
        if (!self)
            co_return;
        m_transcript = std::move(answer);
        // The POST answers with the transcript itself, so from here the record's older facts no
        // longer count, just as after a read.
        m_loaded = true;
    } catch (...) {
        if (!self)
            co_return;
        m_error = userText(std::current_exception());
    }
    m_busy = false;
    Q_EMIT changed();
    if (polls() != polled)
        detach(load());
}

QString TranscriptCard::failureText() const
{
    return CallTranscript::failureText(m_transcript ? m_transcript->failure : std::nullopt);
}

// Only these failure codes offer another try; an unlisted code, or none, gives false.
bool TranscriptCard::canRetryFailure() const
{
    static const QStringList retryable{u"vendor_unavailable"_qs, u"ai_withdrawn"_qs, u"ai_not_authorized"_qs};
    return m_transcript && m_transcript->failure && retryable.contains(*m_transcript->failure);
}

QString TranscriptCard::title() const
{
    return m_transcript && m_transcript->analysis ? m_transcript->analysis->title.value_or(QString()) : QString();
}

// Either part may be missing; joining a list puts the dot between two parts only, never before or
// after a single one.
QString TranscriptCard::factsLine() const
{
    if (!m_transcript || !m_transcript->analysis)
        return {};
    QStringList parts;
    if (const auto category = CallTranscript::categoryName(m_transcript->analysis->category))
        parts.append(*category);
    if (const auto mood = CallTranscript::moodText(m_transcript->analysis->customer_sentiment))
        parts.append(*mood);
    return parts.join(u" · "_qs);
}

QString TranscriptCard::summaryText() const
{
    if (!m_transcript || !m_transcript->analysis || !m_transcript->analysis->summary)
        return {};
    QStringList sentences;
    for (const auto &claim : *m_transcript->analysis->summary)
        sentences.append(claim.text);
    return sentences.join(u' ');
}

// Empty unless the status is "needed". A reason of "Send the quote" gives "Follow-up: Send the
// quote"; without a reason a fixed sentence is used.
QString TranscriptCard::followUpText() const
{
    if (!m_transcript || !m_transcript->analysis || !m_transcript->analysis->follow_up
        || m_transcript->analysis->follow_up->status != u"needed")
        return {};
    const auto &reason = m_transcript->analysis->follow_up->reason;
    return reason ? u"Follow-up: "_qs + *reason : u"Follow-up needed after this call"_qs;
}

// Needs the screen as well as the transcript, since the caller's title and the business name come
// from there; without them the list is empty.
QList<TranscriptPage::Speaker> TranscriptCard::speakers() const
{
    if (!m_transcript || !m_screen || !m_call)
        return {};
    const CallSummary summary = m_screen->calls()->context().summary(*m_call);
    return TranscriptPage::speakerNames(*m_transcript, summary.title(), m_screen->businessName(summary));
}

// The first two speech lines in transcript order; other kinds are skipped and don't use up a
// place. The four excerpt lists are all built from this, so the same position in each belongs to
// the same line.
QList<CallTranscript::Line> TranscriptCard::excerpt() const
{
    QList<CallTranscript::Line> lines;
    if (!m_transcript || !m_transcript->segments)
        return lines;
    for (const CallTranscript::Line &line : *m_transcript->segments)
        if (line.kind == u"speech" && lines.size() < 2)
            lines.append(line);
    return lines;
}

QStringList TranscriptCard::excerptSpeakers() const
{
    QStringList out;
    const auto voices = speakers();
    for (const auto &line : excerpt())
        out.append(CallTranscript::speakerLabel(voices, line.channel).label);
    return out;
}

QList<bool> TranscriptCard::excerptExternal() const
{
    QList<bool> out;
    const auto voices = speakers();
    for (const auto &line : excerpt())
        out.append(CallTranscript::speakerLabel(voices, line.channel).external);
    return out;
}

QStringList TranscriptCard::excerptTimes() const
{
    QStringList out;
    // Divides by a double to keep the fraction: 12500 ms goes in as 12.5 seconds.
    for (const auto &line : excerpt())
        out.append(clockText(double(line.start_ms) / 1000.0));
    return out;
}

QStringList TranscriptCard::excerptTexts() const
{
    QStringList out;
    for (const auto &line : excerpt()) {
        QStringList words;
        // A redacted word is replaced by the notice, so its own text never reaches the card.
        for (const auto &word : line.wordsOrWhole())
            words.append(word.isRedacted() ? u"Card details removed"_qs : word.text);
        out.append(words.join(u' '));
    }
    return out;
}

QString TranscriptCard::statusText() const
{
    switch (progress()) {
    case TranscriptProgress::analyzed: {
        // The conditional makes a temporary copy of the analysis, which the const reference keeps
        // alive to the end of this block.
        const auto &analysis = m_transcript ? m_transcript->analysis : std::nullopt;
        // A list that is absent counts as 0, so one commitment and no details list read "1
        // commitment · 0 details".
        const qsizetype commitments = analysis && analysis->commitments ? analysis->commitments->size() : 0;
        const qsizetype details = analysis && analysis->details ? analysis->details->size() : 0;
        return cardCount(commitments, u"commitment"_qs, u"commitments"_qs) + u" · "_qs
            + cardCount(details, u"detail"_qs, u"details"_qs);
    }
    case TranscriptProgress::transcribed:
        return QStringLiteral("The summary is on its way.");
    case TranscriptProgress::noAnalysis:
        // Only the "too_short" reason gets its own sentence; any other reason, or none, reads as a
        // summary that couldn't be made.
        return m_transcript && m_transcript->analysis && m_transcript->analysis->skipped_reason == u"too_short"_qs
            ? QStringLiteral("Too short to summarize.")
            : QStringLiteral("The summary couldn’t be made.");
    default:
        return {};
    }
}

// The stage alone isn't enough, because a call too short to summarize also has no analysis; the
// server must have marked the analysis as failed.
bool TranscriptCard::canRetrySummary() const
{
    return progress() == TranscriptProgress::noAnalysis && m_transcript && m_transcript->analysis_state == u"failed"_qs;
}

} // namespace ostrane
