#include "WindowSources.h"
#include "app/root/WindowEnvironment.h"
#include "contacts/ContactJson.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/registration/Registration.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "shell/state/MacShell.h"
#include "support/Await.h"
#include "support/EventsSettled.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "support/ui/FocusWalk.h"
#include "support/ui/ShownItems.h"
#include "ui/popup/PopUpPanel.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

MobileCallingOptions callingOffered()
{
    MobileCallingOptions options;
    options.available = true;
    options.incoming_available = true;
    MobileCallingOptions::Line line;
    line.id = QStringLiteral("L1");
    line.number = QStringLiteral("204");
    line.display_name = QStringLiteral("Front desk");
    options.lines = {line};
    return options;
}

ParkedCall parkedCall(qint64 slot, std::optional<QString> name, std::optional<QString> number)
{
    ParkedCall call;
    call.slot = slot;
    call.number = QStringLiteral("70") + QString::number(slot);
    call.caller = {std::move(name), std::move(number)};
    call.parked_by = ParkedCall::Parker{QStringLiteral("201"), QStringLiteral("Rita")};
    return call;
}

CallingDeviceRecord callingDevice(const QString &server)
{
    return CallingDeviceRecord{.server = server,
                               .id = QUuid::createUuid(),
                               .credential = QStringLiteral("device-secret"),
                               .expires_at = QStringLiteral("2099-01-01T00:00:00Z"),
                               .quorvel_expires_at = QStringLiteral("2099-01-01T00:00:00Z"),
                               .line_id = QStringLiteral("L1"),
                               .sessionBinding = QStringLiteral("b"),
                               .incomingEnabled = true,
                               .revoking = false};
}

/// The coworker that "set" finds in the quick jump, before the Settings section.
Dialer::Entry setareh()
{
    return Dialer::Entry{.key = u"p1"_qs,
                         .kind = Dialer::Entry::Kind::person,
                         .number = u"211"_qs,
                         .title = u"Setareh Ahmadi"_qs,
                         .detail = u"Ext 211"_qs,
                         .source = u"Coworker"_qs};
}

/// A call under way with Ana Lima (c1), or on hold with Bo Chen (h1).
CallEntry liveCall(bool held = false)
{
    CallState::Active active;
    active.callId = held ? QStringLiteral("h1") : QStringLiteral("c1");
    active.to = QStringLiteral("+14805550123");
    active.answeredAt = QDateTime::currentDateTimeUtc();
    active.held = held;
    CallEntry entry;
    entry.id = active.callId;
    entry.state = active;
    entry.party.name = held ? QStringLiteral("Bo Chen") : QStringLiteral("Ana Lima");
    if (held)
        entry.heldAt = QDateTime::currentDateTimeUtc();
    return entry;
}

} // namespace

/// The real main window (Main.qml as the app loads it) offscreen, signed in over the stand-in
/// server with a real coordinator and shell: every section by shortcut and by rail, the setup
/// sheet on the shell's request, the quick jump, the strip's pills, where the keyboard starts,
/// the dial stack beside a call bar in a small window, and screenshots.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithTitleAndSizes();
    void everySectionByShortcutAndRail_data();
    void everySectionByShortcutAndRail();
    void tabGoesRoundEveryScreen_data();
    void tabGoesRoundEveryScreen();
    void setupRequestOpensTheSetupSheet();
    void quickJumpOpensWhatItFinds();
    void quickJumpKeepsTheKeyboard();
    void stripShowsAndActs();
    void accountPopoverSignsOut();
    void keyboardStartsOnTheFirstControl();
    void theDialFieldFindsASharedContact();
    void aPhoneLinkFillsTheDialFieldOnce();
    void theKeypadStaysInSight_data();
    void theKeypadStaysInSight();
    void screenshots_data();
    void screenshots();

private:
    void load();
    QQuickItem *shown(const QString &objectName) const;
    QList<QQuickItem *> allShown(const QString &objectName) const;
    void click(const QString &objectName);
    void type(const QString &text);
    /// Turns calling on and shows the window with the dial field holding the keyboard.
    void loadWithCallingOn();
    /// The numbers the calls placed so far were sent to, as the server received them.
    QStringList calledNumbers() const;
    /// The object name of the item that has the keyboard; empty when none has.
    QString keyboardOn() const
    {
        const QQuickItem *item = m_window->activeFocusItem();
        return item ? item->objectName() : QString();
    }

    std::unique_ptr<CoordinatorFixture> m_calls;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<MacToasts> m_toasts;
    std::unique_ptr<ServiceStatus> m_status;
    std::unique_ptr<HeldParkedCalls> m_parked;
    std::unique_ptr<ContactsStore> m_contacts;
    std::unique_ptr<HeldOwnLine> m_line;
    std::unique_ptr<HeldOwnAgent> m_agent;
    std::unique_ptr<HeldJumpSources> m_jump;
    std::unique_ptr<WindowEnvironment> m_environment;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QList<QQmlError> m_warnings;
};

