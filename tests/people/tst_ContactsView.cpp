#include "contacts/ContactJson.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "phone/ShownItems.h"
#include "platform/addressbook/VCardFolderAddressBook.h"
#include "shell/state/MacShell.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/session/SessionFixture.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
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

private:
    void show();
    QQuickItem *shown(const QString &objectName) const;
    int listed() const;
    void click(const QString &objectName);
    void type(const QString &objectName, const QString &text);
    void clearField(const QString &objectName);
    void shoot(const QString &name, bool dark = false);

    std::unique_ptr<SessionFixture> m_fixture;
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<ContactsStore> m_store;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<DeviceContacts> m_device;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QQmlError> m_warnings;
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
    m_window.reset();
    m_engine.reset();
    m_toasts.reset();
    m_device.reset();
    m_shell.reset();
    m_store.reset();
    m_fixture.reset();
    const QString warning = m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString();
    m_warnings.clear();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

void TestContactsView::show()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Ui\nimport Ostrane.People\n"
                      "ApplicationWindow {\n id: win; visible: true; width: 1100; height: 760\n"
                      " required property var session\n required property var shell\n required property var toasts\n"
                      " required property var contacts\n required property var device\n"
                      " MacContactsView { anchors.fill: parent; session: win.session; shell: win.shell;"
                      " toasts: win.toasts; contacts: win.contacts; deviceContacts: win.device }\n"
                      " ToastOverlay { anchors.fill: parent; toasts: win.toasts }\n}\n",
                      QUrl(QStringLiteral("qrc:/test/ContactsView.qml")));
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("session"), QVariant::fromValue(m_fixture->session.get())},
         {QStringLiteral("shell"), QVariant::fromValue(m_shell.get())},
         {QStringLiteral("toasts"), QVariant::fromValue(m_toasts.get())},
         {QStringLiteral("contacts"), QVariant::fromValue(m_store.get())},
         {QStringLiteral("device"), QVariant::fromValue(m_device.get())}});
    QVERIFY2(made, qPrintable(component.errorString()));
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QQuickItem *TestContactsView::shown(const QString &objectName) const
{
    QQuickItem *top =
        m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, top);
    return all.isEmpty() ? nullptr : all.constFirst();
}

int TestContactsView::listed() const
{
    QQuickItem *list = shown(QStringLiteral("contactList"));
    return list ? list->property("count").toInt() : -1;
}

void TestContactsView::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName));
    QVERIFY2(item->isEnabled(), qPrintable(objectName + QStringLiteral(" is disabled")));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestContactsView::type(const QString &objectName, const QString &text)
{
    QQuickItem *field = shown(objectName);
    QVERIFY2(field, qPrintable(objectName));
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(m_window.get(), c.toLatin1());
}

void TestContactsView::clearField(const QString &objectName)
{
    QQuickItem *field = shown(objectName);
    QVERIFY2(field, qPrintable(objectName));
    field->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
}

void TestContactsView::shoot(const QString &name, bool dark)
{
    auto *style = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    style->setAppearance(dark ? Theme::Dark : Theme::Light);
    QTest::qWait(50);
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/contacts-") + name + QStringLiteral(".png")));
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
    QTemporaryDir cards;
    QFile card(cards.path() + QStringLiteral("/people.vcf"));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p2\r\nFN:Eli Moss\r\nTEL:312-555-0177\r\nEND:VCARD\r\n");
    card.close();
    QSettings().setValue(QLatin1String(DeviceContacts::kEnabledKey), true);
    m_device = std::make_unique<DeviceContacts>(std::make_shared<VCardFolderAddressBook>(cards.path()));
    await(m_device->refresh());
    QVERIFY(m_device->loaded());
    // The first answer is the empty directory every test starts with; the second is this one.
    await(m_store->loadCoworkers());
    await(m_store->loadCoworkers());
    QCOMPARE(m_store->coworkers()->size(), 4);
    show();
    QTRY_COMPARE(listed(), 2);
    QTRY_VERIFY(shown(QStringLiteral("coworker-101")));
    QVERIFY(!shown(QStringLiteral("coworker-")));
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
    QTRY_VERIFY(shown(QStringLiteral("otherPersonPane")));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 2);

    // Move Ann's second number to Bob, then undo; then let it go.
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));
    click(QStringLiteral("contact-c1"));
    QTRY_VERIFY(shown(QStringLiteral("contactPane")));
    QVERIFY(!shown(QStringLiteral("otherPersonPane")));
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

OSTRANE_TEST_MAIN(TestContactsView)
#include "tst_ContactsView.moc"
