/*
 * Drives the Voicemail screen from end to end: a stub API server answers its requests, the QML
 * view runs in a window, and simulated clicks lead to checks on the items shown, the player and
 * the requests recorded. The sound server is started once, while session, shell, toasts and store
 * are made anew for each test. A test adds its own routes first, then calls show(), then waits
 * with the QTRY macros, since loading, playing and layout finish later. Cleanup closes the view
 * before the objects it uses are destroyed.
 */
#include "calling/mediaroom/files/GstFileEngine.h"
#include "mailbox/screen/VoicemailScreenState.h"
#include "playback/engine/AudioFiles.h"
#include "shell/state/MacShell.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/VoicemailJson.h"
#include "support/audio/PrivateSoundServer.h"
#include "support/audio/WavRecording.h"
#include "support/session/SessionFixture.h"
#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"
#include "voicemail/store/VoicemailStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

#include <cmath>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Server paths of the two messages that init() serves, m1 in inbox b1 and m2 in b2. Routes and
// request checks both use them, and "/link" is added for the playable address.
const QString kViewM1 = u"tenants/t1/voicemail-boxes/b1/messages/m1"_qs;
const QString kViewM2 = u"tenants/t1/voicemail-boxes/b2/messages/m2"_qs;

} // namespace

/// The Voicemail screen in a real offscreen window against the stand-in, which serves a WAV
/// recording made here, played through the tests' own sound server: the inbox with its picker
/// and day groups, playing with the waveform filling, seeking by a click, marking heard,
/// deleting with undo, and leaving inside the undo window. Photographed to /tmp/shots.
class TestVoicemailView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsSeeksMarksAndDeletes();
    void statesAndThePicker();
    void playerKeepsOneFile();
    void aRowsMenuIsMadeAsItOpens();
    void blockAlertStandsInTheMiddle();

private:
    void show();
    /// The shown items of that name from the top of the window down.
    QList<QQuickItem *> rows() const { return m_view.shownInOrder(u"voicemailRow"_qs); }
    // Gives null for a missing row as well as a missing item, so it can be used to check that
    // something is absent.
    QQuickItem *inRow(int row, const QString &objectName) const;
    QQuickItem *shown(const QString &objectName) const { return m_view.shown(objectName); }
    /// The menus the rows hold, open or not.
    qsizetype menusMade() const;
    /// The items of the open menu.
    QList<QQuickItem *> menuItems() const;
    QStringList menuShown() const;
    void click(QQuickItem *item, qreal fraction = 0.5) { m_view.click(item, fraction); }
    // The dark flag stays in force after the picture is taken. That is why callers take light,
    // dark and then light again: the last shot puts the window back for the steps that follow.
    void shoot(const QString &name, bool dark = false) { m_view.shoot(u"/tmp/shots/"_qs + name + u".png"_qs, dark); }
    // Looked up in the window by type, so it is of use only after show().
    VoicemailScreenState *screen() const { return m_view.window()->findChild<VoicemailScreenState *>(); }

    // Lives as long as the test object. The four below are replaced in init() and dropped in
    // cleanup().
    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<VoicemailStore> m_store;
    ViewWindow m_view;
};

void TestVoicemailView::initTestCase()
{
    // Recordings play on the media module's engine, linked in.
    AudioFiles::use(GstFileEngine::shared());
    m_sound = std::make_unique<PrivateSoundServer>(PrivateSoundServer::Scope::processDefault);
    // Without a running sound server the set-up goes on: tests check isRunning() themselves and
    // leave out just what needs playback.
    if (m_sound->isRunning()) {
        m_sound->addSpeaker(u"desk"_qs, u"Desk speaker"_qs);
        m_sound->setDefaultSpeaker(u"desk"_qs);
    }
    QDir().mkpath(u"/tmp/shots"_qs);
}

