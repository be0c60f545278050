#include "CallJsonRecords.h"
#include "calls/filters/CallFilterBar.h"
#include "calls/screen/CallsScreenState.h"
#include "contacts/ContactJson.h"
#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "platform/addressbook/EdsAddressBook.h"
#include "shell/state/MacShell.h"
#include "support/Await.h"
#include "support/QuietPeriod.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/platform/EvolutionDataServer.h"
#include "support/session/SessionFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "support/ui/ViewWindow.h"
#include "ui/toasts/MacToasts.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kContactsPath = u"tenants/t1/contacts"_qs;

QJsonObject outbound(const QString &id, const QString &to, int minutes, int talk)
{
    QJsonObject call = callJson(id, u"204"_qs, minutes, talk, u"Me"_qs);
    call.insert(u"direction"_qs, u"outbound"_qs);
    call.insert(u"to"_qs, QJsonObject{{u"number"_qs, to}, {u"voicemail_box"_qs, false}, {u"name"_qs, u"Bo Ruiz"_qs}});
    return call;
}

} // namespace

/// The Calls screen alone in an offscreen window against the stand-in API, used as a person
/// would: it loads, searches, filters "Missed", opens a call, copies its number, adds a note and
/// marks a waiting caller handled and back. Screenshots go to /tmp/shots.
class TestCallsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void browsesAndActsOnCalls();
    void emptyAndFailedStates();
    void namesCallersFromBothContactLists();
    void picksACustomRange();
    void keepsTheOpenCallThroughReloads();
    void keepsTheSheetUnderTheMenuBar();
    void fillsTheScreenOnceTheSheetCloses();
    void fitsWordsWhereThereIsRoom_data();
    void fitsWordsWhereThereIsRoom();
    void asksForTheNextPageWhileTheListsEndShows_data();
    void asksForTheNextPageWhileTheListsEndShows();

private:
    void show(int width = 1100, ContactsStore *contacts = nullptr, DeviceContacts *device = nullptr);
    /// The screen made with its size already given, as the app's window makes it.
    void showSized(int width);
    QStringList titles() const;
    QQuickItem *shown(const QString &objectName) const { return m_view.shown(objectName); }
    void click(QQuickItem *item) { m_view.click(item); }
    void click(const QString &objectName) { click(shown(objectName)); }
    void type(const QString &objectName, const QString &text) { m_view.type(objectName, text); }
    void shoot(const QString &name, bool dark = false)
    {
        m_view.shoot(u"/tmp/shots/calls-"_qs + name + u".png"_qs, dark);
    }
    /// One page of two calls: Cara Diaz's missed call (c4), who waits for a call back, and
    /// `answered` (c3), whose notes are empty.
    void routeWaitingAnd(const QJsonObject &answered);
    QList<RecordedRequest> pages() const { return m_fixture->server.requestsTo("GET", u"call-history"_qs); }
    /// Drags the list's scroll bar from the top of its track (the list jumps there) to
    /// `fraction` of its length, as a person drags it.
    void dragScrollBar(QQuickItem *list, qreal fraction);

    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<ContactsStore> m_contacts;
    std::unique_ptr<DeviceContacts> m_device;
    // Outlives the device contacts that read it: once it stops, nothing may ask the bus for the
    // service again (the bus would start the machine's own).
    std::unique_ptr<EvolutionDataServer> m_addressBook;
    ViewWindow m_view;
};

void TestCallsView::init()
{
    m_fixture = std::make_unique<SessionFixture>(true);
    m_shell = std::make_unique<MacShell>();
    m_shell->setSection(MacShell::Section::calls);
    m_toasts = std::make_unique<MacToasts>();
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history/options"_qs,
                 StubResponse::data(QJsonObject{
                     {u"timezone"_qs, u"UTC"_qs},
                     {u"extensions"_qs,
                      QJsonArray{QJsonObject{{u"number"_qs, u"204"_qs}, {u"name"_qs, u"Ann"_qs}},
                                 QJsonObject{{u"number"_qs, u"205"_qs}, {u"name"_qs, u"Front desk"_qs}}}}}));
    server.route("GET", u"call-history/handled-callers"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history/counts"_qs, countsJson(5));
    m_fixture->signIn(u"tok"_qs);
    QDir().mkpath(u"/tmp/shots"_qs);
}

void TestCallsView::cleanup()
{
    m_view.close();
    m_contacts.reset();
    m_device.reset();
    m_addressBook.reset();
    m_toasts.reset();
    m_shell.reset();
    m_fixture.reset();
    const QString warning = m_view.takeWarning();
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
}

