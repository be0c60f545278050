/*
 * Shows the real Calls view in a window against a stub server and works it with clicks, keys and
 * wheel turns, then checks the page's state objects, the items on screen, the requests sent and
 * the files saved. Each test gets a fresh server, session, shell and download folder from init();
 * it adds a transcript route, shows the window and opens the page, through the card or straight
 * from the screen state. The builders at the top make a short transcript that fits the 6-second
 * recording and long ones with holds. Tests that need audible sound depend on a private sound
 * server and leave that part out when it is not running.
 */
#include "CallJsonRecords.h"
#include "calling/mediaroom/files/GstFileEngine.h"
#include "calls/screen/CallsScreenState.h"
#include "playback/engine/AudioFiles.h"
#include "shell/state/MacShell.h"
#include "support/QuietPeriod.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/SoundRecording.h"
#include "support/audio/WavRecording.h"
#include "support/session/SessionFixture.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "transcript/downloads/DownloadsFolder.h"
#include "transcript/page/TranscriptPageState.h"
#include "ui/toasts/MacToasts.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Builds the timed words of a line as [start, end, text], 300 ms long and 320 ms apart. With a
// start of 3600 the second word runs from 3920 to 4220. A word equal to `flagged` gets a fourth
// entry, "r", which marks it as removed; with no flagged word the entries stay at three.
QJsonArray pageWords(qint64 start, const QStringList &words, const QString &flagged = {})
{
    QJsonArray out;
    for (const QString &w : words) {
        QJsonArray word{start, start + 300, w};
        if (w == flagged)
            word.append(u"r"_qs);
        out.append(word);
        start += 320;
    }
    return out;
}

// The text is the words joined by blanks, so a flagged word is still in it in clear. `end` is the
// caller's figure and does not follow from the words' times.
QJsonObject pageLine(int index, qint64 start, qint64 end, int channel, const QStringList &words,
                     const QString &flagged = {})
{
    return QJsonObject{{u"index"_qs, index},
                       {u"start_ms"_qs, start},
                       {u"end_ms"_qs, end},
                       {u"channel"_qs, channel},
                       {u"kind"_qs, u"speech"_qs},
                       {u"text"_qs, words.join(u' ')},
                       {u"words"_qs, pageWords(start, words, flagged)}};
}

/// A done transcript of the 6-second recording: Ann (the caller) and the front desk, a hold,
/// a removed card number, and an analysis with a follow-up, a detail and keywords.
QJsonObject pageTranscript()
{
    // The same moment, the start of the front desk's line, serves as evidence for the summary, the
    // follow-up and the detail.
    const QJsonObject moment{{u"line"_qs, 2}, {u"start_ms"_qs, 3600}, {u"end_ms"_qs, 4000}, {u"channel"_qs, 1}};
    // The metrics agree with the segments: channel 0 talks 1.5 + 0.9 = 2.4 s, channel 1 talks 1.4
    // s, the hold lasts 2 s and the gap after it 0.1 s. Change them together.
    return QJsonObject{{u"state"_qs, u"done"_qs},
                       {u"analysis_state"_qs, u"done"_qs},
                       {u"channel_roles"_qs, QJsonObject{{u"0"_qs, u"external"_qs}, {u"1"_qs, u"business"_qs}}},
                       {u"channels"_qs,
                        QJsonObject{{u"0"_qs, QJsonObject{{u"language"_qs, u"eng"_qs}}},
                                    {u"1"_qs, QJsonObject{{u"language"_qs, u"eng"_qs}}}}},
                       {u"segments"_qs,
                        QJsonArray{pageLine(0, 0, 1500, 0, {u"Hi,"_qs, u"I"_qs, u"need"_qs, u"a"_qs, u"quote"_qs}),
                                   QJsonObject{{u"index"_qs, 1},
                                               {u"start_ms"_qs, 1500},
                                               {u"end_ms"_qs, 3500},
                                               {u"channel"_qs, 1},
                                               {u"kind"_qs, u"event"_qs},
                                               {u"text"_qs, u"[on-hold music]"_qs}},
                                   pageLine(2, 3600, 5000, 1, {u"Your"_qs, u"quote"_qs, u"comes"_qs, u"Friday."_qs}),
                                   pageLine(3, 5000, 5900, 0, {u"Card"_qs, u"4111"_qs, u"thanks"_qs}, u"4111"_qs)}},
                       {u"metrics"_qs,
                        QJsonObject{{u"talk_seconds"_qs, QJsonObject{{u"0"_qs, 2.4}, {u"1"_qs, 1.4}}},
                                    {u"overlap_count"_qs, 0},
                                    {u"longest_pause_seconds"_qs, 0.1},
                                    {u"hold_seconds"_qs, 2}}},
                       {u"analysis"_qs,
                        QJsonObject{{u"title"_qs, u"Quote for new service"_qs},
                                    {u"category"_qs, u"new_inquiry"_qs},
                                    {u"customer_sentiment"_qs, QJsonObject{{u"value"_qs, u"positive"_qs}}},
                                    {u"summary"_qs,
                                     QJsonArray{QJsonObject{{u"text"_qs, u"Ann asked for a quote."_qs},
                                                            {u"evidence"_qs, QJsonArray{moment}}}}},
                                    {u"follow_up"_qs,
                                     QJsonObject{{u"status"_qs, u"needed"_qs},
                                                 {u"reason"_qs, u"Send the quote"_qs},
                                                 {u"basis"_qs, u"commitment"_qs},
                                                 {u"evidence"_qs, QJsonArray{moment}}}},
                                    {u"details"_qs,
                                     QJsonArray{QJsonObject{{u"kind"_qs, u"phone"_qs},
                                                            {u"value"_qs, u"+1 480 555 0123"_qs},
                                                            {u"evidence"_qs, QJsonArray{moment}}}}},
                                    {u"keywords"_qs, QJsonArray{u"quote"_qs, u"Friday"_qs}}}}};
}

/// A call of `seconds` with two voices taking turns every 12 s (each line 10 s, five words, the
/// third word of every fourth line heard with low confidence) and hold music over `holds`
/// (start and end in seconds).
using Holds = QList<QPair<int, int>>;