void TestMainWindow::init()
{
    m_calls = std::make_unique<CoordinatorFixture>(true);
    m_shell = std::make_unique<MacShell>();
    m_toasts = std::make_unique<MacToasts>();
    m_calls->coordinator->setToasts(m_toasts.get());
    m_status = std::make_unique<ServiceStatus>();
    m_parked = std::make_unique<HeldParkedCalls>();
    m_line = std::make_unique<HeldOwnLine>();
    m_agent = std::make_unique<HeldOwnAgent>();
    m_jump = std::make_unique<HeldJumpSources>();
    m_warnings.clear();
    QJsonObject who = SessionFixture::user();
    who.insert(QStringLiteral("person_name"), QStringLiteral("Ana Lima"));
    m_calls->fixture.signIn(QStringLiteral("tok"), who);
    QVERIFY(m_calls->session().user());
    m_contacts = std::make_unique<ContactsStore>(&m_calls->session(), m_calls->scheduler);
}

void TestMainWindow::load()
{
    m_environment = std::make_unique<WindowEnvironment>(
        WindowEnvironment::Objects{.session = &m_calls->session(),
                                   .toasts = m_toasts.get(),
                                   .appUpdate = &m_calls->update,
                                   .serviceStatus = m_status.get(),
                                   .calls = m_calls->coordinator.get(),
                                   .contacts = m_contacts.get(),
                                   .shell = m_shell.get(),
                                   .parked = m_parked.get(),
                                   .ownLine = m_line.get(),
                                   .agent = m_agent.get(),
                                   .jumpSources = m_jump.get(),
                                   .apiBaseURL = m_calls->server().baseUrl().toString(),
                                   .linkDomain = QStringLiteral("example.test")},
        m_calls->scheduler);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings += w; });
    m_engine->setInitialProperties({{QStringLiteral("environment"), QVariant::fromValue(m_environment.get())}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Ostrane/App/Main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(shown(QStringLiteral("mainWindow")));
}

void TestMainWindow::cleanup()
{
    if (PopUpPanel::current())
        PopUpPanel::current()->close();
    if (m_engine)
        disconnect(m_engine.get(), nullptr, this, nullptr);
    delete m_window;
    m_window = nullptr;
    m_engine.reset();
    m_environment.reset();
    m_calls.reset();
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString()));
}

QQuickItem *TestMainWindow::shown(const QString &objectName) const
{
    const QList<QQuickItem *> all = allShown(objectName);
    return all.isEmpty() ? nullptr : all.constFirst();
}

QList<QQuickItem *> TestMainWindow::allShown(const QString &objectName) const
{
    // From the window's root item: pop-ups sit on its overlay, beside the content.
    QQuickItem *content = m_window->contentItem();
    return everyShown(objectName, content->parentItem() ? content->parentItem() : content);
}

void TestMainWindow::click(const QString &objectName)
{
    QQuickItem *item = shown(objectName);
    if (!item)
        QFAIL(qPrintable(objectName + QStringLiteral(" is not shown")));
    QVERIFY2(item->isEnabled(), qPrintable(objectName));
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void TestMainWindow::type(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(m_window, character.toLatin1());
}

void TestMainWindow::opensWithTitleAndSizes()
{
    load();
    QCOMPARE(m_window->objectName(), QStringLiteral("main"));
    QCOMPARE(m_window->title(), QStringLiteral("Ostrane"));
    QCOMPARE(m_window->size(), QSize(1180, 760));
    QCOMPARE(m_window->minimumSize(), QSize(820, 560));
    QVERIFY(shown(QStringLiteral("phonePane")));
    QVERIFY(shown(QStringLiteral("rail")));
    QVERIFY(shown(QStringLiteral("jumpTo")));
    // Nothing to say: no pills.
    for (const char *pill : {"troublePill", "parkedPill", "dndPill", "queueStatus"})
        QVERIFY2(!shown(QString::fromLatin1(pill)), pill);
}

void TestMainWindow::everySectionByShortcutAndRail_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("screen");
    QTest::newRow("Phone") << u"Phone"_qs << int(Qt::Key_1) << u"phonePane"_qs;
    QTest::newRow("Calls") << u"Calls"_qs << int(Qt::Key_2) << u"callsView"_qs;
    QTest::newRow("Contacts") << u"Contacts"_qs << int(Qt::Key_3) << u"contactsView"_qs;
    QTest::newRow("Messages") << u"Messages"_qs << int(Qt::Key_4) << u"messagesView"_qs;
    QTest::newRow("Voicemail") << u"Voicemail"_qs << int(Qt::Key_5) << u"voicemailView"_qs;
    QTest::newRow("Team") << u"Team"_qs << int(Qt::Key_6) << u"teamView"_qs;
    QTest::newRow("Settings") << u"Settings"_qs << int(Qt::Key_Comma) << u"settingsView"_qs;
}

