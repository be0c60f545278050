/*
 * Drives the contacts screen with clicks, keys and the clipboard, then compares what it shows,
 * what its toasts say and what the stub server received. init() makes the session, store, shell
 * and toasts; a test routes its answers, adds an address book or a call coordinator if it needs
 * one, and calls show(), which binds these objects to the screen by raw pointer. From there a step
 * usually acts, waits for an item by its object name, and goes on from the state the step before
 * left. Time inside the undo window passes when a test advances the clock. cleanup() closes the
 * view before freeing what it is bound to.
 */
#include "calls/CallJsonRecords.h"
#include "contacts/ContactJson.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "history/days/LocalizedDates.h"
#include "phone/ListedCalls.h"
#include "platform/addressbook/EdsAddressBook.h"
#include "platform/addressbook/VCardFolderAddressBook.h"
#include "shell/state/MacShell.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/platform/EvolutionDataServer.h"
#include "support/session/SessionFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "ui/popup/PopUpPanel.h"
#include "ui/toasts/MacToasts.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Used both to route answers and to look up recorded requests, so the two cannot drift apart.
// Paths below it are made by appending, as in "/c1" or "/c1/numbers/n2".
const QString kPeoplePath = QStringLiteral("tenants/t1/contacts");

// The id and the two numbers stay the same whatever the name and revision, so a later answer reads
// as the same contact saved again: revision 3 is "Ann Lee", 4 is "Ann Lee-Smith" and 5 is "Ann Lee
// Jr" in the editing test. The order matters too: n1 comes first in the number chooser and n2
// second.
QJsonObject annJson(qint64 revision, const QString &name = QStringLiteral("Ann Lee"))
{
    return contactJson(QStringLiteral("c1"), name,
                       QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123")),
                                  numberJson(QStringLiteral("n2"), QStringLiteral("+16025550100"))},
                       revision);
}

/// The directory of one coworker, Zoe Park at extension 204.
StubResponse zoeDirectory()
{
    return StubResponse::data(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("d1")},
                                                     {QStringLiteral("number"), QStringLiteral("204")},
                                                     {QStringLiteral("display_name"), QStringLiteral("Zoe Park")}}});
}

// A body that is not a JSON object gives an empty object, so a missing or broken body shows up as
// a failed comparison of its values and not as a crash.
QJsonObject sentBody(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

/// The Contacts screen in an offscreen window against the stand-in API, used as a person
/// would: search by name and by digits, add a contact with two numbers, edit one while someone
/// else saved it first and resolve the conflict, remove a number and undo, remove one and let
/// it go, turn on the names of the desktop's address book (the real service) from the screen,
/// and go from a refused number to the contact that holds it. The undo window runs on a manual
/// clock. Screenshots go to /tmp/shots.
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
    void theChooserOffersTheNumbersLeft();
    void editorByKeyboard();
    void editorGoesRoundAtTheSmallestSize();
    void editorNotesComeIntoViewAtTheSmallestSize_data();
    void editorNotesComeIntoViewAtTheSmallestSize();
    void rowMenusCallEveryNumber();
    void paneMenusCopyAndBanner();
    void editorEmailsLabelsAndNotes();
    void turnsOnNamesFromTheAddressBook();
    void aTakenNumberOpensItsHolder();
    void editorHoldsPastesToTheirLimits();
    void aBusyAccountScrollsAsOnePage();

private:
    void show(QSize size = QSize(1100, 760));
    // Null when no such item is shown, which is how the tests check that something is gone. Look
    // an item up again after each step rather than keeping the pointer, since rows and sheets are
    // freed as the screen changes.
    QQuickItem *shown(const QString &objectName) const { return m_view.shown(objectName); }
    int listed() const;
    void click(const QString &objectName) { m_view.click(objectName); }
    // Adds to what the field already holds: typing " Jr" into the name "Ann Lee" leaves "Ann Lee
    // Jr". Between two searches the field therefore has to go through clearField().
    void type(const QString &objectName, const QString &text) { m_view.type(objectName, text); }
    void clearField(const QString &objectName);
    /// Opens the menu of that button (or row, with the right button) and waits for it.
    void openMenu(const QString &objectName, bool rightButton = false);
    /// Opens the menu and clicks its row of that identifier; the menu closes.
    void chooseInMenu(const QString &menu, const QString &identifier);
    /// Each row of the open menu as "title" with " (off)" when disabled and " (danger)".
    QStringList menuShown() const;
    /// Photographs the window at the largest and the smallest size, light and dark; with the menu
    /// that `open` opens, when given.
    void shootSizes(const QString &name, const std::function<void()> &open = {});
    // Prefixes the name, so "pane" ends up in /tmp/shots/contacts-pane.png. Using a name twice
    // writes to the same file.
    void shoot(const QString &name, bool dark = false)
    {
        m_view.shoot(QStringLiteral("/tmp/shots/contacts-") + name + QStringLiteral(".png"), dark);
    }
    /// The address book holds these vCards (switched on and read), and the coworkers are read
    /// again from the directory the test routed.
    void readCards(const QByteArray &vcards);

    // Owns the session and the stub server. The store and the screen hold raw pointers to the
    // session, so this is made first and freed last.
    std::unique_ptr<SessionFixture> m_fixture;
    // Shared with the store, which measures the undo window on it. The busy account's second store
    // gets the same clock.
    std::shared_ptr<ManualScheduler> m_clock;
    std::unique_ptr<ContactsStore> m_store;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    // Stays null unless a test makes it, and has to be made before show(), which passes on the
    // pointer it finds at that moment.
    std::unique_ptr<DeviceContacts> m_device;
    // Null in tests that place no calls. Like the device contacts, it has to exist before show()
    // to reach the screen.
    std::unique_ptr<CoordinatorFixture> m_calls;
    // Holds the card file that the folder address book reads, so it has to outlive m_device.
    std::unique_ptr<QTemporaryDir> m_cards;
    // The address-book service for the one test that uses the real thing; it outlives the m_device
    // that reads from it.
    std::unique_ptr<EvolutionDataServer> m_addressBook;
    // A plain member of the one test object, so it carries over from test to test, unlike the
    // pointers above. cleanup() must close it and take its warning, or the next test would start
    // with what this one left.
    ViewWindow m_view;
};

// Qt Test calls this before each test function, and once more for each data row. The session is
// signed in before the store is made on it. Contacts get no route here: each test supplies its own
// list before the screen loads.
void TestContactsView::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_fixture->signIn(QStringLiteral("tok"));
    // A default for the tests without coworkers. One that wants coworkers routes the directory
    // again, and readCards() then loads it twice to get past this empty answer.
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(QJsonArray{}));
    m_clock = std::make_shared<ManualScheduler>();
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get(), m_clock);
    m_shell = std::make_unique<MacShell>();
    m_toasts = std::make_unique<MacToasts>();
    QDir().mkpath(QStringLiteral("/tmp/shots"));
}

// Frees things in the reverse order of who points at whom. It also runs after a failed check, when
// the test has returned halfway and any of the optional objects may still be null; reset() on a
// null pointer does nothing.
void TestContactsView::cleanup()
{
    // A check that failed while a menu was open leaves it on the screen. Closing it here keeps the
    // next test's wait for a current panel from being met by the old one.
    if (PopUpPanel::current())
        PopUpPanel::current()->close();
    // The screen is bound by raw pointer to everything freed below, so it has to go first.
    m_view.close();
    // The coordinator was handed the toasts by pointer, so it goes before them. In the same way
    // the device contacts go before the service and the folder they read, and the store before the
    // session.
    m_calls.reset();
    m_toasts.reset();
    m_device.reset();
    m_addressBook.reset();
    m_cards.reset();
    m_shell.reset();
    m_store.reset();
    m_fixture.reset();
    // Read once the view is closed and its objects are gone. A test can meet all its own checks
    // and still fail here on a warning that the view caught.
    const QString warning = m_view.takeWarning();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

// Collects the objects into properties of the window, from which the QML line below binds the
// screen as win.contacts, win.device and so on. The pointers are read once: set up m_store,
// m_device and m_calls first, and after replacing one of them close the view and call show()
// again, as the busy account does.
void TestContactsView::show(QSize size)
{
    QVariantMap properties = screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), size);
    properties.insert(QStringLiteral("contacts"), QVariant::fromValue(m_store.get()));
    properties.insert(QStringLiteral("device"), QVariant::fromValue(m_device.get()));
    // Both branches have the coordinator's pointer type, so without a fixture the property holds a
    // typed null pointer rather than an invalid value.
    properties.insert(QStringLiteral("calls"), QVariant::fromValue(m_calls ? m_calls->coordinator.get() : nullptr));
    m_view.showInWindow(
        QStringLiteral("Ostrane.People"),
        QStringLiteral("MacContactsView { anchors.fill: parent; session: win.session; shell: win.shell;"
                       " toasts: win.toasts; contacts: win.contacts; deviceContacts: win.device; calls: win.calls }"),
        properties);
    // The screen's lists are checked through everything the test does with them.
    m_view.testShownModels();
}

// The number of entries in the list's model, not of the rows made for it, so it can be 2000 while
// far fewer rows exist. No list at all gives -1, which keeps a wait for 0 matches from being met
// by a screen that shows no list.
int TestContactsView::listed() const
{
    QQuickItem *list = shown(QStringLiteral("contactList"));
    return list ? list->property("count").toInt() : -1;
}

// Goes through the keyboard, select all and then Backspace, so the field sees the same edit a
// person would make. Setting its text from here would skip that path.
void TestContactsView::clearField(const QString &objectName)
{
    QQuickItem *field = shown(objectName);
    QVERIFY2(field, qPrintable(objectName));
    field->forceActiveFocus();
    QTest::keyClick(m_view.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view.window(), Qt::Key_Backspace);
}