// Walks the call in slots of 12 s; a slot that touches a hold gives no spoken line. The index
// rises with each segment made, not with each slot, so it stays equal to the segment's place in
// the array.
QJsonObject longTranscript(int seconds, const Holds &holds)
{
    QJsonArray segments;
    int index = 0;
    for (int t = 0; t + 10 <= seconds; t += 12) {
        // A slot touches a hold when it ends after the hold's start and begins before its end. For
        // 600 to 900 the slots from 600 to 888 are dropped; the one at 588 ends exactly at 600 and
        // stays.
        const auto hold = std::find_if(holds.begin(), holds.end(),
                                       [t](const QPair<int, int> &h) { return t + 12 > h.first && t < h.second; });
        if (hold != holds.end()) {
            // A hold covers many slots but must appear once: just one slot both reaches past its
            // start and begins no later than it. For 200 to 202 that is the slot at 192.
            if (t <= hold->first)
                segments.append(QJsonObject{{u"index"_qs, index++},
                                            {u"start_ms"_qs, qint64(hold->first) * 1000},
                                            {u"end_ms"_qs, qint64(hold->second) * 1000},
                                            {u"channel"_qs, 1},
                                            {u"kind"_qs, u"event"_qs},
                                            {u"text"_qs, u"[on-hold music]"_qs}});
            continue;
        }
        const QStringList words{u"Line"_qs, QString::number(index), u"about"_qs, u"the"_qs, u"order."_qs};
        // Even indexes speak on channel 0, the caller, and odd ones on channel 1, the business.
        QJsonObject line = pageLine(index, qint64(t) * 1000, qint64(t) * 1000 + 10000, index % 2, words);
        if (index % 4 == 0) {
            // JSON arrays are copied when read, so the changed word goes back into the list and
            // the list back into the line.
            QJsonArray timed = line.value(u"words"_qs).toArray();
            QJsonArray unsure = timed[2].toArray();
            unsure.append(u"l"_qs);
            timed[2] = unsure;
            line.insert(u"words"_qs, timed);
        }
        segments.append(line);
        ++index;
    }
    // Takes the roles, languages and metrics from the short transcript; the metrics therefore do
    // not describe this longer call. The analysis goes, and its state says it was skipped.
    QJsonObject transcript = pageTranscript();
    transcript.insert(u"segments"_qs, segments);
    transcript.remove(u"analysis"_qs);
    transcript.insert(u"analysis_state"_qs, u"skipped"_qs);
    return transcript;
}

} // namespace

/// The page of one call opened from the Calls screen against the stand-in, which serves a WAV
/// recording made here: the card opens it, it plays at another speed, finds words and steps
/// through them, copies a moment link and downloads the recording and the transcript; both
/// layouts are photographed to /tmp/shots. Also the download folder's naming rules.
class TestTranscriptPageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, and init() and cleanup() around each test function and each of its
    // data rows.
    void initTestCase();
    void init();
    void cleanup();
    void readsPlaysFindsAndDownloads();
    void refusedAndQueued();
    void downloadNames_data();
    void downloadNames();
    void savesWithoutOverwriting();
    void headerKeepsItsItemsApart_data();
    void headerKeepsItsItemsApart();
    void scrollingShowsTheStretchInView();
    void lanesMarkTimeAndHolds_data();
    void lanesMarkTimeAndHolds();
    void linesPlayFromAssistiveTechnology();
    void narrowSheetGivesWayToThePage();
    void keepsItsWidthThroughAWindowResize();
    void smallWindowReadsLinesBesideThePlayer_data();
    void smallWindowReadsLinesBesideThePlayer();
    void searchCallsClosesThePage();
    void openingThePageStopsThePanesRecording();
    void findKeepsWholeCharacters_data();
    void findKeepsWholeCharacters();

private:
    void show(int width, int height = 820);
    void openPage();
    /// Serves `transcript` for a call `seconds` long and opens its page straight from the screen.
    TranscriptPageState *openLongCall(const QJsonObject &transcript, int seconds, QSize size);
    // The screen state is made by the view, so this needs show() first. It gives null while no
    // page is open.
    TranscriptPageState *page() const { return m_view.window()->findChild<CallsScreenState *>()->reading(); }
    QQuickItem *shown(const QString &objectName) const { return m_view.shown(objectName); }
    void click(QQuickItem *item) { m_view.click(item); }
    void click(const QString &objectName) { click(shown(objectName)); }
    void shoot(const QString &name, bool dark = false) { m_view.shoot(u"/tmp/shots/"_qs + name + u".png"_qs, dark); }

    // Lives for the whole run, while init() builds the other objects anew for each test.
    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<QTemporaryDir> m_downloads;
    // Declared last and so destroyed first, ahead of the objects its view is bound to.
    ViewWindow m_view;
};

void TestTranscriptPageView::initTestCase()
{
    // Recordings play on the media module's engine, linked in.
    AudioFiles::use(GstFileEngine::shared());
    m_sound = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    // Without a sound server the run goes on; tests that listen or play ask isRunning()
    // themselves.
    if (m_sound->isRunning()) {
        m_sound->addSpeaker(u"desk"_qs, u"Desk speaker"_qs);
        m_sound->setDefaultSpeaker(u"desk"_qs);
    }
}

// The routes stand before the sign-in and before a window is shown, so the first requests already
// find their answers. The transcript's route is left to each test.
void TestTranscriptPageView::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_shell = std::make_unique<MacShell>();
    m_shell->setSection(MacShell::Section::calls);
    m_toasts = std::make_unique<MacToasts>();
    m_downloads = std::make_unique<QTemporaryDir>();
    StubApiServer &server = m_fixture->server;
    // The call reached the front desk's extension: that names the business side of its transcript.
    server.route(
        "GET", u"call-history/options"_qs,
        StubResponse::data(QJsonObject{
            {u"timezone"_qs, u"UTC"_qs},
            {u"extensions"_qs, QJsonArray{QJsonObject{{u"number"_qs, u"205"_qs}, {u"name"_qs, u"Front desk"_qs}}}}}));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history/counts"_qs, countsJson(1));
    // Six seconds, the length of the WAV below and of the short transcript. A change here has to
    // be made in all three.
    QJsonObject call = callJson(u"c3"_qs, u"+14805550123"_qs, 50, 6, u"ANN LEE"_qs);
    call.insert(u"has_recording"_qs, true);
    call.insert(u"to"_qs, QJsonObject{{u"number"_qs, u"205"_qs}, {u"voicemail_box"_qs, false}});
    server.route("GET", u"call-history"_qs, pageJson({call}, 1, 1, 1));
    // The link is made when asked for, from the server's own address. Its file name decodes to
    // "../../.Call c3.wav", which the download must reduce to "Call c3.wav".
    server.route("POST", u"call-history/c3/recording-link"_qs, [&server](const RecordedRequest &) {
        return StubResponse::data(QJsonObject{
            {u"url"_qs, server.baseUrl().toString() + u"/media/c3.wav?filename=..%2F..%2F.Call%20c3.wav"_qs}});
    });
    // Two channels of a steady tone, the first at 0.7 and the second at 0.3, so the player has
    // sound to measure on both.
    server.route("GET", u"media/c3.wav"_qs,
                 StubResponse{200, {{"Content-Type", "audio/wav"}}, wavRecording(2, 6.0, [](qint64 f, int c) {
                                  return std::sin(double(f) * 0.2) * (c ? 0.3 : 0.7);
                              })});
    m_fixture->signIn(u"tok"_qs);
    QDir().mkpath(u"/tmp/shots"_qs);
}