void TestCallsView::show(int width, ContactsStore *contacts, DeviceContacts *device)
{
    QVariantMap properties = screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), QSize(width, 760));
    properties.insert(u"contacts"_qs, QVariant::fromValue(contacts));
    properties.insert(u"device"_qs, QVariant::fromValue(device));
    m_view.showInWindow(
        u"Ostrane.Calls"_qs,
        u"MacCallsView { anchors.fill: parent; session: win.session; shell: win.shell;"
        " coordinator: null; toasts: win.toasts; contacts: win.contacts; deviceContacts: win.device }"_qs,
        properties);
}

void TestCallsView::showSized(int width)
{
    m_view.showInWindow(u"Ostrane.Calls"_qs,
                        u"MacCallsView { width: %1; height: 760; session: win.session; shell: win.shell;"
                        " coordinator: null; toasts: win.toasts }"_qs.arg(width),
                        screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), QSize(width, 760)));
}

void TestCallsView::routeWaitingAnd(const QJsonObject &answered)
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history"_qs,
                 pageJson({callJson(u"c4"_qs, u"+14805550177"_qs, 55, 0, u"CARA DIAZ"_qs), answered}, 1, 2, 1));
    server.route("GET", u"call-history/c3/notes"_qs, StubResponse::data(QJsonArray{}));
}

QStringList TestCallsView::titles() const
{
    QStringList titles;
    for (QQuickItem *title : everyShown(u"callTitle"_qs, m_view.window()->contentItem()))
        titles << title->property("text").toString();
    return titles;
}

void TestCallsView::browsesAndActsOnCalls()
{
    StubApiServer &server = m_fixture->server;
    QJsonObject withRecording = callJson(u"c3"_qs, u"+14805550123"_qs, 50, 252, u"ANN LEE"_qs);
    withRecording.insert(u"has_recording"_qs, true);
    const QJsonArray all{callJson(u"c4"_qs, u"+14805550177"_qs, 55, 0, u"CARA DIAZ"_qs), withRecording,
                         outbound(u"c2"_qs, u"+14805550144"_qs, 30, 95),
                         callJson(u"c1"_qs, u"+442079460958"_qs, -200, 30, u""_qs)};
    server.route("GET", u"call-history"_qs, [all](const RecordedRequest &request) {
        const QUrlQuery query(request.query);
        if (query.queryItemValue(u"outcome"_qs) == u"missed")
            return pageJson({all[0]}, 1, 1, 1);
        if (query.hasQueryItem(u"q"_qs))
            return pageJson({all[1]}, 1, 1, 1);
        return pageJson(all, 1, 4, 1);
    });
    server.route("GET", u"call-history/c3/notes"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history/c3/notes"_qs,
                 StubResponse::data(QJsonArray{QJsonObject{{u"id"_qs, u"n1"_qs},
                                                           {u"body"_qs, u"Wants a quote by Friday"_qs},
                                                           {u"author_name"_qs, u"Ann"_qs},
                                                           {u"created_at"_qs, u"2030-01-01T13:00:00Z"_qs},
                                                           {u"can_delete"_qs, true}}}));
    server.route("POST", u"call-history/c3/notes"_qs,
                 StubResponse::data(QJsonObject{{u"id"_qs, u"n1"_qs},
                                                {u"body"_qs, u"Wants a quote by Friday"_qs},
                                                {u"author_name"_qs, u"Ann"_qs},
                                                {u"created_at"_qs, u"2030-01-01T13:00:00Z"_qs},
                                                {u"can_delete"_qs, true}}));
    show();

    // The list with its strip: Cara's missed call waits for a call back. One first page only.
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 4);
    QTRY_VERIFY(shown(u"waitingCaller"_qs));
    QCOMPARE(pages().size(), 1);
    shoot(u"list"_qs);
    shoot(u"list-dark"_qs, true);

    // A search reaches the server once, after the pause.
    server.clearRequests();
    type(u"callSearch"_qs, u"Ann"_qs);
    quietPeriod(150); // under half the pause: a search that did not wait for it is in by now
    QCOMPARE(pages().size(), 0);
    QTRY_COMPARE(pages().size(), 1);
    QVERIFY(pages().constFirst().query.startsWith(u"q=Ann&"));
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 1);

    // "Missed": the tab's request keeps the search.
    server.clearRequests();
    QQuickItem *missed = nullptr;
    for (QQuickItem *tab : shown(u"callViews"_qs)->childItems())
        if (tab->property("text").toString() == u"Missed")
            missed = tab;
    click(missed);
    QTRY_COMPARE(pages().size(), 1);
    QVERIFY(pages().constFirst().query.contains(u"outcome=missed"));

    // Back to All without a search, then open Ann's call.
    for (QQuickItem *tab : shown(u"callViews"_qs)->childItems())
        if (tab->property("text").toString() == u"All")
            click(tab);
    QQuickItem *search = shown(u"callSearch"_qs);
    search->setProperty("text", QString());
    QMetaObject::invokeMethod(search, "textEdited");
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 4);
    click(m_view.shownInOrder(u"callRow"_qs)[1]);
    QTRY_VERIFY(shown(u"callDetail"_qs));
    QTRY_VERIFY(shown(u"playRecording"_qs));
    // Every list model on screen (the list, the waiting callers, the detail's lines and notes)
    // is checked through all that follows.
    const QSet<QString> kinds = m_view.testShownModels();
    for (const char *kind : {"ostrane::CallListModel", "ostrane::WaitingCallersModel", "ostrane::DetailLinesModel",
                             "ostrane::CallNotesSection"})
        QVERIFY2(kinds.contains(QString::fromLatin1(kind)), kind);

    click(u"copyNumber"_qs);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"(480) 555-0123"_qs);
    QCOMPARE(m_toasts->message(), u"Number copied."_qs);

    // A note: the composer sends it, the list read afterwards shows it.
    QTRY_VERIFY(shown(u"addANote"_qs));
    click(u"addANote"_qs);
    QTRY_VERIFY(shown(u"noteField"_qs));
    type(u"noteField"_qs, u"  Wants a quote by Friday "_qs);
    click(u"addNote"_qs);
    QTRY_COMPARE(server.requestsTo("POST", u"call-history/c3/notes"_qs).size(), 1);
    QCOMPARE(server.requestsTo("POST", u"call-history/c3/notes"_qs)[0].body,
             QByteArray(R"({"body":"Wants a quote by Friday"})"));
    QTRY_VERIFY(shown(u"callNote"_qs));
    shoot(u"detail"_qs);
    shoot(u"detail-dark"_qs, true);
    shoot(u"detail-light"_qs);

    // Cara is marked handled and back through the toast's undo.
    server.route("POST", u"call-history/c4/handled"_qs,
                 StubResponse::data(
                     QJsonObject{{u"number"_qs, u"+14805550177"_qs}, {u"handled_at"_qs, u"2030-01-01T13:00:00Z"_qs}}));
    server.route("DELETE", u"call-history/c4/handled"_qs, StubResponse::json(204, QJsonValue::Null));
    click(u"markHandled"_qs);
    QTRY_COMPARE(m_toasts->message(), u"Cara Diaz marked handled."_qs);
    QTRY_VERIFY(!shown(u"waitingCaller"_qs));
    QVERIFY(m_toasts->hasUndo());
    m_toasts->undoCurrent();
    QTRY_COMPARE(server.requestsTo("DELETE", u"call-history/c4/handled"_qs).size(), 1);
    QTRY_VERIFY(shown(u"waitingCaller"_qs));
}