void TestVoicemailView::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_shell = std::make_unique<MacShell>();
    m_shell->setSection(MacShell::Section::voicemail);
    m_toasts = std::make_unique<MacToasts>();
    m_store = std::make_unique<VoicemailStore>();
    StubApiServer &server = m_fixture->server;
    const QString today = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate);
    // Forty days back, so its group can be titled neither "Today" nor "Yesterday", whatever day
    // the test runs.
    const QString earlier = QDateTime::currentDateTimeUtc().addDays(-40).toString(Qt::ISODate);
    // The two messages are opposites on purpose of the checks: m1 is new, has a summary and a
    // name, while m2 is heard, has a null name so that its number "205" is shown, and has a
    // transcript with spaces around it that the preview must trim.
    server.route("GET", u"tenants/t1/voicemail-messages"_qs,
                 StubResponse::data(QJsonArray{
                     voicemailJson(u"m1"_qs, u"b1"_qs, today, u"new"_qs,
                                   QJsonObject{{u"summary"_qs, u"Ann wants a quote for three desk phones."_qs}}),
                     voicemailJson(u"m2"_qs, u"b2"_qs, earlier, u"saved"_qs,
                                   QJsonObject{{u"caller_id_name"_qs, QJsonValue()},
                                               {u"caller_id_number"_qs, u"205"_qs},
                                               {u"duration_seconds"_qs, 74},
                                               {u"transcript"_qs, u"  Front desk here, the courier came by.  "_qs}})}));
    // The company's zone is UTC, like the times above, so the day titles do not depend on the
    // machine's zone.
    server.route("GET", u"tenants/t1"_qs,
                 StubResponse::data(QJsonObject{{u"name"_qs, u"Acme"_qs}, {u"timezone"_qs, u"UTC"_qs}}));
    // The address is put together when the request comes in, from the stub server's own base
    // address, so the download comes back to this same server.
    server.route("POST", kViewM1 + u"/link"_qs, [&server](const RecordedRequest &) {
        return StubResponse::data(QJsonObject{{u"url"_qs, server.baseUrl().toString() + u"/media/m1.wav"_qs}});
    });
    server.route("GET", u"media/m1.wav"_qs,
                 StubResponse{200, {{"Content-Type", "audio/wav"}}, wavRecording(1, 6.0, [](qint64 f, int) {
                                  // Louder towards the end, so the bars differ.
                                  return std::sin(double(f) * 0.2) * (0.1 + 0.8 * double(f) / 48000.0);
                              })});
    // Signing in comes after the routes, so that answers are in place for whatever the session
    // asks for next.
    m_fixture->signIn(u"tok"_qs);
}

void TestVoicemailView::cleanup()
{
    // The QML view holds pointers to the store, toasts, shell and session, so it has to go before
    // they do.
    m_view.close();
    m_store.reset();
    m_toasts.reset();
    m_shell.reset();
    m_fixture.reset();
    // Read after the teardown, so warnings given while closing count too. The check is last
    // because a failing QVERIFY2 returns at once and would skip any teardown below it.
    const QString warning = m_view.takeWarning();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

void TestVoicemailView::show()
{
    // These entries become the win.* names in the QML text below; the store is not among the
    // common ones and is added by hand. Routes the view needs while loading must be registered
    // before this call.
    QVariantMap withStore = screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), QSize(860, 620));
    withStore.insert(u"store"_qs, QVariant::fromValue(m_store.get()));
    m_view.showInWindow(u"Ostrane.Mailbox"_qs,
                        u"MacVoicemailView { anchors.fill: parent; session: win.session; shell: win.shell;"
                        " toasts: win.toasts; voicemail: win.store }"_qs,
                        withStore);
}

QQuickItem *TestVoicemailView::inRow(int row, const QString &objectName) const
{
    const QList<QQuickItem *> all = rows();
    // Rows come and go while a test polls, so an index past the end is an ordinary answer here and
    // not an error. The index must not be negative.
    if (row >= all.size())
        return nullptr;
    const QList<QQuickItem *> found = everyShown(objectName, all.at(row));
    return found.isEmpty() ? nullptr : found.constFirst();
}

qsizetype TestVoicemailView::menusMade() const
{
    qsizetype menus = 0;
    for (const QQuickItem *row : rows()) {
        const QList<QObject *> all = row->findChildren<QObject *>();
        // A menu is a QObject and not a visual item, so the search goes through object children.
        // It matches by class name, which also finds QML types built on Menu and needs no private
        // Qt header.
        menus += std::count_if(all.cbegin(), all.cend(),
                               [](const QObject *object) { return object->inherits("QQuickMenu"); });
    }
    return menus;
}

