#include "calls/CallJsonRecords.h"
#include "contacts/ContactJson.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "phone/ListedCalls.h"
#include "platform/addressbook/VCardFolderAddressBook.h"
#include "shell/state/MacShell.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/session/SessionFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kPeoplePath = QStringLiteral("tenants/t1/contacts");

QJsonObject annJson(qint64 revision, const QString &name = QStringLiteral("Ann Lee"))
{
    return contactJson(QStringLiteral("c1"), name,
                       QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123")),
                                  numberJson(QStringLiteral("n2"), QStringLiteral("+16025550100"))},
                       revision);
}

QJsonObject sentBody(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

/// The Contacts screen in an offscreen window against the stand-in API, used as a person
/// would: search by name and by digits, add a contact with two numbers, edit one while someone
/// else saved it first and resolve the conflict, remove a number and undo, remove one and let
/// it go. The undo window runs on a manual clock. Screenshots go to /tmp/shots.
class TestContactsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void searchesAddsEditsAndRemoves();
    void aFailedFirstLoadOffersTryAgain();
    void threeListsAndMovingANumber();
    void panesCallAndListRecentCalls();
    void editorByKeyboard();
    void editorGoesRoundAtTheSmallestSize();

private:
    void show();
    QQuickItem *shown(const QString &objectName) const { return m_view.shown(objectName); }
    int listed() const;
    void click(const QString &objectName) { m_view.click(objectName); }
    void type(const QString &objectName, const QString &text) { m_view.type(objectName, text); }
    void clearField(const QString &objectName);
    void shoot(const QString &name, bool dark = false)
    {
        m_view.shoot(QStringLiteral("/tmp/shots/contacts-") + name + QStringLiteral(".png"), dark);
    }
    /// The address book holds these vCards (switched on and read), and the coworkers are read
    /// again from the directory the test routed.
    void readCards(const QByteArray &vcards);

    std::unique_ptr<SessionFixture> m_fixture;
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<ContactsStore> m_store;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<DeviceContacts> m_device;
    std::unique_ptr<CoordinatorFixture> m_calls;
    std::unique_ptr<QTemporaryDir> m_cards;
    ViewWindow m_view;
};

void TestContactsView::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(QStringLiteral("tok"));
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    m_clock = std::make_shared<ManualScheduler>();
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get(), m_clock);
    m_shell = std::make_unique<MacShell>();
    m_toasts = std::make_unique<MacToasts>();
    QDir().mkpath(QStringLiteral("/tmp/shots"));
}

void TestContactsView::cleanup()
{
    m_view.close();
    m_calls.reset();
    m_toasts.reset();
    m_device.reset();
    m_cards.reset();
    m_shell.reset();
    m_store.reset();
    m_fixture.reset();
    const QString warning = m_view.takeWarning();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

void TestContactsView::show()
{
    QVariantMap properties = screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), QSize(1100, 760));
    properties.insert(QStringLiteral("contacts"), QVariant::fromValue(m_store.get()));
    properties.insert(QStringLiteral("device"), QVariant::fromValue(m_device.get()));
    properties.insert(QStringLiteral("calls"), QVariant::fromValue(m_calls ? m_calls->coordinator.get() : nullptr));
    m_view.showInWindow(
        QStringLiteral("Ostrane.People"),
        QStringLiteral("MacContactsView { anchors.fill: parent; session: win.session; shell: win.shell;"
                       " toasts: win.toasts; contacts: win.contacts; deviceContacts: win.device; calls: win.calls }"),
        properties);
    // The screen's lists are checked through everything the test does with them.
    m_view.testShownModels();
}

int TestContactsView::listed() const
{
    QQuickItem *list = shown(QStringLiteral("contactList"));
    return list ? list->property("count").toInt() : -1;
}

void TestContactsView::clearField(const QString &objectName)
{
    QQuickItem *field = shown(objectName);
    QVERIFY2(field, qPrintable(objectName));
    field->forceActiveFocus();
    QTest::keyClick(m_view.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view.window(), Qt::Key_Backspace);
}

