/*
 * Holds the state of one call's page and connects its parts. An answer from the server enters
 * through `load` or `requestTranscriptTask` and goes to `setTranscript`, which passes it to the
 * player, the find, the rail and the pins before it signals QML. Signals of the player and the
 * find lead back to `refreshLines`, which rebuilds the rows. Work that must outlive the page (the
 * deletion, the recording download) copies what it needs out of `m_setup` before it first waits;
 * work that changes the page checks after each wait that the page still exists.
 */
#include "transcript/page/TranscriptPageState.h"

#include "foundation/api/APIError.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/JoinedLine.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/UserText.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/pipeline/SessionRequest.h"
#include "foundation/session/QuorvelSession.h"
#include "history/days/ServerTimeText.h"
#include "history/numbers/DurationClock.h"
#include "history/transcript/TranscriptWords.h"
#include "playback/fetch/RecordingFetch.h"
#include "shell/state/MacShell.h"
#include "transcript/lines/VisibleStretch.h"
#include "transcript/player/LaneAxis.h"
#include "ui/toasts/MacToasts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>

#include <cmath>

namespace ostrane {

namespace {

// The settings key of the layout choice; with another key, a choice already saved would no longer
// be found.
const QString kLayoutKey = QStringLiteral("transcriptLayout");

// Load, transcription request and deletion share this path; the request names POST and the
// deletion DELETE. The id goes through `pathSegment` because it becomes part of a URL path.
QString transcriptPath(const QString &callId)
{
    return u"call-history/"_qs + pathSegment(callId) + u"/transcript"_qs;
}

} // namespace

// The initialisers rely on the order in which the members are declared: `setup` has been moved
// from, so the rail reads its zone from `m_setup`, and the find needs the player to exist already.
TranscriptPageState::TranscriptPageState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_player(new TranscriptPlayer(this))
    , m_lines(new TranscriptLinesModel(this))
    , m_find(new TranscriptFind(m_player, this))
    , m_rail(new TranscriptAnalysisRail(m_setup.zone, this))
    , m_pins(new RailRowsModel(this))
{
    // Single shot, because `load` starts the timer again itself after an answer. The 4 s therefore
    // run from the answer, and a slow request does not pile up further polls.
    m_poll.setSingleShot(true);
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { detach(load()); });
    for (const auto signal : {&TranscriptPlayer::currentLineChanged, &TranscriptPlayer::activeLineChanged,
                              &TranscriptPlayer::skipHoldChanged})
        connect(m_player, signal, this, &TranscriptPageState::refreshLines);
    // Word states move with the position only on the line being played.
    connect(m_player, &TranscriptPlayer::positionChanged, this, &TranscriptPageState::refreshLines);
    connect(m_player, &TranscriptPlayer::peaksChanged, this, &TranscriptPageState::lanesChanged);
    // Every fraction of the lanes is of the length.
    for (const auto signal : {&TranscriptPageState::lanesChanged, &TranscriptPageState::viewChanged})
        connect(m_player, &TranscriptPlayer::lengthChanged, this, signal);
    // Matches are marked in the lines; a selected one is followed.
    connect(m_find, &TranscriptFind::changed, this, &TranscriptPageState::refreshLines);
    // Choosing a match turns following back on, so a user who had scrolled away is taken along to
    // it.
    connect(m_find, &TranscriptFind::matchSelected, this, [this] { setFollow(true); });
    // Hiding the call history only pauses the player; a refusal and the destructor stop it.
    if (m_setup.shell)
        connect(m_setup.shell, &MacShell::showsCallHistoryChanged, this, [this] {
            if (m_setup.shell && !m_setup.shell->showsCallHistory())
                m_player->pause();
        });
    // There is no transcript yet, so this gives the player empty lines and a fallback length
    // worked out from the call's talk time.
    applyToPlayer();
}

// QPointers to the page clear only in the QObject destructor, which runs after this body. Until
// then the bumped generation is what turns away a load that resumes.
TranscriptPageState::~TranscriptPageState()
{
    ++m_generation;
    m_poll.stop();
    m_player->stop();
}

// ---- loading ------------------------------------------------------------------------------

void TranscriptPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    detach(load());
}

void TranscriptPageState::reload()
{
    detach(load());
}

// Decides whether `load` keeps polling. A failed transcript is not pending, nor is a finished one
// whose analysis has left the queue.
bool TranscriptPageState::pending() const
{
    if (!m_transcript)
        return false;
    return m_transcript->state == u"queued" || (isDone() && m_transcript->analysis_state == u"queued"_qs);
}

