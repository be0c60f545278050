#include "app/entry/DunmarraMacApp.h"
#include "app/entry/MacDelegate.h"
#include "app/root/RootViewState.h"
#include "app/root/WindowEnvironment.h"
#include "foundation/keychain/MemoryKeychain.h"
#include "platform/appearance/DesktopAppearance.h"
#include "support/RequestsSettled.h"
#include "support/TestRegistry.h"
#include "support/platform/SettingsPortal.h"
#include "support/platform/StatusNotifierWatcher.h"
#include "ui/style/Theme.h"

#include <QAction>
#include <QCursor>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMenu>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

using TrayClick = bool (StatusNotifierWatcher::*)(const QString &, QPoint);

/// What a menu shows on screen: the colour most of its pixels have (its background) and the one
/// furthest from it in lightness (its text).
struct Drawn {
    QColor background;
    QColor text;
};

Drawn drawnColours(QWidget *window)
{
    const QImage image = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return {};
    const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
    QRgb text = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (qAbs(qGray(it.key()) - qGray(background)) > qAbs(qGray(text) - qGray(background)))
            text = it.key();
    return {QColor(background), QColor(text)};
}

/// The style shades a surface a little from the palette's colour (Fusion lightens a menu's base).
bool shadeOf(const QColor &drawn, const QColor &kit)
{
    return qAbs(drawn.red() - kit.red()) <= 8 && qAbs(drawn.green() - kit.green()) <= 8
        && qAbs(drawn.blue() - kit.blue()) <= 8;
}

} // namespace

Q_DECLARE_METATYPE(TrayClick)

/// The application's tray item on a desktop that has a tray: the stand-in watcher on the test
/// run's session bus, and the real X display (the offscreen platform of the other tests has no
/// tray). The item is clicked over D-Bus as the desktop's tray host clicks it.
class TestMenuBarItem : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        // As the app draws.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aClickOpensTheMenuAtThePointer_data();
    void aClickOpensTheMenuAtThePointer();
    void closingTheWindowKeepsTheApplication();
    void theMenuDrawsInTheDesktopsAppearance();

private:
    /// Shows the window and waits until it has drawn and the item has registered.
    void showWithItem();
    /// Clicks the item with the pointer at a point and waits until its menu is on screen there.
    void openMenu(TrayClick click, QPoint at);

    // Qt asks whether there is a tray once a run: the watcher is there before the first question.
    std::unique_ptr<StatusNotifierWatcher> m_watcher;
    std::unique_ptr<DunmarraMacApp> m_app;
    int m_terminations = 0;
};

void TestMenuBarItem::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display");
    m_watcher = std::make_unique<StatusNotifierWatcher>();
    QVERIFY(m_watcher->registered());
}

void TestMenuBarItem::init()
{
    // Nobody is signed in: the window shows the sign-in form and nothing is sent.
    m_app = std::make_unique<DunmarraMacApp>(
        std::make_unique<MacDelegate>(std::make_shared<MemoryKeychain>(), QStringLiteral("test.ostrane.tray")));
    m_terminations = 0;
    m_app->setTerminate([this] { ++m_terminations; });
}

void TestMenuBarItem::cleanup()
{
    m_app.reset();
    QVERIFY(requestsSettled());
    // The item goes with the application.
    QTRY_VERIFY(m_watcher->items().isEmpty());
}

void TestMenuBarItem::showWithItem()
{
    QVERIFY(m_app->showWindow());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->items().size(), 1, 10000);
}

void TestMenuBarItem::openMenu(TrayClick click, QPoint at)
{
    const QString item = m_watcher->items().value(0);
    QVERIFY(!item.isEmpty());
    QCursor::setPos(at);
    QTRY_COMPARE(QCursor::pos(), at);
    QVERIFY((m_watcher.get()->*click)(item, at));
    QMenu *menu = m_app->menuBarMenu();
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu->windowHandle()));
    // Its top left corner at the pointer, the whole menu on the screen.
    QVERIFY2((menu->geometry().topLeft() - at).manhattanLength() <= 4,
             qPrintable(QStringLiteral("menu at %1,%2").arg(menu->x()).arg(menu->y())));
    QVERIFY(menu->screen()->geometry().contains(menu->geometry()));
}