// The window goes first, since its view uses the toasts, the shell and the session. Warnings are
// collected after all of them are gone, so one raised while closing fails the test as well.
void TestTranscriptPageView::cleanup()
{
    m_view.close();
    m_toasts.reset();
    m_shell.reset();
    m_fixture.reset();
    const QString warning = m_view.takeWarning();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

void TestTranscriptPageView::show(int width, int height)
{
    m_view.showInWindow(u"Ostrane.Calls"_qs,
                        u"MacCallsView { anchors.fill: parent; session: win.session; shell: win.shell;"
                        " coordinator: null; toasts: win.toasts }"_qs,
                        screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), QSize(width, height)));
    // Downloads go to this test's temporary folder instead of the user's own.
    m_view.window()->findChild<CallsScreenState *>()->setDownloadsFolder(m_downloads->path());
}

// Needs a route with a finished transcript, or the card never offers the page. A failed wait
// leaves just this helper, not the calling test, so callers check the page themselves.
void TestTranscriptPageView::openPage()
{
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"callRow"_qs), 5000);
    click(u"callRow"_qs);
    QTRY_VERIFY(shown(u"openTranscript"_qs));
    shoot(u"transcript-card"_qs);
    click(u"openTranscript"_qs);
    QTRY_VERIFY(shown(u"callPage"_qs));
}

void TestTranscriptPageView::readsPlaysFindsAndDownloads()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    show(1320);
    openPage();
    // The local name hides the method, hence `this->`.
    TranscriptPageState *page = this->page();
    QVERIFY(page);
    // The page's lists, the lines and every rail section, are checked through all that follows:
    // the transcript's arrival, the finds that mark words and the layout change.
    for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{
             page->lines(), page->pins(), page->rail()->claims(), page->rail()->commitments(),
             page->rail()->suggestions(), page->rail()->details(), page->rail()->shares()})
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, page);
    // The testers made above are children of the page and go with it.
    QTRY_VERIFY(page->isDone());
    // Four segments, three of them spoken; the hold is shown as a marker instead of a line.
    QTRY_COMPARE(everyShown(u"transcriptLine"_qs, m_view.window()->contentItem()).size(), 3);
    QVERIFY(page->lines()->rowCount() > 0);
    QVERIFY(page->rail()->details()->rowCount() > 0);
    QVERIFY(shown(u"holdMarker"_qs));
    QVERIFY(shown(u"analysisRail"_qs));
    // The second part comes from the word flagged "r" in the last line.
    QCOMPARE(page->note(), u"English · card numbers removed"_qs);
    // A finished transcript is read once: no polling.
    QVERIFY(requestsSettled());
    QCOMPARE(server.requestsTo("GET", u"call-history/c3/transcript"_qs).size(), 2); // the card's and the page's

    // Play, then a faster speed.
    if (m_sound->isRunning()) {
        click(u"playCall"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(page->player()->playing(), 5000);
        click(u"speed-1.5×"_qs);
        QCOMPARE(page->player()->rate(), 1.5f);
        // The position has to move on, which shows that sound is really running and not just that
        // the button changed.
        QTRY_VERIFY_WITH_TIMEOUT(page->player()->position() > 0.3, 10000);
        // Both channels of the stereo WAV are measured separately.
        QTRY_COMPARE_WITH_TIMEOUT(page->player()->peakChannels(), 2, 5000);
        shoot(u"transcript-page-playing"_qs);
        click(u"playCall"_qs);
        QVERIFY(!page->player()->playing());
    }

    // Find: two matches of "quote", stepped with Return, wrapping; the player moves to each.
    QQuickItem *find = shown(u"findInCall"_qs);
    QVERIFY(find);
    // The keys below go to the window, which hands them to the item with the focus.
    find->forceActiveFocus();
    for (const char c : QByteArray("quote"))
        QTest::keyClick(m_view.window(), c);
    // The word stands in the caller's first line and in the front desk's answer.
    QTRY_COMPARE(page->find()->matchCountText(), u"2 matches"_qs);
    QTest::keyClick(m_view.window(), Qt::Key_Return);
    QCOMPARE(page->find()->matchCountText(), u"1 of 2"_qs);
    // "quote" is the fifth word from 0 ms: 4 × 320 = 1280 ms. The player goes 0.3 s ahead of it,
    // to 0.98 s, and never below zero.
    QCOMPARE(page->player()->position(), std::max(0.0, 1.28 - 0.3));
    QTest::keyClick(m_view.window(), Qt::Key_Return);
    QCOMPARE(page->find()->matchCountText(), u"2 of 2"_qs);
    // Shift turns the direction round, back to the first match.
    QTest::keyClick(m_view.window(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(page->find()->matchCountText(), u"1 of 2"_qs);
    shoot(u"transcript-page-wide"_qs);
    shoot(u"transcript-page-wide-dark"_qs, true);
    shoot(u"transcript-page-wide-light"_qs);

    // A moment link at the player's position.
    page->player()->seek(3.7);
    click(u"copyMomentLink"_qs);
    // The link carries whole seconds, rounded down: 3.7 becomes t=3, and the toast says 0:03.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"https://ostrane.app/calls/c3?t=3"_qs);
    QCOMPARE(m_toasts->message(), u"Link to 0:03 copied."_qs);

    // The recording: its link's name reduced to a safe one, then the next free name.
    click(u"downloadRecordingButton"_qs);
    QTRY_COMPARE(m_toasts->message(), u"Saved Call c3.wav to Downloads."_qs);
    // The request states its purpose, which sets a download apart from playing.
    QCOMPARE(server.requestsTo("POST", u"call-history/c3/recording-link"_qs).last().body,
             QByteArray(R"({"purpose":"download"})"));
    click(u"downloadRecordingButton"_qs);
    // The same name is taken now, so a number goes in before the suffix.
    QTRY_COMPARE(m_toasts->message(), u"Saved Call c3 2.wav to Downloads."_qs);
    QFile saved(m_downloads->filePath(u"Call c3.wav"_qs));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith("RIFF"));
    // A link without a name or a type, to a WAV sent as plain bytes: saved as the WAV it is.
    server.replaceRoute("POST", u"call-history/c3/recording-link"_qs, [&server](const RecordedRequest &) {
        return StubResponse::data(QJsonObject{{u"url"_qs, server.baseUrl().toString() + u"/media/c3"_qs}});
    });
    server.route("GET", u"media/c3"_qs,
                 StubResponse{200,
                              {{"Content-Type", "application/octet-stream"}},
                              wavRecording(1, 0.5, [](qint64, int) { return 0.0; })});
    click(u"downloadRecordingButton"_qs);
    // The name is built from the call's id, and its suffix from the file's first bytes, as neither
    // link nor content type gives one.
    QTRY_COMPARE(m_toasts->message(), u"Saved recording-c3.wav to Downloads."_qs);
    QFile unnamed(m_downloads->filePath(u"recording-c3.wav"_qs));
    QVERIFY(unnamed.open(QIODevice::ReadOnly));
    QVERIFY(unnamed.readAll().startsWith("RIFF"));

    // The transcript as text, ending with a line feed.
    page->perform(u"downloadTranscript"_qs);
    // No waiting here: the text is made from the transcript already loaded and saved before
    // perform() returns.
    QCOMPARE(m_toasts->message(), u"Saved transcript-2030-01-01-ann-lee.txt to Downloads."_qs);
    QFile text(m_downloads->filePath(u"transcript-2030-01-01-ann-lee.txt"_qs));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // Times are cut to whole seconds, 1500 ms to 0:01 and 3600 ms to 0:03. The hold is given with
    // its length, and the flagged number is replaced by words, so the digits never reach the file.
    QCOMPARE(text.readAll(),
             QByteArray("[0:00] Ann Lee: Hi, I need a quote\n[0:01] On hold · 0:02\n"
                        "[0:03] Front desk: Your quote comes Friday.\n"
                        "[0:05] Ann Lee: Card Card details removed thanks\n"));

    // The narrow layout: tabs instead of the rail (the split, inside the page's 24-point margins,
    // is narrow below 900).
    m_view.window()->setWidth(900);
    QTRY_VERIFY(shown(u"callPageTab-summary"_qs));
    shoot(u"transcript-page-narrow"_qs);
    click(u"callPageTab-summary"_qs);
    QTRY_VERIFY(shown(u"analysisRail"_qs));
    shoot(u"transcript-page-narrow-summary"_qs);

    // Leaving the page stops the player and deletes its private file.
    const QString file = page->player()->filePath();
    click(u"callPageBack"_qs);
    QTRY_VERIFY(!shown(u"callPage"_qs));
    // An empty path is accepted only without a sound server, where nothing was played.
    QTRY_VERIFY(!file.isEmpty() || !m_sound->isRunning());
    if (!file.isEmpty())
        QTRY_VERIFY(!QFileInfo::exists(QFileInfo(file).absolutePath()));
}

// Takes the page through two answers without a transcript: first queued, which must be polled
// while the page is open and no longer, then refused by the server.
void TestTranscriptPageView::refusedAndQueued()
{
    StubApiServer &server = m_fixture->server;
    // The card offers the page once it has a transcript; the page then finds it transcribed anew.
    server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    show(1320);
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"callRow"_qs), 5000);
    click(u"callRow"_qs);
    QTRY_VERIFY(shown(u"openTranscript"_qs));
    QJsonObject queued{{u"state"_qs, u"queued"_qs}};
    server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(queued));
    click(u"openTranscript"_qs);
    QTRY_VERIFY(shown(u"callPage"_qs));
    TranscriptPageState *page = this->page();
    QVERIFY(page);
    // The queued answer has a state and nothing else, so the page shows a status text in place of
    // lines.
    QTRY_COMPARE(page->statusText(), u"Transcribing this call…"_qs);
    // Pending: asked again at once, then every 4 s; closing the page ends the polling.
    QTRY_VERIFY_WITH_TIMEOUT(server.requestsTo("GET", u"call-history/c3/transcript"_qs).size() >= 4, 6000);
    click(u"callPageBack"_qs);
    QTRY_VERIFY(!shown(u"callPage"_qs));
    // Counted after the page has gone, so requests it made while open do not weigh on the limit
    // below.
    const qsizetype asked = server.requestsTo("GET", u"call-history/c3/transcript"_qs).size();
    // The card of the pane still polls; the page must not: at most the card's one read per 4 s.
    quietPeriod(4500); // past one poll interval: only the card asks in that time
    QVERIFY(server.requestsTo("GET", u"call-history/c3/transcript"_qs).size() <= asked + 1);

    // A refusal is a state of its own: the page opens and reports it through refused().
    server.route("GET", u"call-history/c3/transcript"_qs,
                 StubResponse::json(403,
                                    QJsonObject{{u"error"_qs,
                                                 QJsonObject{{u"code"_qs, u"listening_not_allowed"_qs},
                                                             {u"message"_qs, u"No."_qs}}}}));
    QTRY_VERIFY(shown(u"openTranscript"_qs));
    click(u"openTranscript"_qs);
    // Waits for the page before asking it anything, since reading() is null until it opens.
    QTRY_VERIFY(m_view.window()->findChild<CallsScreenState *>()->reading());
    QTRY_VERIFY(m_view.window()->findChild<CallsScreenState *>()->reading()->refused());
    shoot(u"transcript-page-refused"_qs);
}

