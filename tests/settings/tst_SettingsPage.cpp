/*
 * Drives the settings view as a user would, with mouse and keyboard, and checks the requests,
 * toasts and models that result. show() signs in, registers the stub replies, creates the window
 * from inline QML and, unless told otherwise, waits for the line to load and forgets the requests
 * made so far. The tests then find items by objectName, click or type, and compare the exact
 * request bodies. A reply has to be routed before the action that asks for it, so many tests
 * replace a route just before pressing the button.
 */
#include "ownline/OwnLineReplies.h"
#include "ownline/store/OwnLineStore.h"
#include "settings/page/SettingsPageState.h"
#include "support/TestRegistry.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/SettledItem.h"
#include "ui/toasts/MacToasts.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// The section label stands only before rows that show it, so the result also checks where labels
// appear: "Contacts and AI / Contacts" is followed by plain "AI features".
QStringList indexTitles(const SettingsIndexModel *index)
{
    QStringList titles;
    for (const SettingsIndexModel::Row &row : index->rows())
        titles << (row.showsLabel ? row.group.label + u" / "_qs : QString()) + row.group.title;
    return titles;
}

/// Types the text key by key into the window's focused item (ASCII only).
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

/// The Settings page in a real offscreen window over a store loaded from the stand-in: what it
/// shows, what each control sends, and screenshots of every group and sheet.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void beforeTheLineTheIndexHoldsTheHostedGroups();
    void failedLoadShowsTheTextAndTryAgain();
    void search();
    void doNotDisturbAndRings();
    void forwardingSheetSendsOneRule();
    void forwardingSheetRefusesWithoutTarget();
    void pinSheet();
    void emailSheet();
    void blockSheetThenUnblock();
    void screeningChanges();
    void resetPINs();
    void screenshots();
    void sheetsTakeTabInOrder_data();
    void sheetsTakeTabInOrder();

private:
    void show(const QString &role = u"owner"_qs, bool settle = true);
    QQuickItem *item(const QString &name) const;
    void click(const QString &name);
    void type(const QString &field, const QString &text);
    void shot(const QString &name);
    SettingsPageState *page() const;

    // Built anew by init() for every test function and data row. The engine and window are filled
    // by show(), so page(), item() and the helpers built on them need show() first.
    std::unique_ptr<test::SessionFixture> m_fixture;
    std::unique_ptr<OwnLineStore> m_store;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// The engine and window are left to show(), because a test may want to set up routes or pick a
// role before anything loads.
void TestSettingsPage::init()
{
    m_fixture = std::make_unique<test::SessionFixture>();
    m_store = std::make_unique<OwnLineStore>();
    m_toasts = std::make_unique<MacToasts>();
}

// The order matters: the window's items hold plain pointers to the session, store and toasts and
// were created by the engine. The window therefore goes first, then the engine, and only then the
// objects they used.
void TestSettingsPage::cleanup()
{
    m_window.reset();
    m_engine.reset();
    m_store.reset();
    m_toasts.reset();
    m_fixture.reset();
}

// With settle false it neither registers the standard replies nor waits, so a test can watch the
// page while it is loading or after a failure; that test routes its own replies before and after
// the call.
void TestSettingsPage::show(const QString &role, bool settle)
{
    test::OwnLineReplies::signIn(*m_fixture, role);
    if (settle)
        test::OwnLineReplies::routeAll(m_fixture->server);
    // Registered in both modes and before the window exists, so the hosted AI group gets a
    // definite "not found" answer.
    m_fixture->server.route("GET", u"ai-permissions"_qs, test::StubResponse::json(404, {}));
    m_engine = std::make_unique<QQmlEngine>();
    // The Ostrane modules imported below are looked up in the compiled-in resources.
    m_engine->addImportPath(u"qrc:/"_qs);
    QQmlComponent component(m_engine.get());
    component.setData(R"(
        import QtQuick
        import Ostrane.Foundation
        import Ostrane.OwnLine
        import Ostrane.Ui
        import Ostrane.Settings
        Window {
            id: window
            required property QuorvelSession session
            required property MacToasts toasts
            required property OwnLineStore store
            width: 1000; height: 760; visible: true
            color: Theme.page
            MacSettingsView {
                objectName: "view"
                anchors.fill: parent
                session: window.session
                toasts: window.toasts
                ownLineStore: window.store
            }
            ToastOverlay {
                anchors.fill: parent
                toasts: window.toasts
            }
        })",
                      QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The window's properties are marked required, so they have to be given at creation; setting
    // them afterwards would be too late and creation would fail. The caller owns the created
    // object, hence the unique_ptr.
    m_window.reset(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{u"session"_qs, QVariant::fromValue(m_fixture->session.get())},
                                               {u"toasts"_qs, QVariant::fromValue(m_toasts.get())},
                                               {u"store"_qs, QVariant::fromValue(m_store.get())}})));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (settle) {
        // The load runs asynchronously. Waiting for its end before clearing keeps its requests out
        // of the later counts, so value(0) is the first request the test itself caused.
        QTRY_VERIFY(m_store->line());
        QTRY_VERIFY(!m_store->loading());
        m_fixture->server.clearRequests();
    }
}