void TestMainWindow::everySectionByShortcutAndRail()
{
    QFETCH(QString, section);
    QFETCH(int, key);
    QFETCH(QString, screen);
    load();
    const QString item = QStringLiteral("section") + section;
    const auto highlighted = [&](const QString &name) { return shown(name)->property("selected").toBool(); };

    // From another section, by the key.
    m_shell->setSection(section == u"Team"_qs ? MacShell::Section::phone : MacShell::Section::team);
    QTest::keyClick(m_window, Qt::Key(key), Qt::ControlModifier);
    QTRY_COMPARE(m_shell->sectionTitle(), section);
    QTRY_VERIFY(shown(screen));
    QVERIFY(highlighted(item));

    // Away and back, by the rail.
    click(section == u"Phone"_qs ? u"sectionSettings"_qs : u"sectionPhone"_qs);
    QTRY_VERIFY(!highlighted(item));
    click(item);
    QTRY_COMPARE(m_shell->sectionTitle(), section);
    QTRY_VERIFY(shown(screen));

    // A cleared selection highlights nothing and shows Phone.
    m_shell->setSection(std::nullopt);
    QTRY_VERIFY(shown(QStringLiteral("phonePane")));
    QVERIFY(!highlighted(item));
}

void TestMainWindow::tabGoesRoundEveryScreen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("controls"); // the screen has controls of its own in this state
    QTest::newRow("Phone") << int(Qt::Key_1) << u"phonePane"_qs << false;
    QTest::newRow("Calls") << int(Qt::Key_2) << u"callsView"_qs << true;
    QTest::newRow("Contacts") << int(Qt::Key_3) << u"contactsView"_qs << true;
    QTest::newRow("Voicemail") << int(Qt::Key_5) << u"voicemailView"_qs << true;
    QTest::newRow("Settings") << int(Qt::Key_Comma) << u"settingsView"_qs << true;
}

void TestMainWindow::tabGoesRoundEveryScreen()
{
    QFETCH(int, key);
    QFETCH(QString, screen);
    QFETCH(bool, controls);
    load();
    m_window->resize(820, 560);
    QTest::keyClick(m_window, Qt::Key(key), Qt::ControlModifier);
    QTRY_VERIFY(shown(screen));
    QVERIFY(requestsSettled()); // the screen's first answers
    // Round the window once: every stop shows its ring, the rail and the screen's controls both
    // take the keyboard, and the walk comes back to where it started.
    const FocusWalk walk = walkFocus(m_window, 40);
    QCOMPARE(walk.withoutRing, QStringList());
    // The rail from the top, then the account; the first stop comes round again.
    const qsizetype rail = walk.order.indexOf(u"sectionPhone"_qs);
    QVERIFY(rail >= 0);
    QCOMPARE(walk.order.mid(rail, 8),
             (QStringList{u"sectionPhone"_qs, u"sectionCalls"_qs, u"sectionContacts"_qs, u"sectionMessages"_qs,
                          u"sectionVoicemail"_qs, u"sectionTeam"_qs, u"sectionSettings"_qs, u"accountMenu"_qs}));
    QVERIFY(walk.order.lastIndexOf(u"sectionPhone"_qs) > rail);
    if (!controls)
        return;
    const QQuickItem *view = shown(screen);
    bool inScreen = false;
    for (int i = 0; i < 40 && !inScreen; ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        for (const QQuickItem *item = m_window->activeFocusItem(); item && !inScreen; item = item->parentItem())
            inScreen = item == view;
    }
    QVERIFY2(inScreen, qPrintable(screen));
}