// The right button opens the menu of a list row, the left one that of a button. As in the other
// helpers, a failed check returns from here alone: the test is marked as failed, but its next line
// still runs.
void TestContactsView::openMenu(const QString &objectName, bool rightButton)
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName));
    // The click goes to a point worked out from where the item stands now. An item still sliding
    // into place would have moved away by the time the click lands.
    QVERIFY2(waitUntilSettled(item), qPrintable(objectName));
    if (rightButton) {
        // The middle of the item in window coordinates, which are what mouseClick() takes.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.window(), Qt::RightButton, {}, at.toPoint());
    } else {
        click(objectName);
    }
    QTRY_VERIFY(PopUpPanel::current());
}

void TestContactsView::chooseInMenu(const QString &menu, const QString &identifier)
{
    // Leaves with no menu open. The wait at the end matters to the next openMenu(), whose own wait
    // would otherwise be met by the menu that is still closing.
    openMenu(menu);
    m_view.chooseInMenu(identifier);
    QTRY_VERIFY(!PopUpPanel::current());
}

QStringList TestContactsView::menuShown() const
{
    QStringList rows;
    for (const QVariant &entry : m_view.menuRows()) {
        const QVariantMap row = entry.toMap();
        // The marks keep a fixed order, off before danger, so a disabled destructive row reads
        // "Remove Number (off) (danger)".
        rows << row.value(QStringLiteral("title")).toString()
                + (row.value(QStringLiteral("disabled")).toBool() ? QStringLiteral(" (off)") : QString())
                + (row.value(QStringLiteral("danger")).toBool() ? QStringLiteral(" (danger)") : QString());
    }
    return rows;
}

// Makes four files per name: two sizes, each light and then dark. "row-menu" gives
// contacts-row-menu-1180.png, contacts-row-menu-1180-dark.png, and the same pair for 820. The file
// name carries only the width. The function `open` is called anew for each of the four, as the
// menu is closed before the window changes again.
void TestContactsView::shootSizes(const QString &name, const std::function<void()> &open)
{
    const QSize before = m_view.window()->size();
    for (const QSize size : {QSize(1180, 760), QSize(820, 560)}) {
        for (const bool dark : {false, true}) {
            m_view.window()->resize(size);
            const QString file =
                QStringLiteral("/tmp/shots/contacts-%1-%2%3.png")
                    .arg(name, QString::number(size.width()), dark ? QStringLiteral("-dark") : QString());
            // Taken even when a menu follows: this call is the one that is told light or dark,
            // while shootWithMenu() gets no more than the file.
            m_view.shoot(file, dark);
            if (!open)
                continue;
            open();
            QTRY_VERIFY(PopUpPanel::current());
            m_view.shootWithMenu(file);
            PopUpPanel::current()->close();
            QTRY_VERIFY(!PopUpPanel::current());
        }
    }
    // The loop ends on the small dark window. The old size is put back and one more light shot is
    // taken, so that the steps after this start from the window they had.
    m_view.window()->resize(before);
    m_view.shoot(QStringLiteral("/tmp/shots/contacts-last.png"));
}

// Needs the test's directory to be routed already, as it ends by loading the coworkers. Call it
// before show(), so that the device contacts exist when the screen is bound.
void TestContactsView::readCards(const QByteArray &vcards)
{
    m_cards = std::make_unique<QTemporaryDir>();
    QFile card(m_cards->path() + QStringLiteral("/people.vcf"));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write(vcards);
    // Closing writes out what is still buffered; the address book opens the file by itself further
    // down and would otherwise find it empty or cut short.
    card.close();
    // Stored before the DeviceContacts object is made, so it finds the names switched on. The
    // setting outlives the test, which is why the test that turns the names on removes it first.
    QSettings().setValue(QLatin1String(DeviceContacts::kEnabledKey), true);
    m_device = std::make_unique<DeviceContacts>(std::make_shared<VCardFolderAddressBook>(m_cards->path()));
    await(m_device->refresh());
    // An unreadable card would otherwise show up much later, as a row missing from the screen.
    QVERIFY(m_device->loaded());
    // The first answer is the empty directory every test starts with; the second is the test's.
    await(m_store->loadCoworkers());
    await(m_store->loadCoworkers());
}

// One long run in which each part builds on the last. Ann's revision ties it together: she is
// listed at 3, someone else saves 4, the kept changes are sent against 4 and come back as 5, and
// the removal of her number is sent against 5 and comes back as 6. Changing one answer means
// following the revision through those after it.
void TestContactsView::searchesAddsEditsAndRemoves()
{
    StubApiServer &server = m_fixture->server;
    const QJsonObject bob = contactJson(QStringLiteral("c2"), QStringLiteral("Bob Stone"),
                                        QJsonArray{numberJson(QStringLiteral("n3"), QStringLiteral("+13125550199"))}, 1,
                                        QJsonObject{{QStringLiteral("company"), QStringLiteral("Stone & Co")}});
    // The name holds markup and the number is a short code of three digits, so the screenshots of
    // the list show how both are drawn.
    const QJsonObject zed =
        contactJson(QStringLiteral("c3"), QStringLiteral("Zed <b>Bold</b>"),
                    QJsonArray{numberJson(QStringLiteral("n4"), QStringLiteral("611"), QStringLiteral("short_code"))});
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{bob, annJson(3), zed}));
    show();
    QTRY_COMPARE(listed(), 3);
    shoot(QStringLiteral("list"));

    // Search by name, then by three digits of a number.
    type(QStringLiteral("contactSearch"), QStringLiteral("bob"));
    // The list filters some time after the keys, hence the wait on the count and not a plain
    // comparison.
    QTRY_COMPARE(listed(), 1);
    clearField(QStringLiteral("contactSearch"));
    type(QStringLiteral("contactSearch"), QStringLiteral("019"));
    // Only Bob's +13125550199 contains 019. Ann's numbers end in 0123 and 0100, and Zed's is 611.
    QTRY_COMPARE(listed(), 1);
    // The list makes its row as it lays out, after its model holds it.
    QTRY_VERIFY(shown(QStringLiteral("contact-c2")));
    clearField(QStringLiteral("contactSearch"));
    type(QStringLiteral("contactSearch"), QStringLiteral("01"));
    // Ann's and Bob's numbers do contain 01, but two digits are too few to search the numbers of
    // shared contacts, and this test has no coworkers to find.
    QTRY_COMPARE(shown(QStringLiteral("contactsStatus"))->property("text").toString(), QStringLiteral("None match."));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 3);

    // Add a contact with two numbers.
    const QJsonObject cy = contactJson(QStringLiteral("c9"), QStringLiteral("Cy Park"),
                                       QJsonArray{numberJson(QStringLiteral("n7"), QStringLiteral("+14805550177")),
                                                  numberJson(QStringLiteral("n8"), QStringLiteral("+16025550178"))});
    // The stub gives this answer whatever is posted, so the name in the toast and in the pane
    // cannot prove what was typed. That is checked on the request's body instead.
    server.route("POST", kPeoplePath, StubResponse::data(cy));
    // The list the server holds from now on, as the store's background refreshes read it.
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{bob, annJson(3), zed, cy}));
    click(QStringLiteral("addContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactEditor")));
    // An editor with nothing in it has nothing to save.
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
    // The number goes out as it was typed, blanks included. The form with +1 exists only in the
    // server's answer.
    QCOMPARE(numbers.at(1).toObject().value(QStringLiteral("number")).toString(), QStringLiteral("602 555 0178"));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Cy Park added for everyone."));
    // The closed sheet's layout lets go of the editor it held: a smaller window lays it out again.
    const QSize wide = m_view.window()->size();
    m_view.window()->resize(820, 560);
    QTRY_COMPARE(m_view.window()->contentItem()->height(), 560.0);
    m_view.window()->resize(wide);
    // Saving also selects: the pane moves to the new contact without a click on its row.
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Cy Park"));

    // Edit Ann while someone else saved her first: the conflict block, then keep my changes.
    click(QStringLiteral("contact-c1"));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Ann Lee"));
    shoot(QStringLiteral("pane"));
    // What the other person saved, one revision after the 3 this screen has read. The 409 answer
    // carries it, and that is where the editor learns the newer revision.
    const QJsonObject theirs = annJson(4, QStringLiteral("Ann Lee-Smith"));
    server.route("PATCH", kPeoplePath + QStringLiteral("/c1"),
                 StubResponse::json(409,
                                    QJsonObject{{QStringLiteral("error"),
                                                 QJsonObject{{QStringLiteral("code"), QStringLiteral("stale_revision")},
                                                             {QStringLiteral("message"), QStringLiteral("Changed")},
                                                             {QStringLiteral("contact"), theirs}}}}));
    click(QStringLiteral("editContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactNameField")));
    // The editor of an existing contact opens with Save off until something differs from what is
    // stored.
    QVERIFY(!shown(QStringLiteral("saveContact"))->isEnabled());
    type(QStringLiteral("contactNameField"), QStringLiteral(" Jr"));
    click(QStringLiteral("saveContact"));
    QTRY_VERIFY(shown(QStringLiteral("conflictBlock")));
    // Save stays off until one side of the conflict is chosen; the draft would be refused again
    // with the revision it has.
    QVERIFY(!shown(QStringLiteral("saveContact"))->isEnabled());
    shoot(QStringLiteral("conflict"));
    // The first attempt was made against the revision that the list was read with.
    QCOMPARE(sentBody(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).first())
                 .value(QStringLiteral("revision")),
             QJsonValue(3));
    server.route("PATCH", kPeoplePath + QStringLiteral("/c1"),
                 StubResponse::data(annJson(5, QStringLiteral("Ann Lee Jr"))));
    // The list has to agree with the answer to the save. With the older list still routed, a
    // background refresh could bring the old name back.
    server.route("GET", kPeoplePath,
                 StubResponse::data(QJsonArray{bob, annJson(5, QStringLiteral("Ann Lee Jr")), zed, cy}));
    // Keeping the changes does not send them. It closes the conflict and leaves the draft to be
    // saved with a second click, which the count of two PATCH requests below relies on.
    click(QStringLiteral("keepMyChanges"));
    QTRY_VERIFY(!shown(QStringLiteral("conflictBlock")));
    click(QStringLiteral("saveContact"));
    QTRY_COMPARE(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).size(), 2);
    const QJsonObject second = sentBody(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).last());
    // The draft keeps its own name, "Ann Lee Jr", but takes over revision 4 from the contact in
    // the conflict answer. Sending 3 again would claim not to have seen the other change.
    QCOMPARE(second.value(QStringLiteral("revision")), QJsonValue(4));
    QCOMPARE(second.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Ann Lee Jr")));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Ann Lee Jr"));

    // Remove a number and undo inside the window: nothing is sent.
    server.clearRequests();
    chooseInMenu(QStringLiteral("numberMore-n2"), QStringLiteral("removeNumber"));
    QTRY_VERIFY(!shown(QStringLiteral("numberMore-n2")));
    QCOMPARE(m_toasts->message(), QStringLiteral("Removed (602) 555-0100."));
    // Four seconds leave the undo window open; the six used further down go past its end.
    m_clock->advance(4);
    // The toast fades in: its Undo is there to press once a frame has drawn it.
    QTRY_VERIFY(shown(QStringLiteral("toastUndo")));
    click(QStringLiteral("toastUndo"));
    QTRY_VERIFY(shown(QStringLiteral("numberMore-n2")));
    // Goes well beyond the window that was undone. A removal still scheduled would be sent now,
    // and requestsSettled() gives it time to arrive before its absence is checked.
    m_clock->advance(10);
    QVERIFY(requestsSettled());
    QVERIFY(server.requestsTo("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2")).isEmpty());

    // Remove it again and let the window end: the request goes with the revision seen.
    const QJsonObject annAfter =
        contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee Jr"),
                    QJsonArray{numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"))}, 6);
    // Routed before the removal starts, so that the request finds its answer as soon as the clock
    // lets it go.
    server.route("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2"), StubResponse::data(annAfter));
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{bob, annAfter, zed, cy}));
    chooseInMenu(QStringLiteral("numberMore-n2"), QStringLiteral("removeNumber"));
    m_clock->advance(6);
    QTRY_COMPARE(server.requestsTo("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2")).size(), 1);
    // A DELETE names its revision in the query. It is the 5 that the last save returned, not the 3
    // that the list began with.
    QCOMPARE(server.requestsTo("DELETE", kPeoplePath + QStringLiteral("/c1/numbers/n2")).first().query,
             QStringLiteral("revision=5"));
    // The answer has been taken in once nothing is being sent. Pressing Undo before that would
    // test a request still on its way, not one that is done.
    QTRY_VERIFY(m_store->sending().isEmpty());
    QTRY_VERIFY(shown(QStringLiteral("toastUndo")));
    click(QStringLiteral("toastUndo"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("It was already sent, so it can’t be undone."));
}

