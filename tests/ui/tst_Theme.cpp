/*
 * Checks how Theme turns palette entries into colours, first through its static functions and then
 * through QML bindings in real windows. A window's appearance is set on the Theme object attached
 * to that window, and items inside are expected to follow it, even after moving to another window.
 * Desktop settings take another path: a test portal on the session bus feeds a DesktopAppearance,
 * which Theme::followDesktop() hands to Theme. That reader is static state, so the test that sets
 * it also clears it.
 */
#include "platform/appearance/DesktopAppearance.h"
#include "support/TestRegistry.h"
#include "support/platform/SettingsPortal.h"
#include "ui/style/Theme.h"

#include <QDBusConnection>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesResolvePerAppearance_data();
    void entriesResolvePerAppearance();
    void appearanceDecidesDark_data();
    void appearanceDecidesDark();
    void adaptiveSplitsBytes();
    void itemsFollowTheirWindow();
    void desktopSettingsReachEveryItem();
    void toolTipsFollowTheirWindow();
};

void TestTheme::entriesResolvePerAppearance_data()
{
    QTest::addColumn<Theme::Entry>("entry");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    // QColor built from a plain RGB number ignores the top byte and is opaque, so 0xF3F3F3 needs
    // no alpha digits.
    QTest::newRow("backdrop") << Theme::Backdrop << QColor(0xF3F3F3) << QColor(0x1A1A1A);
    QTest::newRow("field") << Theme::Field << QColor(0xF2F2F2) << QColor(0x2E2E2E);
    QTest::newRow("pillFill") << Theme::PillFill << QColor(0xFFFFFF) << QColor(0x4A4A4A);
    QTest::newRow("inkSoft") << Theme::InkSoft << QColor(0x5C5C5C) << QColor(0xAAAAAA);
    QTest::newRow("onSolid is the inverse of solid") << Theme::OnSolid << QColor(0xFFFFFF) << QColor(0x242424);
    QTest::newRow("greenFill") << Theme::GreenFill << QColor(0x1D6F45) << QColor(0x287A4E);
    QTest::newRow("redFill is one value") << Theme::RedFill << QColor(0xBF4339) << QColor(0xBF4339);
    QTest::newRow("redWash") << Theme::RedWash << QColor(0xF7E4E0) << QColor(0x3A2522);
}

void TestTheme::entriesResolvePerAppearance()
{
    QFETCH(Theme::Entry, entry);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QCOMPARE(Theme::resolve(entry, false), light);
    QCOMPARE(Theme::resolve(entry, true), dark);
    // The table holds solid colours only; translucency is asked for separately, through the
    // opacity argument of color().
    QCOMPARE(Theme::resolve(entry, true).alpha(), 255);
}

void TestTheme::appearanceDecidesDark_data()
{
    QTest::addColumn<Theme::Appearance>("appearance");
    QTest::addColumn<bool>("desktopDark");
    QTest::addColumn<bool>("dark");
    // The desktop's setting counts only for FollowDesktop. The last two rows set the window
    // against the desktop, so a result copied from desktopDark would fail them.
    QTest::newRow("desktop light") << Theme::FollowDesktop << false << false;
    QTest::newRow("desktop dark") << Theme::FollowDesktop << true << true;
    QTest::newRow("window light on a dark desktop") << Theme::Light << true << false;
    QTest::newRow("window dark on a light desktop") << Theme::Dark << false << true;
}

void TestTheme::appearanceDecidesDark()
{
    QFETCH(Theme::Appearance, appearance);
    QFETCH(bool, desktopDark);
    QFETCH(bool, dark);
    QCOMPARE(Theme::drawsDark(appearance, desktopDark), dark);
}

void TestTheme::adaptiveSplitsBytes()
{
    // The light value comes first. Its bytes are read as red, green, blue: 0x123456 gives 0x12,
    // 0x34 and 0x56.
    const auto colour = Theme::adaptive(0x123456, 0xABCDEF);
    QCOMPARE(colour.resolve(false), QColor::fromRgb(0x12, 0x34, 0x56));
    QCOMPARE(colour.resolve(true), QColor::fromRgb(0xAB, 0xCD, 0xEF));
    // Soft fills lay their opacity on the alpha; the entry itself stays opaque.
    Theme palette;
    // QColor stores alpha as an integer, so 0.14 does not come back exactly and is compared within
    // a tolerance.
    QVERIFY(qAbs(palette.color(Theme::Ink, 0.14).alphaF() - 0.14f) < 0.005f);
    QCOMPARE(palette.color(Theme::Clear).alpha(), 0);
}