void TestMainWindow::setupRequestOpensTheSetupSheet()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    load();
    // While calling is still being checked, the request is taken and nothing opens.
    m_shell->setWantsSetup(true);
    QTRY_VERIFY(!m_shell->wantsSetup());
    QVERIFY(!shown(QStringLiteral("setupSheet")));

    // Asked while another section is on screen: Phone comes back and opens the sheet.
    coordinator.registration().setOptions(callingOffered());
    click(QStringLiteral("sectionSettings"));
    QTRY_VERIFY(shown(QStringLiteral("settingsView")));
    m_shell->setSection(MacShell::Section::phone); // what the menu-bar menu's item does
    m_shell->setWantsSetup(true);
    QTRY_VERIFY(shown(QStringLiteral("setupSheet")));
    QVERIFY(!m_shell->wantsSetup());
    QVERIFY(shown(QStringLiteral("phonePane")));

    // The sheet has the keyboard as it opens, and Tab goes round its own controls only.
    m_window->resize(820, 560);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const QQuickItem *sheet = shown(QStringLiteral("setupSheet"));
    const auto inSheet = [&] {
        for (const QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
            if (item == sheet)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(inSheet());
    for (int press = 0; press < 12; ++press) {
        QTest::keyClick(m_window, press % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        QVERIFY2(inSheet(), qPrintable(u"Tab left the sheet at press %1"_qs.arg(press + 1)));
    }
    QTRY_VERIFY(focusRingShown(m_window->activeFocusItem()));
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/mainwindow-setup-sheet-keyboard.png")));
}

void TestMainWindow::quickJumpOpensWhatItFinds()
{
    m_jump->entries = {setareh()};
    load();
    QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(shown(QStringLiteral("jumpPanel")));
    QVERIFY(m_shell->jumping());
    QTRY_VERIFY(shown(QStringLiteral("jumpField"))->hasActiveFocus());
    QCOMPARE(m_jump->loads, 1);
    QCOMPARE(shown(QStringLiteral("jumpEmpty"))->property("text").toString(),
             QStringLiteral("Type a name, a number, a thread or a section."));

    // "set": the coworker, then Settings; Down and Return open the second row.
    type(QStringLiteral("set"));
    QTRY_VERIFY(shown(QStringLiteral("jumpResult")));
    QTest::keyClick(m_window, Qt::Key_Down);
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(!shown(QStringLiteral("jumpPanel")));
    QVERIFY(!m_shell->jumping());
    QTRY_VERIFY(shown(QStringLiteral("settingsView")));

    // A typed number is dialled from the Phone section; the panel opens fresh.
    click(QStringLiteral("jumpTo"));
    QTRY_VERIFY(shown(QStringLiteral("jumpField")) && shown(QStringLiteral("jumpField"))->hasActiveFocus());
    QCOMPARE(shown(QStringLiteral("jumpField"))->property("text").toString(), QString());
    type(QStringLiteral("4805550123"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(!m_shell->jumping());
    QCOMPARE(m_shell->sectionTitle(), QStringLiteral("Phone"));
    QVERIFY(m_shell->dialRequest());
    QCOMPARE(m_shell->dialRequest()->number, QStringLiteral("4805550123"));

    // Nothing to open: Return keeps the panel; Escape closes it without any other effect.
    QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(shown(QStringLiteral("jumpField")) && shown(QStringLiteral("jumpField"))->hasActiveFocus());
    type(QStringLiteral("zz"));
    QTRY_COMPARE(shown(QStringLiteral("jumpEmpty"))->property("text").toString(),
                 QStringLiteral("Nothing matches. Type a number to call it."));
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(m_shell->jumping());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!m_shell->jumping());
    QCOMPARE(m_shell->sectionTitle(), QStringLiteral("Phone"));
}

void TestMainWindow::quickJumpKeepsTheKeyboard()
{
    m_jump->entries = {setareh()};
    load();
    const auto open = [this] {
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(shown(u"jumpField"_qs) && shown(u"jumpField"_qs)->hasActiveFocus());
        type(u"set"_qs); // the coworker, then Settings
        QTRY_COMPARE(allShown(u"jumpResult"_qs).size(), 2);
    };
    open();
    const QStringList rowsThenField{u"jumpResult"_qs, u"jumpResult"_qs, u"jumpField"_qs};

    // Tab goes round the field and the rows, forwards and back, and reaches nothing behind the
    // panel; a row with the keyboard shows its ring.
    const FocusWalk forth = walkFocus(m_window, 6);
    QCOMPARE(forth.order, rowsThenField + rowsThenField);
    QVERIFY2(!forth.withoutRing.contains(u"jumpResult"_qs), qPrintable(forth.withoutRing.join(u' ')));
    QCOMPARE(walkFocus(m_window, 3, true).order, (QStringList{u"jumpResult"_qs, u"jumpResult"_qs, u"jumpField"_qs}));

    // Escape from a row closes the panel without any other effect.
    QTest::keyClick(m_window, Qt::Key_Tab);
    QTRY_COMPARE(keyboardOn(), u"jumpResult"_qs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!m_shell->jumping());
    QTRY_VERIFY(!shown(u"jumpPanel"_qs));
    QCOMPARE(m_shell->sectionTitle(), u"Phone"_qs);
    QVERIFY(!m_shell->dialRequest());

    // The row that has the keyboard has the highlight: Return on the second opens Settings; the
    // arrows move the keyboard with the highlight.
    open();
    QTest::keyClick(m_window, Qt::Key_Tab);
    QTest::keyClick(m_window, Qt::Key_Down);
    QTest::keyClick(m_window, Qt::Key_Down); // the last row stays
    QTest::keyClick(m_window, Qt::Key_Up);
    QTest::keyClick(m_window, Qt::Key_Down);
    QTRY_COMPARE(m_window->activeFocusItem()->property("title").toString(), u"Settings"_qs);
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(!m_shell->jumping());
    QTRY_VERIFY(shown(u"settingsView"_qs));

    // A click on the dimmed backdrop closes it too.
    open();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(20, m_window->height() - 20));
    QTRY_VERIFY(!m_shell->jumping());
    QCOMPARE(m_shell->sectionTitle(), u"Settings"_qs);
}

void TestMainWindow::stripShowsAndActs()
{
    load();
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.setAvailabilityValue(IncomingAvailability::reconnecting);
    QTRY_VERIFY(shown(QStringLiteral("troublePill")));
    QCOMPARE(shown(QStringLiteral("troublePill"))->property("words").toString(), QStringLiteral("Reconnecting…"));
    click(QStringLiteral("sectionSettings"));
    click(QStringLiteral("troublePill"));
    QTRY_COMPARE(m_shell->sectionTitle(), QStringLiteral("Phone"));

    // Parked calls: the pill counts them and its popover picks one up, closing first.
    m_parked->setRows({parkedCall(1, u"Dana"_qs, u"+14805550111"_qs), parkedCall(2, std::nullopt, std::nullopt)});
    QTRY_COMPARE(shown(QStringLiteral("parkedPill"))->property("words").toString(), QStringLiteral("2 parked"));
    click(QStringLiteral("parkedPill"));
    QTRY_VERIFY(shown(QStringLiteral("parkedList")));
    QVERIFY(shown(QStringLiteral("parkedLine"))->property("text").toString().startsWith(QStringLiteral("Slot 701")));
    click(QStringLiteral("pickUp-702"));
    QTRY_VERIFY(!shown(QStringLiteral("parkedList")));
    // Calling is not set up here: the coordinator refuses with its own toast.
    QTRY_COMPARE(m_toasts->current() ? m_toasts->current()->message : QString(),
                 QStringLiteral("Turn on calls from this computer first."));

    // Do not disturb: the pill turns it off and says so; disabled while the line saves.
    PhoneLine line;
    line.dnd = true;
    m_line->setLine(line);
    QTRY_VERIFY(shown(QStringLiteral("dndPill")));
    m_line->setSaving(true);
    QTRY_VERIFY(!shown(QStringLiteral("dndPill"))->isEnabled());
    m_line->setSaving(false);
    click(QStringLiteral("dndPill"));
    QTRY_VERIFY(!shown(QStringLiteral("dndPill")));
    QCOMPARE(m_line->sent.size(), 1);
    QCOMPARE(m_line->sent.constFirst(), (JSONObject{{QStringLiteral("dnd"), JSONValue(false)}}));
    QTRY_COMPARE(m_toasts->current()->message, QStringLiteral("Do not disturb is off."));

    // Queue status: a chooser for an agent.
    OwnAgentRecord agent;
    agent.id = u"a1"_qs;
    agent.status = AgentStatus::available;
    agent.allow_breaks = true;
    m_agent->setAgent(agent);
    QTRY_VERIFY(shown(QStringLiteral("queueStatus")));
    click(QStringLiteral("queueStatus"));
    QTRY_VERIFY(PopUpPanel::current());
    QQuickWindow *menu = PopUpPanel::current()->window();
    QTest::keyClick(menu, 'o');
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!PopUpPanel::current());
    QTRY_COMPARE(m_agent->asked, QList<AgentStatus>{AgentStatus::onBreak});
    QVERIFY(m_agent->askedUndoable);
}

void TestMainWindow::accountPopoverSignsOut()
{
    load();
    m_calls->server().route("POST", QStringLiteral("auth/logout"), StubResponse::data(QJsonObject{}));
    m_calls->server().route("DELETE", QStringLiteral("tenants/t1/contacts/c1"), StubResponse::data(QJsonObject{}));
    // A contact deleted a moment ago: its undo window is still open when the user signs out.
    Contact gone;
    gone.id = QStringLiteral("c1");
    gone.name = QStringLiteral("Cy Ode");
    gone.revision = 3;
    m_contacts->setSaved({gone});
    m_contacts->scheduleRemoval(ContactRemoval::deleting(gone));
    QVERIFY(m_contacts->waiting());
    click(QStringLiteral("accountMenu"));
    QTRY_VERIFY(shown(QStringLiteral("accountPopover")));
    QCOMPARE(shown(QStringLiteral("accountName"))->property("text").toString(), QStringLiteral("Ana Lima"));
    QCOMPARE(shown(QStringLiteral("accountCompany"))->property("text").toString(), QStringLiteral("Acme"));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("accountPopover")));

    // By keyboard alone: the avatar opens the popover, which takes the keyboard and keeps it
    // (Tab stays on "Sign out", nothing behind it is reached); Escape gives it back to the
    // avatar, and "Sign out" is pressed with Space.
    m_window->resize(820, 560);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    shown(QStringLiteral("accountMenu"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY(shown(QStringLiteral("accountPopover")));
    QTRY_COMPARE(m_window->activeFocusItem(), shown(QStringLiteral("signOut")));
    const FocusWalk inside = walkFocus(m_window, 3);
    QCOMPARE(inside.order, (QStringList{u"signOut"_qs, u"signOut"_qs, u"signOut"_qs}));
    QCOMPARE(inside.withoutRing, QStringList());
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/mainwindow-account-menu-keyboard.png")));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!shown(QStringLiteral("accountPopover")));
    QTRY_COMPARE(m_window->activeFocusItem(), shown(QStringLiteral("accountMenu")));
    QTRY_VERIFY(focusRingShown(m_window->activeFocusItem()));
    QVERIFY(m_calls->server().requestsTo("POST", QStringLiteral("auth/logout")).isEmpty());
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_COMPARE(m_window->activeFocusItem(), shown(QStringLiteral("signOut")));
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY(!m_calls->session().user());
    QTRY_VERIFY(!shown(QStringLiteral("mainWindow")));
    QCOMPARE(m_calls->server().requestsTo("POST", QStringLiteral("auth/logout")).size(), 1);
    // The removal went out before the session ended, with the token still valid.
    const auto deleted = m_calls->server().requestsTo("DELETE", QStringLiteral("tenants/t1/contacts/c1"));
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.constFirst().query, QStringLiteral("revision=3"));
}