QList<QQuickItem *> TestVoicemailView::menuItems() const
{
    QList<QQuickItem *> found;
    // Starts from the topmost ancestor and not the content item, so menu items placed outside the
    // content item's own subtree are found too.
    QQuickItem *top = m_view.window()->contentItem();
    while (top->parentItem())
        top = top->parentItem();
    QList<QQuickItem *> items{top};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        // Skips the whole subtree of a hidden item, so the items of a menu that is not showing are
        // left out.
        if (!item->isVisible())
            continue;
        if (item->inherits("QQuickMenuItem"))
            found << item;
        // Children go to the end of the queue, so sibling items come out in the order their parent
        // holds them. Tests rely on that when they pick an entry by position or take the last one.
        items += item->childItems();
    }
    return found;
}

QStringList TestVoicemailView::menuShown() const
{
    QStringList titles;
    // Keeps the order of menuItems(), so an index found in these titles picks the same entry
    // there.
    for (const QQuickItem *item : menuItems())
        titles << item->property("text").toString();
    return titles;
}

// Walks one message through its life in a single window: listed, played, marked heard, deleted.
// The steps build on each other; for instance the later deletion of m1 also checks that the player
// lets go of what was loaded here.
void TestVoicemailView::playsSeeksMarksAndDeletes()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"tenants/t1/voicemail-inboxes"_qs,
                 StubResponse::data(QJsonArray{inboxJson(u"b1"_qs, u"Ann Lee"_qs, true),
                                               inboxJson(u"b2"_qs, u"Front desk"_qs, false)}));
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, 5000);
    QVERIFY(shown(u"inboxPicker"_qs));
    const QList<QQuickItem *> days = m_view.shownInOrder(u"dayTitle"_qs);
    QCOMPARE(days.size(), 2);
    QCOMPARE(days.first()->property("text").toString(), u"Today"_qs);
    QVERIFY(!QStringList({u"Today"_qs, u"Yesterday"_qs}).contains(days.last()->property("text").toString()));
    QCOMPARE(inRow(0, u"caller"_qs)->property("text").toString(), u"Ann Lee"_qs);
    QVERIFY(inRow(0, u"newTag"_qs));
    QVERIFY(inRow(0, u"callBack"_qs));
    // The front desk's inbox is named beside its caller; an extension cannot be called back.
    QCOMPARE(inRow(1, u"caller"_qs)->property("text").toString(), u"205"_qs);
    QVERIFY(!inRow(1, u"newTag"_qs));
    QVERIFY(!inRow(1, u"callBack"_qs));
    // The transcript was served with two spaces at either end, and m2 has no summary of its own to
    // show instead.
    QCOMPARE(inRow(1, u"preview"_qs)->property("text").toString(), u"Front desk here, the courier came by."_qs);
    QVERIFY(shown(u"voicemailHint"_qs));
    shoot(u"voicemail-inbox"_qs);
    shoot(u"voicemail-inbox-dark"_qs, true);
    shoot(u"voicemail-inbox"_qs);

    // Play: the media link is asked for, the recording plays and the waveform fills.
    VoicemailPlayer *player = screen()->player();
    // A warning and not a skip, since marking, deleting and undo further down need no sound and
    // should still run.
    if (!m_sound->isRunning())
        qWarning("no sound server (%s): playing is left out", qPrintable(m_sound->problem()));
    if (m_sound->isRunning()) {
        click(inRow(0, u"play"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(player->playingID(), u"m1"_qs, 10000);
        QCOMPARE(QJsonDocument::fromJson(server.requestsTo("POST", kViewM1 + u"/link"_qs).first().body).object(),
                 (QJsonObject{{u"purpose"_qs, u"play"_qs}}));
        // The message id, the waveform's 60 bars and the playing state are waited for one by one,
        // as they need not arrive together.
        QTRY_COMPARE_WITH_TIMEOUT(player->peaks().size(), 60, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.3, 10000);
        QVERIFY(inRow(0, u"waveform"_qs));
        // While a message is loaded, the waveform stands in for its time text.
        QVERIFY(!inRow(0, u"messageTime"_qs));
        QCOMPARE(inRow(0, u"play"_qs)->property("title").toString(), u"Pause"_qs);
        shoot(u"voicemail-playing"_qs);
        shoot(u"voicemail-playing-dark"_qs, true);
        shoot(u"voicemail-playing"_qs);

        // A click at three quarters of the waveform seeks there.
        click(inRow(0, u"waveform"_qs), 0.75);
        // The recording is six seconds long, so three quarters is 4.5 s. The lower bound of 4.0
        // leaves room for an inexact landing, and playing on only moves the position further up.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 4.0, 10000);
        // The same message's button pauses.
        click(inRow(0, u"play"_qs));
        QTRY_VERIFY(!player->playing());
        QCOMPARE(player->playingID(), u"m1"_qs);
        // Still one link request after play, seek and pause: the recording already fetched is used
        // again.
        QCOMPARE(server.requestsTo("POST", kViewM1 + u"/link"_qs).size(), 1);
    }

    // Mark heard: the stand-in sees "saved", the tag goes at once.
    server.route("PATCH", kViewM1,
                 StubResponse::data(voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs, u"saved"_qs)));
    click(inRow(0, u"markHeard"_qs));
    QTRY_COMPARE(server.requestsTo("PATCH", kViewM1).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(server.requestsTo("PATCH", kViewM1).first().body).object(),
             (QJsonObject{{u"status"_qs, u"saved"_qs}}));
    QTRY_VERIFY(!inRow(0, u"newTag"_qs));
    // The same button now offers the way back, so its title shows that the row took on the new
    // state.
    QCOMPARE(inRow(0, u"markHeard"_qs)->property("title").toString(), u"Mark as new"_qs);

    // Delete the other message, then undo from the toast: nothing is sent.
    click(inRow(1, u"deleteMessage"_qs));
    QTRY_COMPARE(rows().size(), 1);
    QCOMPARE(m_toasts->message(), u"Voicemail from 205 deleted."_qs);
    QTRY_VERIFY(shown(u"toastUndo"_qs));
    click(shown(u"toastUndo"_qs));
    // Undo has to bring the row back without a reload; that no deletion went out for it is checked
    // at the end of the test.
    QTRY_COMPARE(rows().size(), 2);
    // Once laid out: the row put back can show for a frame where the view first made it.
    const auto callerOfRow = [this](int row) {
        // The lambda is polled while the layout is still changing. An empty string for a missing
        // item lets the comparison try again instead of reading through a null pointer.
        const QQuickItem *caller = inRow(row, u"caller"_qs);
        return caller ? caller->property("text").toString() : QString();
    };
    QTRY_COMPARE(callerOfRow(1), u"205"_qs);

    // Delete the message that is loaded: the player lets it go first, then leaving the screen
    // inside the undo window sends the deletion at once.
    server.route("DELETE", kViewM1, StubResponse::data(QJsonValue()));
    click(inRow(0, u"deleteMessage"_qs));
    QTRY_COMPARE(rows().size(), 1);
    QVERIFY(player->playingID().isEmpty());
    // The row is already gone from the list, but the request is held back for as long as undo is
    // possible.
    QVERIFY(server.requestsTo("DELETE", kViewM1).isEmpty());
    // Closing stands for leaving the screen. It must send the pending deletion now, because nobody
    // is left to press undo; cleanup() calls close() once more later.
    m_view.close();
    QTRY_COMPARE(server.requestsTo("DELETE", kViewM1).size(), 1);
    // m2 was deleted and restored above. Asking only now, after the screen has gone, also rules
    // out a deletion that was merely late.
    QVERIFY(server.requestsTo("DELETE", kViewM2).isEmpty());
}