// Asks for the transcript once, then decides whether to ask again. Say the first answer is queued:
// pending goes from false to true, so a second load follows at once. If that one is still queued,
// nothing changed and the timer waits 4000 ms. When the work is finished, pending goes from true
// to false, one more load follows, and after it neither branch applies and the polling ends.
QCoro::Task<> TranscriptPageState::load()
{
    // The page can be deleted while the request is under way, so after the wait no member may be
    // touched before `self` has been checked.
    QPointer self(this);
    const quint64 generation = m_generation;
    QPointer<QuorvelSession> session = m_setup.session;
    // A refusal is final for this page: later reloads return here without asking the server.
    if (!session || m_refused)
        co_return;
    // A load started by hand takes the place of a poll still waiting, so the two do not both go
    // out.
    m_poll.stop();
    // Must be read before the request, since `setTranscript` replaces the state it is compared
    // with.
    const bool wasPending = pending();
    try {
        auto answer = co_await session->request<std::optional<CallTranscript>>(transcriptPath(m_setup.call.id));
        if (!self || generation != m_generation)
            co_return;
        m_error.reset();
        m_loaded = true;
        setTranscript(std::move(answer));
    } catch (const APIError &error) {
        if (!self || generation != m_generation)
            co_return;
        // Only a 403 with this code is a refusal; one with another code is shown as an ordinary
        // error below.
        if (error.status() == 403 && error.code() == u"listening_not_allowed"_qs) {
            m_refused = true;
            m_player->stop();
            Q_EMIT stateChanged();
            co_return;
        }
        // No transcript for this call is a normal answer and not an error, so the page counts as
        // loaded with an empty transcript.
        if (error.status() == 404) {
            m_loaded = true;
            setTranscript(std::nullopt);
        } else {
            // An earlier transcript stays in place. If it was pending it still is, so the timer
            // starts and the load is tried again after the pause.
            m_error = error.errorDescription();
            m_loaded = true;
            Q_EMIT stateChanged();
        }
    } catch (const CancelledError &) {
        co_return;
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        const auto text = userText(std::current_exception());
        // Without a text for the user the failure passes silently: no state changes and no poll is
        // started.
        if (!text)
            co_return;
        m_error = *text;
        m_loaded = true;
        Q_EMIT stateChanged();
    }
    // A change of "pending" asks again at once; staying pending asks again after the pause.
    if (pending() != wasPending)
        detach(load());
    else if (pending())
        m_poll.start();
}

// The order matters. The find was built on the player, so the player gets the new lines first. The
// pins are filled before `stateChanged`, because `hasPins` is announced by that signal. Both
// signals come last, so that bindings read a page that is already consistent.
void TranscriptPageState::setTranscript(std::optional<CallTranscript> transcript)
{
    m_transcript = std::move(transcript);
    applyToPlayer();
    m_find->refresh();
    m_rail->show(m_transcript, speakers());
    refreshPins();
    Q_EMIT stateChanged();
    Q_EMIT lanesChanged();
}

// Offsets of lines throughout the page (rows, matches, visible frames) count in this list and not
// in the raw segments. A transcript without segments gives an empty list.
QList<CallTranscript::Line> TranscriptPageState::shownLines() const
{
    if (!m_transcript || !m_transcript->segments)
        return {};
    return CallTranscript::shownLines(*m_transcript->segments);
}

QList<TranscriptPage::Speaker> TranscriptPageState::speakers() const
{
    if (!m_transcript)
        return {};
    return TranscriptPage::speakerNames(*m_transcript, title(), m_setup.businessName);
}

// New lines and new speaker names are not among the signals connected in the constructor, so the
// rows are rebuilt here directly.
void TranscriptPageState::applyToPlayer()
{
    const QList<CallTranscript::Line> lines = shownLines();
    m_player->setHolds(TranscriptPage::holdSpans(lines));
    m_player->setFallbackLength(TranscriptPage::durationSeconds(lines, double(m_setup.call.talk_seconds)));
    m_player->setLines(lines);
    refreshLines();
}