// Each row gives a link, a content type and the first bytes, and the file name they must lead to.
// The bytes count most, then what the content type or the link says, and mp3 is the last resort.
void TestTranscriptPageView::downloadNames_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    // The length is given because the literal holds zero bytes; without it the array would end at
    // the first one.
    const QByteArray wav = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
    const QByteArray mp3 = QByteArray("ID3\x04\0\0\0\0\0\0", 10);
    // The call's id here is "c/9". Its slash is percent-encoded, so it cannot turn into a folder.
    QTest::newRow("no name, a WAV") << u"https://m.test/r/abc?sig=1"_qs << QByteArray("audio/wav") << wav
                                    << u"recording-c%2F9.wav"_qs;
    // The bytes win over the link's .mp3, and the content type says nothing of use.
    QTest::newRow("no name, a WAV sent as bytes")
        << u"https://m.test/r/abc.mp3"_qs << QByteArray("application/octet-stream") << wav << u"recording-c%2F9.wav"_qs;
    // One unknown byte tells nothing, so the content type decides, with its codecs part left
    // aside.
    QTest::newRow("no name, only the content type")
        << u"https://m.test/r/abc"_qs << QByteArray("audio/ogg; codecs=opus") << QByteArray("?")
        << u"recording-c%2F9.ogg"_qs;
    QTest::newRow("no name, only the link's type")
        << u"https://m.test/r/abc.wav"_qs << QByteArray() << QByteArray() << u"recording-c%2F9.wav"_qs;
    QTest::newRow("nothing tells") << u"https://m.test/r/abc"_qs << QByteArray() << QByteArray()
                                   << u"recording-c%2F9.mp3"_qs;
    QTest::newRow("plain") << u"https://m.test/r?filename=call.wav"_qs << QByteArray("audio/wav") << wav
                           << u"call.wav"_qs;
    // Name and content type both say MP3 but the bytes are a WAV: the audio suffix is replaced,
    // not added to.
    QTest::newRow("a name of another type")
        << u"https://m.test/r?filename=call.mp3"_qs << QByteArray("audio/mpeg") << wav << u"call.wav"_qs;
    QTest::newRow("an MP3") << u"https://m.test/r?filename=call"_qs << QByteArray() << mp3 << u"call.mp3"_qs;
    // The encoded slashes are decoded first, then just the last part of the path is kept.
    QTest::newRow("folders dropped") << u"https://m.test/r?filename=..%2F..%2Fetc%2Fcall.mp3"_qs << QByteArray()
                                     << QByteArray() << u"call.mp3"_qs;
    // Without its leading dots the file is not a hidden one.
    QTest::newRow("leading dots") << u"https://m.test/r?filename=...hidden.opus"_qs << QByteArray() << QByteArray()
                                  << u"hidden.opus"_qs;
    // Nothing is left of this name once its dots are gone, so the name made from the call's id
    // takes its place.
    QTest::newRow("dots only") << u"https://m.test/r?filename=.."_qs << QByteArray() << wav
                               << u"recording-c%2F9.wav"_qs;
    // "sh" is no audio suffix, so the audio one is added after it and the file cannot pass for a
    // script.
    QTest::newRow("not audio keeps the link's type")
        << u"https://m.test/r/a.wav?filename=run.sh"_qs << QByteArray() << QByteArray() << u"run.sh.wav"_qs;
    // %5C is a backslash, which separates folders here just as a slash does.
    QTest::newRow("backslashes") << u"https://m.test/r?filename=C:%5Cx%5Cy.mp3"_qs << QByteArray() << QByteArray()
                                 << u"y.mp3"_qs;
    // U+202E would show "vaw.exe.wav" as "vaw.exe.wav" read backwards: a program's name.
    QTest::newRow("right-to-left override")
        << u"https://m.test/r?filename=%E2%80%AEvaw.exe.wav"_qs << QByteArray("audio/wav") << wav << u"vaw.exe.wav"_qs;
    // The two isolate marks and the bell vanish, while the tab becomes a blank: "ab c".
    QTest::newRow("isolates, a bell and a tab")
        << u"https://m.test/r?filename=%E2%81%A7a%07b%09c%E2%81%A9.wav"_qs << QByteArray() << wav << u"ab c.wav"_qs;
}