void TestVoicemailView::playerKeepsOneFile()
{
    // This whole test is about playback, so it is skipped without a sound server and not run in
    // part.
    if (!m_sound->isRunning())
        QSKIP(qPrintable(u"no sound server: "_qs + m_sound->problem()));
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"tenants/t1/voicemail-inboxes"_qs,
                 StubResponse::data(QJsonArray{inboxJson(u"b1"_qs, u"Ann Lee"_qs, true),
                                               inboxJson(u"b2"_qs, u"Front desk"_qs, false)}));
    server.route("POST", kViewM2 + u"/link"_qs, [&server](const RecordedRequest &) {
        return StubResponse::data(QJsonObject{{u"url"_qs, server.baseUrl().toString() + u"/media/m2.wav"_qs}});
    });
    server.route("GET", u"media/m2.wav"_qs,
                 StubResponse{200, {{"Content-Type", "audio/wav"}}, wavRecording(1, 3.0, [](qint64 f, int) {
                                  return std::sin(double(f) * 0.05) * 0.5;
                              })});
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, 5000);
    VoicemailPlayer *player = screen()->player();
    // Every file the player holds, as it takes it.
    QStringList files;
    const QMetaObject::Connection taking = connect(player, &VoicemailPlayer::playingIDChanged, this, [player, &files] {
        // The signal also comes when the player lets a message go. The path is then empty and must
        // not be counted as a file.
        if (!player->filePath().isEmpty())
            files << player->filePath();
    });
    // The slot writes to a local list, and the view is closed only in cleanup(), after that list
    // is gone. The guard cuts the connection on any way out, including an early return from a
    // failed check.
    const auto stopTaking = qScopeGuard([taking] { disconnect(taking); });

    // The rows settle once the inboxes and the hint are in.
    QTRY_VERIFY(shown(u"inboxPicker"_qs) && shown(u"voicemailHint"_qs));
    // A late answer could add the picker or the hint and shift the rows, and a click would then
    // land somewhere else.
    QVERIFY(requestsSettled());
    click(inRow(0, u"play"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(player->playingID(), u"m1"_qs, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player->peaks().size(), 60, 10000);
    QCOMPARE(files.size(), 1);
    // The file has to exist now, or the later checks that it is gone would prove nothing.
    QVERIFY(QFileInfo::exists(files[0]));

    // Paused past two thirds, a drag along the waveform moves nothing until it ends, then
    // seeks where it ended and plays.
    QQuickItem *wave = inRow(0, u"waveform"_qs);
    QVERIFY(wave);
    // Turns a fraction of the waveform's width into a window point at half its height, which is
    // what the mouse functions expect.
    const auto at = [wave](qreal fraction) {
        return wave->mapToScene(QPointF(wave->width() * fraction, wave->height() / 2)).toPoint();
    };
    // 0.7 of six seconds is 4.2 s, just above the bound that the drag checks below rely on.
    click(wave, 0.7);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 4.0, 10000);
    click(inRow(0, u"play"_qs));
    QTRY_VERIFY(!player->playing());
    QTest::mousePress(m_view.window(), Qt::LeftButton, {}, at(0.8));
    for (const qreal fraction : {0.6, 0.4, 0.2})
        QTest::mouseMove(m_view.window(), at(fraction), 20);
    // The pointer is at 0.2 by now, which would be 1.2 s. The position is still past 4.0, so the
    // moves alone did not seek.
    QVERIFY(player->position() >= 4.0);
    QTest::mouseRelease(m_view.window(), Qt::LeftButton, {}, at(0.1), 20);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
    // Let go at 0.1, which is 0.6 s. The upper bound is wide because playback has started again
    // and runs on while the test polls.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 0.5 && player->position() < 2.5, 10000);

    // Another message: the first stops and its file goes.
    click(inRow(1, u"play"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(player->playingID(), u"m2"_qs, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
    QCOMPARE(files.size(), 2);
    // Checks the directory and not just the file: a recording's folder has to go with it, so
    // nothing is left behind on disk.
    QVERIFY(!QFileInfo::exists(QFileInfo(files[0]).absolutePath()));
    QVERIFY(QFileInfo::exists(files[1]));

    // The first again, now served as something that is no audio: it fails with a toast, and
    // neither file is left.
    server.route("GET", u"media/m1.wav"_qs,
                 StubResponse{200, {{"Content-Type", "audio/wav"}}, QByteArray("<html>Bad gateway</html>")});
    click(inRow(0, u"play"_qs));
    // Only the start is compared, since the rest of the text is the reason for the failure.
    QTRY_VERIFY_WITH_TIMEOUT(m_toasts->message().startsWith(u"Couldn’t play it. "_qs), 10000);
    QTRY_VERIFY(player->playingID().isEmpty());
    QVERIFY(player->filePath().isEmpty());
    QVERIFY(!files.isEmpty());
    // The list may have grown by the failed download, if the player took a file for it, so the
    // loop covers whatever was recorded.
    for (const QString &file : std::as_const(files))
        QVERIFY2(!QFileInfo::exists(QFileInfo(file).absolutePath()), qPrintable(file));
}

void TestVoicemailView::statesAndThePicker()
{
    StubApiServer &server = m_fixture->server;
    // Two answers are registered for one path and are given in turn: the failure for the first
    // load, the list for the retry.
    server.route("GET", u"tenants/t1/voicemail-inboxes"_qs,
                 StubResponse::json(500, QJsonObject{{u"detail"_qs, u"Voicemail is resting."_qs}}));
    // What "Try again" gets.
    server.route("GET", u"tenants/t1/voicemail-inboxes"_qs,
                 StubResponse::data(QJsonArray{inboxJson(u"b1"_qs, u"Ann Lee"_qs, true),
                                               inboxJson(u"b2"_qs, u"Front desk"_qs, false),
                                               inboxJson(u"b3"_qs, u"Night line"_qs, false)}));
    show();
    QTRY_COMPARE(screen()->note(), VoicemailScreenState::Note::Error);
    // The text is the general one for the status code; the detail sent by the server is not what
    // is shown.
    QCOMPARE(screen()->errorText(), u"The server returned an error (500)."_qs);
    QTRY_VERIFY(shown(u"loadError"_qs));
    QVERIFY(shown(u"tryAgain"_qs));
    QVERIFY(!shown(u"loadingMessages"_qs));
    QCOMPARE(rows().size(), 0);
    shoot(u"voicemail-error"_qs);

    click(shown(u"tryAgain"_qs));
    QTRY_COMPARE(rows().size(), 2);
    QTRY_VERIFY(!shown(u"loadError"_qs));
    const QVariantList choices = screen()->inboxChoices();
    // Three inboxes plus the "All inboxes" entry in front, which shifts the rest by one: index 2
    // is b2.
    QCOMPARE(choices.size(), 4);
    QCOMPARE(choices.first().toMap().value(u"title"_qs).toString(), u"All inboxes"_qs);
    QCOMPARE(choices.at(2).toMap().value(u"title"_qs).toString(), u"2b2 · Front desk"_qs);

    // An inbox without messages: the caught-up note, no groups, no hint.
    screen()->chooseInbox(u"b3"_qs);
    // No message was served for b3, while b2 below has m2 alone. The switch back shows that the
    // note goes away again.
    QTRY_VERIFY(shown(u"caughtUp"_qs));
    QCOMPARE(rows().size(), 0);
    QVERIFY(!shown(u"voicemailHint"_qs));
    screen()->chooseInbox(u"b2"_qs);
    QTRY_COMPARE(rows().size(), 1);
    QVERIFY(!shown(u"caughtUp"_qs));
}

void TestVoicemailView::aRowsMenuIsMadeAsItOpens()
{
    // A row's menu is made when it opens and goes when it closes: the rows hold none.
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"tenants/t1/voicemail-inboxes"_qs,
                 StubResponse::data(QJsonArray{inboxJson(u"b1"_qs, u"Ann Lee"_qs, true),
                                               inboxJson(u"b2"_qs, u"Front desk"_qs, false)}));
    server.route("PATCH", kViewM1,
                 StubResponse::data(voicemailJson(u"m1"_qs, u"b1"_qs, u"2030-01-01T10:00:00Z"_qs, u"saved"_qs)));
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, 5000);
    QCOMPARE(menusMade(), 0);
    // The row has to stand still before its middle is worked out, or the click could hit its
    // neighbour. A failed QVERIFY in here returns from the lambda only: the test is marked as
    // failed but goes on.
    const auto openMenu = [this](int row) {
        QQuickItem *item = rows().at(row);
        QVERIFY(waitUntilSettled(item));
        QTest::mouseClick(m_view.window(), Qt::RightButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };

    // An extension's message: nothing to call back or block.
    openMenu(1);
    // m2 was served as already heard, so the entry offers the opposite.
    QTRY_COMPARE(menuShown(), (QStringList{u"Mark as new"_qs, u"Delete"_qs}));
    QCOMPARE(menusMade(), 1);
    QTest::keyClick(m_view.window(), Qt::Key_Escape);
    // Escape closes the menu, and the count has to fall back to zero, not just the items be
    // hidden.
    QTRY_COMPARE(menusMade(), 0);

    openMenu(0);
    QTRY_COMPARE(menuShown(),
                 (QStringList{u"Call back"_qs, u"Mark as heard"_qs, u"Block this caller…"_qs, u"Delete"_qs}));
    // The menu stays open while the window is resized; the checks after the loop still read its
    // entries.
    for (const QSize size : {QSize(1180, 760), QSize(820, 560)}) {
        m_view.window()->resize(size);
        const QString name = u"voicemail-menu-%1x%2"_qs.arg(size.width()).arg(size.height());
        shoot(name);
        shoot(name + u"-dark"_qs, true);
        shoot(name);
    }
    // The menu is drawn in the window's appearance: its fill beside the last item's title, and
    // the titles' colour.
    for (const bool dark : {true, false}) {
        // Taken to switch the appearance before the pixels are read. Light comes last, so the
        // window is left in it.
        m_view.shoot(u"/tmp/shots/voicemail-menu-appearance.png"_qs, dark);
        QQuickItem *last = menuItems().constLast();
        // Six units in from the right edge at half height, clear of the title, so the pixel read
        // is the menu's fill.
        const QPointF beside = last->mapToScene(QPointF(last->width() - 6, last->height() / 2));
        const QImage drawn = m_view.window()->grabWindow();
        // The grabbed image is in device pixels and the item position in logical ones. At a ratio
        // of 2, an 820 wide window gives a 1640 wide image and the point is doubled.
        const qreal scale = drawn.width() / qreal(m_view.window()->width());
        QCOMPARE(drawn.pixelColor((beside * scale).toPoint()), Theme::resolve(Theme::Raised, dark));
        const QObject *title = last->property("contentItem").value<QObject *>();
        QCOMPARE(title->property("color").value<QColor>(), Theme::resolve(Theme::Ink, dark));
    }
    // The second of the four entries compared above, "Mark as heard".
    click(menuItems().at(1));
    QTRY_COMPARE(server.requestsTo("PATCH", kViewM1).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(server.requestsTo("PATCH", kViewM1).first().body).object(),
             (QJsonObject{{u"status"_qs, u"saved"_qs}}));
    QTRY_VERIFY(!inRow(0, u"newTag"_qs));
    // Choosing an entry must remove the menu just as Escape does.
    QTRY_COMPARE(menusMade(), 0);
}

// "Block this caller…" asks in the middle of the window, as the Calls screen and the dialer do.
void TestVoicemailView::blockAlertStandsInTheMiddle()
{
    m_fixture->server.route("GET", u"tenants/t1/voicemail-inboxes"_qs,
                            StubResponse::data(QJsonArray{inboxJson(u"b1"_qs, u"Ann Lee"_qs, true)}));
    show();
    QTRY_VERIFY_WITH_TIMEOUT(!rows().isEmpty(), 5000);
    QQuickItem *row = rows().constFirst();
    QVERIFY(waitUntilSettled(row));
    QTest::mouseClick(m_view.window(), Qt::RightButton, {}, sceneBox(row).center().toPoint());
    QTRY_VERIFY(menuShown().contains(u"Block this caller…"_qs));
    // Found by its title, so the test holds wherever the entry stands in the menu.
    click(menuItems().at(menuShown().indexOf(u"Block this caller…"_qs)));
    QTRY_VERIFY(shown(u"confirmBlock"_qs));
    // The alert is looked up as an object and measured through its contentItem, which is the
    // visual part with a place in the window.
    const auto *alert = m_view.window()->findChild<QObject *>(u"blockCallerAlert"_qs);
    QVERIFY(alert);
    auto *frame = alert->property("contentItem").value<QQuickItem *>();
    QVERIFY(frame);
    for (const QSize size : {QSize(860, 620), QSize(1180, 760), QSize(820, 560)}) {
        m_view.window()->resize(size);
        // A resize takes effect later. Measuring before the content has its new size would compare
        // the alert with the old middle.
        QTRY_COMPARE(m_view.window()->contentItem()->size(), QSizeF(size));
        QVERIFY(waitUntilSettled(frame));
        const QPointF middle = QRectF(QPointF(), QSizeF(size)).center();
        const QPointF centre = sceneBox(frame).center();
        // For 860 by 620 the middle is (430, 310). One unit either way is allowed for rounding
        // when the alert is placed.
        QVERIFY2(qAbs(centre.x() - middle.x()) <= 1 && qAbs(centre.y() - middle.y()) <= 1,
                 qPrintable(u"the alert's centre (%1, %2) is not the window's (%3, %4)"_qs.arg(centre.x())
                                .arg(centre.y())
                                .arg(middle.x())
                                .arg(middle.y())));
        const QString name = u"voicemail-block-alert-%1x%2"_qs.arg(size.width()).arg(size.height());
        shoot(name);
        shoot(name + u"-dark"_qs, true);
    }
    // Leaves through Cancel, which has to close the alert; no route for a block is set up in this
    // class.
    click(shown(u"cancelBlock"_qs));
    QTRY_VERIFY(!shown(u"confirmBlock"_qs));
}

OSTRANE_TEST_MAIN(TestVoicemailView)
#include "tst_VoicemailView.moc"