// Builds all rows anew from the player and the find. It also runs on each change of position, so
// anything added here is paid for continuously during playback.
void TranscriptPageState::refreshLines()
{
    TranscriptLinesModel::Inputs inputs;
    inputs.lines = m_player->lines();
    inputs.speakers = speakers();
    inputs.caller = title();
    inputs.position = m_player->position();
    inputs.currentLine = m_player->currentLine();
    inputs.activeLine = m_player->activeLine();
    inputs.skipHold = m_player->skipHold();
    const QList<TranscriptPage::Match> &matches = m_find->matches();
    // Each match is entered, with true only for the selected one. With three matches and index 1,
    // the second is stored as true and the others as false, which `rowsFor` shows as SelectedHit
    // and OtherHit.
    for (qsizetype i = 0; i < matches.size(); ++i)
        inputs.hits[matches[i].line][matches[i].word] = m_find->matchIndex() == i;
    m_lines->setRows(TranscriptLinesModel::rowsFor(inputs));
}

// ---- what the page shows -------------------------------------------------------------------

QString TranscriptPageState::subtitle() const
{
    const CallSummary &summary = m_setup.summary;
    QString number = m_setup.call.direction == u"local" ? u"Ext "_qs + summary.otherNumber()
                                                        : formatPhoneNumber(summary.otherNumber());
    // Tests the raw number and not the text, since a local call without a number would otherwise
    // show a bare "Ext ". A number that already serves as the title is not repeated.
    if (summary.otherNumber().isEmpty() || number == summary.title())
        number.clear();
    return JoinedLine::join({number, TranscriptPage::headerDate(m_setup.call.start_time, m_setup.zone),
                             summary.headline(), summary.whatHappened()});
}

// Local calls and numbers that fail validation give an empty string, on which `callBack` does
// nothing.
QString TranscriptPageState::callBackNumber() const
{
    if (m_setup.call.direction == u"local")
        return {};
    try {
        return normalizedPhoneNumber(m_setup.summary.otherNumber());
    } catch (const ValidationError &) {
        return {};
    }
}

QString TranscriptPageState::statusText() const
{
    if (!m_transcript)
        return QStringLiteral("This call hasn’t been transcribed.");
    if (m_transcript->state == u"queued")
        return QStringLiteral("Transcribing this call…");
    if (m_transcript->state == u"failed")
        return CallTranscript::failureText(m_transcript->failure);
    // Any state other than queued, failed or done reads as not transcribed.
    return isDone() ? QString() : QStringLiteral("This call hasn’t been transcribed.");
}

QString TranscriptPageState::note() const
{
    if (!m_transcript)
        return {};
    QStringList parts;
    if (const auto language = TranscriptPage::languageName(*m_transcript))
        parts.append(*language);
    if (TranscriptPage::hasRedactions(shownLines()))
        parts.append(u"card numbers removed"_qs);
    return parts.join(u" · "_qs);
}

QStringList TranscriptPageState::speakerLabels() const
{
    QStringList labels;
    for (const TranscriptPage::Speaker &speaker : speakers())
        labels.append(speaker.label);
    return labels;
}

QList<bool> TranscriptPageState::speakerExternal() const
{
    QList<bool> external;
    for (const TranscriptPage::Speaker &speaker : speakers())
        external.append(speaker.external);
    return external;
}

void TranscriptPageState::setShowSummary(bool show)
{
    if (m_showSummary == show)
        return;
    m_showSummary = show;
    Q_EMIT showSummaryChanged();
}

// Within this class following is only ever turned on: by playing a moment, a seek from the lanes
// or a chosen match. Turning it off comes from outside through the property.
void TranscriptPageState::setFollow(bool follow)
{
    if (m_follow == follow)
        return;
    m_follow = follow;
    Q_EMIT followChanged();
}

void TranscriptPageState::setConfirmDelete(bool confirm)
{
    if (m_confirmDelete == confirm)
        return;
    m_confirmDelete = confirm;
    Q_EMIT confirmDeleteChanged();
}

// Read from the settings on each call and not cached. A missing or unknown value counts as
// "script".
QString TranscriptPageState::layout() const
{
    return QSettings().value(kLayoutKey).toString() == u"chat" ? u"chat"_qs : u"script"_qs;
}

void TranscriptPageState::setLayout(const QString &layout)
{
    // Normalised in the same way as in `layout`, so an unknown name is stored as "script" and the
    // comparison below holds.
    const QString value = layout == u"chat" ? u"chat"_qs : u"script"_qs;
    if (value == this->layout())
        return;
    QSettings().setValue(kLayoutKey, value);
    Q_EMIT layoutChanged();
}

// ---- the lanes -----------------------------------------------------------------------------

