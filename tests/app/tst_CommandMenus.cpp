// The window's command menus over a real coordinator and session: what each command offers,
// what it does at the other end, its shortcuts in a real offscreen window, and screenshots.

#include "app/commands/CommandMenus.h"
#include "support/TestRegistry.h"
#include "support/coordinator/CoordinatorFixture.h"
#include "ui/style/Theme.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Serves as both the entry's id and its state's callId in menuCall(), so the two agree.
const QString kMenuCall = QStringLiteral("8F14E45F-CEEA-467F-A0E6-4B2C1A5D0E7C");
// Differs from the call's id, so that marking this offer as being answered cannot be taken for the
// call.
const QString kMenuOffer = QStringLiteral("0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9");

// A call in one of two states: connecting when asked for, active for every other kind.
CallEntry menuCall(CallState::Kind kind, bool muted = false)
{
    CallEntry entry;
    entry.id = kMenuCall;
    entry.muted = muted;
    if (kind == CallState::Kind::connecting) {
        CallState::Connecting state;
        state.callId = kMenuCall;
        entry.state = state;
    } else {
        CallState::Active state;
        state.callId = kMenuCall;
        entry.state = state;
    }
    return entry;
}

// The phase stays ringing even in the row where the caller is being answered; that row relies on
// setAnswering() instead.
MacCallCoordinator::Offer menuOffer()
{
    return {.id = kMenuOffer,
            .from = QStringLiteral("+15550002222"),
            .name = QStringLiteral("Ada Park"),
            .lineId = QStringLiteral("L1"),
            .phase = CallBarWords::IncomingPhase::ringing};
}

/// A user whose partner gives these support contacts, with or without the messaging service.
QJsonObject supportedUser(const QJsonValue &phone, const QJsonValue &email, bool messaging)
{
    QJsonObject user = SessionFixture::user();
    // toObject() gives a copy, so the edited partner has to be written back into the user below,
    // and the tenant likewise.
    QJsonObject partner = user.value(QStringLiteral("partner")).toObject();
    partner[QStringLiteral("name")] = QStringLiteral("Northwind Telecom");
    partner[QStringLiteral("support_phone")] = phone;
    partner[QStringLiteral("support_email")] = email;
    user[QStringLiteral("partner")] = partner;
    QJsonObject tenant = user.value(QStringLiteral("tenant")).toObject();
    // Replaces whatever services the fixture's user had, so messaging is the one difference
    // between the two variants.
    QJsonArray services{QStringLiteral("hosted_pbx")};
    if (messaging)
        services.append(QStringLiteral("messaging"));
    tenant[QStringLiteral("active_services")] = services;
    user[QStringLiteral("tenant")] = tenant;
    return user;
}

} // namespace