void TestMainWindow::keyboardStartsOnTheFirstControl()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(callingOffered());
    load();
    // A new sign-in with calling not yet on: "Set up…".
    m_calls->session().adopt(*m_calls->session().record(), *m_calls->session().user());
    QTRY_VERIFY(shown(u"setUpCalling"_qs));
    QTRY_COMPARE(keyboardOn(), u"setUpCalling"_qs);
    QVERIFY(focusRingShown(m_window->activeFocusItem()));
    // Calling on: the dial field.
    coordinator.registration().setDevice(callingDevice(m_calls->fixture.serverText()));
    QTRY_COMPARE(keyboardOn(), u"dialField"_qs);
    // A call placed takes the dial field's place with the call screen: its first control.
    coordinator.setCalls({liveCall()});
    m_shell->setShowingCall(true);
    QTRY_VERIFY(shown(u"callScreen"_qs));
    QTRY_COMPARE(keyboardOn(), u"mute"_qs);
    QVERIFY(focusRingShown(m_window->activeFocusItem()));
    // A control that has the keyboard keeps it when the screen comes: the rail's.
    m_shell->setShowingCall(false);
    QTRY_VERIFY(shown(u"dialField"_qs));
    shown(u"sectionCalls"_qs)->forceActiveFocus(Qt::TabFocusReason);
    m_shell->setShowingCall(true);
    QTRY_VERIFY(shown(u"callScreen"_qs));
    eventsSettled();
    QCOMPARE(keyboardOn(), u"sectionCalls"_qs);
}

