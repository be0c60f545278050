/*
 * Drives the messages screen through real key and mouse events in a QML window, then checks two
 * sides: what the items on show read and where they stand, and which requests the stub server
 * recorded. For each test, init() builds the server answers and a signed-in session, the test
 * adjusts those answers, and show() starts the store and loads the window. Answers a test needs on
 * opening must therefore be in place before show(). Network and layout results arrive later, so
 * they are awaited with the QTRY macros, while plain checks follow once the state they depend on
 * has been reached. cleanup() tears everything down and fails the test if QML warned.
 */
#include "conversations/compose/ComposerState.h"
#include "conversations/compose/ImagePicker.h"
#include "messaging/MessagingStand.h"
#include "shell/state/MacShell.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/platform/FileChooser.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "ui/style/Theme.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Ends in a slash because shoot() appends the picture's name straight to it. init() creates the
// directory, so a grab can be saved without further checks.
const QString kShots = u"/tmp/shots/messages/"_qs;

// An ISO time in UTC, to the second; a larger argument is an older time. For 90 the offset is -60
// * 90 = -5400 seconds, and the qint64 factor makes the multiplication 64-bit. The clock is read
// on each call, so two calls with the same argument may differ slightly.
QString minutesAgo(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64{-60} * minutes).toString(Qt::ISODate);
}

/// A summary with a customer's name and last text.
QJsonObject namedThread(const QString &id, const QString &number, const QString &name, const QString &text,
                        const QString &at, bool unread)
{
    QJsonObject summary = summaryJson(id, at, unread, number);
    summary.insert(u"participant_names"_qs, QJsonArray{QJsonObject{{u"number"_qs, number}, {u"custom"_qs, name}}});
    // toObject() gives a copy, so the changed last message has to be put back into the summary;
    // without the second insert the new body would be lost.
    QJsonObject last = summary.value(u"last_message"_qs).toObject();
    last.insert(u"body"_qs, text);
    summary.insert(u"last_message"_qs, last);
    return summary;
}

// Builds a real PNG in memory, so the image code under test has something it can decode. The white
// block covers the middle half: for 640 by 420 it is 320 by 210, starting at (160, 105).
QByteArray pngOf(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
    // Painting is ended before the image is read for saving, so the encoder sees the finished
    // pixels.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

/// The Messages screen in a real offscreen window under the window's command menus, against the
/// stand-in API: Ctrl+N, a new text sent as multipart and its thread opened; two threads chosen
/// and marked done; a thread with images; an image over the limit refused. Photographed to
/// /tmp/shots/messages.
class TestMessagesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newMessageFromCtrlN();
    void chooseTwoAndMarkThemDone();
    void threadWithImagesAndTheComposer();
    void showEarlierReadsTheEarlierPage();
    void longThreadReusesRowsAndFetchesPicturesInView();
    void threadThatRefusesReplies();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void accountWithoutTexting();
    void listErrorStandsAboveTheRows();
    void rowsSpanTheListWhateverTheOrderOfSizesAndRows_data();
    void rowsSpanTheListWhateverTheOrderOfSizesAndRows();
    void pastesAreHeldToTheirLimits();

private:
    /// Shows `content` (by default the whole screen, filling the window) in a window with the
    /// menu bar; it reads the window's `session`, `shell` and `store`.
    void show(const QByteArray &content = " MacMessagesView { anchors.fill: parent; session: win.session;"
                                          " shell: win.shell; messaging: win.store }\n");
    // The first item on show with that name, or null while there is none. Tests call it anew after
    // each change instead of keeping the pointer where the item may go away.
    QQuickItem *shown(const QString &objectName) const;
    /// The text of the item on show with that name; empty while none is.
    QString textOf(const QString &objectName) const;
    // The thread rows on show, topmost first, so that rows().at(0) is T1 with the list init() sets
    // up.
    QList<QQuickItem *> rows() const;
    /// The body of the text on show that reads exactly `text`, or null.
    QQuickItem *textBody(const QString &text) const;
    // Clicks the middle of the item with the left button; a null item fails the test.
    void click(QQuickItem *item);
    /// Types the text into the window's focused item, key by key.
    void type(const QString &text);
    // Saves the window at two sizes in light and dark, then puts the size and the light appearance
    // back.
    void shoot(const QString &name);

    // Declared in order of dependence: the window is given raw pointers into the stand and the
    // shell, and its objects belong to the engine. Members are destroyed in reverse, which matches
    // the order cleanup() uses.
    std::unique_ptr<MessagingStand> m_stand;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Filled by the connection made in show(), and read and emptied by cleanup().
    QList<QQmlError> m_warnings;
};

// Qt Test runs this before each test function and before each data row, so each starts with its
// own server, session and shell. It signs in but opens no window: a test can still change routes,
// the list page or the account before calling show().
void TestMessagesView::init()
{
    QDir().mkpath(kShots);
    m_stand = std::make_unique<MessagingStand>();
    // An account that texts, from two numbers.
    QJsonObject user = SessionFixture::user();
    // The tenant is copied out, changed and inserted again, because editing the copy alone would
    // leave the user as it was.
    QJsonObject tenant = user.value(u"tenant"_qs).toObject();
    tenant.insert(u"active_services"_qs, QJsonArray{u"hosted_pbx"_qs, u"messaging"_qs});
    user.insert(u"tenant"_qs, tenant);
    user.insert(u"role"_qs, u"admin"_qs);
    SessionFixture &fixture = m_stand->fixture;
    // The login answer carries the changed user, so it must be routed before the sign-in below
    // asks for it.
    fixture.server.route("POST", u"auth/login"_qs,
                         SessionFixture::login(u"tok"_qs, QString::fromLatin1(SessionFixture::kLater), user));
    await(fixture.session->signIn(fixture.server.baseUrl().toString(), u"ann"_qs, u"pw"_qs));
    // Having two numbers matters: the new-message test relies on there being no single obvious
    // sender, and picks Sales by its id d2.
    QJsonObject front = numberJson(u"d1"_qs, u"+14805550100"_qs);
    front.insert(u"friendly_name"_qs, u"Front desk"_qs);
    QJsonObject sales = numberJson(u"d2"_qs, u"+14805550111"_qs);
    sales.insert(u"friendly_name"_qs, u"Sales"_qs);
    fixture.server.route("GET", MessagingStand::path("numbers"), StubResponse::json(200, numbersJson({front, sales})));
    fixture.server.route(
        "GET", MessagingStand::path("assignees"),
        StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"u1"_qs}, {u"name"_qs, u"Ann Lee"_qs}},
                                      QJsonObject{{u"id"_qs, u"u2"_qs}, {u"name"_qs, u"Dana Ruiz"_qs}}}));
    fixture.server.route(
        "GET", MessagingStand::path("saved-replies"),
        StubResponse::data(QJsonArray{
            QJsonObject{{u"id"_qs, u"r1"_qs}, {u"name"_qs, u"Hours"_qs}, {u"body"_qs, u"We're open 8 to 6."_qs}}}));
    // Newest first: 4 minutes, 90 minutes and 20 days old. Tests lean on this order when they
    // click row 0 for T1 and row 1 for T2.
    m_stand->listPage = pageJson({
        namedThread(u"T1"_qs, u"+14805550123"_qs, u"Maya Ortiz"_qs, u"Can I move my appointment to Friday?"_qs,
                    minutesAgo(4), true),
        namedThread(u"T2"_qs, u"+16025550147"_qs, u"Lucas Brandt"_qs, u"Thanks, the part arrived."_qs, minutesAgo(90),
                    false),
        namedThread(u"T3"_qs, u"+15205550188"_qs, u"Priya Raman"_qs, u"Is the quote still good?"_qs,
                    QDateTime::currentDateTimeUtc().addDays(-20).toString(Qt::ISODate), false),
    });
    m_shell = std::make_unique<MacShell>();
    m_shell->setSection(MacShell::Section::messages);
}