void TestCallsView::emptyAndFailedStates()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history"_qs, pageJson({}, 1, 0, 0));
    show(820);
    QTRY_VERIFY(shown(u"callsEmpty"_qs));
    shoot(u"empty"_qs);
    server.route(
        "GET", u"call-history"_qs,
        StubResponse::json(500, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"History is resting."_qs}}}}));
    // Coming back to the calls reloads; a load that fails shows the error note and its retry.
    m_shell->setShowingCall(true);
    m_shell->setShowingCall(false);
    QTRY_VERIFY(shown(u"retryCalls"_qs));
    shoot(u"error"_qs);
    shoot(u"error-dark"_qs, true);
}

void TestCallsView::namesCallersFromBothContactLists()
{
    StubApiServer &server = m_fixture->server;
    routeWaitingAnd(callJson(u"c3"_qs, u"+14805550123"_qs, 50, 252, u"ACME PLUMBING"_qs));
    server.route("GET", u"extension-directory"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", kContactsPath, StubResponse::data(QJsonArray{}));
    // The desktop's address book (the real service) knows Cara's number under another name.
    m_addressBook = std::make_unique<EvolutionDataServer>();
    QVERIFY(m_addressBook->started());
    QCOMPARE(m_addressBook
                 ->create({u"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cara at Home\r\nTEL:480-555-0177\r\nEND:VCARD\r\n"_qs})
                 .size(),
             1);
    QSettings().setValue(QLatin1String(DeviceContacts::kEnabledKey), true);
    m_device = std::make_unique<DeviceContacts>(std::make_shared<EdsAddressBook>());
    await(m_device->refresh());
    QVERIFY(m_device->loaded());
    m_contacts = std::make_unique<ContactsStore>(m_fixture->session.get(), std::make_shared<ManualScheduler>());
    show(1100, m_contacts.get(), m_device.get());

    QTRY_COMPARE(titles(), (QStringList{u"Cara at Home"_qs, u"Acme Plumbing"_qs}));
    shoot(u"list-device-names"_qs);
    // The name stays on this computer: no request to the server carries it.
    for (const RecordedRequest &request : m_fixture->server.requests()) {
        QByteArray sent = request.path.toUtf8() + request.query.toUtf8() + request.body;
        for (const auto &header : request.headers)
            sent += header.second;
        QVERIFY2(!QUrl::fromPercentEncoding(sent).contains(u"Cara at Home"_qs), sent.constData());
    }
    // Names off: the rows go back to the names the calls came with.
    m_device->turnOff();
    QTRY_COMPARE(titles(), (QStringList{u"Cara Diaz"_qs, u"Acme Plumbing"_qs}));

    // Acme's call: the detail pane offers to name the number for everyone, prefilled with the
    // caller ID; the new contact reaches the server and the pane shows it.
    click(m_view.shownInOrder(u"callRow"_qs)[1]);
    QTRY_VERIFY(shown(u"nameThisNumber"_qs));
    shoot(u"detail-contact"_qs);
    click(u"nameThisNumber"_qs);
    QTRY_VERIFY(shown(u"nameNumberSheet"_qs));
    QCOMPARE(shown(u"namingName"_qs)->property("text").toString(), u"Acme Plumbing"_qs);
    const QJsonObject acme =
        contactJson(u"c9"_qs, u"Acme Plumbing"_qs, QJsonArray{numberJson(u"n9"_qs, u"+14805550123"_qs)}, 1);
    server.route("POST", kContactsPath, StubResponse::data(acme));
    server.route("GET", kContactsPath, StubResponse::data(QJsonArray{acme}));
    server.clearRequests();
    click(u"saveNaming"_qs);
    QTRY_COMPARE(server.requestsTo("POST", kContactsPath).size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(server.requestsTo("POST", kContactsPath)[0].body).object();
    QCOMPARE(sent.value(u"name"_qs).toString(), u"Acme Plumbing"_qs);
    QVERIFY(QJsonDocument(sent).toJson(QJsonDocument::Compact).contains("+14805550123"));
    QTRY_VERIFY(shown(u"savedContact"_qs));
    QCOMPARE(shown(u"savedContactName"_qs)->property("text").toString(), u"Acme Plumbing"_qs);
    // The changed contacts load the first page of calls again.
    QTRY_VERIFY(!pages().isEmpty());
    // In the narrow pane the contact's line fits beside "Open Contact": it wraps between its
    // parts, and no part is cut.
    QQuickItem *line = shown(u"savedContactLine"_qs);
    QQuickItem *open = shown(u"openContact"_qs);
    QVERIFY(line && open);
    QVERIFY(waitUntilSettled(open));
    QStringList pieces;
    for (QQuickItem *piece : line->childItems()) {
        if (!piece->property("truncated").isValid())
            continue; // the repeater
        QVERIFY2(!piece->property("truncated").toBool(), qPrintable(piece->property("text").toString()));
        QVERIFY(piece->mapToScene(QPointF(piece->width(), 0)).x() <= open->mapToScene(QPointF()).x());
        pieces << piece->property("text").toString();
    }
    QCOMPARE(pieces, (QStringList{u"Shared contact"_qs, u"· 1 number"_qs}));
    shoot(u"detail-saved-contact"_qs);
    shoot(u"detail-saved-contact-dark"_qs, true);
}

void TestCallsView::picksACustomRange()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history"_qs,
                 pageJson({callJson(u"c4"_qs, u"+14805550177"_qs, 55, 0, u"CARA DIAZ"_qs)}, 1, 1, 1));
    show();
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 1);
    auto *filters = m_view.window()->findChild<CallFilterBar *>();
    QVERIFY(filters);
    filters->openCustomRange();
    QTRY_VERIFY(shown(u"rangeFromMonth"_qs));
    // One grid at a time: the second day's is closed for now.
    QVERIFY(!shown(u"rangeToMonth"_qs));

    // The first day: the 1st of last month, clicked on its grid.
    const QDate today = filters->firstDay();
    const QDate first = today.addMonths(-1).addDays(1 - today.addMonths(-1).day());
    click(u"rangeFromPreviousMonth"_qs);
    QTRY_COMPARE(shown(u"rangeFromMonth"_qs)->property("text").toString(),
                 QLocale(QLocale::English).toString(first, u"MMMM yyyy"_qs));
    QQuickItem *firstCell = nullptr;
    for (QQuickItem *cell : everyShown(u"dayCell"_qs, shown(u"rangeFrom"_qs)))
        if (!firstCell && cell->property("inMonth").toBool() && cell->property("day").toInt() == 1)
            firstCell = cell;
    click(firstCell);
    QTRY_COMPARE(filters->firstDay(), first);
    QCOMPARE(shown(u"rangeFromField"_qs)->property("text").toString(),
             QLocale(QLocale::English).toString(first, u"MMM d, yyyy"_qs));
    shoot(u"custom-range"_qs);
    shoot(u"custom-range-dark"_qs, true);
    shoot(u"custom-range"_qs);

    // The last day typed, its grid opened: the days before the first cannot be chosen.
    click(u"rangeToCalendar"_qs);
    QTRY_VERIFY(shown(u"rangeToMonth"_qs));
    QTRY_VERIFY(!shown(u"rangeFromMonth"_qs));
    const QDate last = first.addDays(9);
    QQuickItem *field = shown(u"rangeToField"_qs);
    field->forceActiveFocus();
    QTest::keyClick(m_view.window(), Qt::Key_A, Qt::ControlModifier);
    server.clearRequests();
    for (const char c : last.toString(Qt::ISODate).toLatin1())
        QTest::keyClick(m_view.window(), c);
    QTest::keyClick(m_view.window(), Qt::Key_Return);
    QTRY_COMPARE(filters->lastDay(), last);
    QTRY_VERIFY(!filters->choosingDates());
    QTRY_COMPARE(pages().size(), 1);
    const QUrlQuery sent(pages().constFirst().query);
    QCOMPARE(sent.queryItemValue(u"from"_qs), first.toString(Qt::ISODate));
    QCOMPARE(sent.queryItemValue(u"to"_qs), last.toString(Qt::ISODate));
}