// With nothing ever loaded, the status line in place of the list carries the failure, so the
// banner must stay away and adding is off. Just the start of the text is compared; what follows it
// is left open.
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

// Covers how the shared contacts, coworkers and address-book names stand together on one screen,
// then moves a number twice: first undone, then sent. Ann starts at revision 3 and Bob at 1, and
// the request at the end has to name both.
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
    // The store keeps the entry without a number. It is the screen that leaves it out, as the
    // check for a row called "coworker-" shows.
    QCOMPARE(m_store->coworkers()->size(), 4);
    show();
    QTRY_COMPARE(listed(), 2);
    QTRY_VERIFY(shown(QStringLiteral("coworker-101")));
    // Rows are named after the extension, so the entry with an empty one would be called exactly
    // "coworker-".
    QVERIFY(!shown(QStringLiteral("coworker-")));
    // Called again now that the lists are filled, and the names it returns prove that the people
    // lists are among the models under test. The device pane gets the same check once it is open.
    QVERIFY(m_view.testShownModels().contains(QStringLiteral("ostrane::PersonListModel")));
    // Sorted by name, "Ext 101" first; the two Zoes keep the directory's order.
    QVERIFY(shown(QStringLiteral("coworker-101"))->y() < shown(QStringLiteral("coworker-204"))->y());
    QVERIFY(shown(QStringLiteral("coworker-204"))->y() < shown(QStringLiteral("coworker-150"))->y());
    QVERIFY(shown(QStringLiteral("device-p1")));
    shoot(QStringLiteral("three-lists"));
    shoot(QStringLiteral("three-lists-dark"), true);
    // Taken in light again, into the first file, so that the steps below do not go on from the
    // dark shot.
    shoot(QStringLiteral("three-lists"));

    // Two digits find coworkers only; three find the other lists' numbers too.
    type(QStringLiteral("contactSearch"), QStringLiteral("15"));
    QTRY_VERIFY(!shown(QStringLiteral("coworker-204")));
    // Of the extensions 204, 101 and 150, the last alone contains 15.
    QVERIFY(shown(QStringLiteral("coworker-150")));
    QTRY_COMPARE(listed(), 0);
    QTRY_VERIFY(!shown(QStringLiteral("device-p1")));
    clearField(QStringLiteral("contactSearch"));
    type(QStringLiteral("contactSearch"), QStringLiteral("014"));
    // 014 stands in Dana's 602-555-0142 and nowhere else: Eli's number ends in 0177, Ann's in 0123
    // and 0100, Bob's in 0199.
    QTRY_VERIFY(shown(QStringLiteral("device-p1")));
    QTRY_VERIFY(!shown(QStringLiteral("device-p2")));
    QCOMPARE(listed(), 0);
    click(QStringLiteral("device-p1"));
    QTRY_VERIFY(shown(QStringLiteral("devicePane")));
    QVERIFY(m_view.testShownModels().contains(QStringLiteral("ostrane::DevicePaneState")));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 2);

    // What a person does next is done without the events a click brings, and the screen laid
    // out narrower and back before anything else runs, as a window resized before its next frame
    // is: the layouts lay out what is shown now, never what was just taken away and freed.
    const auto layOutAtOnce = [this](const QString &objectName, const char *signal) {
        // Invoking the signal runs its handlers inside this call, with no mouse events and no pass
        // of the event loop around them. A failed check returns from the lambda, not from the
        // test.
        QVERIFY2(QMetaObject::invokeMethod(shown(objectName), signal), qPrintable(objectName));
        // Objects given to deleteLater() are normally freed on a later pass of the event loop.
        // This frees them now, so that the layout below runs with them already gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem *screen = shown(QStringLiteral("contactsView"));
        const qreal width = screen->width();
        // Setting the width it already has would change nothing. Going 200 narrower and back
        // changes it twice and ends where it began.
        screen->setWidth(width - 200);
        screen->setWidth(width);
    };

    // Move Ann's second number to Bob, then undo; then let it go. Ann's pane takes the place of
    // the address book's person's.
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));
    layOutAtOnce(QStringLiteral("contact-c1"), "chosen");
    QTRY_VERIFY(shown(QStringLiteral("contactPane")));
    QVERIFY(!shown(QStringLiteral("devicePane")));
    chooseInMenu(QStringLiteral("numberMore-n2"), QStringLiteral("moveNumber"));
    QTRY_VERIFY(shown(QStringLiteral("moveNumberSheet")));
    // A number cannot move to the contact that already holds it, so Ann is not in the list of
    // choices.
    QVERIFY(!shown(QStringLiteral("moveTo-c1")));
    // Nothing is chosen yet; the button comes on with the click on Bob.
    QVERIFY(!shown(QStringLiteral("confirmMove"))->isEnabled());
    click(QStringLiteral("moveTo-c2"));
    QTRY_VERIFY(shown(QStringLiteral("confirmMove"))->isEnabled());
    shoot(QStringLiteral("move-sheet"));
    shoot(QStringLiteral("move-sheet-dark"), true);
    shoot(QStringLiteral("move-sheet"));
    // The pane's numbers lose the moved one's row.
    layOutAtOnce(QStringLiteral("confirmMove"), "clicked");
    QTRY_VERIFY(!shown(QStringLiteral("moveNumberSheet")));
    QCOMPARE(m_toasts->message(), QStringLiteral("Moved to Bob Stone."));
    // The closed sheet lets go of what it showed: a smaller window lays it out again.
    const QSize wide = m_view.window()->size();
    m_view.window()->resize(820, 560);
    QTRY_COMPARE(m_view.window()->contentItem()->height(), 560.0);
    m_view.window()->resize(wide);
    // The row leaves Ann's pane as soon as the move is confirmed, although no request has gone
    // out.
    QVERIFY(!shown(QStringLiteral("numberMore-n2")));
    // Undoes through the toasts object and not through the button on the screen; the press itself
    // is covered by the removal test.
    m_toasts->undoCurrent();
    QTRY_VERIFY(shown(QStringLiteral("numberMore-n2")));
    const QString movePath = kPeoplePath + QStringLiteral("/c1/numbers/n2/move");
    // The answer holds both contacts, each one revision on: Ann at 4 without n2, Bob at 2 with it.
    // The number keeps its id n2 when it changes hands.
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
    // The same move as before, this time left to run out.
    chooseInMenu(QStringLiteral("numberMore-n2"), QStringLiteral("moveNumber"));
    QTRY_VERIFY(shown(QStringLiteral("moveNumberSheet")));
    click(QStringLiteral("moveTo-c2"));
    QTRY_VERIFY(shown(QStringLiteral("confirmMove"))->isEnabled());
    click(QStringLiteral("confirmMove"));
    // Advancing by exactly the length of the window is enough: the request goes at its last
    // second, not after it.
    m_clock->advance(ContactsStore::kUndoSeconds);
    QTRY_COMPARE(server.requestsTo("POST", movePath).size(), 1);
    // Both revisions are the ones that were listed, 3 for Ann and 1 for Bob, so the server can
    // refuse the move if either has changed since.
    QCOMPARE(sentBody(server.requestsTo("POST", movePath).constFirst()),
             (QJsonObject{{QStringLiteral("revision"), 3},
                          {QStringLiteral("to_contact_id"), QStringLiteral("c2")},
                          {QStringLiteral("to_revision"), 1}}));
}