QList<qreal> TranscriptPageState::holdFractions() const
{
    // Two entries per hold, start then end, so hold k has its fractions at 2k and 2k + 1 and its
    // label at k in `holdLabels`. A hold from 60 to 90 s in a call of 300 s gives 0.2 and 0.3.
    QList<qreal> fractions;
    const double length = m_player->length();
    for (const TranscriptPage::HoldSpan &span : m_player->holds()) {
        fractions.append(laneFraction(double(span.startMs) / 1000.0, length));
        fractions.append(laneFraction(double(span.endMs) / 1000.0, length));
    }
    return fractions;
}

QStringList TranscriptPageState::holdLabels() const
{
    QStringList labels;
    for (const TranscriptPage::HoldSpan &span : m_player->holds())
        labels.append(u"On hold · "_qs + clockText(double(span.endMs - span.startMs) / 1000.0));
    return labels;
}

// ---- playing ----------------------------------------------------------------------------------

void TranscriptPageState::playMoment(double seconds)
{
    setFollow(true);
    detach(m_player->play(seconds, m_setup.call.id, m_setup.session, m_setup.toasts));
}

void TranscriptPageState::togglePlayback()
{
    if (m_player->playing()) {
        m_player->pause();
        return;
    }
    // No moment is passed, unlike in `playMoment`, and following is left as it is.
    detach(m_player->play(std::nullopt, m_setup.call.id, m_setup.session, m_setup.toasts));
}

void TranscriptPageState::seekFromLanes(double seconds)
{
    m_player->seek(seconds);
    setFollow(true);
}

int TranscriptPageState::laneCount() const
{
    return ostrane::laneCount(m_player->peaks(), speakers());
}

QList<qreal> TranscriptPageState::laneHeights(int lane, int bars) const
{
    const auto &peaks = m_player->peaks();
    if (!peaks || peaks->isEmpty())
        return {};
    // With a single channel all lanes read channel 0, and `lane` is not looked at.
    qsizetype channel = 0;
    if (peaks->size() > 1) {
        QList<qint64> channels;
        // Lanes count only speakers whose channel has peaks. With two channels of peaks and
        // speakers on channels 1, 5 and 0, lane 0 is channel 1 and lane 1 is channel 0.
        // `laneTones` filters in the same way, and the two must stay alike or bars take the colour
        // of another speaker.
        for (const TranscriptPage::Speaker &speaker : speakers())
            if (speaker.channel >= 0 && speaker.channel < peaks->size())
                channels.append(speaker.channel);
        if (lane < 0 || lane >= channels.size())
            return {};
        channel = channels[lane];
    }
    QList<qreal> heights;
    for (const float value : downsamplePeaks(peaks->at(channel), bars))
        heights.append(value);
    return heights;
}

QList<int> TranscriptPageState::laneTones(int lane, int bars) const
{
    const auto &peaks = m_player->peaks();
    const QList<TranscriptPage::Speaker> voices = speakers();
    QList<int> tones;
    if (peaks && peaks->size() > 1) {
        QList<bool> external;
        for (const TranscriptPage::Speaker &speaker : voices)
            if (speaker.channel >= 0 && speaker.channel < peaks->size())
                external.append(speaker.external);
        // A lane of its own has one speaker, so all its bars share a tone; a lane out of range
        // gets -1 throughout.
        return QList<int>(bars, lane >= 0 && lane < external.size() ? int(external[lane]) : -1);
    }
    // One channel: each bar takes the colour of whoever talks at its centre.
    const QList<CallTranscript::Line> &lines = m_player->lines();
    const double length = m_player->length();
    for (int i = 0; i < bars; ++i) {
        // The centre of the bar in milliseconds: bar 10 of 100 in a call of 200 s lies at 10.5 /
        // 100 * 200 * 1000 = 21000.
        const double t = (i + 0.5) / bars * length * 1000.0;
        int tone = -1;
        // Walks back from the end to the latest line that has started, allowing 50 ms ahead. That
        // line alone decides, so an earlier one that is still running does not colour the bar.
        for (qsizetype k = lines.size() - 1; k >= 0; --k)
            if (double(lines[k].start_ms) <= t + 50) {
                // A line colours bars up to 300 ms past its end: one ending at 20800 still covers
                // 21000 but not 21200. Holds leave the tone at -1.
                if (lines[k].kind == u"speech" && t <= double(lines[k].end_ms) + 300)
                    tone = int(CallTranscript::speakerLabel(voices, lines[k].channel).external);
                break;
            }
        tones.append(tone);
    }
    return tones;
}