void TestMainWindow::loadWithCallingOn()
{
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(callingOffered());
    coordinator.registration().setDevice(callingDevice(m_calls->fixture.serverText()));
    load();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_COMPARE(keyboardOn(), u"dialField"_qs);
}

QStringList TestMainWindow::calledNumbers() const
{
    QStringList numbers;
    for (const RecordedRequest &placed : m_calls->server().requestsTo("POST", u"calls"_qs))
        numbers << QJsonDocument::fromJson(placed.body).object().value(u"to"_qs).toString();
    return numbers;
}

void TestMainWindow::theDialFieldFindsASharedContact()
{
    // A shared contact nobody has called yet, whom only the account's contacts know; nothing
    // but the Phone screen has been shown, and the contacts arrive a moment after the name is
    // typed.
    StubApiServer &server = m_calls->server();
    StubResponse contacts = StubResponse::data(QJsonArray{contactJson(
        u"k1"_qs, u"Noor Haddad"_qs, QJsonArray{numberJson(u"n1"_qs, u"+15205550147"_qs, u"external"_qs)})});
    server.route("GET", u"tenants/t1/contacts"_qs, contacts.withDelay(300));
    StubResponse refused = StubResponse::json(409, QJsonObject{});
    server.route("POST", u"calls"_qs, refused.withDelay(300));
    loadWithCallingOn();
    type(u"noor"_qs);

    // The keypad slot offers her and Return calls her number.
    QTRY_VERIFY(shown(u"keypadMatch-+15205550147"_qs));
    QCOMPARE(shown(u"placeCall"_qs)->property("text").toString(), u"Call Noor Haddad"_qs);
    QDir().mkpath(u"/tmp/shots"_qs);
    QVERIFY(m_window->grabWindow().save(u"/tmp/shots/mainwindow-dial-shared-contact.png"_qs));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(calledNumbers(), QStringList{u"+15205550147"_qs});
    QCOMPARE(server.requestsTo("GET", u"tenants/t1/contacts"_qs).size(), 1);
    QTRY_VERIFY(m_calls->coordinator->lives().isEmpty());
}