// The state object is created inside the view, so it is found by type among the window's QObject
// children.
SettingsPageState *TestSettingsPage::page() const
{
    return m_window->findChild<SettingsPageState *>();
}

// Searches breadth first, so the match nearest the root wins if a name occurs twice. Hidden items
// are returned too, and null means no such item: tests check isVisible() for items that stay and a
// null result for sheets that go away.
QQuickItem *TestSettingsPage::item(const QString &name) const
{
    // Sheets live in the window's overlay, outside the view: search every item of the window.
    QList<QQuickItem *> queue{m_window->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem *next = queue.takeFirst();
        if (next->objectName() == name)
            return next;
        queue += next->childItems();
    }
    return nullptr;
}

void TestSettingsPage::click(const QString &name)
{
    QQuickItem *target = nullptr;
    // Looks the item up again on each try, since it may not exist yet or may be replaced while the
    // page changes.
    const auto usable = [&] {
        target = item(name);
        return target && target->isVisible() && target->isEnabled();
    };
    QTRY_VERIFY2(usable(), qPrintable(name));
    // The centre is only worth computing once the item has stopped moving; during a scroll or a
    // sheet's opening the click would land beside it.
    QVERIFY2(test::waitUntilSettled(target), qPrintable(name));
    // Scene coordinates are those of the window: for an item 100 by 30 the local point (50, 15) is
    // mapped to where the window sees it.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestSettingsPage::type(const QString &field, const QString &text)
{
    click(field);
    QQuickItem *input = item(field);
    // Keys go to the window's focused item, so typing before the field has focus would send the
    // first characters elsewhere. Text already in the field is not cleared.
    QTRY_VERIFY(input->hasActiveFocus());
    typeText(m_window.get(), text);
}

void TestSettingsPage::shot(const QString &name)
{
    // Gives running animations a moment to finish before the picture is taken.
    QTest::qWait(120);
    const QString folder = QCoreApplication::applicationDirPath() + u"/../screens"_qs;
    QDir().mkpath(folder);
    // The name "error" becomes settings-error.png in the screens folder beside the program's own
    // folder. A picture that can't be saved fails the test.
    QVERIFY(m_window->grabWindow().save(folder + u"/settings-"_qs + name + u".png"_qs));
}

void TestSettingsPage::beforeTheLineTheIndexHoldsTheHostedGroups()
{
    // The delay keeps the line missing long enough to check the page before it arrives.
    m_fixture->server.route("GET", u"me/extension"_qs,
                            test::StubResponse::data(test::OwnLineReplies::line()).withDelay(400));
    show(u"owner"_qs, false);
    test::OwnLineReplies::routeAll(m_fixture->server);
    // Watches the model until the function returns, so the change from two rows to eight is also
    // checked for correct insert and change signals.
    QAbstractItemModelTester tester(page()->index());
    QCOMPARE(indexTitles(page()->index()), (QStringList{u"Contacts and AI / Contacts"_qs, u"AI features"_qs}));
    QVERIFY(item(u"settingsLoading"_qs)->isVisible());
    QTRY_VERIFY(m_store->line());
    // The new groups go in front of the hosted ones, and the label "Contacts and AI" stays on the
    // first row of its section.
    QTRY_COMPARE(indexTitles(page()->index()),
                 (QStringList{u"Your phone / Your line"_qs, u"Calls to you"_qs, u"Voicemail"_qs,
                              u"Your conference line"_qs, u"Protection / Blocked numbers"_qs, u"Call screening"_qs,
                              u"Contacts and AI / Contacts"_qs, u"AI features"_qs}));
    QVERIFY(!item(u"settingsLoading"_qs)->isVisible());
    QVERIFY(item(u"settingsUser"_qs)->isVisible());
    QCOMPARE(page()->userName(), u"Ann Lee"_qs);
    QCOMPARE(page()->companyName(), u"Acme"_qs);
}

void TestSettingsPage::failedLoadShowsTheTextAndTryAgain()
{
    // The page must show the message from the error body rather than a text of its own.
    m_fixture->server.route(
        "GET", u"me/extension"_qs,
        test::StubResponse::json(503, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Down for a bit."_qs}}}}));
    show(u"staff"_qs, false);
    QTRY_COMPARE(page()->error(), u"Down for a bit."_qs);
    QVERIFY(item(u"settingsError"_qs)->isVisible());
    QVERIFY(!item(u"settingsLoading"_qs)->isVisible());
    QVERIFY(!item(u"yourLine"_qs)->isVisible());
    shot(u"error"_qs);
    // Replaces the failing reply before the retry, so the same request now succeeds.
    test::OwnLineReplies::routeAll(m_fixture->server);
    click(u"settingsRetry"_qs);
    QTRY_VERIFY(item(u"yourLine"_qs)->isVisible());
    QVERIFY(!item(u"settingsError"_qs)->isVisible());
    // Staff never see call screening.
    QVERIFY(!item(u"callScreening"_qs)->isVisible());
}

void TestSettingsPage::search()
{
    show();
    type(u"settingsSearch"_qs, u"call"_qs);
    // Labels follow the filtered list: "Call screening" now carries "Protection" because "Blocked
    // numbers", which showed it in the full index, is filtered out.
    QTRY_COMPARE(indexTitles(page()->index()),
                 (QStringList{u"Your phone / Calls to you"_qs, u"Protection / Call screening"_qs}));
    // Return chooses the first match.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(page()->chosen(), u"Calls to you"_qs);

    // Selecting everything first makes the new text replace the old search instead of being
    // appended to it.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(m_window.get(), u" voice "_qs);
    // The spaces around "voice" are ignored for matching; the message for " fax" further down
    // still quotes the text exactly as typed.
    QTRY_COMPARE(indexTitles(page()->index()), (QStringList{u"Your phone / Voicemail"_qs}));

    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(m_window.get(), u" fax"_qs);
    QTRY_COMPARE(page()->index()->rowCount(), 0);
    QVERIFY(item(u"settingsNoMatch"_qs)->isVisible());
    QCOMPARE(page()->noMatchText(), u"No setting named “ fax”"_qs);
    shot(u"search-none"_qs);
    // With no match Return has nothing to choose, so the earlier choice stays.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(page()->chosen(), u"Calls to you"_qs);

    // Choosing an entry scrolls its group to the top.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    click(u"index-Blocked numbers"_qs);
    QCOMPARE(page()->chosen(), u"Blocked numbers"_qs);
    // As far as the content lets it: the group's top comes into view near the top.
    QQuickItem *group = item(u"blockedNumbers"_qs);
    QTRY_VERIFY(group->mapToScene({0, 0}).y() < 200);
}

void TestSettingsPage::doNotDisturbAndRings()
{
    show();
    // The delay holds the save open long enough to see the disabled controls.
    m_fixture->server.route("PATCH", u"me/extension"_qs,
                            test::StubResponse::data(test::OwnLineReplies::line(true)).withDelay(300));
    click(u"dnd"_qs);
    QTRY_VERIFY(m_store->saving());
    // While the change is on its way, the line's switches and the ring time wait.
    QTRY_VERIFY(!item(u"dnd"_qs)->isEnabled());
    QVERIFY(!item(u"pickRings"_qs)->isEnabled());
    QVERIFY(item(u"forward-always"_qs)->isEnabled());
    QTRY_VERIFY(!m_store->saving());
    // Only the changed field is sent, not the whole line.
    QCOMPARE(m_fixture->server.requestsTo("PATCH", u"me/extension"_qs).value(0).body, QByteArray(R"({"dnd":true})"));
    QTRY_VERIFY(item(u"dnd"_qs)->property("checked").toBool());
    // Said as the menu-bar menu and the strip say it.
    QTRY_COMPARE(m_toasts->message(), u"Do not disturb is on. This phone won’t ring."_qs);

    // 27 seconds read as 5 rings; choosing 4 sends 24.
    QCOMPARE(item(u"pickRings"_qs)->property("selection").toString(), u"5"_qs);
    // Drops the do-not-disturb request, so the count of one below belongs to the ring change
    // alone.
    m_fixture->server.clearRequests();
    // Emits the pop-up's signal directly instead of opening its menu. The argument is passed as a
    // QVariant to match the signal's untyped QML parameter.
    QMetaObject::invokeMethod(item(u"pickRings"_qs), "chosen", Q_ARG(QVariant, u"4"_qs));
    QTRY_COMPARE(m_fixture->server.requestsTo("PATCH", u"me/extension"_qs).size(), 1);
    QCOMPARE(m_fixture->server.requestsTo("PATCH", u"me/extension"_qs).value(0).body,
             QByteArray(R"({"ring_seconds":24})"));
}

void TestSettingsPage::forwardingSheetSendsOneRule()
{
    show();
    // Rows are addressed by position, so a row added before these shifts the indexes.
    QCOMPARE(page()->callsToYou()->rows().at(2).controlText, u"To (480) 555-0123 · Press 1 to accept"_qs);
    QCOMPARE(page()->callsToYou()->rows().at(3).controlText, u"To a ring group"_qs);
    click(u"forward-always"_qs);
    QTRY_VERIFY(item(u"forwardSheet"_qs));
    QCOMPARE(page()->editingForward(), u"always"_qs);
    // The "press 1" switch belongs to forwarding to a phone number; the ring group further down
    // hides it.
    QVERIFY(item(u"forwardConfirm"_qs)->isVisible());
    click(u"forwardEnabled"_qs);
    type(u"forwardNumber"_qs, u"(480) 555-0123"_qs);
    click(u"forwardConfirm"_qs);
    shot(u"sheet-forward"_qs);
    QJsonObject answered = test::OwnLineReplies::line();
    m_fixture->server.route("PATCH", u"me/extension"_qs, test::StubResponse::data(answered));
    click(u"forwardSave"_qs);
    QTRY_COMPARE(m_fixture->server.requestsTo("PATCH", u"me/extension"_qs).size(), 1);
    // Only the edited rule is sent. The bytes can be compared directly because QJsonObject keeps
    // its keys sorted, and "(480) 555-0123" has become "+14805550123".
    QCOMPARE(
        m_fixture->server.requestsTo("PATCH", u"me/extension"_qs).value(0).body,
        QByteArray(
            R"({"personal_forward":{"always":{"confirm":true,"enabled":true,"target":{"number":"+14805550123","type":"phone_number"}}}})"));
    QTRY_COMPARE(m_toasts->message(), u"Forwarding is on."_qs);
    QTRY_VERIFY(!item(u"forwardSheet"_qs));
    // The edited rule is cleared when the sheet closes, or the next opening would start from a
    // stale one.
    QCOMPARE(page()->editingForward(), QString());

    // The busy rule goes to a ring group the directory lists: chosen in the pop-up, no press 1.
    click(u"forward-busy"_qs);
    QTRY_VERIFY(item(u"forwardSheet"_qs));
    QQuickItem *destination = item(u"forwardDestination"_qs);
    // The selection joins type and id with a colon, "ring_group" and "rg-1", while the title shown
    // comes from the directory.
    QCOMPARE(destination->property("selection").toString(), u"ring_group:rg-1"_qs);
    QCOMPARE(destination->property("selectedTitle").toString(), u"Sales · 200"_qs);
    // Both forms pass: the field may not have been created, or it may exist but be hidden.
    QVERIFY(!item(u"forwardNumber"_qs) || !item(u"forwardNumber"_qs)->isVisible());
    QVERIFY(!item(u"forwardConfirm"_qs)->isVisible());
    shot(u"sheet-forward-ring-group"_qs);
    click(u"closeModal"_qs);
    QTRY_VERIFY(!item(u"forwardSheet"_qs));
}

void TestSettingsPage::forwardingSheetRefusesWithoutTarget()
{
    show();
    click(u"forward-offline"_qs);
    QTRY_VERIFY(item(u"forwardSheet"_qs));
    click(u"forwardEnabled"_qs);
    click(u"forwardSave"_qs);
    // Forwarding is switched on without a number, so Save is stopped with an error toast and the
    // sheet stays open.
    QTRY_COMPARE(m_toasts->message(), u"Enter a number to forward to."_qs);
    QVERIFY(m_toasts->isError());
    QVERIFY(item(u"forwardSheet"_qs));
    // A server refusal keeps the sheet open with what was typed.
    type(u"forwardNumber"_qs, u"+44 20 7946 0958"_qs);
    m_fixture->server.route(
        "PATCH", u"me/extension"_qs,
        test::StubResponse::json(422, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Not allowed."_qs}}}}));
    click(u"forwardSave"_qs);
    QTRY_COMPARE(m_toasts->message(), u"Not allowed."_qs);
    QVERIFY(item(u"forwardSheet"_qs));
    // Save has to come back after the refusal so that the user can try again, and the field keeps
    // the number as typed, spaces included.
    QTRY_VERIFY(item(u"forwardSave"_qs)->isEnabled());
    QCOMPARE(item(u"forwardNumber"_qs)->property("text").toString(), u"+44 20 7946 0958"_qs);
}

void TestSettingsPage::pinSheet()
{
    show();
    click(u"index-Voicemail"_qs);
    click(u"changePIN"_qs);
    QTRY_VERIFY(item(u"pinSheet"_qs));
    // An empty field keeps Save disabled; a PIN that is too short is refused only on pressing it.
    QVERIFY(!item(u"pinSave"_qs)->isEnabled());
    type(u"pinField"_qs, u"12"_qs);
    click(u"pinSave"_qs);
    QTRY_COMPARE(m_toasts->message(), u"Use 3–10 digits for the PIN."_qs);
    // "12" has two digits, below the minimum of three, so it is stopped before a request is made.
    QVERIFY(m_fixture->server.requestsTo("PATCH", u"me/voicemail-box"_qs).isEmpty());
    // The field still has the focus, so these digits follow the first two and make "1234".
    typeText(m_window.get(), u"34"_qs);
    shot(u"sheet-pin"_qs);
    m_fixture->server.route("PATCH", u"me/voicemail-box"_qs, test::StubResponse::data(test::OwnLineReplies::mailbox()));
    // Return in the field saves just as the button does.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_toasts->message(), u"Your voicemail PIN is saved."_qs);
    QCOMPARE(m_fixture->server.requestsTo("PATCH", u"me/voicemail-box"_qs).value(0).body,
             QByteArray(R"({"pin":"1234"})"));
    QTRY_VERIFY(!item(u"pinSheet"_qs));
}

void TestSettingsPage::emailSheet()
{
    show();
    click(u"index-Voicemail"_qs);
    click(u"emailMessages"_qs);
    QTRY_VERIFY(item(u"emailSheet"_qs));
    QCOMPARE(item(u"emailAddresses"_qs)->property("text").toString(), u"ann@example.com"_qs);
    QVERIFY(item(u"emailEnabled"_qs)->property("checked").toBool());
    click(u"emailAddresses"_qs);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    // Splitting at the commas gives two addresses with spaces around them and two empty pieces.
    // The spaces are trimmed and the empty pieces dropped, so two addresses are sent.
    typeText(m_window.get(), u" ann@example.com,, b@example.com ,"_qs);
    shot(u"sheet-email"_qs);
    m_fixture->server.route(
        "PATCH", u"me/voicemail-box"_qs,
        test::StubResponse::data(test::OwnLineReplies::mailbox(true, {u"ann@example.com"_qs, u"b@example.com"_qs})));
    click(u"emailSave"_qs);
    QTRY_VERIFY(!item(u"emailSheet"_qs));
    // The switch was not touched, so "enabled" is not part of the request.
    QCOMPARE(m_fixture->server.requestsTo("PATCH", u"me/voicemail-box"_qs).value(0).body,
             QByteArray(R"({"emails":["ann@example.com","b@example.com"]})"));
    QCOMPARE(m_store->mailbox()->emails.size(), 2);
}

void TestSettingsPage::blockSheetThenUnblock()
{
    show();
    QAbstractItemModelTester tester(page()->blocked());
    click(u"index-Blocked numbers"_qs);
    click(u"blockNumber"_qs);
    QTRY_VERIFY(item(u"blockSheet"_qs));
    QVERIFY(!item(u"blockSave"_qs)->isEnabled());
    type(u"blockNumberField"_qs, u"(480) 555-0123"_qs);
    shot(u"sheet-block"_qs);
    // Both routes are needed before Save: the POST adds the number, and the GET answers the list
    // being read again afterwards.
    m_fixture->server.route(
        "POST", u"tenants/t1/blocked-numbers"_qs,
        test::StubResponse::data(test::OwnLineReplies::blockedNumber(u"b3"_qs, u"+14805550123"_qs)));
    m_fixture->server.route("GET", u"tenants/t1/blocked-numbers"_qs,
                            test::StubResponse::data(QJsonArray{
                                test::OwnLineReplies::blockedNumber(u"b3"_qs, u"+14805550123"_qs, u""_qs, true)}));
    click(u"blockSave"_qs);
    QTRY_VERIFY(!item(u"blockSheet"_qs));
    // A note left blank is sent as null, not as an empty string.
    QCOMPARE(m_fixture->server.requestsTo("POST", u"tenants/t1/blocked-numbers"_qs).value(0).body,
             QByteArray(R"({"note":null,"phone_number":"+14805550123","spam":false})"));
    QCOMPARE(m_toasts->message(), u"(480) 555-0123 is blocked."_qs);
    // The list was read again; an empty note stands as an empty line even when marked as spam.
    QTRY_COMPARE(page()->blocked()->rowCount(), 2);
    const SettingRowsModel::Row row = page()->blocked()->rows().first();
    QCOMPARE(row.title, u"(480) 555-0123"_qs);
    // Distinguishes an empty line from no line at all: the optional holds a value, and that value
    // is an empty string.
    QCOMPARE(row.line, std::optional<QString>(QString()));
    // The identifier is the number without its plus sign, which keeps each row's button
    // addressable by click().
    QCOMPARE(row.identifier, u"unblock-14805550123"_qs);

    m_fixture->server.route("DELETE", u"tenants/t1/blocked-numbers/b3"_qs, test::StubResponse::data({}));
    click(u"unblock-14805550123"_qs);
    QTRY_COMPARE(m_toasts->message(), u"(480) 555-0123 can call again."_qs);
    // With the last number gone, a placeholder row takes its place, so the list is not left
    // without rows.
    QTRY_COMPARE(page()->blocked()->rows().first().id, u"noBlocked"_qs);
}

void TestSettingsPage::screeningChanges()
{
    show();
    QAbstractItemModelTester tester(page()->screening());
    QCOMPARE(page()->screening()->rowCount(), 5);
    click(u"index-Call screening"_qs);
    m_fixture->server.route("PATCH", u"tenants/t1/call-screening"_qs,
                            test::StubResponse::data(test::OwnLineReplies::screening(true, u"label_spam"_qs)));
    QMetaObject::invokeMethod(item(u"pickScreening"_qs), "chosen", Q_ARG(QVariant, u"label_spam"_qs));
    // Waits for the first answer before the route is replaced; otherwise the first change could be
    // met with the second reply. Labelling needs fewer rows than the starting choice: five become
    // two.
    QTRY_COMPARE(page()->screening()->rowCount(), 2);
    // The flag has to move to the new last row when the rows below it disappear.
    QVERIFY(page()->screening()->rows().last().last);
    m_fixture->server.route("PATCH", u"tenants/t1/call-screening"_qs,
                            test::StubResponse::data(test::OwnLineReplies::screening(false)));
    click(u"screeningEnabled"_qs);
    // Switched off, screening keeps only its own switch.
    QTRY_COMPARE(page()->screening()->rowCount(), 1);
    // Both requests are kept in order, and each holds just the field that its control changed.
    const auto sent = m_fixture->server.requestsTo("PATCH", u"tenants/t1/call-screening"_qs);
    QCOMPARE(sent.value(0).body, QByteArray(R"({"handling":"label_spam"})"));
    QCOMPARE(sent.value(1).body, QByteArray(R"({"enabled":false})"));
}

void TestSettingsPage::resetPINs()
{
    show();
    QCOMPARE(item(u"hostPIN"_qs)->property("text").toString(), u"9876"_qs);
    click(u"index-Your conference line"_qs);
    click(u"resetPINs"_qs);
    QTRY_VERIFY(item(u"resetPINsAlert"_qs));
    shot(u"alert-reset-pins"_qs);
    // Starts from the standard conference reply and changes only the host PIN, so the new text can
    // only come from this answer.
    QJsonObject fresh = test::OwnLineReplies::conference();
    fresh.insert(u"host_pin"_qs, u"1111"_qs);
    m_fixture->server.route("POST", u"me/conference/reset-pins"_qs, test::StubResponse::data(fresh));
    click(u"confirmResetPINs"_qs);
    QTRY_COMPARE(item(u"hostPIN"_qs)->property("text").toString(), u"1111"_qs);
    QVERIFY(!item(u"resetPINsAlert"_qs));
}

void TestSettingsPage::screenshots()
{
    show();
    // Tall enough to take the page in one picture; the size goes back to normal for the single
    // groups.
    m_window->resize(1000, 1900);
    QTest::qWait(200);
    shot(u"page-whole"_qs);
    m_window->resize(1000, 760);
    for (const QString &group : {u"Your line"_qs, u"Calls to you"_qs, u"Voicemail"_qs, u"Your conference line"_qs,
                                 u"Blocked numbers"_qs, u"Call screening"_qs}) {
        click(u"index-"_qs + group);
        // Leaves time for the scroll to the group to end before the picture.
        QTest::qWait(350);
        // "Your line" becomes settings-group-your-line.png.
        shot(u"group-"_qs + QString(group).replace(u' ', u'-').toLower());
    }
}

// Each row names the index entry to scroll to, the button to press there and the objectName of the
// sheet it opens.
void TestSettingsPage::sheetsTakeTabInOrder_data()
{
    QTest::addColumn<QString>("group"); // the index entry that shows the sheet's button
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("forward") << u"Calls to you"_qs << u"forward-always"_qs << u"forwardSheet"_qs;
    QTest::newRow("pin") << u"Voicemail"_qs << u"changePIN"_qs << u"pinSheet"_qs;
    QTest::newRow("email") << u"Voicemail"_qs << u"emailMessages"_qs << u"emailSheet"_qs;
    QTest::newRow("block") << u"Blocked numbers"_qs << u"blockNumber"_qs << u"blockSheet"_qs;
}

void TestSettingsPage::sheetsTakeTabInOrder()
{
    QFETCH(QString, group);
    QFETCH(QString, opener);
    QFETCH(QString, sheet);
    show();
    // The window's smallest size: the whole sheet is reachable, by the keyboard too.
    m_window->resize(820, 560);
    click(u"index-"_qs + group);
    click(opener);
    QTRY_VERIFY(item(sheet));
    shot(u"small-"_qs + sheet);
    // Tab goes round the sheet's own controls, never to the page behind it, each showing its
    // ring, the close button among them.
    const QQuickItem *frame = item(sheet);
    QStringList outside;
    // Takes one Tab step at a time so that each stop can be checked on its own. The limit of
    // twelve ends the loop if the close button is never reached.
    for (int press = 0; press < 12; ++press) {
        const test::FocusWalk step = test::walkFocus(m_window.get(), 1);
        QCOMPARE(step.withoutRing, QStringList());
        const QQuickItem *focused = m_window->activeFocusItem();
        // Climbs the parents until it meets the sheet or runs out; running out means the focus is
        // outside the sheet, and its name is noted.
        while (focused && focused != frame)
            focused = focused->parentItem();
        if (!focused)
            outside += step.order;
        // The close button ends the walk: the test passes here if no stop before it lay outside
        // the sheet.
        if (step.order.constFirst() == u"closeModal"_qs) {
            QCOMPARE(outside, QStringList());
            return;
        }
    }
    QFAIL(qPrintable(u"the close button never took the keyboard; outside the sheet: "_qs + outside.join(u", "_qs)));
}

OSTRANE_TEST_MAIN(TestSettingsPage)
#include "tst_SettingsPage.moc"