void TestTheme::itemsFollowTheirWindow()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The two items use the theme in different ways. The label binds to properties, while the
    // rectangle calls color(), and a method call by itself does not rerun a binding; reading
    // Theme.current there gives the binding a property to follow.
    component.setData(R"(
        import QtQuick
        import Ostrane.Ui
        Window {
            property alias label: label
            Text { id: label; objectName: "label"; color: Theme.ink; text: Theme.dark ? "dark" : "light" }
            Rectangle { objectName: "fill"; color: Theme.current.color(Theme.Ink, 0.5) }
        })",
                      QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(window);
    auto *label = window->findChild<QQuickItem *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->property("color").value<QColor>(), QColor(0x1F1F1F)); // no desktop reader: light

    // Gets the same attached object that QML would use for this window, creating it if there is
    // none yet.
    auto *windowStyle = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(window));
    QVERIFY(windowStyle);
    windowStyle->setAppearance(Theme::Dark);
    QCOMPARE(label->property("color").value<QColor>(), QColor(0xEDEDED));
    auto *fill = window->findChild<QQuickItem *>(QStringLiteral("fill"));
    QVERIFY(fill);
    // rgb() leaves out the alpha, which is half here, so only the hue of the dark ink is compared.
    QCOMPARE(fill->property("color").value<QColor>().rgb(), QColor(0xEDEDED).rgb());
    QCOMPARE(label->property("text").toString(), QStringLiteral("dark"));

    // Moved into a window that draws light, the item draws light.
    QQuickWindow lightWindow;
    // Changes only the visual parent. The label still belongs to root as a QObject, so lightWindow
    // going away first does not delete it.
    label->setParentItem(lightWindow.contentItem());
    QCOMPARE(label->property("color").value<QColor>(), QColor(0x1F1F1F));
}

void TestTheme::desktopSettingsReachEveryItem()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The two bindings cover the two desktop settings under test: the colour shows the accent and
    // the text shows reduced motion.
    component.setData(R"(
        import QtQuick
        import Ostrane.Ui
        Window {
            Text { objectName: "label"; color: Theme.accent; text: Theme.reduceMotion ? "still" : "moving" }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *label = root->findChild<QQuickItem *>(QStringLiteral("label"));
    QVERIFY(label);
    // Without a desktop reader: the kit's own accent and full motion.
    QCOMPARE(label->property("color").value<QColor>(), Theme::defaultAccent().resolve(false));
    QCOMPARE(label->property("text").toString(), QStringLiteral("moving"));

    test::SettingsPortal portal;
    QVERIFY(portal.registered());
    // Both settings are in place before the reader is constructed, so this part covers the values
    // it finds at the start.
    portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
               test::SettingsPortal::colour(1.0, 0.4, 0.0));
    portal.set(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    DesktopAppearance desktop(QDBusConnection::sessionBus(), portal.service());
    Theme::followDesktop(&desktop);
    // The portal's channels run from 0 to 1: 0.4 × 255 = 102, which is 0x66. The answer crosses
    // the bus, hence the retries.
    QTRY_COMPARE(label->property("color").value<QColor>(), QColor(0xFF, 0x66, 0x00));
    // The setting and the property are opposites: animations switched off means reduceMotion is
    // true.
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("still"));

    // Once the desktop takes its accent colour back, the kit's own returns.
    QVERIFY(portal.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                            test::SettingsPortal::colour(-1, -1, -1)));
    QTRY_COMPARE(label->property("color").value<QColor>(), Theme::defaultAccent().resolve(false));
    // Must come before desktop leaves scope, or Theme would keep a pointer to a destroyed reader.
    // The bindings update during the call, so the next check does not wait.
    Theme::followDesktop(nullptr);
    QCOMPARE(label->property("text").toString(), QStringLiteral("moving"));
}

// A control's tooltip (the one the attached ToolTip shows) is drawn in its window's appearance,
// however often that changes.
void TestTheme::toolTipsFollowTheirWindow()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The attached ToolTip shows one instance shared across the engine rather than one per
    // control, so its colours cannot simply be fixed when it is created. The tip property exposes
    // that instance to the test.
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Ostrane.Ui
        Window {
            width: 240; height: 160
            property bool hovering: false
            readonly property ToolTip tip: button.ToolTip.toolTip
            Rectangle { anchors.fill: parent; color: Theme.page }
            Button {
                id: button
                y: 100
                text: "Calls"
                ToolTip.text: "Calls"
                ToolTip.visible: hovering
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Shows the tooltip through its binding, with no need to simulate a hovering mouse.
    root->setProperty("hovering", true);
    auto *tip = root->property("tip").value<QObject *>();
    QVERIFY(tip);
    // opened turns true only once the popup has finished opening, which takes event loop time.
    QTRY_VERIFY(tip->property("opened").toBool());
    // Reads the colour of one of the tooltip's parts by property name, fresh on each call.
    const auto drawn = [tip](const char *part) {
        return tip->property(part).value<QObject *>()->property("color").value<QColor>();
    };
    auto *windowTheme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(window));
    QVERIFY(windowTheme);
    // Going back to dark after light catches a tooltip that takes on the appearance once and then
    // stops following it.
    for (const Theme::Appearance appearance : {Theme::Dark, Theme::Light, Theme::Dark}) {
        windowTheme->setAppearance(appearance);
        const bool dark = appearance == Theme::Dark;
        // Checked without waiting: the tooltip, already open, has to change colour within
        // setAppearance().
        QCOMPARE(drawn("background"), Theme::resolve(Theme::Raised, dark));
        QCOMPARE(drawn("contentItem"), Theme::resolve(Theme::Ink, dark));
    }
}

OSTRANE_TEST_MAIN(TestTheme)
#include "tst_Theme.moc"