void TestMainWindow::aPhoneLinkFillsTheDialFieldOnce()
{
    // The call placed after the link is still being set up when it is hung up.
    StubResponse slow = StubResponse::json(409, QJsonObject{});
    m_calls->server().route("POST", u"calls"_qs, slow.withDelay(3000));
    loadWithCallingOn();
    m_shell->openPhoneLink(u"tel:+1-602-555-0199"_qs);
    QTRY_COMPARE(shown(u"dialField"_qs)->property("text").toString(), u"+1 (602) 555-0199"_qs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(shown(u"dialField"_qs)->property("text").toString(), QString());

    // Another number called and hung up: the Phone screen comes back with an empty field, and
    // what is typed next is a number of its own.
    type(u"4805550123"_qs);
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(shown(u"callScreen"_qs));
    click(u"hangUp"_qs);
    QTRY_VERIFY(shown(u"dialField"_qs));
    QTRY_VERIFY(m_calls->coordinator->lives().isEmpty());
    QTRY_COMPARE(keyboardOn(), u"dialField"_qs);
    QCOMPARE(shown(u"dialField"_qs)->property("text").toString(), QString());
    type(u"77"_qs);
    QCOMPARE(shown(u"dialField"_qs)->property("text").toString(), u"77"_qs);
    QTRY_COMPARE(calledNumbers(), QStringList{u"4805550123"_qs});
}

void TestMainWindow::theKeypadStaysInSight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("appearance");
    QTest::addColumn<bool>("call");
    QTest::addColumn<bool>("held");
    QTest::newRow("call-820x560-light") << QSize(820, 560) << int(Theme::Light) << true << false;
    QTest::newRow("call-820x560-dark") << QSize(820, 560) << int(Theme::Dark) << true << false;
    QTest::newRow("held-call-820x560-light") << QSize(820, 560) << int(Theme::Light) << true << true;
    QTest::newRow("call-1180x760-light") << QSize(1180, 760) << int(Theme::Light) << true << false;
    QTest::newRow("call-1180x760-dark") << QSize(1180, 760) << int(Theme::Dark) << true << false;
    QTest::newRow("820x560-light") << QSize(820, 560) << int(Theme::Light) << false << false;
    QTest::newRow("1180x760-light") << QSize(1180, 760) << int(Theme::Light) << false << false;
}

void TestMainWindow::theKeypadStaysInSight()
{
    QFETCH(QSize, size);
    QFETCH(int, appearance);
    QFETCH(bool, call);
    QFETCH(bool, held);
    MacCallCoordinator &coordinator = *m_calls->coordinator;
    coordinator.registration().setOptions(callingOffered());
    coordinator.registration().setDevice(callingDevice(m_calls->fixture.serverText()));
    load();
    qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window))->setAppearance(Theme::Appearance(appearance));
    QTRY_VERIFY(shown(u"dialField"_qs));
    // The window shrinks with the call bar up, as a person would.
    if (call) {
        coordinator.setCalls(held ? QList<CallEntry>{liveCall(true), liveCall()} : QList<CallEntry>{liveCall()});
        QTRY_VERIFY(shown(u"callBar"_qs));
    }
    m_window->resize(size);
    QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(size));
    // The dial field, the keypad's last row and the Call button lie in the pane, which clips
    // what it scrolls away, above any call bar; the bar lies inside the window. The usual window
    // has room for the whole pane, the status line and the emergency-address footer included.
    const auto rect = [this](const QString &name) {
        QQuickItem *item = shown(name);
        return item ? item->mapRectToScene(item->boundingRect()) : QRectF();
    };
    const auto hidden = [&] {
        const QRectF bar = rect(u"callBar"_qs);
        const QRectF sight = rect(u"phonePane"_qs);
        QStringList out;
        if (call && !QRectF(QPointF(), QSizeF(size)).contains(bar))
            out += u"callBar"_qs;
        QStringList names{u"dialField"_qs, u"dial*"_qs, u"dial0"_qs, u"dial#"_qs, u"placeCall"_qs};
        if (size == QSize(1180, 760))
            names += {u"phoneStatusLine"_qs, u"dialerFooter"_qs};
        for (const QString &name : names) {
            const QRectF at = rect(name);
            if (at.isEmpty() || !sight.contains(at) || at.intersects(bar))
                out += name;
        }
        return out;
    };
    QTRY_VERIFY2(hidden().isEmpty(), qPrintable(u"out of sight: "_qs + hidden().join(u", "_qs)));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QDir().mkpath(u"/tmp/shots"_qs);
    QVERIFY(m_window->grabWindow().save(u"/tmp/shots/mainwindow-keypad-%1.png"_qs.arg(tag)));
    if (!call)
        return;

    // A pane shortened by a call bar keeps no empty room for a hint or a match between the field
    // and the keys: only the capsule's padding under the text and the keys' own margins (about 20
    // points; 101 with room kept for both).
    const auto gap = [&] { return rect(u"dial1"_qs).top() - rect(u"dialField"_qs).bottom(); };
    QVERIFY2(gap() <= 24, qPrintable(u"%1 points between the field and the keys"_qs.arg(gap())));
    // Typed, what the text finds shows between them, whole (the best match and the others'
    // count, then the hint and the best match), and the pane scrolls the least that keeps the
    // Call button in sight.
    const auto between = [&](const QStringList &names) {
        QStringList out;
        for (const QString &name : names) {
            const QRectF at = rect(name);
            if (at.isEmpty() || at.top() < rect(u"dialField"_qs).bottom() || at.bottom() > rect(u"dial1"_qs).top()
                || !rect(u"phonePane"_qs).contains(at))
                out += name;
        }
        return out + hidden();
    };
    shown(u"dialField"_qs)->forceActiveFocus();
    for (const auto &[keys, names] :
         {std::pair{QByteArray("*7"), QStringList{u"keypadMatch-*72"_qs, u"keypadMoreMatches"_qs}},
          std::pair{QByteArray("2"), QStringList{u"dialHint"_qs, u"keypadMatch-*72"_qs}}}) {
        for (const char key : keys)
            QTest::keyClick(m_window, key);
        QTRY_VERIFY2(between(names).isEmpty(),
                     qPrintable(QString::fromLatin1(keys) + u": out of place: "_qs + between(names).join(u", "_qs)));
    }
    QVERIFY(m_window->grabWindow().save(u"/tmp/shots/mainwindow-keypad-%1-typed.png"_qs.arg(tag)));
}