void TestContactsView::readCards(const QByteArray &vcards)
{
    m_cards = std::make_unique<QTemporaryDir>();
    QFile card(m_cards->path() + QStringLiteral("/people.vcf"));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write(vcards);
    card.close();
    QSettings().setValue(QLatin1String(DeviceContacts::kEnabledKey), true);
    m_device = std::make_unique<DeviceContacts>(std::make_shared<VCardFolderAddressBook>(m_cards->path()));
    await(m_device->refresh());
    QVERIFY(m_device->loaded());
    // The first answer is the empty directory every test starts with; the second is the test's.
    await(m_store->loadCoworkers());
    await(m_store->loadCoworkers());
}

void TestContactsView::searchesAddsEditsAndRemoves()
{
    StubApiServer &server = m_fixture->server;
    const QJsonObject bob = contactJson(QStringLiteral("c2"), QStringLiteral("Bob Stone"),
                                        QJsonArray{numberJson(QStringLiteral("n3"), QStringLiteral("+13125550199"))}, 1,
                                        QJsonObject{{QStringLiteral("company"), QStringLiteral("Stone & Co")}});
    const QJsonObject zed =
        contactJson(QStringLiteral("c3"), QStringLiteral("Zed <b>Bold</b>"),
                    QJsonArray{numberJson(QStringLiteral("n4"), QStringLiteral("611"), QStringLiteral("short_code"))});
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{bob, annJson(3), zed}));
    show();
    QTRY_COMPARE(listed(), 3);
    shoot(QStringLiteral("list"));

    // Search by name, then by three digits of a number.
    type(QStringLiteral("contactSearch"), QStringLiteral("bob"));
    QTRY_COMPARE(listed(), 1);
    clearField(QStringLiteral("contactSearch"));
    type(QStringLiteral("contactSearch"), QStringLiteral("019"));
    QTRY_COMPARE(listed(), 1);
    QVERIFY(shown(QStringLiteral("contact-c2")));
    clearField(QStringLiteral("contactSearch"));
    type(QStringLiteral("contactSearch"), QStringLiteral("01"));
    QTRY_COMPARE(shown(QStringLiteral("contactsStatus"))->property("text").toString(), QStringLiteral("None match."));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 3);

    // Add a contact with two numbers.
    const QJsonObject cy = contactJson(QStringLiteral("c9"), QStringLiteral("Cy Park"),
                                       QJsonArray{numberJson(QStringLiteral("n7"), QStringLiteral("+14805550177")),
                                                  numberJson(QStringLiteral("n8"), QStringLiteral("+16025550178"))});
    server.route("POST", kPeoplePath, StubResponse::data(cy));
    // The list the server holds from now on, as the store's background refreshes read it.
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{bob, annJson(3), zed, cy}));
    click(QStringLiteral("addContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactEditor")));
    QVERIFY(!shown(QStringLiteral("saveContact"))->isEnabled());
    type(QStringLiteral("contactNameField"), QStringLiteral("Cy Park"));
    type(QStringLiteral("contactPhone1"), QStringLiteral("480 555 0177"));
    click(QStringLiteral("addNumber"));
    QTRY_VERIFY(shown(QStringLiteral("contactPhone2")));
    type(QStringLiteral("contactPhone2"), QStringLiteral("602 555 0178"));
    shoot(QStringLiteral("editor"));
    click(QStringLiteral("saveContact"));
    QTRY_COMPARE(server.requestsTo("POST", kPeoplePath).size(), 1);
    const QJsonArray numbers =
        sentBody(server.requestsTo("POST", kPeoplePath).first()).value(QStringLiteral("numbers")).toArray();
    QCOMPARE(numbers.size(), 2);
    QCOMPARE(numbers.at(1).toObject().value(QStringLiteral("number")).toString(), QStringLiteral("602 555 0178"));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Cy Park added for everyone."));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Cy Park"));

    // Edit Ann while someone else saved her first: the conflict block, then keep my changes.
    click(QStringLiteral("contact-c1"));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Ann Lee"));
    shoot(QStringLiteral("pane"));
    const QJsonObject theirs = annJson(4, QStringLiteral("Ann Lee-Smith"));
    server.route("PATCH", kPeoplePath + QStringLiteral("/c1"),
                 StubResponse::json(409,
                                    QJsonObject{{QStringLiteral("error"),
                                                 QJsonObject{{QStringLiteral("code"), QStringLiteral("stale_revision")},
                                                             {QStringLiteral("message"), QStringLiteral("Changed")},
                                                             {QStringLiteral("contact"), theirs}}}}));
    click(QStringLiteral("editContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactNameField")));
    QVERIFY(!shown(QStringLiteral("saveContact"))->isEnabled());
    type(QStringLiteral("contactNameField"), QStringLiteral(" Jr"));
    click(QStringLiteral("saveContact"));
    QTRY_VERIFY(shown(QStringLiteral("conflictBlock")));
    QVERIFY(!shown(QStringLiteral("saveContact"))->isEnabled());
    shoot(QStringLiteral("conflict"));
    QCOMPARE(sentBody(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).first())
                 .value(QStringLiteral("revision")),
             QJsonValue(3));
    server.route("PATCH", kPeoplePath + QStringLiteral("/c1"),
                 StubResponse::data(annJson(5, QStringLiteral("Ann Lee Jr"))));
    server.route("GET", kPeoplePath,
                 StubResponse::data(QJsonArray{bob, annJson(5, QStringLiteral("Ann Lee Jr")), zed, cy}));
    click(QStringLiteral("keepMyChanges"));
    QTRY_VERIFY(!shown(QStringLiteral("conflictBlock")));
    click(QStringLiteral("saveContact"));
    QTRY_COMPARE(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).size(), 2);
    const QJsonObject second = sentBody(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).last());
    QCOMPARE(second.value(QStringLiteral("revision")), QJsonValue(4));
    QCOMPARE(second.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Ann Lee Jr")));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Ann Lee Jr"));

    // Remove a number and undo inside the window: nothing is sent.
    server.clearRequests();
    click(QStringLiteral("removeNumber-n2"));
    QTRY_VERIFY(!shown(QStringLiteral("removeNumber-n2")));
    QCOMPARE(m_toasts->message(), QStringLiteral("Removed (602) 555-0100."));
    m_clock->advance(4);
    // The toast fades in: its Undo is there to press once a frame has drawn it.
    QTRY_VERIFY(shown(QStringLiteral("toastUndo")));
    click(QStringLiteral("toastUndo"));
    QTRY_VERIFY(shown(QStringLiteral("removeNumber-n2")));
    m_clock->advance(10);
    QTest::qWait(100);
    QVERIFY(server.requestsTo("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2")).isEmpty());

    // Remove it again and let the window end: the request goes with the revision seen.
    const QJsonObject annAfter =
        contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee Jr"),
                    QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 6);
    server.route("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2"), StubResponse::data(annAfter));
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{bob, annAfter, zed, cy}));
    click(QStringLiteral("removeNumber-n2"));
    m_clock->advance(6);
    QTRY_COMPARE(server.requestsTo("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2")).size(), 1);
    QCOMPARE(server.requestsTo("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2")).first().query,
             QStringLiteral("revision=5"));
    QTRY_VERIFY(m_store->sending().isEmpty());
    QTRY_VERIFY(shown(QStringLiteral("toastUndo")));
    click(QStringLiteral("toastUndo"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("It was already sent, so it can’t be undone."));
}