void TestCallsView::keepsTheOpenCallThroughReloads()
{
    StubApiServer &server = m_fixture->server;
    QJsonObject ann = callJson(u"c3"_qs, u"+14805550123"_qs, 50, 252, u"ANN LEE"_qs);
    ann.insert(u"has_recording"_qs, true);
    const QJsonObject cara = callJson(u"c4"_qs, u"+14805550177"_qs, 55, 0, u"CARA DIAZ"_qs);
    server.route("GET", u"call-history"_qs, pageJson({cara, ann}, 1, 2, 1));
    server.route("GET", u"call-history/c3/notes"_qs, StubResponse::data(QJsonArray{}));
    server.route("GET", u"call-history/c4/notes"_qs, StubResponse::data(QJsonArray{}));
    const auto notesRead = [&server](const QString &id) {
        return server.requestsTo("GET", u"call-history/"_qs + id + u"/notes"_qs).size();
    };
    showSized(1100);
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 2);

    // Opened once, the pane reads the call's notes once.
    click(m_view.shownInOrder(u"callRow"_qs)[1]);
    QTRY_VERIFY(shown(u"playRecording"_qs));
    QTRY_COMPARE(notesRead(u"c3"_qs), 1);
    QVERIFY(requestsSettled());
    QCOMPARE(notesRead(u"c3"_qs), 1);
    const QPointer<QQuickItem> pane = shown(u"callDetail"_qs);

    // A reload lands with a new page (the same call, a second longer): the pane stays as it is,
    // and so does the selection while the same call is chosen again.
    QJsonObject annAgain = ann;
    annAgain.insert(u"talk_seconds"_qs, 253);
    server.route("GET", u"call-history"_qs, pageJson({cara, annAgain}, 1, 2, 1));
    server.clearRequests();
    m_shell->setShowingCall(true);
    m_shell->setShowingCall(false);
    const CallHistoryStore *store = m_view.window()->findChild<CallsScreenState *>()->store();
    QTRY_VERIFY(store->calls().size() == 2 && store->calls().at(1).talk_seconds == 253);
    click(m_view.shownInOrder(u"callRow"_qs)[1]);
    QVERIFY(requestsSettled());
    QVERIFY(pane);
    QCOMPARE(shown(u"callDetail"_qs), pane.data());
    QCOMPARE(notesRead(u"c3"_qs), 0);

    // Another call: a pane of its own, built once.
    click(m_view.shownInOrder(u"callRow"_qs)[0]);
    QTRY_VERIFY(!pane);
    QTRY_COMPARE(notesRead(u"c4"_qs), 1);
    QVERIFY(requestsSettled());
    QCOMPARE(notesRead(u"c4"_qs), 1);
    QVERIFY(shown(u"callDetail"_qs));

    // A narrower window beside the pane: each row's second line ends in "…" within the list.
    shown(u"callsView"_qs)->setWidth(900);
    QQuickItem *list = shown(u"callsList"_qs);
    QTRY_COMPARE(list->width(), 900.0 - 372.0);
    QTRY_VERIFY(shown(u"callDetail"_qs));
    const auto lines = everyShown(u"callSubtitle"_qs, list);
    QCOMPARE(lines.size(), 2);
    for (QQuickItem *line : lines)
        QVERIFY2(line->x() + line->width() <= line->parentItem()->width(),
                 qPrintable(u"%1 + %2 > %3"_qs.arg(line->x()).arg(line->width()).arg(line->parentItem()->width())));
    QVERIFY(std::ranges::any_of(lines, [](QQuickItem *line) { return line->property("truncated").toBool(); }));
    shoot(u"list-narrow-with-detail"_qs);
}

