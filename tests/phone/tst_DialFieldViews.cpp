#include "phone/PhoneViewsTest.h"

#include "support/TestRegistry.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <limits>

using namespace ostrane;
using namespace ostrane::test;
using namespace ostrane::test::phoneviews;

namespace {

/// A frame at 60 frames a second, in microseconds: the most one key of the dial field may take.
constexpr qint64 kFrameUs = 16667;

} // namespace

/// The dial field and the keypad: a typed call and a matched coworker placed through the
/// coordinator, keys clicked and typed, and a call placed again from the dock.
class TestDialFieldViews : public PhoneViewsTest
{
    Q_OBJECT

private Q_SLOTS:
    void dialFieldPlacesATypedCall();
    void dialFieldCallsAMatchedCoworker();
    void extensionsTypedOrPastedSplitAlike_data();
    void extensionsTypedOrPastedSplitAlike();
    void aLongNumberIsCutAndSaysSo();
    void keypadTakesClicksAndTypedKeys();
    void callAgainPlacesTheCallAnew();

private:
    /// The dial field with calling on, holding the keyboard; the server refuses a call placed
    /// from it after `refusalMs`, so the call is on its way meanwhile.
    void showDialField(int refusalMs);
    /// The numbers the calls placed so far were sent to, as the server received them.
    QStringList calledNumbers() const;
};