// Walks through the three kinds of pane, shared contact, coworker and address-book person, and in
// each looks at the Call button, the recent calls and the search handed to Calls. The computer
// does not take calls here, so a call that reaches the coordinator shows up as its refusal in the
// toast.
void TestContactsView::panesCallAndListRecentCalls()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", QStringLiteral("extension-directory"), zoeDirectory());
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    // Ann's first number has six calls in the history; the coworker none.
    QJsonArray annCalls;
    // One call more than the pane lists, so that the limit of five has something to cut off.
    for (int i = 0; i < 6; ++i)
        annCalls.append(callJson(QStringLiteral("k%1").arg(i), QStringLiteral("+14805550123"), i, i == 5 ? 75 : 0));
    // Answers by what was asked: the ten digits of Ann's first number find her calls, while her
    // second number and the coworker's extension find none. The calls are captured by value
    // because the server keeps this handler after the local array is gone.
    server.route("GET", QStringLiteral("call-history"), [annCalls](const RecordedRequest &request) -> StubResponse {
        const QJsonArray found = request.query.contains(u"q=4805550123") ? annCalls : QJsonArray{};
        return pageJson(found, 1, int(found.size()), 1);
    });
    readCards("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nTEL:312-555-0177\r\n"
              "END:VCARD\r\n");
    m_calls = std::make_unique<CoordinatorFixture>(true);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    // Without this the coordinator's refusals would not reach the toasts that the test reads.
    coordinator.setToasts(m_toasts.get());
    show();
    // The search last handed to the shell for its Calls section, or an empty string when none was.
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
    // Calls is searched for the ten digits, without the plus and the country code.
    QCOMPARE(searched(), QStringLiteral("4805550123"));
    // Two numbers to call: Call asks which; the call goes to the coordinator, which refuses it
    // here, as this computer does not take calls.
    click(QStringLiteral("callContact"));
    // The choices are numbered from zero in the order of the contact's numbers, so chooseNumber-1
    // is n2, the one ending in 0100.
    QTRY_VERIFY(shown(QStringLiteral("chooseNumber-1")));
    QCOMPARE(shown(QStringLiteral("chooseNumber-1"))->property("text").toString(),
             QStringLiteral("No label  (602) 555-0100"));
    shoot(QStringLiteral("pane-number-chooser"));
    click(QStringLiteral("chooseNumber-1"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Turn on calls from this computer first."));
    QTRY_VERIFY(!shown(QStringLiteral("chooseNumber-1")));

    // A call still connecting stops new calls: every call button is off and the notice says why.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Puts a dialing call straight into the coordinator, so no call has to be placed to reach this
    // state. The name in the notice comes from this record.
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
    // The panes before this one did look up their history. Without clearing, those requests would
    // be found below and blamed on the address-book person.
    server.clearRequests();
    click(QStringLiteral("device-p1"));
    QTRY_VERIFY(shown(QStringLiteral("devicePane")));
    QTRY_VERIFY(!shown(QStringLiteral("callingNotice")));
    QVERIFY(!shown(QStringLiteral("recentCalls")));
    // An absence proves something only once the requests on their way have arrived.
    QVERIFY(requestsSettled());
    QVERIFY(server.requestsTo("GET", QStringLiteral("call-history")).isEmpty());
    shoot(QStringLiteral("device-pane"));
    click(QStringLiteral("searchCalls-1"));
    // The second of Dana's two numbers, counted from zero, again as ten bare digits.
    QCOMPARE(searched(), QStringLiteral("3125550177"));
    click(QStringLiteral("callContact"));
    QTRY_VERIFY(shown(QStringLiteral("chooseNumber-0")));
    // No "No label" stands before this one, unlike the choices of a shared contact.
    QCOMPARE(shown(QStringLiteral("chooseNumber-0"))->property("text").toString(), QStringLiteral("(602) 555-0142"));
    // The toast already shows the very refusal expected next. Overwriting it makes sure that the
    // text compared below comes from the new click.
    m_toasts->show(QStringLiteral("-"));
    click(QStringLiteral("chooseNumber-0"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Turn on calls from this computer first."));
    QTRY_VERIFY(!shown(QStringLiteral("chooseNumber-0")));
    m_toasts->show(QStringLiteral("-"));
    click(QStringLiteral("callNumber-1"));
    QTRY_COMPARE(m_toasts->message(), QStringLiteral("Turn on calls from this computer first."));
}

// Opens the chooser once with three numbers, so that it has made all its buttons, and again after
// one number has gone. A leftover button, an old text or a width kept from the first time would
// show in the second.
void TestContactsView::theChooserOffersTheNumbersLeft()
{
    QJsonObject ann = annJson(3);
    // QJsonObject hands out copies, so the longer array has to be put back into Ann for the third
    // number to count.
    QJsonArray numbers = ann.value(QStringLiteral("numbers")).toArray();
    numbers.append(numberJson(QStringLiteral("n5"), QStringLiteral("+13125550111")));
    ann.insert(QStringLiteral("numbers"), numbers);
    m_fixture->server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{ann}));
    m_calls = std::make_unique<CoordinatorFixture>(true);
    show();
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));
    click(QStringLiteral("contact-c1"));
    click(QStringLiteral("callContact"));
    QTRY_VERIFY(shown(QStringLiteral("chooseNumber-2")));
    click(QStringLiteral("chooseNumber-2"));
    QTRY_VERIFY(!shown(QStringLiteral("chooseNumber-0")));

    // A number goes while the chooser is closed; it opens with the two left, each as wide.
    chooseInMenu(QStringLiteral("numberMore-n2"), QStringLiteral("removeNumber"));
    QTRY_VERIFY(!shown(QStringLiteral("numberMore-n2")));
    // Frees what the removed number's row left behind before the chooser is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(QStringLiteral("callContact"));
    QTRY_VERIFY(shown(QStringLiteral("chooseNumber-1")));
    QVERIFY(!shown(QStringLiteral("chooseNumber-2")));
    const QQuickItem *first = shown(QStringLiteral("chooseNumber-0"));
    const QQuickItem *second = shown(QStringLiteral("chooseNumber-1"));
    // The choices are numbered anew: n5 ends in 0111 and was chooseNumber-2, and with n2 gone it
    // is chooseNumber-1.
    QCOMPARE(first->property("text").toString(), QStringLiteral("No label  (480) 555-0123"));
    QCOMPARE(second->property("text").toString(), QStringLiteral("No label  (312) 555-0111"));
    // Equal widths, at least 240, and at least as wide as the text wants, so that neither number
    // is cut off.
    QCOMPARE(first->width(), second->width());
    QVERIFY(first->width() >= 240);
    QVERIFY(first->width() >= first->implicitWidth());
    click(QStringLiteral("chooseNumber-1"));
    QTRY_VERIFY(!shown(QStringLiteral("chooseNumber-0")));
}

// Does the work of the editor without the mouse: Tab through the fields and round again, Return to
// save, and Escape to drop a changed draft.
void TestContactsView::editorByKeyboard()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    show();
    QTRY_COMPARE(listed(), 1);
    // The object name of the item with the keyboard. It is empty when nothing has it, and also
    // when the item was given no name.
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
    // Sixteen presses are the limit, so a walk that never gets back to the name ends in a failed
    // comparison and not in an endless loop. On the first round the list is empty, and value(-1)
    // gives an empty string where at() would be out of range.
    for (int press = 0; press < 16 && fields.value(fields.size() - 1) != QStringLiteral("contactNameField"); ++press) {
        QTest::keyClick(m_view.window(), Qt::Key_Tab);
        // Buttons are stops too, but only names that begin with "contact" are kept, which leaves
        // the fields.
        if (focused().startsWith(QStringLiteral("contact")))
            fields << focused();
        // The number is filled in on the way past, so the draft is complete when Return is pressed
        // later on.
        if (focused() == QStringLiteral("contactPhone1"))
            typeHere(QStringLiteral("4805550177"));
    }
    QCOMPARE(fields,
             (QStringList{QStringLiteral("contactLabel1"), QStringLiteral("contactPhone1"),
                          QStringLiteral("contactExtension1"), QStringLiteral("contactCompanyField"),
                          QStringLiteral("contactNotes"), QStringLiteral("contactNameField")}));
    // One step back and one forward has to end on the same field, so the walk runs the same in
    // both directions.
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
    // Leaves with a changed name in the field. The absence of any PATCH below is what shows that
    // the change was dropped.
    QTest::keyClick(m_view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QVERIFY(requestsSettled());
    QVERIFY(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c1")).isEmpty());
}

// Builds the tallest form of the sheet, four numbers and an open conflict in the smallest window,
// and then walks it with the keyboard. Some stops are scrolled out of sight at that size.
void TestContactsView::editorGoesRoundAtTheSmallestSize()
{
    StubApiServer &server = m_fixture->server;
    QJsonArray numbers;
    // Gives n1 to n4 with numbers from +14805550121 to +14805550124.
    for (int n = 1; n <= 4; ++n)
        numbers.append(numberJson(u"n"_qs + QString::number(n), u"+1480555012"_qs + QString::number(n)));
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{contactJson(u"c1"_qs, u"Ann Lee"_qs, numbers, 3)}));
    // The refusal is what brings up the conflict block. The contact inside it has two numbers, but
    // the draft on the sheet keeps its four.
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
    // Each number adds four stops: its label, phone, extension and removal button. With the four
    // before them and the five after, the round has 25.
    for (const QString &n : {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs})
        stops << u"contactLabel"_qs + n << u"contactPhone"_qs + n << u"contactExtension"_qs + n
              << u"removeNumber"_qs + n;
    // Save is not among the stops, because it is off until the conflict is settled and a disabled
    // button takes no focus.
    stops << u"addNumber"_qs << u"addEmail"_qs << u"contactCompanyField"_qs << u"contactNotes"_qs
          << u"cancelContact"_qs;
    checkRound(m_view.window(), shown(u"contactEditor"_qs), stops);
}