// At the window's smallest size a call opens in a sheet, which lies within the window's content
// area: the menu bar above it stays in sight.
void TestCallsView::keepsTheSheetUnderTheMenuBar()
{
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history"_qs,
                 pageJson({callJson(u"c3"_qs, u"+14805550123"_qs, 50, 252, u"ANN LEE"_qs)}, 1, 1, 1));
    server.route("GET", u"call-history/c3/notes"_qs, StubResponse::data(QJsonArray{}));
    m_view.showInWindow(u"Ostrane.Calls"_qs,
                        u"menuBar: MenuBar { Menu { title: \"Calls\" } }\n"
                        "MacCallsView { anchors.fill: parent; session: win.session; shell: win.shell;"
                        " coordinator: null; toasts: win.toasts }"_qs,
                        screenObjects(m_fixture->session.get(), m_shell.get(), m_toasts.get(), QSize(820, 560)));
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 1);
    click(m_view.shownInOrder(u"callRow"_qs)[0]);
    QTRY_VERIFY(shown(u"callDetail"_qs));
    QObject *sheet = m_view.window()->findChild<QObject *>(u"callDetailSheet"_qs);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());

    auto *area = m_view.window()->property("contentItem").value<QQuickItem *>();
    QVERIFY(area);
    const QRectF inWindow = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
    QVERIFY2(inWindow.top() > 0, "no menu bar above the content");
    auto *under = sheet->property("parent").value<QQuickItem *>();
    QVERIFY(under);
    const QRectF drawn =
        under->mapRectToScene(QRectF(sheet->property("x").toReal(), sheet->property("y").toReal(),
                                     sheet->property("width").toReal(), sheet->property("height").toReal()));
    const auto text = [](const QRectF &r) {
        return u"(%1, %2 %3×%4)"_qs.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(inWindow.contains(drawn), qPrintable(text(drawn) + u" outside "_qs + text(inWindow)));
    QQuickItem *detail = shown(u"callDetail"_qs);
    QVERIFY(inWindow.contains(detail->mapRectToScene(QRectF(0, 0, detail->width(), detail->height()))));
    shoot(u"sheet-smallest"_qs);
    shoot(u"sheet-smallest-dark"_qs, true);

    // Another screen in front: the window keeps this one mounted but disabled under it, and
    // its sheet must not cover that screen (nor take its keyboard); the call stays chosen.
    auto *view = m_view.window()->findChild<QQuickItem *>(u"callsView"_qs);
    view->setEnabled(false);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(m_view.window()->findChild<CallsScreenState *>()->selectedId(), u"c3"_qs);
    view->setEnabled(true);
    QTRY_VERIFY(sheet->property("opened").toBool());

    // Escape closes it and lets the call go.
    QTest::keyClick(m_view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QTRY_COMPARE(m_view.window()->findChild<CallsScreenState *>()->selectedId(), QString());
}

// A call open beside the list while the window shrinks moves into a sheet; once the sheet
// closes, the list and the call-back strip above it take the whole screen again, not the room
// the side pane left them.
void TestCallsView::fillsTheScreenOnceTheSheetCloses()
{
    routeWaitingAnd(callJson(u"c3"_qs, u"+14805550123"_qs, 50, 252, u"ANN LEE"_qs));
    show(1180);
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 2);
    click(m_view.shownInOrder(u"callRow"_qs)[1]);
    QTRY_VERIFY(shown(u"callDetailPane"_qs));
    QQuickItem *screen = shown(u"callsView"_qs);
    QQuickItem *list = shown(u"callsList"_qs);
    QTRY_VERIFY(list->width() < screen->width() - 300);

    m_view.window()->resize(820, 560);
    QObject *sheet = m_view.window()->findChild<QObject *>(u"callDetailSheet"_qs);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTRY_COMPARE(screen->width(), 820.0);
    QTest::keyClick(m_view.window(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QTRY_COMPARE(m_view.window()->findChild<CallsScreenState *>()->selectedId(), QString());
    QTRY_COMPARE(list->width(), screen->width());
    QTRY_COMPARE(shown(u"waitingCaller"_qs)->width(), screen->width());
    shoot(u"sheet-closed-smallest"_qs);
    shoot(u"sheet-closed-smallest-dark"_qs, true);

    // Back at the wide size the list again makes room for a call opened beside it.
    m_view.window()->resize(1180, 760);
    QTRY_COMPARE(list->width(), screen->width());
    click(m_view.shownInOrder(u"callRow"_qs)[1]);
    QTRY_VERIFY(shown(u"callDetailPane"_qs));
    QTRY_COMPARE(list->width() + shown(u"callDetailPane"_qs)->width(), screen->width());
    shoot(u"pane-after-sheet"_qs);
    shoot(u"pane-after-sheet-dark"_qs, true);
}

void TestCallsView::fitsWordsWhereThereIsRoom_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withDetail");
    // 1: "Missed …" under the name, 0: beside it, -1: either, as the fonts have it.
    QTest::addColumn<int>("stacked");
    QTest::newRow("wide") << 1100 << false << 0;
    QTest::newRow("smallest window") << 750 << false << -1;
    QTest::newRow("beside the detail pane") << 900 << true << 1;
}

// Texts whose room is there are whole: the waiting caller's "Missed …" (under the name where
// the list is too narrow for one line) and a call's transcript title. "Mark handled" takes the
// keyboard like the button beside it.
void TestCallsView::fitsWordsWhereThereIsRoom()
{
    QFETCH(int, width);
    QFETCH(bool, withDetail);
    QFETCH(int, stacked);
    StubApiServer &server = m_fixture->server;
    QJsonObject titled = callJson(u"c3"_qs, u"+14805550123"_qs, 50, 252, u"ANN LEE"_qs);
    titled.insert(u"transcript"_qs,
                  QJsonObject{{u"state"_qs, u"done"_qs}, {u"title"_qs, u"Rescheduling a cleaning"_qs}});
    routeWaitingAnd(titled);
    server.route("GET", u"call-history/c3/transcript"_qs, StubResponse::data(QJsonValue::Null));
    server.route("POST", u"call-history/c4/handled"_qs,
                 StubResponse::data(
                     QJsonObject{{u"number"_qs, u"+14805550177"_qs}, {u"handled_at"_qs, u"2030-01-01T13:00:00Z"_qs}}));
    showSized(width);
    QTRY_COMPARE(everyShown(u"callRow"_qs, m_view.window()->contentItem()).size(), 2);
    if (withDetail) {
        click(m_view.shownInOrder(u"callRow"_qs)[1]);
        QTRY_VERIFY(shown(u"callDetail"_qs));
    }
    QTRY_VERIFY(shown(u"waitingMissed"_qs));
    QQuickItem *label = shown(u"waitingLabel"_qs);
    QQuickItem *missed = shown(u"waitingMissed"_qs);
    QQuickItem *handled = shown(u"markHandled"_qs);
    QVERIFY(waitUntilSettled(handled));
    QCOMPARE(label->property("text").toString(), u"Cara Diaz is waiting for a call back."_qs);
    QVERIFY(missed->property("text").toString().startsWith(u"Missed "));
    if (stacked >= 0)
        QTRY_COMPARE(shown(u"waitingWords"_qs)->property("stacked").toBool(), stacked == 1);
    for (QQuickItem *text : {label, missed})
        QVERIFY2(!text->property("truncated").toBool(), qPrintable(text->property("text").toString()));
    // Nothing runs into "Mark handled", and the two lines stay inside the strip.
    QVERIFY(missed->mapToScene(QPointF(missed->width(), 0)).x() < handled->mapToScene(QPointF()).x());
    QVERIFY(label->mapToScene(QPointF(label->width(), 0)).x() < handled->mapToScene(QPointF()).x());
    QQuickItem *strip = shown(u"waitingCaller"_qs);
    const QRectF inStrip = strip->mapRectFromItem(missed, QRectF(0, 0, missed->width(), missed->height()));
    QVERIFY(inStrip.top() >= 0 && inStrip.bottom() <= strip->height());
    QQuickItem *title = shown(u"callTranscriptTitle"_qs);
    QCOMPARE(title->property("text").toString(), u"Rescheduling a cleaning"_qs);
    if (!withDetail)
        QVERIFY2(!title->property("truncated").toBool(), "the transcript title is cut with room to spare");
    shoot(u"strip-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

    // Tab reaches "Mark handled", showing its ring, and then "Call back"; Space on it marks the
    // caller on the server.
    const FocusWalk walk = walkFocus(m_view.window(), 40);
    const qsizetype at = walk.order.indexOf(u"markHandled"_qs);
    QVERIFY2(at >= 0, qPrintable(walk.order.join(u", ")));
    QCOMPARE(walk.order.value(at + 1), u"stripCallBack"_qs);
    QVERIFY(!walk.withoutRing.contains(u"markHandled"_qs));
    handled->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(handled->hasActiveFocus());
    QTest::keyClick(m_view.window(), Qt::Key_Space);
    QTRY_COMPARE(server.requestsTo("POST", u"call-history/c4/handled"_qs).size(), 1);
    QTRY_COMPARE(m_toasts->message(), u"Cara Diaz marked handled."_qs);
}

void TestCallsView::dragScrollBar(QQuickItem *list, qreal fraction)
{
    const QList<QQuickItem *> children = list->childItems();
    const auto bar = std::find_if(children.cbegin(), children.cend(),
                                  [](QQuickItem *child) { return child->inherits("QQuickScrollBar"); });
    QVERIFY(bar != children.cend());
    const auto at = [bar](qreal y) { return (*bar)->mapToScene(QPointF((*bar)->width() / 2, y)).toPoint(); };
    const qreal end = (*bar)->height() - 2;
    QTest::mousePress(m_view.window(), Qt::LeftButton, {}, at(2));
    QTest::mouseMove(m_view.window(), at(std::clamp(fraction * (*bar)->height(), 2.0, end)), 20);
    QTest::mouseRelease(m_view.window(), Qt::LeftButton, {}, at(std::clamp(fraction * (*bar)->height(), 2.0, end)), 20);
}

void TestCallsView::asksForTheNextPageWhileTheListsEndShows_data()
{
    QTest::addColumn<bool>("reuseRows");
    QTest::newRow("rows made anew") << false;
    QTest::newRow("rows reused") << true;
}

void TestCallsView::asksForTheNextPageWhileTheListsEndShows()
{
    QFETCH(bool, reuseRows);
    // Four pages of 50: the second holds only calls of the first (newer calls pushed them
    // down), the third and fourth calls not seen before. The counts after the first page come
    // late, so the first load still runs when the list's end first shows.
    constexpr int kPageSize = 50;
    StubApiServer &server = m_fixture->server;
    server.route("GET", u"call-history"_qs, [](const RecordedRequest &request) {
        const int page = QUrlQuery(request.query).queryItemValue(u"page"_qs).toInt();
        const int first = std::max(0, page - 2) * kPageSize;
        QJsonArray calls;
        for (int n = first; n < first + kPageSize; ++n)
            calls.append(callJson(u"c%1"_qs.arg(n), u"+1480555%1"_qs.arg(n, 4, 10, QLatin1Char('0')), -6 * n, 30));
        return pageJson(calls, page, 4 * kPageSize, 4);
    });
    server.replaceRoute("GET", u"call-history/counts"_qs, countsJson(4 * kPageSize).withDelay(1500));
    show();
    QQuickItem *list = shown(u"callsList"_qs);
    QVERIFY(list);
    list->setProperty("reuseItems", reuseRows);
    auto *screen = list->property("screen").value<CallsScreenState *>();
    QVERIFY(screen);
    const auto asked = [this] {
        QList<int> numbers;
        for (const RecordedRequest &request : pages())
            numbers << QUrlQuery(request.query).queryItemValue(u"page"_qs).toInt();
        return numbers;
    };
    QTRY_COMPARE(list->property("count").toInt(), kPageSize);

    // The end shown while the first load waits for its counts: the second page once it ends;
    // it adds nothing and the end still shows, so the third follows by itself.
    QVERIFY(screen->store()->loading());
    dragScrollBar(list, 1);
    QTRY_COMPARE(asked(), (QList<int>{1, 2, 3}));
    QTRY_COMPARE(list->property("count").toInt(), 2 * kPageSize);
    // Its calls lie below the view: nothing more until the end shows again, after a trip to the
    // top (the rows of the end go, and come back made anew or reused).
    QVERIFY(requestsSettled());
    QCOMPARE(asked(), (QList<int>{1, 2, 3}));
    dragScrollBar(list, 0);
    QTRY_COMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
    dragScrollBar(list, 1);
    QTRY_COMPARE(asked(), (QList<int>{1, 2, 3, 4}));
    QTRY_COMPARE(list->property("count").toInt(), 3 * kPageSize);
    // No page past the last.
    dragScrollBar(list, 0);
    dragScrollBar(list, 1);
    QVERIFY(requestsSettled());
    QCOMPARE(asked(), (QList<int>{1, 2, 3, 4}));
}

OSTRANE_TEST_MAIN(TestCallsView)
#include "tst_CallsView.moc"