void TestDialFieldViews::showDialField(int refusalMs)
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    StubResponse refused = StubResponse::json(409, QJsonObject{});
    m_calls->server().route("POST", QStringLiteral("calls"), refused.withDelay(refusalMs));
    show(QStringLiteral("DialerField { anchors.fill: parent; coordinator: window.coordinator\n"
                        " field: DialerFieldState { coordinator: window.coordinator; shell: window.shell } }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());
}

QStringList TestDialFieldViews::calledNumbers() const
{
    QStringList numbers;
    for (const RecordedRequest &placed : m_calls->server().requestsTo("POST", QStringLiteral("calls")))
        numbers << QJsonDocument::fromJson(placed.body).object().value(QStringLiteral("to")).toString();
    return numbers;
}

void TestDialFieldViews::dialFieldPlacesATypedCall()
{
    showDialField(1000);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    QVERIFY(!shown(QStringLiteral("placeCall"))->isEnabled());
    QVERIFY(!shown(QStringLiteral("dialerNotice")));
    saveShot(QStringLiteral("dialfield-empty"));
    // The placeholder shows whole in the room the pane has in a window of 1180x760 and of the
    // smallest 820x560.
    const QSize before = m_window->size();
    for (const QSize pane : {QSize(1100, 690), QSize(740, 490)}) {
        m_window->resize(pane);
        auto *placeholder = shown(QStringLiteral("dialField"))->findChild<QQuickItem *>(QStringLiteral("placeholder"));
        QVERIFY(placeholder);
        QTRY_COMPARE(placeholder->width() > 0 && placeholder->isVisible(), true);
        QTRY_VERIFY2(!placeholder->property("truncated").toBool(),
                     qPrintable(u"cut at a pane %1 wide"_qs.arg(pane.width())));
    }
    m_window->resize(before);

    // Typed keys, a keypad click and the backspace button: the field formats as it goes.
    typeKeys(QStringLiteral("480555012"));
    click(QStringLiteral("dial3"));
    QCOMPARE(text(QStringLiteral("dialField")), QStringLiteral("(480) 555-0123"));
    typeKeys(QStringLiteral("9"));
    click(QStringLiteral("dialBackspace"));
    QCOMPARE(text(QStringLiteral("dialField")), QStringLiteral("(480) 555-0123"));
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());

    // A number pasted with its extension: the extension is set aside as a reminder.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QGuiApplication::clipboard()->setText(QStringLiteral("480-555-0123 x12"));
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text(QStringLiteral("dialField")), QStringLiteral("(480) 555-0123 x12"));
    QCOMPARE(text(QStringLiteral("dialAside")), QStringLiteral("then dial 12"));
    QVERIFY(shown(QStringLiteral("placeCall"))->isEnabled());
    QCOMPARE(text(QStringLiteral("dialerFooter")).isEmpty(), false);
    saveShot(QStringLiteral("dialfield-typed"));
    darken();
    saveShot(QStringLiteral("dialfield-typed-dark"));

    // Return places the call to the number without the extension; the field empties and the
    // call screen opens once the call has started.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    const auto placed = [&] { return m_calls->server().requestsTo("POST", QStringLiteral("calls")); };
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(placed().constFirst().body).object().value(QStringLiteral("to")).toString(),
             QStringLiteral("4805550123"));
    QVERIFY(m_shell.showingCall());
    QCOMPARE(text(QStringLiteral("dialField")), QString());

    // The call still connecting blocks another; the notice says why.
    QTRY_COMPARE(text(QStringLiteral("dialerNotice")).endsWith(QStringLiteral(" is still connecting.")), true);
    typeKeys(QStringLiteral("204"));
    QTRY_VERIFY(!shown(QStringLiteral("placeCall"))->isEnabled());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY(coordinator.lives().isEmpty());
    QCOMPARE(placed().size(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(text(QStringLiteral("dialField")), QString());
}

void TestDialFieldViews::dialFieldCallsAMatchedCoworker()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("207"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    StubApiServer &server = m_calls->server();
    server.route(
        "GET", QStringLiteral("extension-directory"),
        StubResponse::data(QJsonArray{directoryJson(u"204"_qs, u"Ann Lee"_qs), directoryJson(u"206"_qs, u"Bo Ray"_qs),
                                      directoryJson(u"207"_qs, u"Own Line"_qs)}));
    server.route("GET", QStringLiteral("tenants/t1/ring-groups"),
                 StubResponse::data(QJsonArray{ringGroupJson(u"600"_qs, u"Support"_qs)}));
    server.route("GET", QStringLiteral("call-history/handled-callers"), StubResponse::data(QJsonArray{}));
    server.route(
        "GET", QStringLiteral("call-history"),
        StubResponse::json(
            200,
            QJsonObject{{u"data"_qs, QJsonArray{}},
                        {u"paging"_qs, QJsonObject{{u"page"_qs, 1}, {u"total_items"_qs, 0}, {u"total_pages"_qs, 1}}}}));
    server.route("POST", QStringLiteral("calls"), StubResponse::json(409, QJsonObject{}).withDelay(500));
    show(QStringLiteral("DialerField { anchors.fill: parent; coordinator: window.coordinator\n"
                        " field: DialerFieldState { coordinator: window.coordinator; shell: window.shell;"
                        " session: window.session } }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(shown(QStringLiteral("dialField"))->hasActiveFocus());
    const auto rows = [&] { return everyShown(QStringLiteral("dialerRow"), m_window->contentItem()); };
    const auto placed = [&] { return server.requestsTo("POST", QStringLiteral("calls")); };
    const auto calledNumber = [&](qsizetype at) {
        return QJsonDocument::fromJson(placed().at(at).body).object().value(QStringLiteral("to")).toString();
    };

    // Part of a coworker's name: the side list and the keypad slot show the match, and the
    // call button names it; the slot's match calls its extension and opens the call screen.
    typeKeys(QStringLiteral("bo"));
    QTRY_VERIFY(shown(QStringLiteral("keypadMatch-206")));
    QTRY_COMPARE(rows().size(), 1);
    QCOMPARE(text(QStringLiteral("placeCall")), QStringLiteral("Call Bo Ray"));
    saveShot(QStringLiteral("dialfield-match"));
    click(QStringLiteral("keypadMatch-206"));
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(calledNumber(0), QStringLiteral("206"));
    QTRY_VERIFY(m_shell.showingCall());
    QCOMPARE(text(QStringLiteral("dialField")), QString());
    // The call heads the Recent pane at once.
    QTRY_COMPARE(rows().size(), 1);
    QTRY_VERIFY(coordinator.lives().isEmpty());

    // Return on a name being typed calls its first match.
    typeKeys(QStringLiteral("ann"));
    QTRY_VERIFY(shown(QStringLiteral("keypadMatch-204")));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(placed().size(), 2);
    QCOMPARE(calledNumber(1), QStringLiteral("204"));
    QTRY_VERIFY(coordinator.lives().isEmpty());

    // A row of the side list calls without opening the call screen.
    m_shell.setShowingCall(false);
    typeKeys(QStringLiteral("sup"));
    QTRY_COMPARE(rows().size(), 1);
    QQuickItem *row = rows().constFirst();
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, {},
                       row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    QTRY_COMPARE(placed().size(), 3);
    QCOMPARE(calledNumber(2), QStringLiteral("600"));
    QVERIFY(!m_shell.showingCall());
    QTRY_VERIFY(coordinator.lives().isEmpty());
}

void TestDialFieldViews::extensionsTypedOrPastedSplitAlike_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("aside");
    const QList<std::array<QString, 4>> rows{
        {u"+1 480 555 0123 x45"_qs, u"+1 (480) 555-0123 x45"_qs, u"+14805550123"_qs, u"45"_qs},
        {u"(480) 555-0123 ext. 45"_qs, u"(480) 555-0123 ext. 45"_qs, u"4805550123"_qs, u"45"_qs},
        {u"480.555.0123,,x 7"_qs, u"(480) 555-0123,,x 7"_qs, u"4805550123"_qs, u"7"_qs},
        {u"4805550123;x123456"_qs, u"(480) 555-0123;x123456"_qs, u"4805550123"_qs, u"123456"_qs},
        // Digits after a comma alone are no extension, typed or pasted.
        {u"4805550123,45"_qs, u"480555012345"_qs, u"480555012345"_qs, QString()},
    };
    for (const auto &[entered, display, to, aside] : rows) {
        for (const char *how : {"typed", "pasted"})
            QTest::addRow("%s %s", how, qPrintable(entered)) << entered << display << to << aside;
    }
}

void TestDialFieldViews::extensionsTypedOrPastedSplitAlike()
{
    QFETCH(QString, entered);
    QFETCH(QString, display);
    QFETCH(QString, to);
    QFETCH(QString, aside);
    showDialField(300);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    if (QByteArray(QTest::currentDataTag()).startsWith("typed")) {
        typeKeys(entered);
    } else {
        QGuiApplication::clipboard()->setText(entered);
        QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(text(QStringLiteral("dialField")), display);
    QCOMPARE(text(QStringLiteral("dialAside")), aside.isEmpty() ? u"<not shown>"_qs : u"then dial "_qs + aside);
    if (QTest::currentDataTag() == QByteArrayView("typed +1 480 555 0123 x45"))
        saveShots(QStringLiteral("dialfield-extension"));

    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(calledNumbers(), QStringList{to});
    QTRY_VERIFY(coordinator.lives().isEmpty());
}

void TestDialFieldViews::aLongNumberIsCutAndSaysSo()
{
    showDialField(300);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    const QString kept(32, u'5');
    const QString cutNote = u"Only the first 32 digits are kept."_qs;

    // Typed past 32 digits: the field keeps 32 and says so, a key within a frame (the median of
    // the keys, so a busy machine's pause does not count as the field's).
    QElapsedTimer clock;
    QList<qint64> keys;
    for (int i = 0; i < 40; ++i) {
        clock.start();
        QTest::keyClick(m_window.get(), '5');
        keys << clock.nsecsElapsed() / 1000;
    }
    std::sort(keys.begin(), keys.end());
    const qint64 keyUs = keys.at(keys.size() / 2);
    qInfo("a key: %lld us", keyUs);
    QCOMPARE(text(QStringLiteral("dialField")), kept);
    QCOMPARE(text(QStringLiteral("dialCut")), cutNote);
    QVERIFY(!shown(QStringLiteral("dialHint")));
    saveShots(QStringLiteral("dialfield-cut"));
    // A key that takes one away ends the note.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QCOMPARE(text(QStringLiteral("dialField")), QString(31, u'5'));
    QVERIFY(!shown(QStringLiteral("dialCut")));

    // A megabyte pasted: the field takes its start at once (the fastest of three
    // pastes), says what it kept and dials that.
    QGuiApplication::clipboard()->setText(QString(1 << 20, u'5'));
    qint64 pasteUs = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(text(QStringLiteral("dialField")), QString());
        clock.start();
        QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
        pasteUs = std::min(pasteUs, clock.nsecsElapsed() / 1000);
        QCOMPARE(text(QStringLiteral("dialField")), kept);
    }
    qInfo("a megabyte pasted: %lld us", pasteUs);
    QCOMPARE(text(QStringLiteral("dialCut")), cutNote);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(calledNumbers(), QStringList{kept});
    QTRY_VERIFY(coordinator.lives().isEmpty());
    // A key within a frame. The paste reads a megabyte off the clipboard before the field cuts
    // it, which a loaded machine stretches past a frame in this sanitized build (21 ms seen beside
    // other suites): it is held to a few frames, where the text going in whole took seconds.
    QVERIFY2(keyUs < kFrameUs && pasteUs < 4 * kFrameUs,
             qPrintable(u"a key took %1 us, the paste %2 us"_qs.arg(keyUs).arg(pasteUs)));

    // A page of prose pasted: the field keeps the first 100 characters, as every search field
    // does, their 30 digits all dialled, and the hint line says which limit cut it.
    QString page;
    while (page.size() < (1 << 20))
        page += u"Call Noor at (480) 555-0123. "_qs;
    QGuiApplication::clipboard()->setText(page);
    shown(QStringLiteral("dialField"))->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text(QStringLiteral("dialCut")), u"Only the first 100 characters were kept."_qs);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QVERIFY(!shown(QStringLiteral("dialCut")));
}

void TestDialFieldViews::keypadTakesClicksAndTypedKeys()
{
    show(QStringLiteral(
        "KeypadState { id: keys; objectName: \"keys\"; coordinator: window.coordinator; callId: \"c1\" }\n"
        "Keypad { keypad: keys }"));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *keys = m_window->findChild<QObject *>(QStringLiteral("keys"));
    QVERIFY(keys);
    QTRY_VERIFY(shown(QStringLiteral("keypadView"))->hasActiveFocus());
    QCOMPARE(text(QStringLiteral("keysSent")), QStringLiteral(" "));
    const qreal lineHeight = shown(QStringLiteral("keysSent"))->height();

    // Clicks and typed keys (the shifted * too), never letters or Return; a held key sends once.
    click(QStringLiteral("key5"));
    click(QStringLiteral("key#"));
    QTest::keyClick(m_window.get(), Qt::Key_Asterisk, Qt::ShiftModifier);
    QTest::keyClick(m_window.get(), Qt::Key_A);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), true);
    QCoreApplication::sendEvent(m_window.get(), &press);
    QCoreApplication::sendEvent(m_window.get(), &repeat);
    QCOMPARE(keys->property("sent").toString(), QStringLiteral("5#*7"));
    QCOMPARE(text(QStringLiteral("keysSent")), QStringLiteral("5#*7"));

    // A long run stays on its one line, its start giving way.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(m_window.get(), Qt::Key_0);
    QQuickItem *line = shown(QStringLiteral("keysSent"));
    QTRY_VERIFY(line->property("truncated").toBool());
    QCOMPARE(line->height(), lineHeight);
}