void TestContactsView::aFailedFirstLoadOffersTryAgain()
{
    m_fixture->server.route("GET", kPeoplePath, StubResponse::dropped());
    show();
    QTRY_VERIFY(shown(QStringLiteral("contactsStatus"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Contacts couldn’t be loaded. ")));
    QVERIFY(!shown(QStringLiteral("addContact"))->isEnabled());
    QVERIFY(!shown(QStringLiteral("contactsBanner")));
}

void TestContactsView::threeListsAndMovingANumber()
{
    StubApiServer &server = m_fixture->server;
    // The directory: one without a display name, two whose names differ only in case, one
    // without a number.
    server.route(
        "GET", QStringLiteral("extension-directory"),
        StubResponse::data(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("d1")},
                                                  {QStringLiteral("number"), QStringLiteral("204")},
                                                  {QStringLiteral("display_name"), QStringLiteral("zoe Park")}},
                                      QJsonObject{{QStringLiteral("id"), QStringLiteral("d2")},
                                                  {QStringLiteral("number"), QStringLiteral("101")},
                                                  {QStringLiteral("display_name"), QStringLiteral("  ")}},
                                      QJsonObject{{QStringLiteral("id"), QStringLiteral("d3")},
                                                  {QStringLiteral("number"), QStringLiteral("150")},
                                                  {QStringLiteral("display_name"), QStringLiteral("Zoe park")}},
                                      QJsonObject{{QStringLiteral("id"), QStringLiteral("d4")},
                                                  {QStringLiteral("number"), QStringLiteral("")},
                                                  {QStringLiteral("display_name"), QStringLiteral("No Line")}}}));
    const QJsonObject bob = contactJson(QStringLiteral("c2"), QStringLiteral("Bob Stone"),
                                        QJsonArray{numberJson(QStringLiteral("n3"), QStringLiteral("+13125550199"))});
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3), bob}));
    readCards("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p2\r\nFN:Eli Moss\r\nTEL:312-555-0177\r\nEND:VCARD\r\n");
    QCOMPARE(m_store->coworkers()->size(), 4);
    show();
    QTRY_COMPARE(listed(), 2);
    QTRY_VERIFY(shown(QStringLiteral("coworker-101")));
    QVERIFY(!shown(QStringLiteral("coworker-")));
    QVERIFY(m_view.testShownModels().contains(QStringLiteral("ostrane::PersonListModel")));
    // Sorted by name, "Ext 101" first; the two Zoes keep the directory's order.
    QVERIFY(shown(QStringLiteral("coworker-101"))->y() < shown(QStringLiteral("coworker-204"))->y());
    QVERIFY(shown(QStringLiteral("coworker-204"))->y() < shown(QStringLiteral("coworker-150"))->y());
    QVERIFY(shown(QStringLiteral("device-p1")));
    shoot(QStringLiteral("three-lists"));
    shoot(QStringLiteral("three-lists-dark"), true);
    shoot(QStringLiteral("three-lists"));

    // Two digits find coworkers only; three find the other lists' numbers too.
    type(QStringLiteral("contactSearch"), QStringLiteral("15"));
    QTRY_VERIFY(!shown(QStringLiteral("coworker-204")));
    QVERIFY(shown(QStringLiteral("coworker-150")));
    QTRY_COMPARE(listed(), 0);
    QTRY_VERIFY(!shown(QStringLiteral("device-p1")));
    clearField(QStringLiteral("contactSearch"));
    type(QStringLiteral("contactSearch"), QStringLiteral("014"));
    QTRY_VERIFY(shown(QStringLiteral("device-p1")));
    QTRY_VERIFY(!shown(QStringLiteral("device-p2")));
    QCOMPARE(listed(), 0);
    click(QStringLiteral("device-p1"));
    QTRY_VERIFY(shown(QStringLiteral("devicePane")));
    QVERIFY(m_view.testShownModels().contains(QStringLiteral("ostrane::DevicePaneState")));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 2);

    // Move Ann's second number to Bob, then undo; then let it go.
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));
    click(QStringLiteral("contact-c1"));
    QTRY_VERIFY(shown(QStringLiteral("contactPane")));
    QVERIFY(!shown(QStringLiteral("devicePane")));
    click(QStringLiteral("moveNumber-n2"));
    QTRY_VERIFY(shown(QStringLiteral("moveNumberSheet")));
    QVERIFY(!shown(QStringLiteral("moveTo-c1")));
    QVERIFY(!shown(QStringLiteral("confirmMove"))->isEnabled());
    click(QStringLiteral("moveTo-c2"));
    QTRY_VERIFY(shown(QStringLiteral("confirmMove"))->isEnabled());
    shoot(QStringLiteral("move-sheet"));
    shoot(QStringLiteral("move-sheet-dark"), true);
    shoot(QStringLiteral("move-sheet"));
    click(QStringLiteral("confirmMove"));
    QTRY_VERIFY(!shown(QStringLiteral("moveNumberSheet")));
    QCOMPARE(m_toasts->message(), QStringLiteral("Moved to Bob Stone."));
    QVERIFY(!shown(QStringLiteral("moveNumber-n2")));
    m_toasts->undoCurrent();
    QTRY_VERIFY(shown(QStringLiteral("moveNumber-n2")));
    const QString movePath = kPeoplePath + QStringLiteral("/c1/numbers/n2/move");
    server.route("POST", movePath,
                 StubResponse::data(QJsonObject{
                     {QStringLiteral("source"),
                      contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee"),
                                  QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 4)},
                     {QStringLiteral("to"),
                      contactJson(QStringLiteral("c2"), QStringLiteral("Bob Stone"),
                                  QJsonArray{numberJson(QStringLiteral("n3"), QStringLiteral("+13125550199")),
                                             numberJson(QStringLiteral("n2"), QStringLiteral("+16025550100"))},
                                  2)}}));
    click(QStringLiteral("moveNumber-n2"));
    QTRY_VERIFY(shown(QStringLiteral("moveNumberSheet")));
    click(QStringLiteral("moveTo-c2"));
    QTRY_VERIFY(shown(QStringLiteral("confirmMove"))->isEnabled());
    click(QStringLiteral("confirmMove"));
    m_clock->advance(ContactsStore::kUndoSeconds);
    QTRY_COMPARE(server.requestsTo("POST", movePath).size(), 1);
    QCOMPARE(sentBody(server.requestsTo("POST", movePath).constFirst()),
             (QJsonObject{{QStringLiteral("revision"), 3},
                          {QStringLiteral("to_contact_id"), QStringLiteral("c2")},
                          {QStringLiteral("to_revision"), 1}}));
}