// The window goes first, since its items use the engine, the shell and the stand's session and
// store. Resetting it while the engine and its connection still live means that warnings raised
// during teardown are caught too.
void TestMessagesView::cleanup()
{
    m_window.reset();
    m_engine.reset();
    m_shell.reset();
    m_stand.reset();
    // The first warning is copied and the list emptied before the check, because a failing
    // QVERIFY2 returns at once and would otherwise leave the warnings to be blamed on the next
    // test.
    const QString warning = m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString();
    m_warnings.clear();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

// Starts the store on the signed-in session, then builds a window around `content` and waits until
// it is exposed. The QML is compiled from a string, so a test can put in a single view in place of
// the whole screen.
void TestMessagesView::show(const QByteArray &content)
{
    m_stand->store->start(m_stand->fixture.session.get());
    m_engine = std::make_unique<QQmlEngine>();
    // Lets the Ostrane modules imported below be found among the compiled-in resources.
    m_engine->addImportPath(u"qrc:/"_qs);
    // Connected before anything is loaded, so that warnings from creating the window are collected
    // as well as later ones.
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    // `content` lands inside the ApplicationWindow, where it can reach the three objects through
    // the id `win`. They are required properties: the window cannot be created unless each is
    // given a value.
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Ostrane.Ui\nimport Ostrane.App\n"
        "import Ostrane.Conversations\n"
        "ApplicationWindow {\n id: win; visible: true; width: 1040; height: 680\n"
        " required property var session\n required property var shell\n required property var store\n"
        " menuBar: CommandMenuBar { session: win.session; calls: null; shell: win.shell; updates: null }\n"
            + content + "}\n",
        QUrl(u"qrc:/test/MessagesView.qml"_qs));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The required properties are set during creation, before the bindings that read them are
    // first evaluated. The pointers are only lent; the stand and the shell keep ownership.
    QObject *made =
        component.createWithInitialProperties({{u"session"_qs, QVariant::fromValue(m_stand->fixture.session.get())},
                                               {u"shell"_qs, QVariant::fromValue(m_shell.get())},
                                               {u"store"_qs, QVariant::fromValue(m_stand->store.get())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    // The caller owns an object made by a component, so the window is handed to the unique_ptr
    // that cleanup() resets.
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Key events go to the window's focused item, and active focus needs an active window.
    m_window->requestActivate();
}

// Searches from the parent of the content item when there is one, else from the content item
// itself. Several items may share a name; the first one found is returned, so a test that needs a
// count or all of them calls everyShown directly.
QQuickItem *TestMessagesView::shown(const QString &objectName) const
{
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

// An item without a `text` property also gives an empty string, because an invalid QVariant
// converts to one. Comparing against a non-empty text therefore fails cleanly in both cases.
QString TestMessagesView::textOf(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    return item ? item->property("text").toString() : QString();
}

QList<QQuickItem *> TestMessagesView::rows() const
{
    QList<QQuickItem *> found = everyShown(u"threadRow"_qs, m_window->contentItem());
    // Sorted by the top edge in scene coordinates, so the index follows what a user sees and not
    // the order in which the rows were created.
    std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// The whole text must match, so looking for "Text 2" does not return the body of "Text 21".
QQuickItem *TestMessagesView::textBody(const QString &text) const
{
    const QList<QQuickItem *> bodies = everyShown(u"messageBody"_qs, m_window->contentItem());
    const auto it = std::find_if(bodies.begin(), bodies.end(),
                                 [&text](QQuickItem *body) { return body->property("text").toString() == text; });
    return it == bodies.end() ? nullptr : *it;
}

// The press goes to the window at the item's centre, not to the item itself, so whatever lies on
// top at that point receives it, as with a real mouse. The item must have been laid out by then,
// or the point is wrong.
void TestMessagesView::click(QQuickItem *item)
{
    QVERIFY(item);
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at.toPoint());
}

// Sends a press and a release for each character, so handlers that run on each change see the text
// grow. The target is whatever has focus, which is why callers click a field or wait for its focus
// first. Characters outside Latin-1 become a null character, so only plain text may be passed.
void TestMessagesView::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window.get(), c.toLatin1());
}

void TestMessagesView::shoot(const QString &name)
{
    auto *style = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    const QSize size = m_window->size();
    for (const QSize &shot : {QSize(1180, 760), QSize(820, 560)}) {
        m_window->resize(shot);
        // The new size is laid out, and what follows from it (a list kept at its end) settles.
        QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(shot));
        QTest::qWait(250);
        for (const bool dark : {false, true}) {
            style->setAppearance(dark ? Theme::Dark : Theme::Light);
            // Gives the new appearance time to reach the items and be drawn before the window is
            // grabbed.
            QTest::qWait(80);
            const QString file =
                kShots + name + u'-' + QString::number(shot.width()) + (dark ? u"-dark.png"_qs : u".png"_qs);
            QVERIFY(m_window->grabWindow().save(file));
        }
    }
    style->setAppearance(Theme::Light);
    m_window->resize(size);
    QTest::qWait(80);
}

// Follows a new text from the shortcut to the opened thread: the sheet takes the keyboard, Send
// stays off until a sending number is picked, and the multipart body carries the three values
// entered.
void TestMessagesView::newMessageFromCtrlN()
{
    StubApiServer &server = m_stand->fixture.server;
    server.route("POST", MessagingStand::path("messages"), [](const RecordedRequest &) {
        return StubResponse::data(textJson(u"m9"_qs, u"T9"_qs, u"outbound"_qs));
    });
    // Once the text is accepted the store opens its thread, T9, which is not in the list page;
    // without this answer there would be nothing to open.
    server.route("GET", MessagingStand::path("conversations/T9"),
                 StubResponse::data(threadJson(u"T9"_qs, {textJson(u"m9"_qs, u"T9"_qs, u"outbound"_qs)}, false)));
    show();
    // Three rows mean that the first list read has been answered. The longer timeout covers
    // loading the window as well as that read.
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    m_shell->setSection(MacShell::Section::calls); // Ctrl+N brings the section back
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(shown(u"toField"_qs));
    QCOMPARE(m_shell->section(), std::optional(MacShell::Section::messages));
    // Shown is not yet focused: typing before the field has the keyboard would send the digits
    // elsewhere.
    QTRY_VERIFY(shown(u"toField"_qs)->hasActiveFocus());
    type(u"(480) 555-0123"_qs);
    // Two numbers text: Send waits for a choice.
    QVERIFY(!shown(u"sendNewMessage"_qs)->isEnabled());
    QVERIFY(shown(u"fromPicker"_qs));
    // Raises the picker's signal directly instead of working its popup. The argument is wrapped in
    // a QVariant because the invoked signature must match the type the signal declares.
    QMetaObject::invokeMethod(shown(u"fromPicker"_qs), "chosen", Q_ARG(QVariant, QVariant(u"d2"_qs)));
    click(shown(u"newMessageField"_qs));
    QTRY_VERIFY(shown(u"newMessageField"_qs)->hasActiveFocus());
    type(u"Your order is ready for pickup."_qs);
    // The recipient, the sending number and the text are now all in place, so Send is enabled.
    QTRY_VERIFY(shown(u"sendNewMessage"_qs)->isEnabled());
    shoot(u"new-message"_qs);
    QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ControlModifier);

    QTRY_COMPARE(server.requestsTo("POST", MessagingStand::path("messages")).size(), 1);
    // Copied out of the recorded list so that the checks below look at one fixed request.
    const RecordedRequest sent = server.requestsTo("POST", MessagingStand::path("messages")).constFirst();
    QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary=Dunmarra-"));
    QVERIFY(!sent.header("Idempotency-Key").isEmpty());
    // In a multipart body a blank line parts a field's headers from its value, and a line break
    // ends the value. Matching from the name through the closing break checks the exact value:
    // "(480) 555-0123" as typed must go out as +14805550123.
    QVERIFY(sent.body.contains("name=\"to\"\r\n\r\n+14805550123\r\n"));
    QVERIFY(sent.body.contains("name=\"body\"\r\n\r\nYour order is ready for pickup.\r\n"));
    QVERIFY(sent.body.contains("name=\"from_number_id\"\r\n\r\nd2\r\n"));
    // The sheet closes and the new thread opens.
    QTRY_VERIFY(!shown(u"toField"_qs));
    QVERIFY(!m_shell->composing());
    QTRY_COMPARE(m_stand->store->threadID(), u"T9"_qs);
    QTRY_VERIFY(shown(u"threadHeading"_qs));
}