QString TranscriptPageState::hoverText(double seconds) const
{
    const QList<CallTranscript::Line> &lines = m_player->lines();
    const int index = TranscriptPage::lineIndex(lines, seconds);
    if (index < 0)
        return QStringLiteral("Nobody talking");
    const CallTranscript::Line &line = lines[index];
    if (line.kind == u"event")
        return QStringLiteral("On hold, music playing");
    QStringList words;
    // Redacted words get the same replacement as in the rows, so the hover text does not bring
    // back what the list hides.
    for (const CallTranscript::Word &word : line.wordsOrWhole())
        words.append(word.isRedacted() ? u"Card details removed"_qs : word.text);
    return words.join(u' ').left(70);
}

QString TranscriptPageState::hoverSpeaker(double seconds) const
{
    const QList<CallTranscript::Line> &lines = m_player->lines();
    const int index = TranscriptPage::lineIndex(lines, seconds);
    if (index < 0 || lines[index].kind != u"speech")
        return {};
    return CallTranscript::speakerLabel(speakers(), lines[index].channel).label;
}

void TranscriptPageState::refreshPins()
{
    // Without an analysis the list stays empty, and setting it clears the pins of an earlier
    // transcript.
    QList<RailRowsModel::Row> pins;
    if (m_transcript && m_transcript->analysis) {
        const QList<TranscriptPage::Pin> marked = TranscriptPage::pins(*m_transcript->analysis);
        for (qsizetype i = 0; i < marked.size(); ++i) {
            const double seconds = double(marked[i].startMs) / 1000.0;
            pins.append({QString::number(i),
                         marked[i].label + u", at "_qs + clockText(seconds),
                         {},
                         marked[i].kind,
                         marked[i].kind == u"follow_up" ? u"external"_qs : u"plain"_qs,
                         seconds,
                         TranscriptPage::pinIcon(marked[i].kind),
                         {},
                         0});
        }
    }
    m_pins->setRows(pins);
}

void TranscriptPageState::showRows(const QList<qreal> &frames, qreal height)
{
    QList<RowFrame> rows;
    // The numbers come flat, three to a row, and an incomplete group at the end is dropped: seven
    // values give two rows.
    for (qsizetype i = 0; i + 2 < frames.size(); i += 3)
        rows.append({.row = qsizetype(frames[i]), .top = frames[i + 1], .bottom = frames[i + 2]});
    const auto stretch = visibleStretch(m_player->lines(), rows, height);
    // When no stretch can be told, the last view is kept, so `hasView` does not fall back to false
    // once a row has been shown.
    if (stretch && assignIfChanged(m_view, stretch))
        Q_EMIT viewChanged();
}

qreal TranscriptPageState::viewStart() const
{
    // Zero also stands for no view, so callers need `hasView` to tell that from a view at the
    // start of the call.
    return m_view ? laneFraction(double(m_view->startMs) / 1000.0, m_player->length()) : 0;
}

qreal TranscriptPageState::viewEnd() const
{
    return m_view ? laneFraction(double(m_view->endMs) / 1000.0, m_player->length()) : 0;
}

QList<qreal> TranscriptPageState::axisTicks() const
{
    return laneTicks(m_player->length());
}

// ---- actions ----------------------------------------------------------------------------------

void TranscriptPageState::copyText(const QString &label, const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
    if (m_setup.toasts)
        m_setup.toasts->show(label + u" copied."_qs, false, MacToasts::UndoAction{});
}

void TranscriptPageState::copyMomentLink()
{
    // Read once, so that the link and the toast name the same moment even while the call plays on.
    const double position = m_player->position();
    QGuiApplication::clipboard()->setText(
        TranscriptPage::callMomentLink(m_setup.linkDomain, m_setup.call.id, position));
    if (m_setup.toasts)
        m_setup.toasts->show(u"Link to "_qs + clockText(position) + u" copied."_qs, false, MacToasts::UndoAction{});
}

void TranscriptPageState::callBack() const
{
    const QString number = callBackNumber();
    // Both can be absent: the number when the call allows no call back, the function when the
    // owner has set none.
    if (number.isEmpty() || !m_setup.callBack)
        return;
    m_setup.callBack(number, m_setup.summary.otherName());
}

// Unknown actions are ignored. The recording is checked for here because `downloadRecording` does
// not check itself, whereas copying and downloading the transcript test `isDone` on their own.
void TranscriptPageState::perform(const QString &action)
{
    if (action == u"copyTranscript")
        copyTranscript();
    else if (action == u"downloadTranscript")
        downloadTranscript();
    else if (action == u"downloadRecording" && hasRecording())
        downloadRecording();
    else if (action == u"deleteTranscript" && isDone())
        setConfirmDelete(true);
}