void TestTranscriptPageView::downloadNames()
{
    QFETCH(QString, link);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    // The name is worked out from the three values and the id alone; no folder or window takes
    // part.
    QCOMPARE(DownloadsFolder::recordingFileName({bytes, QUrl(link), contentType}, u"c/9"_qs), name);
}

void TestTranscriptPageView::savesWithoutOverwriting()
{
    MacToasts toasts;
    const DownloadsFolder folder(m_downloads->path());
    // save() returns the path it wrote. A name without a suffix gets its number at the end.
    QCOMPARE(QFileInfo(folder.save("a", u"notes"_qs, &toasts)).fileName(), u"notes"_qs);
    QCOMPARE(QFileInfo(folder.save("b", u"notes"_qs, &toasts)).fileName(), u"notes 2"_qs);
    QCOMPARE(toasts.message(), u"Saved notes 2 to Downloads."_qs);
    // The first file must still hold its own byte after the second save.
    QFile first(m_downloads->filePath(u"notes"_qs));
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("a"));

    // A folder that is not there is not created: the save returns an empty path and the toast
    // turns into an error.
    const DownloadsFolder missing(m_downloads->filePath(u"gone"_qs));
    QVERIFY(missing.save("a", u"x.txt"_qs, &toasts).isEmpty());
    QCOMPARE(toasts.message(), u"Couldn’t save x.txt. There is no Downloads folder."_qs);
    QVERIFY(toasts.isError());
}

// Returns null if the page did not open, so each caller checks the result before using it. The
// transcript must be a finished one, as this waits for lines to show.
TranscriptPageState *TestTranscriptPageView::openLongCall(const QJsonObject &transcript, int seconds, QSize size)
{
    StubApiServer &server = m_fixture->server;
    QJsonObject call = callJson(u"c3"_qs, u"+14805550123"_qs, 50, seconds, u"ANN LEE"_qs);
    call.insert(u"has_recording"_qs, true);
    call.insert(u"to"_qs, QJsonObject{{u"number"_qs, u"205"_qs}, {u"voicemail_box"_qs, false}});
    // init() already gave the list a 6-second call; this puts one of the wanted length in its
    // place, before the window asks.
    server.replaceRoute("GET", u"call-history"_qs, pageJson({call}, 1, 1, 1));
    server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(transcript));
    show(size.width(), size.height());
    auto *screen = m_view.window()->findChild<CallsScreenState *>();
    // On failure the macro returns without a value, which a function with a result does not allow,
    // so it runs inside a lambda. The failure is recorded and this function goes on.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(shown(u"callRow"_qs), 5000); }();
    // Selects and opens through the state, so the test does not depend on the card being in sight
    // at this window size.
    screen->select(u"c3"_qs);
    screen->openTranscript();
    TranscriptPageState *page = screen->reading();
    if (page)
        [&] { QTRY_VERIFY(page->isDone() && shown(u"transcriptLine"_qs)); }();
    return page;
}

void TestTranscriptPageView::headerKeepsItsItemsApart_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("shots");
    QTest::newRow("default window") << QSize(1180, 760) << u"transcript-40min-1180"_qs;
    QTest::newRow("large window") << QSize(1600, 1000) << u"transcript-40min-1600"_qs;
    QTest::newRow("small window: tabs") << QSize(820, 560) << u"transcript-40min-820"_qs;
}

void TestTranscriptPageView::headerKeepsItsItemsApart()
{
    QFETCH(QSize, size);
    QFETCH(QString, shots);
    QJsonObject transcript = longTranscript(2400, {{600, 900}, {1500, 1530}});
    QJsonArray segments = transcript.value(u"segments"_qs).toArray();
    // The index equals the number of segments so far, as in longTranscript(). The flagged word
    // brings the second half of the note, so the header is checked with the longer text.
    segments.append(pageLine(int(segments.size()), 2390000, 2399000, 0, {u"Card"_qs, u"4111"_qs}, u"4111"_qs));
    transcript.insert(u"segments"_qs, segments);
    TranscriptPageState *page = openLongCall(transcript, 2400, size);
    QVERIFY(page);
    QCOMPARE(page->note(), u"English · card numbers removed"_qs);

    // Left to right, apart and inside the row: the title (or the tabs), the note, find, layout.
    const bool tabbed = size.width() < 900 + 48;
    // The split turns narrow below 900 and the page adds 24 at each side, so the limit is 948: a
    // window of 820 has tabs first, one of 1180 the heading.
    QList<QQuickItem *> items;
    for (const QString &name : {tabbed ? u"pageTabs"_qs : u"transcriptHeading"_qs, u"transcriptNote"_qs,
                                u"findCapsule"_qs, u"transcriptLayout"_qs}) {
        QQuickItem *item = shown(name);
        QVERIFY2(item, qPrintable(name));
        items.append(item);
    }
    QQuickItem *header = shown(u"transcriptHeader"_qs);
    // The row keeps this height in all three window sizes, with tabs as with a heading.
    QCOMPARE(header->height(), 52.0);
    // Why the items are not apart and in the row; empty when they are.
    const auto misplaced = [&] {
        // Everything is measured in scene coordinates, since the items may have different parents.
        const QRectF row = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
        QRectF before;
        for (QQuickItem *item : std::as_const(items)) {
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // An item without width counts as misplaced, so one squeezed to nothing does not pass.
            if (rect.width() <= 0 || !row.contains(rect))
                return item->objectName() + u" outside the row"_qs;
            // The first item has no neighbour to its left. After that a gap of 9.5 is the least:
            // if one item ends at 300, the next may start at 309.5.
            if (!before.isNull() && rect.left() < before.right() + 9.5)
                return item->objectName() + u" at "_qs + QString::number(rect.left()) + u" after "_qs
                    + QString::number(before.right());
            before = rect;
        }
        return QString();
    };
    // Tried again while the layout settles; on failure the comparison prints which item is wrong
    // and where.
    QTRY_COMPARE_WITH_TIMEOUT(misplaced(), QString(), 1000);
    // The second in the list above. It must stand in full, neither cut off nor narrower than its
    // text.
    QQuickItem *note = items[1];
    QVERIFY(!note->property("truncated").toBool());
    QVERIFY(note->width() >= note->implicitWidth());

    if (!shots.isEmpty()) {
        shoot(shots);
        shoot(shots + u"-dark"_qs, true);
    }
}