// Covers choosing rows in the list: a click chooses a row without opening it, the bulk action
// sends one request for each chosen thread, and the list then leaves choosing mode. The same
// window is then used for the search.
void TestMessagesView::chooseTwoAndMarkThemDone()
{
    StubApiServer &server = m_stand->fixture.server;
    // Answers are prepared for T1 and T2, the two threads that get chosen below.
    for (const QString &id : {u"T1"_qs, u"T2"_qs}) {
        QJsonObject done = summaryJson(id);
        done.insert(u"status"_qs, u"done"_qs);
        server.route("PATCH", MessagingStand::path("conversations/") + id, StubResponse::data(done));
    }
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    QVERIFY(shown(u"messageViews"_qs));
    QTRY_VERIFY(shown(u"numberPicker"_qs)); // shows once the numbers are read, apart from the threads
    shoot(u"thread-list"_qs);
    QTRY_VERIFY(shown(u"selectThreads"_qs));
    click(shown(u"selectThreads"_qs));
    // The button that starts choosing also ends it, so its changed text shows that the mode is on.
    // Clicking rows earlier would open a thread.
    QTRY_COMPARE(textOf(u"selectThreads"_qs), u"Cancel"_qs);
    click(rows().at(0));
    click(rows().at(1));
    QTRY_COMPARE(textOf(u"chosenCount"_qs), u"2 threads"_qs);
    // No thread is open even though two rows were clicked.
    QVERIFY(!m_stand->store->threadID());
    shoot(u"thread-list-choosing"_qs);
    QTRY_VERIFY(shown(u"bulkDone"_qs));
    click(shown(u"bulkDone"_qs));
    QTRY_VERIFY(shown(u"listNote"_qs));
    QTRY_COMPARE(textOf(u"listNote"_qs), u"2 threads marked done."_qs);
    for (const QString &id : {u"T1"_qs, u"T2"_qs}) {
        const QList<RecordedRequest> sent = server.requestsTo("PATCH", MessagingStand::path("conversations/") + id);
        QCOMPARE(sent.size(), 1);
        // The body must hold the status and nothing else. The extra parentheses keep the comma
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(MessagingStand::bodyOf(sent.constFirst()), (QJsonObject{{u"status"_qs, u"done"_qs}}));
    }
    // The thread that was not chosen must not be touched.
    QCOMPARE(server.requestsTo("PATCH", MessagingStand::path("conversations/T3")).size(), 0);
    QTRY_VERIFY(!shown(u"chosenCount"_qs));
    QCOMPARE(shown(u"selectThreads"_qs)->property("text").toString(), u"Select"_qs);

    // Typing a search of three letters hides the chips and searches.
    QQuickItem *search = shown(u"messagesSearch"_qs);
    click(search);
    type(u"ma"_qs);
    // Waits for the two letters to reach the store, so the check that the chips are still there is
    // made after the search has changed and not before.
    QTRY_COMPARE(m_stand->store->search(), u"ma"_qs);
    QVERIFY(shown(u"messageViews"_qs));
    type(u"y"_qs);
    QTRY_VERIFY(!shown(u"messageViews"_qs));
    QTRY_VERIFY(!server.requestsTo("GET", MessagingStand::path("conversations")).isEmpty());
    // The list was already read from this path without a search, so the last request is the one to
    // look at. Its query has to start with the three letters typed in two goes, "ma" and then "y".
    QTRY_VERIFY(
        server.requestsTo("GET", MessagingStand::path("conversations")).constLast().query.startsWith(u"search=may"_qs));
}