void TestContactsView::panesCallAndListRecentCalls()
{
    StubApiServer &server = m_fixture->server;
    server.route(
        "GET", QStringLiteral("extension-directory"),
        StubResponse::data(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("d1")},
                                                  {QStringLiteral("number"), QStringLiteral("204")},
                                                  {QStringLiteral("display_name"), QStringLiteral("Zoe Park")}}}));
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    // Ann's first number has six calls in the history; the coworker none.
    QJsonArray annCalls;
    for (int i = 0; i < 6; ++i)
        annCalls.append(callJson(QStringLiteral("k%1").arg(i), QStringLiteral("+14805550123"), i, i == 5 ? 75 : 0));
    server.route("GET", QStringLiteral("call-history"), [annCalls](const RecordedRequest &request) -> StubResponse {
        const QJsonArray found = request.query.contains(u"q=4805550123") ? annCalls : QJsonArray{};
        return pageJson(found, 1, int(found.size()), 1);
    });
    readCards("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nTEL:312-555-0177\r\n"
              "END:VCARD\r\n");
    m_calls = std::make_unique<CoordinatorFixture>(true);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.setToasts(m_toasts.get());
    show();
    const auto searched = [this] { return m_shell->callsRequest() ? m_shell->callsRequest()->search : QString(); };

    // A shared contact: the five newest of its calls, each on one line, and all of them in Calls.
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));
    click(QStringLiteral("contact-c1"));
    QTRY_COMPARE(everyShown(QStringLiteral("recentCall"), m_view.window()->contentItem()).size(), 5);
    QVERIFY(!shown(QStringLiteral("recentCallsNote")));
    QVERIFY(!shown(QStringLiteral("callingNotice")));
    shoot(QStringLiteral("pane-recent-calls"));
    shoot(QStringLiteral("pane-recent-calls-dark"), true);
    shoot(QStringLiteral("pane-recent-calls"));
    click(QStringLiteral("seeAllCalls"));
    QCOMPARE(searched(), QStringLiteral("4805550123"));
    // Two numbers to call: Call asks which; the call goes to the coordinator, which refuses it
    // here, as this computer does not take calls.
    click(QStringLiteral("callContact"));
    QTRY_VERIFY(shown(QStringLiteral("chooseNumber-1")));
    QCOMPARE(shown(QStringLiteral("chooseNumber-1"))->property("text").toString(),
             QStringLiteral("No label  (602) 555-0100"));
    shoot(QStringLiteral("pane-number-chooser"));
    click(QStringLiteral("chooseNumber-1"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Turn on calls from this computer first."));
    QTRY_VERIFY(!shown(QStringLiteral("chooseNumber-1")));

    // A call still connecting stops new calls: every call button is off and the notice says why.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    coordinator.setCalls(
        {dialingCall(QStringLiteral("x1"), QStringLiteral("Ana Lima"), now, QStringLiteral("+14805550199"))});
    QTRY_COMPARE(shown(QStringLiteral("callingNotice"))->property("text").toString(),
                 QStringLiteral("Your call with Ana Lima is still connecting."));
    QVERIFY(!shown(QStringLiteral("callContact"))->isEnabled());
    QVERIFY(!shown(QStringLiteral("callNumber-n1"))->isEnabled());
    shoot(QStringLiteral("pane-calling-notice"));

    // A coworker: blocked the same way, no calls yet, and Calls searched for the extension.
    click(QStringLiteral("coworker-204"));
    QTRY_VERIFY(shown(QStringLiteral("coworkerPane")));
    QTRY_COMPARE(shown(QStringLiteral("recentCallsNote"))->property("text").toString(),
                 QStringLiteral("No calls yet."));
    QVERIFY(!shown(QStringLiteral("callContact"))->isEnabled());
    QVERIFY(shown(QStringLiteral("callingNotice")));
    shoot(QStringLiteral("coworker-pane"));
    click(QStringLiteral("seeAllCalls"));
    QCOMPARE(searched(), QStringLiteral("204"));

    // An address-book person: nothing is looked up until "Search Calls"; with the notice gone
    // the Call button asks which number.
    coordinator.setCalls({});
    server.clearRequests();
    click(QStringLiteral("device-p1"));
    QTRY_VERIFY(shown(QStringLiteral("devicePane")));
    QTRY_VERIFY(!shown(QStringLiteral("callingNotice")));
    QVERIFY(!shown(QStringLiteral("recentCalls")));
    QTest::qWait(100);
    QVERIFY(server.requestsTo("GET", QStringLiteral("call-history")).isEmpty());
    shoot(QStringLiteral("device-pane"));
    click(QStringLiteral("searchCalls-1"));
    QCOMPARE(searched(), QStringLiteral("3125550177"));
    click(QStringLiteral("callContact"));
    QTRY_VERIFY(shown(QStringLiteral("chooseNumber-0")));
    QCOMPARE(shown(QStringLiteral("chooseNumber-0"))->property("text").toString(), QStringLiteral("(602) 555-0142"));
    m_toasts->show(QStringLiteral("-"));
    click(QStringLiteral("chooseNumber-0"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Turn on calls from this computer first."));
    QTRY_VERIFY(!shown(QStringLiteral("chooseNumber-0")));
    m_toasts->show(QStringLiteral("-"));
    click(QStringLiteral("callNumber-1"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Turn on calls from this computer first."));
}

void TestContactsView::editorByKeyboard()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    show();
    QTRY_COMPARE(listed(), 1);
    const auto focused = [this] {
        QQuickItem *item = m_view.window()->activeFocusItem();
        return item ? item->objectName() : QString();
    };
    // Keys into whatever has the keyboard.
    const auto typeHere = [this](const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_view.window(), c.toLatin1());
    };

    // Adding: the name has the keyboard; Tab walks the fields in order, then comes round again.
    click(QStringLiteral("addContact"));
    QTRY_COMPARE(focused(), QStringLiteral("contactNameField"));
    type(QStringLiteral("contactNameField"), QStringLiteral("Cy Park"));
    QStringList fields;
    for (int press = 0; press < 12 && fields.value(fields.size() - 1) != QStringLiteral("contactNameField"); ++press) {
        QTest::keyClick(m_view.window(), Qt::Key_Tab);
        if (focused().startsWith(QStringLiteral("contact")))
            fields << focused();
        if (focused() == QStringLiteral("contactPhone1"))
            typeHere(QStringLiteral("4805550177"));
    }
    QCOMPARE(fields,
             (QStringList{QStringLiteral("contactPhone1"), QStringLiteral("contactExtension1"),
                          QStringLiteral("contactCompanyField"), QStringLiteral("contactNotesField"),
                          QStringLiteral("contactNameField")}));
    QTest::keyClick(m_view.window(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(focused() != QStringLiteral("contactNameField"));
    QTest::keyClick(m_view.window(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("contactNameField"));

    // Return saves.
    server.route(
        "POST", kPeoplePath,
        StubResponse::data(contactJson(QStringLiteral("c9"), QStringLiteral("Cy Park"),
                                       QJsonArray{numberJson(QStringLiteral("n7"), QStringLiteral("+14805550177"))})));
    QTest::keyClick(m_view.window(), Qt::Key_Return);
    QTRY_COMPARE(server.requestsTo("POST", kPeoplePath).size(), 1);
    QCOMPARE(sentBody(server.requestsTo("POST", kPeoplePath).constFirst()).value(QStringLiteral("name")),
             QJsonValue(QStringLiteral("Cy Park")));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));

    // Escape closes the editor of a changed contact without saving or asking.
    click(QStringLiteral("contact-c1"));
    QTRY_VERIFY(shown(QStringLiteral("editContact")));
    click(QStringLiteral("editContact"));
    QTRY_COMPARE(focused(), QStringLiteral("contactNameField"));
    typeHere(QStringLiteral(" Jr"));
    QTest::keyClick(m_view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QTest::qWait(100);
    QVERIFY(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).isEmpty());
}

void TestContactsView::editorGoesRoundAtTheSmallestSize()
{
    StubApiServer &server = m_fixture->server;
    QJsonArray numbers;
    for (int n = 1; n <= 4; ++n)
        numbers.append(numberJson(u"n"_qs + QString::number(n), u"+1480555012"_qs + QString::number(n)));
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{contactJson(u"c1"_qs, u"Ann Lee"_qs, numbers, 3)}));
    server.route("PATCH", kPeoplePath + u"/c1"_qs,
                 StubResponse::json(409,
                                    QJsonObject{{u"error"_qs,
                                                 QJsonObject{{u"code"_qs, u"stale_revision"_qs},
                                                             {u"message"_qs, u"Changed"_qs},
                                                             {u"contact"_qs, annJson(4, u"Ann Lee-Smith"_qs)}}}}));
    show();
    m_view.window()->resize(820, 560);
    QTRY_COMPARE(listed(), 1);
    // The row is laid out at the new size on a later frame than the list counts it.
    QTRY_VERIFY(shown(u"contact-c1"_qs));
    click(u"contact-c1"_qs);
    QTRY_VERIFY(shown(u"editContact"_qs));
    click(u"editContact"_qs);
    QTRY_VERIFY(shown(u"contactNameField"_qs));
    // Someone else saved her first: the whole sheet, the conflict's choices too, is walked.
    type(u"contactNameField"_qs, u" Jr"_qs);
    click(u"saveContact"_qs);
    QTRY_VERIFY(shown(u"conflictBlock"_qs));
    shoot(u"editor-small"_qs);
    shoot(u"editor-small-dark"_qs, true);
    shoot(u"editor-small"_qs);

    // The order of the sheet as it reads, the close button first; Save waits for the choice.
    QStringList stops{u"closeModal"_qs, u"discardMyChanges"_qs, u"keepMyChanges"_qs, u"contactNameField"_qs};
    for (const QString &n : {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs})
        stops << u"contactPhone"_qs + n << u"contactExtension"_qs + n << u"removeNumber"_qs + n;
    stops << u"addNumber"_qs << u"contactCompanyField"_qs << u"contactNotesField"_qs << u"cancelContact"_qs;
    checkRound(m_view.window(), shown(u"contactEditor"_qs), stops);
}

OSTRANE_TEST_MAIN(TestContactsView)
#include "tst_ContactsView.moc"