void TestTranscriptPageView::scrollingShowsTheStretchInView()
{
    TranscriptPageState *page = openLongCall(longTranscript(2400, {{600, 900}}), 2400, QSize(1180, 760));
    QVERIFY(page);
    // Shown from the top: the stretch begins with the first line, but while the lines follow
    // playback the lanes do not show it.
    QTRY_VERIFY(page->view());
    QCOMPARE(page->view()->startMs, 0);
    // More than the first 10-second line is in view, but far less than the 40 minutes.
    const qint64 firstEnd = page->view()->endMs;
    QVERIFY(firstEnd > 10000 && firstEnd < 300000);
    QVERIFY(!shown(u"inView"_qs));

    // A horizontal wheel leaves the following alone.
    QQuickItem *lines = shown(u"transcriptLines"_qs);
    // The middle of the list, so the wheel reaches the lines and not the page around them.
    const QPointF over = lines->mapToScene(QPointF(lines->width() / 2, lines->height() / 2));
    // Turns of a mouse wheel, 50 ms apart (the list's speed comes from their times).
    ulong when = 1000;
    // An angle of 120 is one notch. The time rises by 50 with each event, across calls too, so the
    // turns never seem simultaneous.
    const auto wheel = [&](QPoint angle) {
        QWheelEvent event(over, over, {}, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(when += 50);
        QGuiApplication::sendEvent(m_view.window(), &event);
    };
    wheel({-120, 0});
    QVERIFY(page->follow());

    // Wheeling down stops the following and moves the stretch on; the lanes box it.
    for (int i = 0; i < 8; ++i)
        wheel({0, -120});
    QVERIFY(!page->follow());
    QTRY_VERIFY(page->view()->startMs > 0);
    QTRY_VERIFY(shown(u"inView"_qs));
    // Settled: the stretch is what the list shows, and the box stands over it.
    QTest::qWait(400);
    // A copy, so the checks below compare against one fixed stretch.
    const TranscriptPage::HoldSpan stretch = *page->view();
    QVERIFY(stretch.endMs > stretch.startMs);
    QQuickItem *box = shown(u"inView"_qs);
    QQuickItem *area = shown(u"lanesArea"_qs);
    // The box starts at the stretch's share of the call: one beginning at 120 s of 2400 stands at
    // 5 % of the width.
    QTRY_COMPARE(box->x(), stretch.startMs / 1000.0 / 2400.0 * area->width());
    QVERIFY(shown(u"backToPlayback"_qs));
    shoot(u"transcript-40min-in-view"_qs);

    // Back to playback: following again, no box.
    click(u"backToPlayback"_qs);
    // The following is back as soon as the click returns; the box goes a little later.
    QVERIFY(page->follow());
    QTRY_VERIFY(!shown(u"inView"_qs));
}

void TestTranscriptPageView::lanesMarkTimeAndHolds_data()
{
    // Both rows expect nine ticks, with a step that suits the length: 5 minutes for 40 minutes, 30
    // s for 4 minutes. In the long call the 300 s hold takes 12.5 % of the width and is labelled,
    // the 30 s one 1.25 % and is not.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<Holds>("holds");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("labels");
    // A hold wider than 9 % of the lanes carries its length; a narrower one none.
    QTest::newRow("40 minutes") << 2400 << Holds{{600, 900}, {1500, 1530}}
                                << QStringList{u"0:00"_qs,  u"5:00"_qs,  u"10:00"_qs, u"15:00"_qs, u"20:00"_qs,
                                               u"25:00"_qs, u"30:00"_qs, u"35:00"_qs, u"40:00"_qs}
                                << QStringList{u"On hold · 5:00"_qs};
    // The same 30 s is 12.5 % of this shorter call and gets its label; the 2 s hold is below 1 %.
    QTest::newRow("4 minutes") << 240 << Holds{{60, 90}, {200, 202}}
                               << QStringList{u"0:00"_qs, u"0:30"_qs, u"1:00"_qs, u"1:30"_qs, u"2:00"_qs,
                                              u"2:30"_qs, u"3:00"_qs, u"3:30"_qs, u"4:00"_qs}
                               << QStringList{u"On hold · 0:30"_qs};
}

void TestTranscriptPageView::lanesMarkTimeAndHolds()
{
    QFETCH(int, seconds);
    QFETCH(Holds, holds);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, labels);
    TranscriptPageState *page = openLongCall(longTranscript(seconds, holds), seconds, QSize(1180, 760));
    QVERIFY(page);
    QQuickItem *area = shown(u"lanesArea"_qs);
    QVERIFY(area);

    QStringList shownTicks;
    for (QQuickItem *tick : everyShown(u"axisTick"_qs, m_view.window()->contentItem()))
        shownTicks.append(tick->property("text").toString());
    QCOMPARE(shownTicks, ticks);
    // Compared by position below, so the stretches must come in the order of the holds.
    QList<QQuickItem *> stretches = everyShown(u"holdStretch"_qs, m_view.window()->contentItem());
    QCOMPARE(stretches.size(), holds.size());
    for (qsizetype i = 0; i < holds.size(); ++i) {
        const qreal start = holds[i].first / double(seconds) * area->width();
        // A hold is never drawn narrower than 0.5 % of the lanes, so a short one can still be
        // seen. The rows here stay above that: 2 s of 240 is 0.83 %.
        const qreal wide = std::max((holds[i].second - holds[i].first) / double(seconds), 0.005) * area->width();
        // Half a point is allowed for rounding.
        QVERIFY(qAbs(stretches[i]->x() - start) < 0.5);
        QVERIFY(qAbs(stretches[i]->width() - wide) < 0.5);
    }
    QStringList shownLabels;
    for (QQuickItem *label : everyShown(u"holdLabel"_qs, m_view.window()->contentItem()))
        shownLabels.append(label->property("text").toString());
    QCOMPARE(shownLabels, labels);
    // The lanes as one adjustable position.
    QCOMPARE(QQmlProperty::read(area, u"Accessible.description"_qs, qmlContext(area)).toString(),
             u"0:00 of "_qs + TranscriptPlayer::clockOf(seconds));
}