void TestContactsView::editorNotesComeIntoViewAtTheSmallestSize_data()
{
    // The notes can get the keyboard in two ways that involve no Tab: a click on the strip that
    // shows, or focus set from code. Both have to scroll the whole box into view.
    QTest::addColumn<bool>("clicked");
    QTest::newRow("clicked where it shows") << true;
    QTest::newRow("focused without a key") << false;
}

void TestContactsView::editorNotesComeIntoViewAtTheSmallestSize()
{
    QFETCH(bool, clicked);
    m_fixture->server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    show();
    QQuickWindow *window = m_view.window();
    window->resize(820, 560);
    QTRY_COMPARE(listed(), 1);
    click(u"addContact"_qs);
    QTRY_VERIFY(shown(u"contactEditor"_qs));
    QQuickItem *content = shown(u"modalContent"_qs);
    // The form takes part in scrolling only when it is taller than its view. Waiting for this also
    // waits for the new window size to reach the sheet.
    QTRY_VERIFY(content->property("interactive").toBool());
    QQuickItem *notes = shown(u"contactNotes"_qs);
    // The box around the text: what of the sheet's column holds it.
    const auto *scrolled = content->property("contentItem").value<QQuickItem *>();
    QQuickItem *box = notes;
    // Climbs from the text until the item's grandparent is the scrolled content, so the item found
    // is a direct child of the column inside it. The checks for null end the climb at the top of
    // the tree if that never holds.
    while (box->parentItem() && box->parentItem()->parentItem() != scrolled)
        box = box->parentItem();
    // The item's rectangle as seen from the scrolling part, with the scroll position already
    // counted in. A top of 0 is the upper edge of the view, and a bottom up to its height is still
    // in view.
    const auto inView = [content](QQuickItem *item) { return item->mapRectToItem(content, item->boundingRect()); };
    if (clicked) {
        // Only the box's top shows, where it is clicked.
        content->setProperty("contentY",
                             content->property("contentY").toReal() + inView(box).top() + 24 - content->height());
        QTest::mouseClick(window, Qt::LeftButton, {},
                          content->mapToScene(QPointF(content->width() / 2, content->height() - 10)).toPoint());
    } else {
        notes->forceActiveFocus();
    }
    QTRY_VERIFY(notes->hasActiveFocus());
    QTRY_VERIFY2(content->boundingRect().contains(inView(box)),
                 "the notes box stands whole in the sheet's scrolling part");

    // More lines than the box holds scroll inside it: beside Cancel, the bar keeps the sheet's colour.
    for (int line = 1; line <= 8; ++line) {
        m_view.typeKeys(u"Line "_qs + QString::number(line));
        QTest::keyClick(window, Qt::Key_Return);
    }
    // Typing on must not push the box out of the view again.
    QTRY_VERIFY(content->boundingRect().contains(inView(box)));
    // The picture is in device pixels while the items are measured in logical ones, so each
    // position is multiplied by the ratio below before a pixel is read.
    const QImage shot = window->grabWindow();
    const QPointF barTop = content->mapToScene(QPointF(0, content->height() + 1));
    QQuickItem *cancel = shown(u"cancelContact"_qs);
    const QPointF cancelBottom = cancel->mapToScene(QPointF(0, cancel->height()));
    const qreal ratio = shot.devicePixelRatio();
    // Reaches from just under the scrolling part down to the lower edge of Cancel, and stops 8
    // pixels to its left so that the button itself is not counted.
    const QRect bar = QRectF(barTop * ratio, QPointF(cancelBottom.x() - 8, cancelBottom.y()) * ratio).toRect();
    // An empty or tiny rectangle would hold no wrong pixel and let the check below succeed without
    // having looked at anything.
    QVERIFY(bar.width() > 100 && bar.height() > 20);
    // One corner of the bar gives the sheet's colour, so the check holds in whichever look is on.
    const QRgb sheet = shot.pixel(bar.topLeft());
    int drawn = 0;
    // Counts the pixels that differ, each comparison adding 0 or 1. QRect's right() and bottom()
    // are still inside the rectangle, hence the <= in both loops.
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        for (int x = bar.left(); x <= bar.right(); ++x)
            drawn += shot.pixel(x, y) != sheet;
    }
    QCOMPARE(drawn, 0);
    // The files have the same names in both data rows, so one row takes them.
    if (clicked) {
        shoot(u"editor-notes-820"_qs);
        shoot(u"editor-notes-820-dark"_qs, true);
    }
}

// Opens the menus of all three lists by the right button, and that of a contact by the keyboard
// too. A row offers one call for each number that can be called, so the contact with nothing but a
// short code gets no menu.
void TestContactsView::rowMenusCallEveryNumber()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", QStringLiteral("extension-directory"), zoeDirectory());
    // A label and an extension on the first number; the title makes them "Call mobile (480)
    // 555-0123 ext. 45". The second number has no label and reads "Call number", and the short
    // code after it is left out.
    QJsonObject mobile = numberJson(QStringLiteral("n1"), QStringLiteral("+14805550123"));
    mobile.insert(QStringLiteral("label"), QStringLiteral("Mobile"));
    mobile.insert(QStringLiteral("extension"), QStringLiteral("45"));
    const QJsonObject ann =
        contactJson(QStringLiteral("c1"), QStringLiteral("Ann Lee"),
                    QJsonArray{mobile, numberJson(QStringLiteral("n2"), QStringLiteral("+16025550100")),
                               numberJson(QStringLiteral("n3"), QStringLiteral("611"), QStringLiteral("short_code"))},
                    3);
    const QJsonObject zed =
        contactJson(QStringLiteral("c3"), QStringLiteral("Zed"),
                    QJsonArray{numberJson(QStringLiteral("n4"), QStringLiteral("611"), QStringLiteral("short_code"))});
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{ann, zed}));
    readCards("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nTEL:312-555-0177\r\n"
              "END:VCARD\r\n");
    m_calls = std::make_unique<CoordinatorFixture>(true);
    m_calls->coordinator->setToasts(m_toasts.get());
    show();
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));

    // One call per number that can be called, in stored order; the extension shows in the title.
    openMenu(QStringLiteral("contact-c1"), true);
    QCOMPARE(m_view.menuTitles(),
             (QStringList{QStringLiteral("Call mobile (480) 555-0123 ext. 45"),
                          QStringLiteral("Call number (602) 555-0100")}));
    // A marker that no refusal would use, so that any change of the message proves that the
    // coordinator was asked.
    m_toasts->show(QStringLiteral("-"));
    // Counted from zero: the second call, to the number ending in 0100.
    m_view.chooseInMenu(QStringLiteral("rowCall-1"));
    QTRY_VERIFY(!PopUpPanel::current());
    // The coordinator took the call, and refused it: this computer does not take calls here.
    QTRY_VERIFY(m_toasts->message() != QStringLiteral("-"));
    shootSizes(QStringLiteral("row-menu"), [this] { openMenu(QStringLiteral("contact-c1"), true); });

    // Only short codes: nothing to call, no menu.
    const QPointF zedAt = shown(QStringLiteral("contact-c3"))->mapToScene(QPointF(20, 20));
    // A menu opens within the click's own handling: none by now is none at all.
    QTest::mouseClick(m_view.window(), Qt::RightButton, {}, zedAt.toPoint());
    QVERIFY(!PopUpPanel::current());
    openMenu(QStringLiteral("coworker-204"), true);
    QCOMPARE(m_view.menuTitles(), QStringList{QStringLiteral("Call Zoe Park")});
    // An open menu takes its keys in its own window, so they are sent there and not to the main
    // one.
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Escape);
    QTRY_VERIFY(!PopUpPanel::current());
    openMenu(QStringLiteral("device-p1"), true);
    QCOMPARE(m_view.menuTitles(),
             (QStringList{QStringLiteral("Call (602) 555-0142"), QStringLiteral("Call (312) 555-0177")}));
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Escape);
    QTRY_VERIFY(!PopUpPanel::current());

    // By keyboard: the list takes the keys, arrows move, Shift+F10 or the Menu key opens the
    // row's calls, Return chooses the row.
    QQuickWindow *window = m_view.window();
    QQuickItem *list = shown(QStringLiteral("contactList"));
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Down);
    // Ann is row 0 and Zed row 1, so one press of Down lands on Zed.
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    shoot(QStringLiteral("list-keyboard"));
    QTest::keyClick(window, Qt::Key_Menu);
    QVERIFY(!PopUpPanel::current()); // Zed has nothing to call
    // Back to Ann, who has two numbers to call.
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(PopUpPanel::current());
    QCOMPARE(m_view.menuTitles().size(), 2);
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Escape);
    QTRY_VERIFY(!PopUpPanel::current());
    // Closing the menu has to give the keyboard back to the list; the Menu key below goes to
    // whatever has it.
    QTRY_VERIFY(list->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Menu);
    QTRY_VERIFY(PopUpPanel::current());
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Escape);
    QTRY_VERIFY(!PopUpPanel::current());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Ann Lee"));
}