// Walks through one open thread: its images, a team note and the read mark, then a draft to which
// a saved reply and images are added, a change to note mode and back, and finally the send. The
// draft must survive all of these steps, because the sent body is checked for it at the end.
void TestMessagesView::threadWithImagesAndTheComposer()
{
    StubApiServer &server = m_stand->fixture.server;
    QJsonObject photo = textJson(u"m1"_qs, u"T1"_qs, u"inbound"_qs, minutesAgo(30));
    photo.insert(u"body"_qs, u"Here's the crack in the screen."_qs);
    photo.insert(
        u"media"_qs,
        QJsonArray{
            QJsonObject{{u"id"_qs, u"a1"_qs}, {u"content_type"_qs, u"image/png"_qs}, {u"state"_qs, u"stored"_qs}},
            QJsonObject{{u"id"_qs, u"a2"_qs}, {u"content_type"_qs, u"image/png"_qs}, {u"state"_qs, u"stored"_qs}}});
    QJsonObject reply = textJson(u"m2"_qs, u"T1"_qs, u"outbound"_qs, minutesAgo(20));
    reply.insert(u"body"_qs, u"Thanks, we can replace it on Friday."_qs);
    reply.insert(u"sent_by"_qs, QJsonObject{{u"id"_qs, u"u1"_qs}, {u"name"_qs, u"Ann Lee"_qs}});
    QJsonObject question = textJson(u"m3"_qs, u"T1"_qs, u"inbound"_qs, minutesAgo(4));
    question.insert(u"body"_qs, u"Can I move my appointment to Friday?"_qs);
    QJsonObject thread = namedThread(u"T1"_qs, u"+14805550123"_qs, u"Maya Ortiz"_qs,
                                     u"Can I move my appointment to Friday?"_qs, minutesAgo(4), true);
    thread.insert(u"opted_out"_qs, false);
    thread.insert(u"default_from_number_id"_qs, u"d1"_qs);
    // Newest first, at 4, 20 and 30 minutes old. The note, at 10 minutes, comes in a separate
    // array and falls between the question and the reply by time.
    thread.insert(u"messages"_qs, QJsonArray{question, reply, photo});
    QJsonObject note = noteJson(u"n1"_qs, u"T1"_qs);
    note.insert(u"created_at"_qs, minutesAgo(10));
    note.insert(u"author"_qs, QJsonObject{{u"id"_qs, u"u2"_qs}, {u"name"_qs, u"Dana Ruiz"_qs}});
    note.insert(u"body"_qs, u"Warranty covers it."_qs);
    thread.insert(u"notes"_qs, QJsonArray{note});
    m_stand->threadOne = thread;
    // The two pictures differ in shape, one wide and one tall, so both cases are laid out and
    // photographed.
    server.route("GET", MessagingStand::path("media/a1"),
                 StubResponse{200, {{"Content-Type", "image/png"}}, pngOf(640, 420, QColor(0x2f6f9f))});
    server.route("GET", MessagingStand::path("media/a2"),
                 StubResponse{200, {{"Content-Type", "image/png"}}, pngOf(300, 400, QColor(0x9f6f2f))});
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    click(rows().at(0));
    QTRY_COMPARE(textOf(u"threadHeading"_qs), u"Maya Ortiz"_qs);
    // Each image is fetched once, when its text is on screen, and drawn.
    QTRY_COMPARE(everyShown(u"attachmentImage"_qs, m_window->contentItem()).size(), 2);
    QCOMPARE(server.requestsTo("GET", MessagingStand::path("media/a1")).size(), 1);
    QVERIFY(shown(u"teamNote"_qs));
    // The read mark for the latest inbound text reached the server.
    QTRY_COMPARE(server.requestsTo("POST", MessagingStand::path("conversations/T1/read")).size(), 1);

    // A draft with a saved reply and an image within the limits, then one over them.
    auto *composer = m_window->findChild<ComposerState *>();
    QVERIFY(composer);
    click(shown(u"replyField"_qs));
    type(u"Yes,"_qs);
    composer->insertSavedReply(u"r1"_qs);
    // Typing gives "Yes," and the saved reply follows after a space that nobody typed, so the
    // insertion itself must have added it.
    QTRY_COMPARE(m_stand->store->drafts().text(u"T1"_qs), u"Yes, We're open 8 to 6."_qs);
    QTemporaryDir dir;
    // Writes a small valid PNG followed by `size` zero bytes, so the file can be told to be a PNG
    // while its length is chosen by the test. The QFile closes on return, so the content is on
    // disk before the caller uses the URL. A file that can't be opened gives an empty URL.
    const auto file = [&dir](const QString &name, qsizetype size) {
        QFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly))
            return QUrl();
        out.write(pngOf(40, 40, Qt::gray));
        out.write(QByteArray(size, '\0'));
        return QUrl::fromLocalFile(out.fileName());
    };
    // Images come through the desktop's file chooser portal.
    FileChooser chooser;
    QVERIFY(chooser.registered());
    // Must be set before the button is pressed, so that the request goes to the test's own chooser
    // and no desktop dialog is needed.
    m_window->findChild<ImagePicker *>()->setPortalService(chooser.service());
    // This is what the chooser answers to the next request. At a little over 120,000 bytes the
    // image is within the 500 KB total.
    chooser.uris = QStringList{file(u"receipt.png"_qs, 120'000).toString()};
    click(shown(u"attachImage"_qs));
    QTRY_VERIFY(shown(u"imageChip"_qs));
    QCOMPARE(chooser.asked().size(), 1);
    QVERIFY(chooser.asked().constFirst().multiple);
    QCOMPARE(chooser.asked().constFirst().filters,
             (QList<FileFilter>{{u"Images"_qs, {{1, u"image/jpeg"_qs}, {1, u"image/png"_qs}, {1, u"image/gif"_qs}}}}));
    shoot(u"thread-with-images"_qs);
    chooser.uris = QStringList{file(u"scan.png"_qs, 600'000).toString()};
    click(shown(u"attachImage"_qs));
    // The second file alone is over 600,000 bytes, so the total passes the limit. The refusal
    // concerns the new image: the check below finds the first one still attached.
    QTRY_COMPARE(textOf(u"sendError"_qs), u"The images are over 500 KB in total. Remove one and try again."_qs);
    QCOMPARE(everyShown(u"imageChip"_qs, m_window->contentItem()).size(), 1);
    shoot(u"composer-refusal"_qs);
    click(shown(u"noteMode"_qs));
    // Waits for the mode to change, because the note field is what the next click and the typing
    // aim for.
    QTRY_VERIFY(composer->writingNote());
    click(shown(u"noteField"_qs));
    type(u"Customer prefers mornings."_qs);
    shoot(u"composer-note"_qs);
    click(shown(u"replyMode"_qs));
    QTRY_VERIFY(!composer->writingNote());

    // Ctrl+Return in the box sends the reply with its image.
    server.route("POST", MessagingStand::path("conversations/T1/messages"),
                 StubResponse::data(textJson(u"m4"_qs, u"T1"_qs, u"outbound"_qs)));
    // The keyboard was last in the note field, so the reply field has to be clicked before the
    // shortcut is sent.
    click(shown(u"replyField"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(server.requestsTo("POST", MessagingStand::path("conversations/T1/messages")).size(), 1);
    const RecordedRequest sent =
        server.requestsTo("POST", MessagingStand::path("conversations/T1/messages")).constFirst();
    // Both the text and the image put in before the refusal and the note are still part of the
    // reply.
    QVERIFY(sent.body.contains("Yes, We're open 8 to 6."));
    QVERIFY(sent.body.contains("filename=\"receipt.png\""));
    // The draft is emptied once the reply has gone, so the same text can't be sent twice by
    // accident.
    QTRY_VERIFY(m_stand->store->drafts().text(u"T1"_qs).isEmpty());
}

// Checks paging backwards: the button asks for the page named by the cursor, the older texts are
// put in above, and the text being read does not move in the window.
void TestMessagesView::showEarlierReadsTheEarlierPage()
{
    // A page of 30 texts with more before it, and the earlier page of 20, newest first.
    const auto texts = [](const QString &prefix, int from, int to) {
        QJsonArray out;
        // Counts down so that the page is newest first. Each text is ten minutes older than the
        // next: text 50 is stamped now, text 21 is 500 - 210 = 290 minutes old and text 1 is 490.
        // Numbers divisible by three are outbound.
        for (int i = to; i >= from; --i) {
            QJsonObject text = textJson(prefix + QString::number(i), u"T1"_qs, i % 3 ? u"inbound"_qs : u"outbound"_qs,
                                        minutesAgo(500 - i * 10));
            text.insert(u"body"_qs, u"Text "_qs + QString::number(i));
            out.append(text);
        }
        return out;
    };
    QJsonObject thread =
        namedThread(u"T1"_qs, u"+14805550123"_qs, u"Maya Ortiz"_qs, u"Text 50"_qs, minutesAgo(0), false);
    thread.insert(u"opted_out"_qs, false);
    thread.insert(u"messages"_qs, texts(u"m"_qs, 21, 50));
    thread.insert(u"notes"_qs, QJsonArray{});
    // The cursor tells the client that there is more before this page. The earlier page is a copy
    // with the cursor removed, so after it arrives the button has to go.
    thread.insert(u"next_cursor"_qs, u"c21"_qs);
    m_stand->threadOne = thread;
    QJsonObject earlier = thread;
    earlier.insert(u"messages"_qs, texts(u"m"_qs, 1, 20));
    earlier.remove(u"next_cursor"_qs);
    m_stand->earlierOfOne = earlier;
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    click(rows().at(0));
    QTRY_COMPARE(textOf(u"threadHeading"_qs), u"Maya Ortiz"_qs);
    // Opened at its newest text; the button waits at the top.
    QQuickItem *timeline = shown(u"timeline"_qs);
    // True only when the whole body lies within the timeline. Both rectangles are taken to scene
    // coordinates first, since the body's own position is relative to its row.
    const auto onScreen = [this, timeline](const QString &text) {
        QQuickItem *body = textBody(text);
        if (!body)
            return false;
        const QRectF shown = timeline->mapRectToScene(QRectF(0, 0, timeline->width(), timeline->height()));
        const QRectF at = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        return shown.contains(at);
    };
    QTRY_VERIFY2(onScreen(u"Text 50"_qs),
                 qPrintable(u"contentY %1 of %2, height %3"_qs.arg(timeline->property("contentY").toReal())
                                .arg(timeline->property("contentHeight").toReal())
                                .arg(timeline->height())));
    // Scrolled right up to the top, margin and all.
    QMetaObject::invokeMethod(timeline, "positionViewAtBeginning");
    // Content starts at originY, and the margin lies before it: with an origin of 0 and a margin
    // of 16, contentY must be -16. The origin is read and not taken as 0, because a ListView may
    // move it as rows are created.
    timeline->setProperty("contentY",
                          timeline->property("originY").toReal() - timeline->property("topMargin").toReal());
    QTRY_VERIFY2(shown(u"showEarlier"_qs),
                 qPrintable(u"contentY %1, originY %2"_qs.arg(timeline->property("contentY").toReal())
                                .arg(timeline->property("originY").toReal())));
    // Where a text's top stands in the window; -1 while it is not on show.
    const auto topOf = [this](const QString &text) {
        QQuickItem *body = textBody(text);
        return body ? body->mapToScene(QPointF()).y() : -1.0;
    };
    shoot(u"thread-show-earlier"_qs);
    // The row may still be on its way, and topOf() gives -1 until it is there; storing that would
    // make the later comparison meaningless.
    QTRY_VERIFY(topOf(u"Text 21"_qs) >= 0);
    // Measured after the photographs, since those change the window's size and may shift the list.
    const qreal before = topOf(u"Text 21"_qs);

    click(shown(u"showEarlier"_qs));
    StubApiServer &server = m_stand->fixture.server;
    // Opening the thread was the first read of this path, so the page request is the last one.
    QTRY_COMPARE(server.requestsTo("GET", MessagingStand::path("conversations/T1")).constLast().query,
                 u"cursor=c21"_qs);
    // The earlier texts arrive above; the text that was on top stays where it was.
    QTRY_COMPARE(m_stand->store->older().size(), 20);
    QTRY_VERIFY(!shown(u"showEarlier"_qs));
    // Retried because the older rows are added first and the list's position is corrected as they
    // are laid out.
    QTRY_COMPARE(topOf(u"Text 21"_qs), before);
    QTRY_VERIFY(topOf(u"Text 20"_qs) >= 0);
    QVERIFY(topOf(u"Text 20"_qs) < before);
    // Everything before is there to scroll back to.
    QMetaObject::invokeMethod(timeline, "positionViewAtBeginning");
    QTRY_VERIFY(textBody(u"Text 1"_qs));
    // Reads with a query are page requests. One click must give exactly one, even after scrolling
    // to the top again.
    const QList<RecordedRequest> reads = server.requestsTo("GET", MessagingStand::path("conversations/T1"));
    QCOMPARE(
        std::count_if(reads.begin(), reads.end(), [](const RecordedRequest &read) { return !read.query.isEmpty(); }),
        1);
}

// Exercises a timeline long enough for the list to recycle its rows. The visible texts are
// compared with the written order after each scroll step, which would show a reused row still
// holding its former entry, and the one picture must be fetched when its row is reached and not
// before.
void TestMessagesView::longThreadReusesRowsAndFetchesPicturesInView()
{
    // Sixty texts, the oldest with a picture, and a note among them.
    QJsonArray texts;
    for (int i = 60; i >= 1; --i) {
        // Odd numbers are inbound. Text i is 600 - i minutes old, so text 60 is 540 minutes old
        // and text 1 is 599, one minute apart throughout.
        QJsonObject text = textJson(u"m"_qs + QString::number(i), u"T1"_qs, i % 2 ? u"inbound"_qs : u"outbound"_qs,
                                    minutesAgo(600 - i));
        text.insert(u"body"_qs, u"Text "_qs + QString::number(i));
        // The newest show an automatic reply, a failed text and an unconfirmed one.
        if (i == 60)
            text.insert(u"automatic"_qs, true);
        if (i == 58) {
            text.insert(u"status"_qs, u"failed"_qs);
            text.insert(u"failure_code"_qs, u"media_rejected"_qs);
        }
        if (i == 56)
            text.insert(u"status"_qs, u"unconfirmed"_qs);
        if (i == 1)
            text.insert(u"media"_qs,
                        QJsonArray{QJsonObject{
                            {u"id"_qs, u"a1"_qs}, {u"content_type"_qs, u"image/png"_qs}, {u"state"_qs, u"stored"_qs}}});
        texts.append(text);
    }
    QJsonObject thread =
        namedThread(u"T1"_qs, u"+14805550123"_qs, u"Maya Ortiz"_qs, u"Text 60"_qs, minutesAgo(540), false);
    thread.insert(u"opted_out"_qs, false);
    thread.insert(u"messages"_qs, texts);
    QJsonObject note = noteJson(u"n1"_qs, u"T1"_qs);
    // The same minute as text 30, since 600 - 30 = 570, and one minute before text 31. This tests
    // a tie: the note must come after text 30.
    note.insert(u"created_at"_qs, minutesAgo(570));
    note.insert(u"body"_qs, u"Warranty covers it."_qs);
    thread.insert(u"notes"_qs, QJsonArray{note});
    m_stand->threadOne = thread;
    StubApiServer &server = m_stand->fixture.server;
    server.route("GET", MessagingStand::path("media/a1"),
                 StubResponse{200, {{"Content-Type", "image/png"}}, pngOf(320, 200, QColor(0x2f6f9f))});
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    click(rows().at(0));
    QTRY_VERIFY(textBody(u"Text 60"_qs));
    QQuickItem *timeline = shown(u"timeline"_qs);
    QVERIFY(timeline);
    // What the rows in view read, top to bottom: a text's body or the note's. Rows kept for
    // reuse stay visible where they were, culled: only the rows the list has laid out count.
    auto *content = timeline->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    // Climbs from the item to its row, the ancestor directly under the list's content item, then
    // asks the list which row it has at a point just inside that one. A pooled row left at the
    // same place gives a different item, or none, and so doesn't count. The row's x and y are
    // already in the content coordinates that itemAt expects.
    const auto laidOut = [timeline, content](QQuickItem *item) {
        QQuickItem *row = item;
        while (row->parentItem() && row->parentItem() != content)
            row = row->parentItem();
        QQuickItem *found = nullptr;
        QMetaObject::invokeMethod(timeline, "itemAt", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(qreal, row->x() + 1),
                                  Q_ARG(qreal, row->y() + 1));
        return found == row;
    };
    // Takes the list by value because it filters its own copy. A row that is partly visible counts
    // here, as the test is for overlap and not for lying fully inside.
    const auto inView = [timeline, &laidOut](QList<QQuickItem *> items) {
        const QRectF view = timeline->mapRectToScene(QRectF(0, 0, timeline->width(), timeline->height()));
        items.removeIf([&view, &laidOut](QQuickItem *item) {
            return !view.intersects(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))
                || !laidOut(item);
        });
        return items;
    };
    const auto onShow = [timeline, &inView] {
        QList<QQuickItem *> bodies = inView(everyShown(u"messageBody"_qs, timeline));
        bodies += inView(everyShown(u"noteBody"_qs, timeline));
        std::sort(bodies.begin(), bodies.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QStringList read;
        for (QQuickItem *body : std::as_const(bodies))
            read << body->property("text").toString();
        return read;
    };
    // The texts in the order they were written, with the note after text 30.
    QStringList written;
    for (int i = 1; i <= 60; ++i) {
        written << u"Text "_qs + QString::number(i);
        if (i == 30)
            written << u"Warranty covers it."_qs;
    }
    // The texts read must be an unbroken stretch of `written`. "Text 30", the note, "Text 31"
    // passes; "Text 30", "Text 31" fails because the note is skipped, and so does a repeated text.
    // An empty view is refused, so a list not yet laid out is tried again.
    const auto inOrder = [&written](const QStringList &read) {
        if (read.isEmpty())
            return false;
        const qsizetype first = written.indexOf(read.constFirst());
        return first >= 0 && written.mid(first, read.size()) == read;
    };
    // At the newest texts the picture of the oldest is not fetched.
    QTRY_VERIFY(inOrder(onShow()));
    // A count of zero means something only after outstanding requests are done; otherwise a late
    // fetch would go unnoticed.
    QVERIFY(requestsSettled());
    QCOMPARE(server.requestsTo("GET", MessagingStand::path("media/a1")).size(), 0);
    // Scrolled screen by screen to the top and back down: every row reused from the pool reads
    // the entry it now stands for, texts and the note alike, in the order they were written.
    bool sawNote = false;
    for (const qreal step : {-300.0, 300.0}) {
        for (int i = 0; i < 40; ++i) {
            // Worked out anew at each step, because a ListView estimates its content height and
            // may shift its origin as rows of other heights are created.
            const qreal top = timeline->property("originY").toReal() - timeline->property("topMargin").toReal();
            // This comes to originY + contentHeight + bottomMargin - height. With an origin of 0,
            // margins of 10, content of 5000 and a height of 500, top is -10 and bottom is 4510.
            const qreal bottom = top + timeline->property("contentHeight").toReal() - timeline->height()
                + timeline->property("topMargin").toReal() + timeline->property("bottomMargin").toReal();
            // Clamping keeps the list within its ends, where setting contentY directly would
            // otherwise go past them. It needs top to be no greater than bottom, which holds as
            // the sixty texts are taller than the view.
            const qreal y = std::clamp(timeline->property("contentY").toReal() + step, top, bottom);
            timeline->setProperty("contentY", y);
            QTRY_VERIFY2(inOrder(onShow()), qPrintable(onShow().join(u" | "_qs)));
            // Collected on the way, since the note is in view for just a few of the steps.
            sawNote = sawNote || onShow().contains(u"Warranty covers it."_qs);
            // The exact comparison works because clamp returns the bound itself once it is
            // reached. The way up stops there; the way down uses all its steps.
            if (step < 0 && y == top)
                break;
        }
        if (step < 0) {
            // The oldest text is in view: its picture is fetched once and drawn.
            QTRY_VERIFY(onShow().contains(u"Text 1"_qs));
            QTRY_COMPARE(inView(everyShown(u"attachmentImage"_qs, timeline)).size(), 1);
            QCOMPARE(server.requestsTo("GET", MessagingStand::path("media/a1")).size(), 1);
        }
    }
    QVERIFY(sawNote);
    // Back at the end, where the list stays as the window changes size.
    QMetaObject::invokeMethod(timeline, "positionViewAtEnd");
    QTRY_VERIFY(onShow().contains(u"Text 60"_qs));
    // Text 58, the failed one, stands close enough to the end to be in view with text 60.
    QTRY_VERIFY(!inView(everyShown(u"messageFailure"_qs, timeline)).isEmpty());
    shoot(u"thread-long"_qs);
}

// A thread can be read but not answered: its text is shown, and a notice takes the place of the
// reply field and the Send button.
void TestMessagesView::threadThatRefusesReplies()
{
    QJsonObject thread = threadJson(u"T2"_qs, {}, false);
    QJsonObject text = textJson(u"m1"_qs, u"T2"_qs, u"inbound"_qs, minutesAgo(90));
    text.insert(u"body"_qs, u"Thanks, the part arrived."_qs);
    thread.insert(u"messages"_qs, QJsonArray{text});
    thread.insert(u"reply_blocked"_qs, u"messaging_receive_only"_qs);
    m_stand->fixture.server.replaceRoute("GET", MessagingStand::path("conversations/T2"), StubResponse::data(thread));
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    click(rows().at(1));
    QTRY_VERIFY(textBody(u"Thanks, the part arrived."_qs));
    QTRY_VERIFY(shown(u"replyBlocked"_qs));
    // Checked after the notice has appeared, so the field is missing because the thread refuses
    // replies and not because it is still loading.
    QVERIFY(!shown(u"replyField"_qs));
    QVERIFY(!shown(u"sendMessage"_qs));
    shoot(u"composer-blocked"_qs);
}

void TestMessagesView::tabReachesEveryControl_data()
{
    QTest::addColumn<QString>("place");
    // Names that must turn up while tabbing. The order is not compared and further stops are
    // allowed, so a new control needs its own entry here to be covered.
    QTest::addColumn<QStringList>("stops");
    // The list's keys go to its open row; Send takes the keyboard once there is something to send.
    QTest::newRow("screen") << u"screen"_qs
                            << QStringList{u"newMessage"_qs,    u"messagesSearch"_qs, u"numberPicker"_qs,
                                           u"selectThreads"_qs, u"threadRow"_qs,      u"assignee"_qs,
                                           u"markDone"_qs,      u"threadMore"_qs,     u"replyMode"_qs,
                                           u"noteMode"_qs,      u"replyField"_qs,     u"fromPicker"_qs,
                                           u"attachImage"_qs,   u"savedReplies"_qs};
    QTest::newRow("new message") << u"newMessage"_qs
                                 << QStringList{u"closeModal"_qs, u"toField"_qs, u"fromPicker"_qs,
                                                u"newMessageField"_qs};
    QTest::newRow("saved replies") << u"savedReplies"_qs << QStringList{u"closeModal"_qs, u"newSavedReply"_qs};
}

// Opens the place named by the data row, walks the focus with Tab, and checks that each expected
// control is reached and that each stop shows a focus ring.
void TestMessagesView::tabReachesEveryControl()
{
    QFETCH(QString, place);
    QFETCH(QStringList, stops);
    show();
    m_window->resize(1180, 760);
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    // A thread is opened for each place, so the composer exists both as part of the screen and as
    // something behind a sheet that must not take the keyboard.
    click(rows().at(0));
    QTRY_VERIFY(shown(u"threadHeading"_qs));
    QTRY_VERIFY(shown(u"replyField"_qs));
    if (place == u"newMessage"_qs) {
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(shown(u"toField"_qs));
    } else if (place == u"savedReplies"_qs) {
        click(shown(u"savedReplies"_qs));
        QTRY_VERIFY(shown(u"manageSavedReplies"_qs));
        click(shown(u"manageSavedReplies"_qs));
        QTRY_VERIFY(shown(u"savedRepliesSheet"_qs));
    } else {
        click(shown(u"threadHeading"_qs));
    }
    // Controls may appear or become enabled as answers come in, so the walk starts when there are
    // none left to wait for.
    QVERIFY(requestsSettled()); // the first answers
    const FocusWalk walk = walkFocus(m_window.get(), 40);
    // The failure message carries the whole walk, which shows where the focus went as well as
    // which item lacked a ring.
    QVERIFY2(walk.withoutRing.isEmpty(),
             qPrintable(u"no ring: "_qs + walk.withoutRing.join(u' ') + u"; walk: "_qs + walk.order.join(u' ')));
    for (const QString &stop : stops)
        QVERIFY2(walk.order.contains(stop), qPrintable(stop + u" not in "_qs + walk.order.join(u' ')));
    if (place != u"screen"_qs) {
        // A sheet keeps the keyboard: nothing of the screen behind it takes it.
        for (const QString &behind : {u"newMessage"_qs, u"threadList"_qs, u"replyField"_qs})
            QVERIFY2(!walk.order.contains(behind), qPrintable(walk.order.join(u' ')));
    }
}

void TestMessagesView::accountWithoutTexting()
{
    // The same person on an account without the messaging service.
    m_stand->fixture.server.route("POST", u"auth/login"_qs, SessionFixture::login(u"tok"_qs));
    // Signs in again before show(), so the store starts with the account that lacks the service.
    await(m_stand->fixture.session->signIn(m_stand->fixture.server.baseUrl().toString(), u"ann"_qs, u"pw"_qs));
    show();
    QTRY_VERIFY(shown(u"messagingOff"_qs));
    // Follows the wait for the notice: by then the screen has decided what to show, and the list
    // is not part of it.
    QVERIFY(!shown(u"threadList"_qs));
    QVERIFY(m_stand->store->showing());
    shoot(u"messaging-off"_qs);
}

void TestMessagesView::listErrorStandsAboveTheRows()
{
    StubApiServer &server = m_stand->fixture.server;
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    // The server starts failing the thread list; a refresh shows the failure.
    const auto failing = std::make_shared<bool>(true);
    // A plain pointer will do, because the server holding the handler belongs to this stand. The
    // flag is shared instead, since the handler stays registered after this function returns;
    // changing it switches the answer without another route.
    MessagingStand *stand = m_stand.get();
    server.replaceRoute("GET", MessagingStand::path("conversations"), [failing, stand](const RecordedRequest &request) {
        if (*failing)
            return StubResponse::json(500, QJsonObject{});
        // When healthy, the handler chooses the page by the filter in the query.
        return StubResponse::json(200,
                                  request.query.startsWith(u"filter=unread") ? stand->unreadPage : stand->listPage);
    });
    await(m_stand->store->refresh());
    QTRY_COMPARE(m_stand->store->errorText(), u"The server returned an error (500)."_qs);
    QTRY_COMPARE(textOf(u"listError"_qs), u"The server returned an error (500)."_qs);
    QTRY_VERIFY(shown(u"retryThreads"_qs));
    // It spans the list's width with the list's margins, and the rows loaded before stay under it.
    QQuickItem *error = shown(u"listError"_qs);
    QQuickItem *list = shown(u"threadList"_qs);
    QVERIFY(error && list);
    // The error appears in the layout and pushes the rows down, so positions are read once it has
    // stopped moving.
    QVERIFY(waitUntilSettled(error));
    const QRectF errorBox = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
    const QRectF listBox = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // A margin of 20 on each side: in a list 320 wide the error would start at 20 and be 280 wide.
    QCOMPARE(errorBox.left(), listBox.left() + 20);
    QCOMPARE(errorBox.width(), listBox.width() - 40);
    QTRY_COMPARE(rows().size(), 3);
    const QQuickItem *retry = shown(u"retryThreads"_qs);
    // The button's lower edge in the scene. The first row has to start at or below it, or the rows
    // would lie under the message.
    const qreal retryBottom = retry->mapToScene(QPointF(0, retry->height())).y();
    QVERIFY2(rows().constFirst()->mapToScene(QPointF()).y() >= retryBottom, "the first row lies under the note");
    shoot(u"thread-list-error"_qs);

    // Try again refreshes: the list is read again and the note goes.
    *failing = false;
    // Counted before the click, because the list has been read several times already. More than
    // one new read is accepted.
    const qsizetype before = m_stand->count("GET", MessagingStand::path("conversations"));
    click(shown(u"retryThreads"_qs));
    QTRY_VERIFY(m_stand->count("GET", MessagingStand::path("conversations")) > before);
    QTRY_VERIFY(!shown(u"listError"_qs));
    // The rows stay at three, so the fresh answer replaced the old rows and was not added to them.
    QCOMPARE(rows().size(), 3);
}

void TestMessagesView::rowsSpanTheListWhateverTheOrderOfSizesAndRows_data()
{
    // The widths are set one after another, and each case ends at 318, the width the list and its
    // rows must finally have.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<bool>("rowsFirst");
    // The column may be sized several times before it is first drawn, and the rows may come
    // before or after.
    QTest::newRow("sized, then rows") << QList<int>{318} << false;
    QTest::newRow("sized in steps, then rows") << QList<int>{180, 70, 318} << false;
    QTest::newRow("rows, then sized") << QList<int>{318} << true;
    QTest::newRow("rows, then sized in steps") << QList<int>{180, 70, 318} << true;
}

// Checks that the rows take the list's width whether they arrive before or after it is sized.
void TestMessagesView::rowsSpanTheListWhateverTheOrderOfSizesAndRows()
{
    QFETCH(QList<int>, widths);
    QFETCH(bool, rowsFirst);
    // The list as the screen holds it, in a column of a layout; it starts with no threads, so the
    // rows are hidden behind the empty note.
    const QJsonObject threads = m_stand->listPage;
    m_stand->listPage = pageJson({});
    // The holder is given a height but no width. The test sets the width itself, which decides
    // when the list first gets a usable size.
    show(" Item { objectName: \"holder\"; height: 600\n ColumnLayout { anchors.fill: parent\n"
         "  ThreadListView { store: win.store; session: win.session;"
         " Layout.fillWidth: true; Layout.fillHeight: true } } }\n");
    // The first, empty read has to be answered before the page is swapped, or it could already
    // bring the threads and upset the order being tested.
    QVERIFY(requestsSettled());
    QQuickItem *holder = m_window->findChild<QQuickItem *>(u"holder"_qs);
    QVERIFY(holder);
    // Waits for the refresh, so the threads have been read by the time it returns and the widths
    // set afterwards really come later.
    const auto threadsArrive = [&] {
        m_stand->listPage = threads;
        await(m_stand->store->refresh());
    };
    if (rowsFirst)
        threadsArrive();
    // The widths are set back to back, with no events processed in between, so the in-between
    // sizes are never drawn.
    for (const int width : widths)
        holder->setWidth(width);
    if (!rowsFirst)
        threadsArrive();
    QTRY_COMPARE(rows().size(), 3);
    QQuickItem *list = shown(u"threadList"_qs);
    QVERIFY(list);
    QTRY_COMPARE(list->width(), 318.0);
    // Each row is checked, as a row made while the column was narrow could keep its old width
    // alone.
    for (QQuickItem *row : rows())
        QCOMPARE(row->width(), 318.0);
}

// Pastes far more text than the search and reply fields take, and checks both what each field
// keeps and what reaches the server.
void TestMessagesView::pastesAreHeldToTheirLimits()
{
    StubApiServer &server = m_stand->fixture.server;
    // With two numbers on the account, a default sender lets the reply be sent without picking
    // one.
    m_stand->threadOne.insert(u"default_from_number_id"_qs, u"d1"_qs);
    show();
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    QString megabyte;
    // The phrase is 37 characters, so the loop stops after 28,340 rounds with 1,048,580
    // characters. All are ASCII, which makes characters and UTF-8 bytes equal in number.
    while (megabyte.size() < (1 << 20))
        megabyte += u"Please call me back about the quote. "_qs;
    QGuiApplication::clipboard()->setText(megabyte);

    // A megabyte pasted into the search: the server is asked for its first 100 characters, and
    // each key after it is answered within a frame.
    click(shown(u"messagesSearch"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
    // Compared at once, without retrying: the cut has to happen as the paste is handled.
    QCOMPARE(textOf(u"messagesSearch"_qs), megabyte.left(100));
    const auto lastSearch = [&server] {
        const QList<RecordedRequest> asked = server.requestsTo("GET", MessagingStand::path("conversations"));
        // Decoded in full, so that spaces sent as escapes compare equal to the typed text.
        return QUrlQuery(asked.constLast().query).queryItemValue(u"search"_qs, QUrl::FullyDecoded);
    };
    // The first 100 characters are two phrases of 37 and 26 more, "Please call me back about ",
    // which end in a space. The search goes out without it, hence the trimming here.
    QTRY_COMPARE(lastSearch(), megabyte.left(100).trimmed());
    QElapsedTimer clock;
    clock.start();
    // The field is full, so a character is removed before the next is typed: 100 to 99 and back to
    // 100. The text then ends in "aboutx", with no space left to trim.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTest::keyClick(m_window.get(), Qt::Key_X);
    // Read before the comparisons, so that the waiting they do is not counted.
    const qint64 twoKeysMs = clock.elapsed();
    QCOMPARE(textOf(u"messagesSearch"_qs), megabyte.left(99) + u'x');
    QTRY_COMPARE(lastSearch(), megabyte.left(99) + u'x');
    qInfo("two keys in the full search field: %lld ms", twoKeysMs);
    QVERIFY2(twoKeysMs < 32, qPrintable(QString::number(twoKeysMs))); // two frames
    shoot(u"search-cut"_qs);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    // With the search emptied the full list comes back, which the click on the first row depends
    // on.
    QTRY_COMPARE(rows().size(), 3);

    // The same megabyte in a reply: the text that goes out is the box's 10,000 characters.
    click(rows().at(0));
    QTRY_VERIFY(shown(u"replyField"_qs));
    click(shown(u"replyField"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
    // 270 whole phrases make 9,990 characters, and the last ten are "Please cal". The draft in the
    // store must be cut as well, not just the text in view.
    QCOMPARE(m_stand->store->drafts().text(u"T1"_qs), megabyte.left(10000));
    shoot(u"reply-cut"_qs);
    server.route("POST", MessagingStand::path("conversations/T1/messages"),
                 StubResponse::data(textJson(u"m4"_qs, u"T1"_qs, u"outbound"_qs)));
    // Puts the keyboard back in the field after the photographs, so the shortcut reaches the
    // composer.
    click(shown(u"replyField"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(server.requestsTo("POST", MessagingStand::path("conversations/T1/messages")).size(), 1);
    const QByteArray body =
        server.requestsTo("POST", MessagingStand::path("conversations/T1/messages")).constFirst().body;
    const QByteArray field = "name=\"body\"\r\n\r\n";
    // The value starts after the blank line that ends the part's headers and runs to the line
    // break before the next boundary. The pasted text holds no line breaks, so the first such
    // break is the right end.
    const qsizetype start = body.indexOf(field) + field.size();
    QCOMPARE(body.mid(start, body.indexOf("\r\n--", start) - start), megabyte.left(10000).toUtf8());
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the class is complete.
OSTRANE_TEST_MAIN(TestMessagesView)
#include "tst_MessagesView.moc"