void TestTranscriptPageView::linesPlayFromAssistiveTechnology()
{
    // Without holds the lines start at 0, 12, 24 s and so on, the two sides in turn.
    TranscriptPageState *page = openLongCall(longTranscript(240, {}), 240, QSize(1180, 760));
    QVERIFY(page);
    QList<QQuickItem *> words = everyShown(u"lineWords"_qs, m_view.window()->contentItem());
    QVERIFY(words.size() > 2);
    QQuickItem *second = words[1];
    // The second line has index 1 and so channel 1, the business side. Its speaker's name comes
    // from the extension the call reached.
    QCOMPARE(QQmlProperty::read(second, u"Accessible.name"_qs, qmlContext(second)).toString(),
             u"Front desk at 0:12"_qs);
    QCOMPARE(QQmlProperty::read(second, u"Accessible.description"_qs, qmlContext(second)).toString(),
             u"Line 1 about the order.\nPlays from here"_qs);
    // Every fourth line has a word heard with low confidence: dotted, with its help text.
    const QList<QQuickItem *> dotted = everyShown(u"unsureUnderline"_qs, words[0]);
    QCOMPARE(dotted.size(), 1);
    // The search is limited to this one line's children, so the mark of the first line is not
    // counted.
    QCOMPARE(everyShown(u"unsureUnderline"_qs, second).size(), 0);
    // The help text is on the item that holds the underline, not on the underline.
    QCOMPARE(dotted[0]->parentItem()->property("help").toString(), u"Low confidence. Check the recording."_qs);

    // The line's default action plays from its start (the player moves there before it loads).
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(second);
    QVERIFY(line);
    // The same name must come out of the accessibility interface a screen reader uses, not just
    // out of the QML property.
    QCOMPARE(line->text(QAccessible::Name), u"Front desk at 0:12"_qs);
    QVERIFY(line->actionInterface());
    line->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(page->player()->position(), 12.0);
}

void TestTranscriptPageView::narrowSheetGivesWayToThePage()
{
    m_fixture->server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    // At this width the call's details are a sheet over the list, not a pane beside it.
    show(820, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"callRow"_qs), 5000);
    click(u"callRow"_qs);
    QTRY_VERIFY(shown(u"openTranscript"_qs));
    auto *screen = m_view.window()->findChild<CallsScreenState *>();
    click(u"openTranscript"_qs);
    QTRY_VERIFY(shown(u"callPage"_qs));
    // The sheet went with the selection: nothing stands over the page.
    QCOMPARE(screen->selectedId(), QString());
    QTRY_VERIFY(!shown(u"transcriptSection"_qs));
    // Going back must lead to the list itself: the selection was cleared, so the sheet does not
    // return.
    click(u"callPageBack"_qs);
    QTRY_VERIFY(!shown(u"callPage"_qs));
    QVERIFY(!shown(u"transcriptSection"_qs));
    QVERIFY(shown(u"callRow"_qs));
}

void TestTranscriptPageView::keepsItsWidthThroughAWindowResize()
{
    m_fixture->server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    show(1320);
    openPage();
    QTRY_VERIFY(page()->isDone());
    // Both items are held through the resizes below, so the layout has to rearrange them and not
    // make new ones.
    QQuickItem *view = shown(u"callPage"_qs);
    QQuickItem *transcript = shown(u"transcriptPanel"_qs);
    // The page's side margins are 24 points each; the rail and the transcript 20 points apart.
    const auto filled = [&] {
        // Looked up on each call, because the rail comes and goes with the width. Without it the
        // transcript alone must fill the page.
        QQuickItem *rail = shown(u"analysisPanel"_qs);
        return transcript->width() + (rail ? rail->width() + 20 : 0) == view->width() - 48;
    };
    QTRY_VERIFY(shown(u"analysisPanel"_qs));
    QTRY_VERIFY(filled());
    // A real resize of the window: at the smallest size the rail goes and the transcript takes
    // its room; back at the wide size the two share the page again.
    m_view.window()->resize(820, 560);
    // The new size arrives by way of the window system, so the page's width is waited for before
    // the panels are measured.
    QTRY_COMPARE(view->width(), 820.0);
    QTRY_VERIFY(!shown(u"analysisPanel"_qs));
    // At 820 the transcript must be exactly 820 - 48 = 772 wide.
    QTRY_VERIFY2(filled(), qPrintable(u"transcript %1 of %2"_qs.arg(transcript->width()).arg(view->width() - 48)));
    shoot(u"transcript-page-smallest"_qs);
    shoot(u"transcript-page-smallest-dark"_qs, true);
    m_view.window()->resize(1180, 760);
    QTRY_COMPARE(view->width(), 1180.0);
    QTRY_VERIFY(shown(u"analysisPanel"_qs));
    // With the rail back the sum is transcript + rail + 20 = 1180 - 48 = 1132.
    QTRY_VERIFY2(filled(),
                 qPrintable(u"transcript %1 and rail %2 of %3"_qs.arg(transcript->width())
                                .arg(shown(u"analysisPanel"_qs)->width())
                                .arg(view->width() - 48)));
    shoot(u"transcript-page-wide"_qs);
    shoot(u"transcript-page-wide-dark"_qs, true);
}

void TestTranscriptPageView::smallWindowReadsLinesBesideThePlayer_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("shots");
    QTest::newRow("smallest window") << QSize(820, 560) << u"transcript-40min-smallest"_qs;
    QTest::newRow("default window") << QSize(1180, 760) << u"transcript-40min-default"_qs;
}