// Follows the menus of one pane through three states: everything allowed, a refresh that failed,
// and no other contact left. Copying works in all of them, while moving and removing depend on the
// state.
void TestContactsView::paneMenusCopyAndBanner()
{
    StubApiServer &server = m_fixture->server;
    QJsonObject ann = annJson(3);
    QJsonArray numbers = ann.value(QStringLiteral("numbers")).toArray();
    // Each level is a copy: the changed number goes back into the array, and the array back into
    // Ann. Leaving out either step would lose the extension.
    QJsonObject first = numbers.at(0).toObject();
    first.insert(QStringLiteral("extension"), QStringLiteral("45"));
    numbers[0] = first;
    ann.insert(QStringLiteral("numbers"), numbers);
    const QJsonObject bob = contactJson(QStringLiteral("c2"), QStringLiteral("Bob Stone"),
                                        QJsonArray{numberJson(QStringLiteral("n3"), QStringLiteral("+13125550199"))});
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{ann, bob}));
    show();
    QTRY_VERIFY(shown(QStringLiteral("contact-c1")));
    click(QStringLiteral("contact-c1"));
    QTRY_VERIFY(shown(QStringLiteral("numberMore-n1")));
    QVERIFY(!shown(QStringLiteral("paneBanner")));

    const QStringList everything{QStringLiteral("Move to Another Contact…"), QStringLiteral("Copy Number"),
                                 QStringLiteral("Remove Number (danger)")};
    openMenu(QStringLiteral("numberMore-n1"));
    QCOMPARE(menuShown(), everything);
    // The destructive row is set apart by a line above it.
    QVERIFY(m_view.menuRows().at(2).toMap().value(QStringLiteral("dividerAbove")).toBool());
    // The number as stored: no display form, no extension.
    QGuiApplication::clipboard()->setText(QStringLiteral("-"));
    // The clipboard was set to "-" just before, so an older text cannot be taken for the copied
    // number.
    m_view.chooseInMenu(QStringLiteral("copyNumber"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+14805550123"));
    QCOMPARE(m_toasts->message(), QStringLiteral("Number copied."));
    // Copying changes nothing in the contact, so its toast offers no way back.
    QVERIFY(!m_toasts->hasUndo());
    shootSizes(QStringLiteral("number-menu"), [this] { openMenu(QStringLiteral("numberMore-n1")); });
    openMenu(QStringLiteral("contactMore"));
    QCOMPARE(menuShown(), (QStringList{QStringLiteral("Edit Contact…"), QStringLiteral("Delete Contact… (danger)")}));
    m_view.chooseInMenu(QStringLiteral("deleteContact"));
    QTRY_VERIFY(shown(QStringLiteral("confirmRemoval")));
    // Turns the question down. Ann has to stay, because the rest of the test goes on in her pane.
    click(QStringLiteral("cancelQuestion"));
    QTRY_VERIFY(!shown(QStringLiteral("confirmRemoval")));
    shootSizes(QStringLiteral("contact-menu"), [this] { openMenu(QStringLiteral("contactMore")); });

    // A refresh fails: the banner tells from when the details are; editing is off, copying not.
    const QString savedAt = LocalizedDates::timeOfDay(*m_store->savedAt(), QTimeZone::systemTimeZone());
    // A server that answers with an error and a connection that breaks are told apart: the first
    // says that the refresh failed, the second that the computer is offline.
    const QList<std::pair<StubResponse, QString>> failures{
        {StubResponse::json(
             500,
             QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Down")}}}}),
         QStringLiteral("Contacts couldn’t be refreshed. Details as of ") + savedAt
             + QStringLiteral(". Editing is off until they load.")},
        {StubResponse::dropped(),
         QStringLiteral("Offline. Details as of ") + savedAt + QStringLiteral(". Editing is off.")}};
    for (const auto &[failure, banner] : failures) {
        server.route("GET", kPeoplePath, failure);
        // Asks for the refresh directly and waits until it has failed, so the banner is not looked
        // for too early.
        await(m_store->refresh());
        QTRY_VERIFY(shown(QStringLiteral("paneBanner")));
        QCOMPARE(shown(QStringLiteral("paneBanner"))->property("text").toString(), banner);
        openMenu(QStringLiteral("numberMore-n1"));
        // Changing needs fresh contacts, while copying needs only what is already on the screen
        // and therefore stays on.
        QCOMPARE(menuShown(),
                 (QStringList{QStringLiteral("Move to Another Contact… (off)"), QStringLiteral("Copy Number"),
                              QStringLiteral("Remove Number (off) (danger)")}));
        QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Escape);
        QTRY_VERIFY(!PopUpPanel::current());
        QVERIFY(!shown(QStringLiteral("editContact"))->isEnabled());
    }
    shootSizes(QStringLiteral("pane-offline"));

    // Back, with Ann the only contact: nowhere to move a number to.
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{ann}));
    // A good load takes the banner away and brings Remove back. Move stays off for another reason,
    // since Bob is no longer in the list.
    await(m_store->refresh());
    QTRY_VERIFY(!shown(QStringLiteral("paneBanner")));
    openMenu(QStringLiteral("numberMore-n1"));
    QCOMPARE(menuShown(),
             (QStringList{QStringLiteral("Move to Another Contact… (off)"), QStringLiteral("Copy Number"),
                          QStringLiteral("Remove Number (danger)")}));
    // The keyboard passes over the disabled row: Down lands on Copy Number.
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Down);
    QGuiApplication::clipboard()->setText(QStringLiteral("-"));
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Return);
    // Return took the row that Down had landed on. Had the disabled one been chosen, the clipboard
    // would still hold the marker.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+14805550123"));
}

// Fills a new contact with a label, an address and notes over two lines, then reads all of them
// back from the one request that is sent. At the end it renames a contact with two numbers.
void TestContactsView::editorEmailsLabelsAndNotes()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    show();
    QTRY_COMPARE(listed(), 1);
    QQuickWindow *window = m_view.window();
    const auto focused = [window] {
        QQuickItem *item = window->activeFocusItem();
        return item ? item->objectName() : QString();
    };

    click(QStringLiteral("addContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactEditor")));
    type(QStringLiteral("contactNameField"), QStringLiteral("Cy Park"));
    // The label by keyboard: Space opens the choices, a letter finds one, Return takes it.
    QCOMPARE(shown(QStringLiteral("contactLabel1"))->property("selectedTitle").toString(), QStringLiteral("Mobile"));
    // The focus is given as if by Tab, as a person without a mouse would bring it.
    shown(QStringLiteral("contactLabel1"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(PopUpPanel::current());
    QCOMPARE(m_view.menuTitles().first(), QStringLiteral("No label"));
    // The letter W moves to Work, and Return takes it. Both keys go to the menu's own window.
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_W);
    QTest::keyClick(PopUpPanel::current()->window(), Qt::Key_Return);
    QTRY_VERIFY(!PopUpPanel::current());
    QTRY_COMPARE(shown(QStringLiteral("contactLabel1"))->property("selectedTitle").toString(), QStringLiteral("Work"));
    type(QStringLiteral("contactPhone1"), QStringLiteral("4805550177"));

    // Addresses: a new one takes the keyboard; five at most; removing one brings Add back.
    QVERIFY(!shown(QStringLiteral("contactEmail1")));
    click(QStringLiteral("addEmail"));
    QTRY_COMPARE(focused(), QStringLiteral("contactEmail1"));
    // Types into whatever has the keyboard, so the text lands in the address only if adding it
    // moved the focus there.
    m_view.typeKeys(QStringLiteral("cy@example.com"));
    QCOMPARE(shown(QStringLiteral("contactEmail1"))->property("text").toString(), QStringLiteral("cy@example.com"));
    // Fills up to the limit with empty rows; with five of them the Add button has to go.
    for (int n = 2; n <= 5; ++n) {
        click(QStringLiteral("addEmail"));
        QTRY_VERIFY(shown(QStringLiteral("contactEmail") + QString::number(n)));
    }
    QTRY_VERIFY(!shown(QStringLiteral("addEmail")));
    // The sheet is 560 wide, and past 520 its form scrolls, though the window has room.
    QCOMPARE(shown(QStringLiteral("contactEditor"))->width(), 560.0);
    QTRY_COMPARE(shown(QStringLiteral("modalContent"))->height(), 520.0);
    QVERIFY(shown(QStringLiteral("modalContent"))->property("contentHeight").toDouble() > 520);
    shootSizes(QStringLiteral("editor-emails"));
    // Goes from the last row to the first, because the rows are numbered by position. Removing row
    // 2 first would make the old row 3 the new row 2. What remains is row 1 with the typed
    // address.
    for (int n = 5; n >= 2; --n) {
        click(QStringLiteral("removeEmail") + QString::number(n));
        QTRY_VERIFY(!shown(QStringLiteral("contactEmail") + QString::number(n)));
    }
    QTRY_VERIFY(shown(QStringLiteral("addEmail")));

    // Notes take several lines; the footnote says who else reads them.
    shown(QStringLiteral("contactNotes"))->forceActiveFocus();
    m_view.typeKeys(QStringLiteral("Gate 4"));
    // In the notes, Return starts a new line and does not save, as it does from the name field.
    // The body sent later holds "Gate 4\nAsk for Bo".
    QTest::keyClick(window, Qt::Key_Return);
    m_view.typeKeys(QStringLiteral("Ask for Bo"));
    QCOMPARE(shown(QStringLiteral("notesNote"))->property("text").toString(),
             QStringLiteral("Support can also read these details."));
    shootSizes(QStringLiteral("editor-new"));

    const QJsonObject cy = contactJson(QStringLiteral("c9"), QStringLiteral("Cy Park"),
                                       QJsonArray{numberJson(QStringLiteral("n7"), QStringLiteral("+14805550177"))});
    server.route("POST", kPeoplePath, StubResponse::data(cy));
    // Includes the new contact, so that a refresh after the save does not take it off the list
    // again.
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3), cy}));
    click(QStringLiteral("saveContact"));
    QTRY_COMPARE(server.requestsTo("POST", kPeoplePath).size(), 1);
    const QJsonObject sent = sentBody(server.requestsTo("POST", kPeoplePath).constFirst());
    QCOMPARE(sent.value(QStringLiteral("numbers")).toArray().first().toObject().value(QStringLiteral("label")),
             QJsonValue(QStringLiteral("Work")));
    // The four rows that were added and removed leave nothing behind in the request.
    QCOMPARE(sent.value(QStringLiteral("emails")), QJsonValue(QJsonArray{QStringLiteral("cy@example.com")}));
    QCOMPARE(sent.value(QStringLiteral("notes")), QJsonValue(QStringLiteral("Gate 4\nAsk for Bo")));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));

    // Renaming a contact with two numbers says where the new name shows.
    click(QStringLiteral("contact-c1"));
    QTRY_VERIFY(shown(QStringLiteral("editContact")));
    click(QStringLiteral("editContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactNameField")));
    // The note belongs to a changed name, so it is absent until something is typed.
    QVERIFY(!shown(QStringLiteral("nameNote")));
    type(QStringLiteral("contactNameField"), QStringLiteral(" Jr"));
    QTRY_COMPARE(shown(QStringLiteral("nameNote"))->property("text").toString(),
                 QStringLiteral("The new name shows for all 2 numbers, on past calls too."));
    shootSizes(QStringLiteral("editor-rename"));
}