void TestMainWindow::screenshots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("appearance");
    QTest::addColumn<bool>("jumping");
    QTest::addColumn<bool>("onRow"); // Tab has put the keyboard on the panel's first row
    QTest::newRow("1180x760-light") << QSize(1180, 760) << int(Theme::Light) << false << false;
    QTest::newRow("1180x760-dark") << QSize(1180, 760) << int(Theme::Dark) << false << false;
    QTest::newRow("820x560-light") << QSize(820, 560) << int(Theme::Light) << false << false;
    QTest::newRow("820x560-dark") << QSize(820, 560) << int(Theme::Dark) << false << false;
    QTest::newRow("jump-light") << QSize(1180, 760) << int(Theme::Light) << true << false;
    QTest::newRow("jump-dark") << QSize(1180, 760) << int(Theme::Dark) << true << false;
    QTest::newRow("jump-row-820x560-light") << QSize(820, 560) << int(Theme::Light) << true << true;
    QTest::newRow("jump-row-820x560-dark") << QSize(820, 560) << int(Theme::Dark) << true << true;
    QTest::newRow("jump-row-1180x760-dark") << QSize(1180, 760) << int(Theme::Dark) << true << true;
}

void TestMainWindow::screenshots()
{
    QFETCH(QSize, size);
    QFETCH(int, appearance);
    QFETCH(bool, jumping);
    QFETCH(bool, onRow);
    m_calls->coordinator->registration().setOptions(callingOffered());
    m_parked->setRows({parkedCall(1, u"Dana"_qs, u"+14805550111"_qs)});
    PhoneLine line;
    line.dnd = true;
    m_line->setLine(line);
    OwnAgentRecord agent;
    agent.status = AgentStatus::available;
    m_agent->setAgent(agent);
    load();
    auto *palette = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window));
    QVERIFY(palette);
    palette->setAppearance(Theme::Appearance(appearance));
    // As at a launch in that appearance: the window content is built anew (a new sign-in).
    m_calls->session().adopt(*m_calls->session().record(), *m_calls->session().user());
    QTRY_VERIFY(shown(QStringLiteral("mainWindow")));
    m_window->resize(size);
    if (jumping) {
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(shown(QStringLiteral("jumpField")) && shown(QStringLiteral("jumpField"))->hasActiveFocus());
        type(QStringLiteral("c"));
        if (onRow) {
            QTRY_VERIFY(shown(u"jumpResult"_qs));
            QTest::keyClick(m_window, Qt::Key_Tab);
            QTRY_VERIFY(focusRingShown(m_window->activeFocusItem()));
        }
    }
    QTRY_COMPARE(m_window->size(), size);
    QTest::qWait(100);
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(m_window->grabWindow().save(QStringLiteral("/tmp/shots/mainwindow-") + name + QStringLiteral(".png")));
}

OSTRANE_TEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