// Every row starts from a new coordinator, shell and set of menus. Tests that need a user call
// signIn(), and those that need a real window call load(), which shows what the fixture holds by
// then.
class TestCommandMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well as each test, so no state of the coordinator carries over.
    void init()
    {
        m_fixture = std::make_unique<CoordinatorFixture>();
        m_shell = std::make_unique<MacShell>();
        m_menus = std::make_unique<CommandMenus>();
        m_menus->setSession(&m_fixture->session());
        m_menus->setCalls(m_fixture->coordinator.get());
        m_menus->setShell(m_shell.get());
        // Links land in m_opened, where a test compares them.
        m_menus->setOpenLink([this](const QUrl &link) { m_opened.append(link); });
        // The test object lives through all the rows, so the list has to be emptied by hand.
        m_opened.clear();
    }
    // Runs after a failed check too, and after tests that opened no window, so m_window may be
    // null here.
    void cleanup()
    {
        if (m_window)
            m_window->close();
        // The order matters: the window goes before the engine its QML runs in, and the menus
        // before the shell, coordinator and session they were given as plain pointers. The
        // fixture, which owns the last two, goes at the end.
        m_window.reset();
        QTest::qWait(20); // the scene graph lets go of what the closed window drew
        m_engine.reset();
        m_menus.reset();
        m_shell.reset();
        m_fixture.reset();
    }

    void callCommandsFollowTheCalls_data()
    {
        QTest::addColumn<QList<CallEntry>>("calls");
        QTest::addColumn<bool>("ringing");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<QString>("expected"); // answer, hang up, mute: 1/0, then the mute title
        QTest::newRow("nothing") << QList<CallEntry>{} << false << false << "000 Mute";
        QTest::newRow("a caller ringing") << QList<CallEntry>{} << true << false << "100 Mute";
        // The offer is still listed in this row, yet the answer command is off because it has been
        // taken already.
        QTest::newRow("the caller being answered") << QList<CallEntry>{} << true << true << "000 Mute";
        // A connecting call can be hung up but not muted yet.
        QTest::newRow("a call connecting")
            << QList<CallEntry>{menuCall(CallState::Kind::connecting)} << false << false << "010 Mute";
        // Nobody to answer, a call to hang up and one to mute; the title names the opposite of the
        // present state.
        QTest::newRow("a muted call") << QList<CallEntry>{menuCall(CallState::Kind::active, true)} << false << false
                                      << "011 Unmute";
    }
    // Sets calls and offers straight on the coordinator, with neither a server answer nor a
    // window, and reads the result off the menus.
    void callCommandsFollowTheCalls()
    {
        QFETCH(QList<CallEntry>, calls);
        QFETCH(bool, ringing);
        QFETCH(bool, answering);
        QFETCH(QString, expected);
        MacCallCoordinator &coordinator = *m_fixture->coordinator;
        // Attached before the state changes, or the signals of the setters below would be missed.
        QSignalSpy changed(m_menus.get(), &CommandMenus::changed);
        coordinator.setCalls(calls);
        coordinator.offerPart().setOffers(ringing ? QList<MacCallCoordinator::Offer>{menuOffer()}
                                                  : QList<MacCallCoordinator::Offer>{});
        // Comes after setOffers(), so that the id names an offer already listed.
        if (answering)
            coordinator.setAnswering(kMenuOffer);
        const auto bit = [](bool on) { return on ? u'1' : u'0'; };
        // The first digit is wrapped in a QString so that + joins characters; two bare char16_t
        // values would be added as numbers.
        QCOMPARE(QString(bit(m_menus->canAnswer())) + bit(m_menus->canHangUp()) + bit(m_menus->canMute()) + u' '
                     + m_menus->muteTitle(),
                 expected);
        // "000 Mute" is also what the menus say at the start, so those rows may pass without a
        // signal. Every other row must have announced its change.
        QVERIFY(!changed.isEmpty() || expected == u"000 Mute");
        // Nobody signed in, calling unknown: nothing to call with.
        QVERIFY(!m_menus->canCall());
        QVERIFY(!m_menus->canJump());
        QVERIFY(!m_menus->canCompose());
        // init() gives the menus a session, calls, a shell and a link opener, but nothing to check
        // for updates with.
        QVERIFY(!m_menus->canCheckForUpdates());
    }

    // An empty string in the last three columns means that the command has no title or that no
    // link is opened.
    void helpNamesThePartnersSupport_data()
    {
        QTest::addColumn<QJsonValue>("phone");
        QTest::addColumn<QJsonValue>("email");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("link");
        QTest::newRow("both") << QJsonValue(QStringLiteral("4805550123"))
                              << QJsonValue(QStringLiteral("help@northwind.example")) << "Call (480) 555-0123"
                              << "Email help@northwind.example"
                              << "mailto:help@northwind.example";
        // QJsonValue() is JSON null, so the keys are present in the partner but hold nothing.
        QTest::newRow("neither") << QJsonValue() << QJsonValue() << ""
                                 << ""
                                 << "";
        // A server text cannot add recipients, headers or a body to the message.
        QTest::newRow("headers in the address")
            << QJsonValue() << QJsonValue(QStringLiteral("help@northwind.example?cc=all@corp.example&body=x")) << ""
            << ""
            << "";
        // A comma would make one mailto: link address two people. The whole text is refused, not
        // cut down to its first address.
        QTest::newRow("two addresses") << QJsonValue() << QJsonValue(QStringLiteral("a@x.example, b@y.example")) << ""
                                       << ""
                                       << "";
        // The title shows the address as received, while the link escapes it: ' becomes %27 and %
        // becomes %25, so %20 turns into %2520. Decoded once by the mail program, that is the
        // literal %20 again and not a space.
        QTest::newRow("percent-encoded") << QJsonValue() << QJsonValue(QStringLiteral("o'brien%20x@northwind.example"))
                                         << ""
                                         << "Email o'brien%20x@northwind.example"
                                         << "mailto:o%27brien%2520x@northwind.example";
    }
    void helpNamesThePartnersSupport()
    {
        QFETCH(QJsonValue, phone);
        QFETCH(QJsonValue, email);
        QFETCH(QString, call);
        QFETCH(QString, mail);
        QFETCH(QString, link);
        // Checked before signIn(), while there is no partner to name.
        QCOMPARE(m_menus->supportTitle(), QStringLiteral("Sign in to see who to ask for help"));

        signIn(supportedUser(phone, email, false));
        QCOMPARE(m_menus->supportTitle(), QStringLiteral("Support from Northwind Telecom"));
        QCOMPARE(m_menus->callSupportTitle(), call);
        QCOMPARE(m_menus->emailSupportTitle(), mail);
        QVERIFY(m_menus->canJump());
        QVERIFY(!m_menus->canCompose()); // no messaging service
        m_menus->emailSupport();
        // Without a usable address the command must open nothing at all, hence the comparison with
        // an empty list.
        QCOMPARE(m_opened, link.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(link)});
        // Compares the encoded bytes as well, since the escapes %27 and %2520 are the point of the
        // last row.
        if (!link.isEmpty())
            QCOMPARE(m_opened.constFirst().toEncoded(), link.toLatin1());
        // Not ready to call: the support call does nothing.
        m_menus->callSupport();
        // Holds in the row with a support number too: a title is shown there, but no dial request
        // reaches the shell.
        QVERIFY(!m_shell->dialRequest());
    }

    // Sends real key presses to the window, so it covers the way from the QML menu bar to the
    // shell and the coordinator.
    void theMenuBarsShortcutsAct()
    {
        // Signed in with messaging, without which composing is not offered.
        signIn(supportedUser(QStringLiteral("4805550123"), QStringLiteral("help@northwind.example"), true));
        load();
        QVERIFY(m_menus->canCompose());
        QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(m_shell->composing());
        // Composing also switches the window to the messages section.
        QCOMPARE(m_shell->section(), MacShell::Section::messages);
        QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(m_shell->jumping());

        // Decline (Ctrl+Alt+X) reaches the server as the ringing call's rejection.
        m_fixture->coordinator->offerPart().setOffers({menuOffer()});
        QTest::keyClick(m_window.get(), Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(m_fixture->coordinator->offers().isEmpty());
    }

    // A menu's commands are made as it first opens, with their bindings, in their order, and the
    // menu is as tall as they are; opening it again makes nothing more.
    void aMenusCommandsAreMadeAsItFirstOpens()
    {
        signIn(supportedUser(QStringLiteral("4805550123"), QStringLiteral("help@northwind.example"), true));
        // A muted call, so that the text "Unmute" further down shows the command's binding at work
        // and not a fixed title.
        m_fixture->coordinator->setCalls({menuCall(CallState::Kind::active, true)});
        load();
        auto *calls = m_window->findChild<QObject *>(QStringLiteral("callsMenu"));
        QVERIFY(calls);
        // Neither the command nor any other item may exist before the menu is opened.
        QVERIFY(!m_window->findChild<QObject *>(QStringLiteral("mute")));
        QCOMPARE(calls->property("count").toInt(), 0);

        // The second round expects the very same list of names, so commands made again at the
        // second opening would show up as extra entries.
        for (int round = 0; round < 2; ++round) {
            QMetaObject::invokeMethod(calls, "open");
            QTRY_VERIFY(calls->property("opened").toBool());
            QStringList names;
            qreal itemsHeight = 0;
            for (int i = 0; i < calls->property("count").toInt(); ++i) {
                // Reset for each index: a call that returns nothing leaves it null and fails the
                // check below.
                QQuickItem *item = nullptr;
                // Called by name through the meta-object, so the test needs no C++ header of the
                // menu's type.
                QMetaObject::invokeMethod(calls, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
                QVERIFY(item);
                names.append(item->objectName());
                itemsHeight += item->height();
            }
            // The item without an object name is part of the order and of the height. The extra
            // parentheses keep the macro from splitting the list at its commas.
            QCOMPARE(names,
                     (QStringList{u"answer"_qs, u"decline"_qs, u"hangUp"_qs, u"mute"_qs, QString(), u"makeCall"_qs}));
            QCOMPARE(m_window->findChild<QObject *>(QStringLiteral("mute"))->property("text").toString(), u"Unmute"_qs);
            // At least as tall and not equal, as a menu may add padding around its items.
            QVERIFY2(calls->property("height").toReal() >= itemsHeight,
                     qPrintable(QStringLiteral("menu %1 tall, its commands %2")
                                    .arg(calls->property("height").toReal())
                                    .arg(itemsHeight)));
            QMetaObject::invokeMethod(calls, "close");
            // Waits on `visible`, which stays true until a closing transition has ended, so the
            // next round starts from a closed menu.
            QTRY_VERIFY(!calls->property("visible").toBool());
        }
    }

    void screenshots_data()
    {
        // Carried as an int, which needs no metatype, and cast back to Theme::Appearance in the
        // test.
        QTest::addColumn<int>("appearance");
        QTest::newRow("light") << int(Theme::Light);
        QTest::newRow("dark") << int(Theme::Dark);
    }
    void screenshots()
    {
        QFETCH(int, appearance);
        signIn(supportedUser(QStringLiteral("4805550123"), QStringLiteral("help@northwind.example"), true));
        m_fixture->coordinator->setCalls({menuCall(CallState::Kind::active, true)});
        load();
        // Fetches the Theme attached to the window, or creates it if there is none yet, so the
        // window must be loaded first.
        auto *palette = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
        QVERIFY(palette);
        palette->setAppearance(Theme::Appearance(appearance));
        auto *calls = m_window->findChild<QObject *>(QStringLiteral("callsMenu"));
        QVERIFY(calls);
        QMetaObject::invokeMethod(calls, "open");
        QTRY_VERIFY(calls->property("opened").toBool());
        // Gives the opened menu time to be drawn before the window is grabbed.
        QTest::qWait(100);
        // save() does not create folders; mkpath() also succeeds when the folder is there already.
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        // The row's tag keeps the two pictures apart: commandmenus-light.png and
        // commandmenus-dark.png.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(
            m_window->grabWindow().save(QStringLiteral("/tmp/shots/commandmenus-") + name + QStringLiteral(".png")));
        // Closed and gone from view before cleanup() takes the window down.
        QMetaObject::invokeMethod(calls, "close");
        QTRY_VERIFY(!calls->property("visible").toBool());
    }

private:
    // Signs in through the session's own login request, answered by the stub server with the given
    // user.
    void signIn(const QJsonObject &user)
    {
        SessionFixture &session = m_fixture->fixture;
        // The route has to be in place before the request goes out.
        session.server.route(
            "POST", QStringLiteral("auth/login"),
            SessionFixture::login(QStringLiteral("tok"), QString::fromLatin1(SessionFixture::kLater), user));
        // Returns when the sign-in has ended, so callers can check the menus on their next line.
        await(
            session.session->signIn(session.server.baseUrl().toString(), QStringLiteral("ann"), QStringLiteral("pw")));
    }

    // Builds a window with the real menu bar over the fixture's session and coordinator. Call it
    // after signIn() and setCalls() when a test wants them in place as the bar is made.
    void load()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // The Ostrane modules imported below are looked up in the program's resources.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(m_engine.get());
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Ostrane.App
            import Ostrane.Foundation
            import Ostrane.Coordinator
            import Ostrane.Shell
            ApplicationWindow {
                id: w
                required property QuorvelSession session
                required property MacCallCoordinator calls
                required property MacShell shell
                width: 640; height: 360; visible: true
                menuBar: CommandMenuBar { session: w.session; calls: w.calls; shell: w.shell; updates: null }
            })",
                          QUrl(QStringLiteral("qrc:/tst_CommandMenus.qml")));
        // The three properties are marked required in the QML, so they must be given at creation;
        // setting them afterwards would be too late. The caller owns the object made, which
        // m_window takes over below.
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue(&m_fixture->session())},
             {QStringLiteral("calls"), QVariant::fromValue(m_fixture->coordinator.get())},
             {QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Shortcuts go to the active window, so key presses sent before it is active could be
        // lost.
        m_window->requestActivate();
        QTRY_VERIFY(m_window->isActive());
    }

    // Each member is declared after the ones it uses. Destruction runs the other way round, which
    // matches the order in cleanup().
    std::unique_ptr<CoordinatorFixture> m_fixture;
    std::unique_ptr<MacShell> m_shell;
    std::unique_ptr<CommandMenus> m_menus;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // The links the menus asked to open since init(), oldest first.
    QList<QUrl> m_opened;
};

OSTRANE_TEST_MAIN(TestCommandMenus)
#include "tst_CommandMenus.moc"