// Uses the address-book service itself rather than a folder of cards, and goes through the consent
// on the screen: offered, declined with Escape, offered again and accepted.
void TestContactsView::turnsOnNamesFromTheAddressBook()
{
    m_fixture->server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    // The desktop's address book (the real service) holds one card; its names are not on yet.
    m_addressBook = std::make_unique<EvolutionDataServer>();
    QVERIFY(m_addressBook->started());
    // The card carries no UID. The service gives it one, and the list names its row after it, so
    // the row is looked up by what create() returned.
    const QStringList uids = m_addressBook->create(
        {QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nEND:VCARD\r\n")});
    QCOMPARE(uids.size(), 1);
    // Another test's readCards() may have left the setting on. The names have to start switched
    // off, or the offer would not be shown.
    QSettings().remove(QLatin1String(DeviceContacts::kEnabledKey));
    m_device = std::make_unique<DeviceContacts>(std::make_shared<EdsAddressBook>());
    show();
    QTRY_VERIFY(shown(QStringLiteral("deviceContactsTurnOn")));
    QVERIFY(!shown(QStringLiteral("deviceList")));

    // "Turn on" explains first; closing the explainer leaves the names off, and the card offers
    // them again.
    click(QStringLiteral("deviceContactsTurnOn"));
    QTRY_VERIFY(shown(QStringLiteral("deviceContactsContinue")));
    shootSizes(QStringLiteral("device-explainer"));
    QTest::keyClick(m_view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("deviceContactsContinue")));
    // Escape closes the explainer and agrees to nothing.
    QVERIFY(!m_device->enabled());
    click(QStringLiteral("deviceContactsTurnOn"));
    QTRY_VERIFY(shown(QStringLiteral("deviceContactsContinue")));

    // Continue: the names are on, and the list fills from the address book.
    click(QStringLiteral("deviceContactsContinue"));
    QTRY_VERIFY(!shown(QStringLiteral("deviceContactsContinue")));
    // The service answers in its own time, so the row is waited for and not expected right after
    // the click.
    QTRY_VERIFY(shown(QStringLiteral("device-") + uids.constFirst()));
    QVERIFY(!shown(QStringLiteral("deviceContactsTurnOn")));
    QCOMPARE(m_toasts->message(), QStringLiteral("Calls now show names from your contacts."));
    // The choice is stored and not just held in memory, so it is there for the next start.
    QVERIFY(QSettings().value(QLatin1String(DeviceContacts::kEnabledKey)).toBool());
    click(QStringLiteral("device-") + uids.constFirst());
    QTRY_VERIFY(shown(QStringLiteral("devicePane")));
    shootSizes(QStringLiteral("device-turned-on"));
}

// The server refuses a number that another contact holds and names the holder in its answer. The
// editor turns that into a link beside the refused row, and following it gives up the draft.
void TestContactsView::aTakenNumberOpensItsHolder()
{
    StubApiServer &server = m_fixture->server;
    const QJsonObject bob =
        contactJson(QStringLiteral("c2"), QStringLiteral("Bob Stone"),
                    QJsonArray{numberJson(QStringLiteral("n3"), QStringLiteral("+13125550199"))}, 2);
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3), bob}));
    // Ann holds the number Bob is given: the server refuses it and names her.
    server.route(
        "PATCH", kPeoplePath + QStringLiteral("/c2"),
        StubResponse::json(
            409,
            QJsonObject{
                {QStringLiteral("error"),
                 QJsonObject{{QStringLiteral("code"), QStringLiteral("number_taken")},
                             {QStringLiteral("message"), QStringLiteral("That number is taken.")},
                             {QStringLiteral("contact"),
                              QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                          {QStringLiteral("name"), QStringLiteral("Ann Lee")}}},
                             {QStringLiteral("fields"),
                              QJsonArray{QJsonObject{
                                  {QStringLiteral("path"), QStringLiteral("numbers.1.number")},
                                  {QStringLiteral("message"), QStringLiteral("Ann Lee has this number.")}}}}}}}));
    show();
    QTRY_VERIFY(shown(QStringLiteral("contact-c2")));
    click(QStringLiteral("contact-c2"));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Bob Stone"));
    click(QStringLiteral("editContact"));
    QTRY_VERIFY(shown(QStringLiteral("addNumber")));
    click(QStringLiteral("addNumber"));
    QTRY_VERIFY(shown(QStringLiteral("contactPhone2")));
    // The number of Ann's n1, written another way. The stub refuses any change to Bob, so it is
    // the answer, not the typing, that names Ann.
    type(QStringLiteral("contactPhone2"), QStringLiteral("480 555 0123"));
    click(QStringLiteral("saveContact"));
    // The refusal points at "numbers.1.number". That path counts from zero while the fields count
    // from one, so it means the row of contactPhone2.
    QTRY_VERIFY(shown(QStringLiteral("openHolder")));
    QCOMPARE(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c2")).size(), 1);
    QCOMPARE(shown(QStringLiteral("openHolder"))->property("text").toString(),
             QStringLiteral("Open Ann Lee to move it here"));
    // Under the refused row, once the sheet has laid it out.
    QTRY_VERIFY(shown(QStringLiteral("openHolder"))->mapToScene({}).y()
                > shown(QStringLiteral("contactPhone2"))->mapToScene({}).y());
    shootSizes(QStringLiteral("editor-holder"));

    // The link drops the draft, closes the sheet and shows Ann.
    click(QStringLiteral("openHolder"));
    QTRY_VERIFY(!shown(QStringLiteral("contactEditor")));
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Ann Lee"));
    QCOMPARE(m_shell->sectionTitle(), QStringLiteral("Contacts"));
    // Looks once more after things have settled: following the link must not save the draft on its
    // way out, so the count stays at the one refused request.
    QVERIFY(requestsSettled());
    QCOMPARE(server.requestsTo("PATCH", kPeoplePath + QStringLiteral("/c2")).size(), 1);
}