void TestDialFieldViews::callAgainPlacesTheCallAnew()
{
    signIn(QStringLiteral("p1"));
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(options(true, {line(QStringLiteral("L1"), QStringLiteral("204"))}));
    coordinator.registration().setDevice(device(m_calls->fixture.serverText(), QStringLiteral("L1")));
    coordinator.setDeviceName([](const QString &number) {
        return number == u"+14805550123" ? std::optional(QStringLiteral("Ana from the book")) : std::nullopt;
    });
    show(QStringLiteral(
        "CallDock { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom;"
        " coordinator: window.coordinator; shell: window.shell }"));

    // An outgoing call the other side ended before answering.
    CallState::Ended unanswered;
    unanswered.callId = QStringLiteral("c1");
    unanswered.to = QStringLiteral("+14805550123");
    unanswered.incoming = false;
    unanswered.by = CallState::EndedBy::them;
    unanswered.endedAt = QDateTime::currentDateTimeUtc();
    CallEntry ended = activeCall(QStringLiteral("c1"), QStringLiteral("Ana Lima"), 0);
    ended.state = unanswered;
    coordinator.setCalls({ended});
    QTRY_VERIFY(shown(QStringLiteral("callAgain")));
    QVERIFY(shown(QStringLiteral("closeCall")));
    QCOMPARE(text(QStringLiteral("callStatus")), QStringLiteral("Call ended"));

    // The server takes its time, so the new call is still on its way while the test looks.
    StubResponse refused = StubResponse::json(409, QJsonObject{});
    m_calls->server().route("POST", QStringLiteral("calls"), refused.withDelay(1000));
    click(QStringLiteral("callAgain"));
    const auto again = [&coordinator]() -> std::optional<CallEntry> {
        for (const CallEntry &entry : coordinator.calls()) {
            if (entry.id != u"c1" && entry.state.to() == u"+14805550123")
                return entry;
        }
        return std::nullopt;
    };
    QTRY_VERIFY(again());
    QCOMPARE(again()->party.name, QStringLiteral("Ana from the book"));
    QCOMPARE(again()->party.detail, std::optional(QStringLiteral("(480) 555-0123")));
    QVERIFY(std::none_of(coordinator.calls().cbegin(), coordinator.calls().cend(),
                         [](const CallEntry &entry) { return entry.id == u"c1"; }));
    const auto placed = [&] { return m_calls->server().requestsTo("POST", QStringLiteral("calls")); };
    QTRY_COMPARE(placed().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(placed().constFirst().body).object().value(QStringLiteral("to")).toString(),
             QStringLiteral("+14805550123"));
    // The refusal arrives and the call's work finishes before the coordinator goes.
    QTRY_VERIFY(coordinator.lives().isEmpty());
}

OSTRANE_TEST_MAIN(TestDialFieldViews)
#include "tst_DialFieldViews.moc"