void TranscriptPageState::copyTranscript()
{
    if (!isDone())
        return;
    QGuiApplication::clipboard()->setText(CallTranscript::plainText(shownLines(), speakers()));
    if (m_setup.toasts)
        m_setup.toasts->show(u"Transcript copied."_qs, false, MacToasts::UndoAction{});
}

void TranscriptPageState::downloadTranscript()
{
    if (!isDone())
        return;
    const QString name = TranscriptPage::exportFileName(QuorvelDate::parse(m_setup.call.start_time), m_setup.zone,
                                                        title(), pathSegment(m_setup.call.id));
    // The saved file ends with a newline, which the copied text does not get.
    m_setup.downloads.save((CallTranscript::plainText(shownLines(), speakers()) + u'\n').toUtf8(), name,
                           m_setup.toasts);
}

void TranscriptPageState::downloadRecording() const
{
    // Not tied to the page: a download under way still saves and says so when the page goes.
    detach(downloadRecordingTask());
}

QCoro::Task<> TranscriptPageState::downloadRecordingTask() const
{
    // Everything used after the wait is copied into the coroutine first, since the page may be
    // gone by then. Code added below the wait must not touch a member.
    const QPointer<QuorvelSession> session = m_setup.session;
    const QPointer<MacToasts> toasts = m_setup.toasts;
    const QString callId = m_setup.call.id;
    const DownloadsFolder downloads = m_setup.downloads;
    if (!session)
        co_return;
    FetchedAudio audio;
    try {
        audio = co_await fetchRecording(session, MediaSource::recording(callId), true);
    } catch (...) {
        if (const auto text = userText(std::current_exception()); text && toasts)
            toasts->show(u"Couldn’t download the recording. "_qs + *text, true, MacToasts::UndoAction{});
        co_return;
    }
    downloads.save(audio.bytes, DownloadsFolder::recordingFileName(audio, callId), toasts);
}

void TranscriptPageState::requestTranscript()
{
    detach(requestTranscriptTask());
}

QCoro::Task<> TranscriptPageState::requestTranscriptTask()
{
    QPointer self(this);
    QPointer<QuorvelSession> session = m_setup.session;
    if (!session)
        co_return;
    m_requesting = true;
    Q_EMIT requestingChanged();
    try {
        auto answer =
            co_await session->request<std::optional<CallTranscript>>(transcriptPath(m_setup.call.id), u"POST"_qs);
        if (!self)
            co_return;
        // Taken after the wait and just before the replacement, so it compares with the state as
        // it stands now, including what a poll may have changed meanwhile.
        const bool wasPending = pending();
        setTranscript(std::move(answer));
        // Usually the request turns "no transcript" into a queued one. The reload then finds it
        // still pending and starts the timer, which sets the polling going.
        if (pending() != wasPending)
            reload();
    } catch (...) {
        if (!self)
            co_return;
        if (const auto text = userText(std::current_exception()); text && m_setup.toasts)
            m_setup.toasts->show(*text, true, MacToasts::UndoAction{});
    }
    // Reached after success and failure alike, so the flag does not stay set while the page lives.
    m_requesting = false;
    Q_EMIT requestingChanged();
}

void TranscriptPageState::deleteTranscript() const
{
    // Runs to its end when the page goes: the owner is told, and the toast shows.
    detach(deleteTranscriptTask());
}

QCoro::Task<> TranscriptPageState::deleteTranscriptTask() const
{
    // Session, toasts and callback are copied for the same reason as in `downloadRecordingTask`;
    // the path is built before the wait.
    const QPointer<QuorvelSession> session = m_setup.session;
    const QPointer<MacToasts> toasts = m_setup.toasts;
    const auto deleted = m_setup.deleted;
    if (!session)
        co_return;
    try {
        co_await session->authenticated(
            SessionRequest{.path = transcriptPath(m_setup.call.id), .method = u"DELETE"_qs});
    } catch (...) {
        if (const auto text = userText(std::current_exception()); text && toasts)
            toasts->show(u"Couldn’t delete the transcript. "_qs + *text, true, MacToasts::UndoAction{});
        co_return;
    }
    if (toasts)
        toasts->show(u"Transcript deleted."_qs, false, MacToasts::UndoAction{});
    // Comes last because the owner closes the page in response, which can delete this object. The
    // local copy of the function outlives that.
    if (deleted)
        deleted();
}

} // namespace ostrane