void TestMenuBarItem::aClickOpensTheMenuAtThePointer_data()
{
    QTest::addColumn<TrayClick>("click");
    QTest::newRow("left click") << &StatusNotifierWatcher::activate;
    // A host that does not show the item's published menu by itself asks the item.
    QTest::newRow("right click") << &StatusNotifierWatcher::contextMenu;
}

void TestMenuBarItem::aClickOpensTheMenuAtThePointer()
{
    QFETCH(TrayClick, click);
    QVERIFY(m_app->hasMenuBarItem());
    showWithItem();
    openMenu(click, {400, 300});
    QVERIFY(!QTest::currentTestFailed());
    QMenu *menu = m_app->menuBarMenu();
    QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("Open Ostrane"));

    // A second click while it is open leaves it where it is: once the item has answered a read
    // sent after the click, the click has been handled.
    const QString item = m_watcher->items().constFirst();
    QCursor::setPos(700, 500);
    QTRY_COMPARE(QCursor::pos(), QPoint(700, 500));
    QVERIFY((m_watcher.get()->*click)(item, {700, 500}));
    const QDBusPendingReply<QDBusVariant> itemIsMenu = m_watcher->property(item, QStringLiteral("ItemIsMenu"));
    QTRY_VERIFY(itemIsMenu.isFinished());
    // The item tells the host to hand it a left click rather than show the menu itself.
    QVERIFY2(itemIsMenu.isValid(), qPrintable(itemIsMenu.error().message()));
    QCOMPARE(itemIsMenu.value().variant(), QVariant(false));
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), QPoint(400, 300));

    // Escape closes it, as a person does.
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
}

void TestMenuBarItem::closingTheWindowKeepsTheApplication()
{
    // With the item to bring it back, closing the window does not quit.
    showWithItem();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    QPointer<QQuickWindow> first = m_app->window();
    first->close();
    QTRY_VERIFY(!first);
    QVERIFY(!m_app->window());
    QCOMPARE(m_terminations, 0);
    QCOMPARE(m_watcher->items().size(), 1);

    // The item's menu opens it again, chosen with the pointer.
    openMenu(&StatusNotifierWatcher::activate, {300, 200});
    QVERIFY(!QTest::currentTestFailed());
    QMenu *menu = m_app->menuBarMenu();
    QAction *open = menu->actions().constFirst();
    QCOMPARE(open->text(), QStringLiteral("Open Ostrane"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(open).center());
    QTRY_VERIFY(m_app->window());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QVERIFY(!menu->isVisible());
    QTRY_COMPARE(m_app->environment()->rootState()->screen(), RootGate::Screen::SignIn);
    QCOMPARE(m_terminations, 0);
}

void TestMenuBarItem::theMenuDrawsInTheDesktopsAppearance()
{
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString colorScheme = QStringLiteral("color-scheme");
    test::SettingsPortal portal;
    QVERIFY(portal.registered());
    portal.set(appearance, colorScheme, 1u); // prefer dark
    DesktopAppearance desktop(QDBusConnection::sessionBus(), portal.service());
    QTRY_VERIFY(desktop.settled());
    QVERIFY(desktop.prefersDark());
    Theme::followDesktop(&desktop);
    const auto unfollow = qScopeGuard([] { Theme::followDesktop(nullptr); });

    showWithItem();
    openMenu(&StatusNotifierWatcher::activate, {400, 300});
    QVERIFY(!QTest::currentTestFailed());
    QMenu *menu = m_app->menuBarMenu();
    // The pixels on screen: a dark card with light ink on it.
    QTRY_VERIFY2(shadeOf(drawnColours(menu).background, Theme::resolve(Theme::Card, true)),
                 qPrintable(drawnColours(menu).background.name()));
    QVERIFY2(drawnColours(menu).text.lightness() > 200, qPrintable(drawnColours(menu).text.name()));

    // The desktop turns light while the menu is open: it draws light at once.
    QVERIFY(portal.announce(appearance, colorScheme, 2u));
    QTRY_VERIFY2(shadeOf(drawnColours(menu).background, Theme::resolve(Theme::Card, false)),
                 qPrintable(drawnColours(menu).background.name()));
    QVERIFY2(drawnColours(menu).text.lightness() < 60, qPrintable(drawnColours(menu).text.name()));
    QVERIFY(menu->isVisible());

    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
}

OSTRANE_TEST_MAIN(TestMenuBarItem)
#include "tst_MenuBarItem.moc"