// Puts far more text on the clipboard than any field takes and pastes it into three of them. The
// limits are 100 characters for the search, 200 for the name and 10,000 for the notes.
void TestContactsView::editorHoldsPastesToTheirLimits()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", kPeoplePath, StubResponse::data(QJsonArray{annJson(3)}));
    show();
    QTRY_COMPARE(listed(), 1);
    QQuickWindow *window = m_view.window();
    QString million;
    // The piece is 26 characters long, so the loop ends after 38,462 rounds with 1,000,012
    // characters. It has no blanks or line breaks, so trimming cannot shorten the part that is
    // kept, and each limit can be compared with a plain left().
    while (million.size() < 1'000'000)
        million += QStringLiteral("Harbour-Dental-Front-Desk-");
    QGuiApplication::clipboard()->setText(million);

    // A million characters pasted into the search, the name and the notes: each keeps its own
    // limit, and what is saved is what the fields hold.
    shown(QStringLiteral("contactSearch"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(shown(QStringLiteral("contactSearch"))->property("text").toString(), million.left(100));
    // The search still runs on what was kept, and no contact matches it.
    QTRY_COMPARE(shown(QStringLiteral("contactsStatus"))->property("text").toString(), QStringLiteral("None match."));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 1);

    click(QStringLiteral("addContact"));
    QTRY_VERIFY(shown(QStringLiteral("contactEditor")));
    shown(QStringLiteral("contactNameField"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(shown(QStringLiteral("contactNameField"))->property("text").toString(), million.left(200));
    // The draft needs a number as well before it can be saved.
    type(QStringLiteral("contactPhone1"), QStringLiteral("4805550177"));
    shown(QStringLiteral("contactNotes"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    shootSizes(QStringLiteral("editor-cut"));

    // Ann's record has nothing to do with what is posted. It only lets the save succeed, as the
    // checks below read the request.
    server.route("POST", kPeoplePath, StubResponse::data(annJson(1)));
    click(QStringLiteral("saveContact"));
    QTRY_COMPARE(server.requestsTo("POST", kPeoplePath).size(), 1);
    const QJsonObject sent = sentBody(server.requestsTo("POST", kPeoplePath).constFirst());
    QCOMPARE(sent.value(QStringLiteral("name")).toString(), million.left(200));
    // The notes are compared in the request and not in the field, which shows that the text is cut
    // before it is sent.
    QCOMPARE(sent.value(QStringLiteral("notes")).toString(), million.left(10000));
}

// Fills the three lists with 2,202 rows in total and checks again and again that fewer than 100
// exist at a time. The order of the parts matters: scrolling and searching come first, then the
// keyboard, then a contact that is asked for from outside, at last while the screen is closed.
void TestContactsView::aBusyAccountScrollsAsOnePage()
{
    // A busy account in the smallest window: 200 coworkers, 2,000 shared contacts and two names
    // from the address book in one page that scrolls as a whole and makes only the rows near
    // its view; the keyboard walks the three lists as one.
    QJsonArray team;
    // Extensions run from 1000 to 1199. The names are padded to three digits, "Coworker 007", so
    // sorting by name gives the same order as the extensions.
    for (int n = 0; n < 200; ++n)
        team.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("d%1").arg(n)},
            {QStringLiteral("number"), QString::number(1000 + n)},
            {QStringLiteral("display_name"), QStringLiteral("Coworker %1").arg(n, 3, 10, QLatin1Char('0'))}});
    QJsonArray shared;
    // Padded to four digits, so ids run from c0000 to c1999 in the same order as the names.
    const auto contactId = [](int n) { return QStringLiteral("c%1").arg(n, 4, 10, QLatin1Char('0')); };
    for (int n = 0; n < 2000; ++n) {
        const QString digits = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        shared.append(
            contactJson(contactId(n), QStringLiteral("Contact ") + digits,
                        QJsonArray{numberJson(QStringLiteral("n") + digits, QStringLiteral("+1480555") + digits)}));
    }
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(team));
    m_fixture->server.route("GET", kPeoplePath, StubResponse::data(shared));
    readCards("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p1\r\nFN:Dana Cole\r\nTEL:602-555-0142\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p2\r\nFN:Eli Moss\r\nTEL:602-555-0143\r\nEND:VCARD\r\n");
    show(QSize(820, 560));
    QTRY_COMPARE(listed(), 2000);
    QQuickWindow *window = m_view.window();
    QQuickItem *page = shown(QStringLiteral("contactsPage"));
    QVERIFY(page);
    // Counts the rows that really exist, as visible children of the lists' content, while listed()
    // counts what the models hold. A list that is not shown adds nothing.
    const auto made = [this] {
        qsizetype rows = 0;
        for (const QString &name :
             {QStringLiteral("coworkerList"), QStringLiteral("contactList"), QStringLiteral("deviceList")}) {
            const QQuickItem *list = shown(name);
            if (!list)
                continue;
            const QList<QQuickItem *> children = list->property("contentItem").value<QQuickItem *>()->childItems();
            rows += std::count_if(children.cbegin(), children.cend(),
                                  [](const QQuickItem *row) { return row->isVisible(); });
        }
        return rows;
    };
    const auto focused = [window] {
        QQuickItem *item = window->activeFocusItem();
        return item ? item->objectName() : QString();
    };
    // Three things have to hold for the row with the keyboard: it exists, it stands whole in the
    // view, and its focus ring shows.
    const auto keyboardInView = [window] {
        QQuickItem *item = window->activeFocusItem();
        return item && wholeInView(item) && focusRingShown(item);
    };
    QTRY_VERIFY(shown(QStringLiteral("coworker-1000")));
    // The page is 560 high at most, so a count near the 2,202 entries would mean that rows are
    // made for what nobody sees.
    QVERIFY2(made() < 100, qPrintable(QString::number(made())));
    shootSizes(QStringLiteral("busy-top"));

    // Scrolled to its end, the page shows the last shared contact and the address book's names.
    page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
    // Waits for each, because rows at the end are made only once the page has got there.
    for (const QString &name :
         {QStringLiteral("contact-c1999"), QStringLiteral("device-p1"), QStringLiteral("device-p2")})
        QTRY_VERIFY2(shown(name) && wholeInView(shown(name)), qPrintable(name));
    QVERIFY2(made() < 100, qPrintable(QString::number(made())));
    shoot(QStringLiteral("busy-end-820x560"));
    shoot(QStringLiteral("busy-end-820x560-dark"), true);
    shootSizes(QStringLiteral("busy-end"));
    // A search from there shows its matches from the top of the page: the coworkers whose
    // extension holds its digits first.
    type(QStringLiteral("contactSearch"), QStringLiteral("contact 19"));
    // The names from "Contact 1900" to "Contact 1999". The two digits are too few to search the
    // shared numbers, or there would be more.
    QTRY_COMPARE(listed(), 100);
    // Extension 1019 is the first that contains 19. Seeing it whole proves that the page went back
    // to the top, since it had been scrolled to the end.
    QTRY_VERIFY(shown(QStringLiteral("coworker-1019")) && wholeInView(shown(QStringLiteral("coworker-1019"))));
    clearField(QStringLiteral("contactSearch"));
    QTRY_COMPARE(listed(), 2000);

    // Tab brings the keys to the first coworker; Down walks on past the last one into the
    // shared contacts, each row in view with its ring, and Up goes back.
    page->setProperty("contentY", 0);
    shown(QStringLiteral("contactSearch"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    QTRY_COMPARE(focused(), QStringLiteral("coworker-1000"));
    // The highest count seen on the way, as rows that are never let go would pile up during the
    // walk and could be missed by a single look at the end.
    qsizetype mostMade = 0;
    QStringList unseen;
    // The keyboard starts on coworker-1000. After 199 presses it is on coworker-1199, the last
    // one, and the 200th takes it across into the shared contacts.
    for (int n = 1; n <= 200; ++n) {
        QTest::keyClick(window, Qt::Key_Down);
        // Gives each row up to a second to come into view. Those that do not are collected by
        // name, so one failure reports all of them and not just the first.
        if (!QTest::qWaitFor(keyboardInView, 1000))
            unseen << focused();
        mostMade = std::max(mostMade, made());
    }
    QCOMPARE(focused(), QStringLiteral("contact-c0000"));
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
    QVERIFY2(mostMade < 100, qPrintable(QString::number(mostMade)));
    shootSizes(QStringLiteral("busy-keyboard"));
    QTest::keyClick(window, Qt::Key_Up);
    // The way back crosses the same border between the lists.
    QCOMPARE(focused(), QStringLiteral("coworker-1199"));
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Contact 0000"));

    // A contact shown from elsewhere comes into view, lit, and the keys go on from it: past the
    // last shared contact into the address book's names. So does one asked for before the
    // screen is made, once the list holding it has loaded, and it stays there as the coworkers,
    // read after the contacts, come above it.
    m_shell->showContact(contactId(1999));
    // The page was near the top, so this row has to be both made and scrolled to.
    QTRY_VERIFY(shown(QStringLiteral("contact-c1999")) && wholeInView(shown(QStringLiteral("contact-c1999"))));
    QVERIFY(shown(QStringLiteral("contact-c1999"))->property("selected").toBool());
    QTRY_COMPARE(shown(QStringLiteral("contactName"))->property("text").toString(), QStringLiteral("Contact 1999"));
    shown(QStringLiteral("contactSearch"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    // Tab now enters the lists at the selected contact and no longer at the first coworker.
    QTRY_COMPARE(focused(), QStringLiteral("contact-c1999"));
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("device-p1"));
    QTRY_VERIFY(keyboardInView());
    // Asked for while the old screen is still open, then kept by the shell while that screen is
    // closed and a new one is made.
    m_shell->showContact(contactId(1500));
    m_view.close();
    // The directory answers well after the contacts, as a slow one does: the contact has come
    // into view by then.
    m_fixture->server.route("GET", QStringLiteral("extension-directory"), StubResponse::data(team).withDelay(500));
    // A store that has loaded nothing, so the new screen has to wait for its list. The view was
    // closed first, because it pointed at the store that this line frees.
    m_store = std::make_unique<ContactsStore>(m_fixture->session.get(), m_clock);
    show(QSize(820, 560));
    // Makes sure that the screen really does open before the contacts are there.
    QVERIFY(!m_store->loaded());
    // False until all 200 coworkers are listed, so the check cannot succeed before the slow
    // directory has answered. Both positions are taken within the page's content, where scrolling
    // does not change them, and the row has to start at or below the lower end of the coworkers'
    // list.
    const auto belowTheCoworkers = [this](const QQuickItem *row) {
        const QQuickItem *coworkers = shown(QStringLiteral("coworkerList"));
        if (!row || !coworkers || coworkers->property("count").toInt() != 200)
            return false;
        const QQuickItem *content =
            shown(QStringLiteral("contactsPage"))->property("contentItem").value<QQuickItem *>();
        return row->mapToItem(content, QPointF()).y()
            >= coworkers->mapToItem(content, QPointF(0, coworkers->height())).y();
    };
    // The 200 rows that arrive late push the contact far down. Being below them and still whole in
    // view means that the page has moved along with it.
    QTRY_VERIFY(belowTheCoworkers(shown(QStringLiteral("contact-c1500")))
                && wholeInView(shown(QStringLiteral("contact-c1500"))));
    QVERIFY(shown(QStringLiteral("contact-c1500"))->property("selected").toBool());
    // Placing a row in the middle of 2,000 must not make all those before it.
    QVERIFY2(made() < 100, qPrintable(QString::number(made())));
    shootSizes(QStringLiteral("busy-shown"));
}

OSTRANE_TEST_MAIN(TestContactsView)
#include "tst_ContactsView.moc"