// Checks two things at each size: the player's buttons fit inside their card, and after some wheel
// turns enough lines can be read while the player is still in sight.
void TestTranscriptPageView::smallWindowReadsLinesBesideThePlayer()
{
    QFETCH(QSize, size);
    QFETCH(QString, shots);
    TranscriptPageState *page = openLongCall(longTranscript(2400, {{600, 900}}), 2400, size);
    QVERIFY(page);
    // The visible area in scene coordinates; what lies outside it is scrolled away or cut off.
    const QRectF window{QPointF(), QSizeF(size)};
    // Every control of the player stands inside the recording card.
    const QRectF card = sceneBox(shown(u"recordingCard"_qs));
    for (const QString &name : {u"playCall"_qs, u"back10"_qs, u"forward10"_qs, u"speed-2×"_qs, u"skipHold"_qs,
                                u"downloadRecordingButton"_qs}) {
        QQuickItem *control = shown(name);
        QVERIFY2(control, qPrintable(name));
        const QRectF box = sceneBox(control);
        QVERIFY2(card.contains(box),
                 qPrintable(u"%1 ends at %2, the card at %3"_qs.arg(name).arg(box.right()).arg(card.right())));
    }

    // The wheel over the lines (their lowest part in sight) takes the page down as far as it
    // goes before the lines; then several whole lines show in the transcript's card, and the
    // player's controls are still in sight.
    const auto overLines = [&] {
        // Just the visible part of the list counts, as its lower end may lie below the window.
        const QRectF lines = sceneBox(shown(u"transcriptLines"_qs)).intersected(window);
        return QPointF(lines.center().x(), lines.bottom() - 20);
    };
    QPointF over = overLines();
    ulong when = 1000;
    // `over` is taken by reference, so a new point set later is where the next turns go.
    const auto wheelDown = [&](int notches) {
        for (int i = 0; i < notches; ++i) {
            QWheelEvent event(over, over, {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            event.setTimestamp(when += 50);
            QGuiApplication::sendEvent(m_view.window(), &event);
        }
    };
    QQuickItem *scroller = shown(u"callPageScroll"_qs);
    QVERIFY(scroller);
    const auto atEnd = [scroller] { return scroller->property("atYEnd").toBool(); };
    // At 560 high the page itself has to scroll before the lines do; at 760 this step is left out.
    if (size.height() < 700) {
        // A notch at a time, each one's glide over, until the page has gone as far as it goes.
        for (int notch = 0; notch < 12 && !atEnd(); ++notch) {
            wheelDown(1);
            // Waiting for the glide to end makes sure the loop tests a page at rest and does not
            // turn the wheel once too often.
            QTRY_VERIFY(!scroller->property("moving").toBool());
        }
        // The loop stops after 12 notches at the latest, so a page that never arrives fails here
        // instead of hanging.
        QVERIFY(atEnd());
        QVERIFY(page->follow()); // the page moved, not the lines
    }
    const qreal pageAt = scroller->property("contentY").toReal();
    // The list has moved with the page, so the pointer's place is worked out again.
    over = overLines();
    wheelDown(6);
    QVERIFY(!page->follow()); // the lines took the wheel
    // The turns over the lines went to the list alone: the page has not moved.
    QCOMPARE(scroller->property("contentY").toReal(), pageAt);
    // Counts the lines that lie wholly inside the visible part of the transcript's card; one cut
    // at an edge does not count.
    const auto readable = [&] {
        const QRectF panel = sceneBox(shown(u"transcriptPanel"_qs)).intersected(window);
        qsizetype whole = 0;
        for (QQuickItem *line : everyShown(u"transcriptLine"_qs, m_view.window()->contentItem()))
            whole += panel.contains(sceneBox(line)) ? 1 : 0;
        return whole;
    };
    // Tried again while the list glides to rest. Four whole lines are the least, in the smallest
    // window too.
    QTRY_VERIFY2(readable() >= 4, qPrintable(u"%1 whole lines in sight"_qs.arg(readable())));
    for (const QString &name : {u"playCall"_qs, u"back10"_qs, u"forward10"_qs})
        QVERIFY2(window.contains(sceneBox(shown(name))), qPrintable(name));
    shoot(shots);
    shoot(shots + u"-dark"_qs, true);
}

void TestTranscriptPageView::searchCallsClosesThePage()
{
    m_fixture->server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    show(1320);
    openPage();
    auto *screen = m_view.window()->findChild<CallsScreenState *>();
    QVERIFY(screen->reading());
    // Counted before the search, so that exactly one further request for the list can be asked for
    // below.
    const qsizetype pages = m_fixture->server.requestsTo("GET", u"call-history"_qs).size();
    // Another screen asks for the calls of a caller: the page closes, the list is searched.
    m_shell->showCalls(u"Ann"_qs);
    QTRY_VERIFY(!shown(u"callPage"_qs));
    QCOMPARE(screen->reading(), nullptr);
    QCOMPARE(screen->selectedId(), QString());
    QCOMPARE(screen->search(), u"Ann"_qs);
    // One new read, not one for the closing page and another for the search.
    QTRY_COMPARE(m_fixture->server.requestsTo("GET", u"call-history"_qs).size(), pages + 1);
    QVERIFY(m_fixture->server.requestsTo("GET", u"call-history"_qs).last().query.contains(u"q=Ann"_qs));
}

// In the wide layout the call's pane stays under its page: a recording it plays stops as the
// page opens, on the speaker as well as in the player.
void TestTranscriptPageView::openingThePageStopsThePanesRecording()
{
    // The proof is what the speaker gives out, so without a sound server the test is skipped with
    // the reason, not failed.
    if (!m_sound->isRunning())
        QSKIP(qPrintable(m_sound->problem()));
    m_fixture->server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    // Records what the speaker set up in initTestCase() plays.
    SoundRecording speaker(*m_sound, u"desk.monitor"_qs);
    QVERIFY(speaker.isRecording());
    // True if some block from the given time on is louder than -30, well above silence and below
    // the tone of the recording.
    const auto heardFrom = [&speaker](qint64 from) {
        return speaker.firstBlock(from, [](double level) { return level > -30.0; }).has_value();
    };
    show(1180, 760);
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"callRow"_qs), 5000);
    click(u"callRow"_qs);
    QTRY_VERIFY(shown(u"playRecording"_qs));
    // Noted before the click, so that sound from earlier cannot count as the recording.
    const qint64 asked = speaker.elapsed();
    click(u"playRecording"_qs);
    // The recording must be heard first; otherwise the silence checked at the end would prove
    // nothing.
    QTRY_VERIFY_WITH_TIMEOUT(heardFrom(asked), 5000);

    auto *screen = m_view.window()->findChild<CallsScreenState *>();
    click(u"openTranscript"_qs);
    QTRY_VERIFY(shown(u"callPage"_qs));
    const qint64 opened = speaker.elapsed();
    // The pane is still there, under the page.
    QCOMPARE(screen->selectedId(), u"c3"_qs);
    // The selection and the pane's key both remain, so the silence does not come from the pane
    // having been closed.
    QVERIFY(!screen->paneKey().isEmpty());
    // Of the 6-second recording, nothing more is heard once the sound already sent has played.
    QVERIFY(QTest::qWaitFor([&] { return speaker.elapsed() > opened + 1300; }, 5000));
    QVERIFY(!heardFrom(opened + 300));
}

void TestTranscriptPageView::findKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    // The limit is 100 characters, and the rest is dropped.
    QTest::newRow("150 letters") << QString(150, u'a') << QString(100, u'a');
    // A family emoji is five code points and one character.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs;
    // The family takes eight UTF-16 units, so the kept text is 107 units long though it has 100
    // characters. The "b" would be the 101st and goes.
    QTest::newRow("a family as the 100th") << QString(99, u'a') + family + u"b"_qs << QString(99, u'a') + family;
    QString accented;
    for (int i = 0; i < 120; ++i)
        accented += u"e\u0301"_qs;
    // Each letter with its accent is two units and one character: 120 of them make 240 units, and
    // the first 100 are 200.
    QTest::newRow("letters with a combining accent") << accented << accented.left(200);
}

// Text pasted into find is cut to its first 100 characters as a person counts them.
void TestTranscriptPageView::findKeepsWholeCharacters()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    m_fixture->server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(pageTranscript()));
    show(1180, 760);
    openPage();
    QTRY_VERIFY(page()->isDone());
    QQuickItem *find = shown(u"findInCall"_qs);
    QVERIFY(find);
    find->forceActiveFocus();
    // Pasting brings the whole text in at once, which typing key by key would not.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(m_view.window(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(page()->find()->query(), kept);
    // The field shows the cut text as well, so what is seen and what is searched for agree.
    QCOMPARE(find->property("text").toString(), kept);
}

OSTRANE_TEST_MAIN(TestTranscriptPageView)
#include "tst_TranscriptPageView.moc"
