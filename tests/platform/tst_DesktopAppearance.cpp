#include "platform/appearance/DesktopAppearance.h"
#include "support/TestRegistry.h"
#include "support/platform/SettingsPortal.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

const auto appearance = QStringLiteral("org.freedesktop.appearance");
const auto gnome = QStringLiteral("org.gnome.desktop.interface");
const auto colorScheme = QStringLiteral("color-scheme");
const auto accentColor = QStringLiteral("accent-color");
const auto reducedMotion = QStringLiteral("reduced-motion");
const auto enableAnimations = QStringLiteral("enable-animations");

using Rgb = DesktopAppearance::Rgb;

} // namespace

class TestDesktopAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row as well as each plain test, so no stored value or
    // wrapTwice setting carries over from one row to the next.
    void init();
    // Emptying the pointer here matters because init() constructs the new portal before its
    // assignment would destroy the old one; without this, both would exist for a moment.
    void cleanup() { m_portal.reset(); }
    // First: the first signal connection of a run once failed before any message had been read.
    void followsChanges();
    // Qt Test calls the slot with the _data suffix first to fill the table, then the test once per
    // row. The two names have to match apart from the suffix.
    void readsTheColorScheme_data();
    void readsTheColorScheme();
    void unreadableValuesDrawLight_data();
    void unreadableValuesDrawLight();
    void withoutPortalDrawsLightWithFullMotion();
    void readsTheAccentColor_data();
    void readsTheAccentColor();
    void motionIsReducedWhenEitherSettingSaysSo_data();
    void motionIsReducedWhenEitherSettingSaysSo();
    void followsMotionChanges();

private:
    std::unique_ptr<DesktopAppearance> reader() const
    {
        return std::make_unique<DesktopAppearance>(QDBusConnection::sessionBus(), m_portal->service());
    }

    std::unique_ptr<test::SettingsPortal> m_portal;
};

void TestDesktopAppearance::init()
{
    m_portal = std::make_unique<test::SettingsPortal>();
    // A failed check in init() makes Qt Test skip the test body, so no test runs against a portal
    // that didn't get its name.
    QVERIFY(m_portal->registered());
}

void TestDesktopAppearance::readsTheColorScheme_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("wrapTwice");
    QTest::addColumn<DesktopAppearance::ColorScheme>("expected");
    using S = DesktopAppearance::ColorScheme;
    // The expected schemes differ from the NoPreference that a reader without a portal reports, so
    // the first read is a change that the spy can see.
    QTest::newRow("dark") << QVariant(1u) << false << S::PreferDark;
    QTest::newRow("light") << QVariant(2u) << false << S::PreferLight;
    QTest::newRow("dark, older portal's double variant") << QVariant(1u) << true << S::PreferDark;
}

void TestDesktopAppearance::readsTheColorScheme()
{
    QFETCH(QVariant, value);
    QFETCH(bool, wrapTwice);
    QFETCH(DesktopAppearance::ColorScheme, expected);
    m_portal->set(appearance, colorScheme, value);
    m_portal->wrapTwice = wrapTwice;
    const auto desktop = reader();
    // Relies on the first result being delivered from the event loop that wait() runs. A signal
    // sent from the constructor would be missed here, and the wait would time out.
    QSignalSpy changed(desktop.get(), &DesktopAppearance::colorSchemeChanged);
    QVERIFY(changed.wait());
    QCOMPARE(desktop->colorScheme(), expected);
    QCOMPARE(desktop->prefersDark(), expected == DesktopAppearance::ColorScheme::PreferDark);
}

void TestDesktopAppearance::followsChanges()
{
    m_portal->set(appearance, colorScheme, 2u);
    const auto desktop = reader();
    QSignalSpy changed(desktop.get(), &DesktopAppearance::colorSchemeChanged);
    QVERIFY(changed.wait());
    QCOMPARE(desktop->colorScheme(), DesktopAppearance::ColorScheme::PreferLight);

    QVERIFY(m_portal->announce(appearance, colorScheme, 1u));
    QVERIFY(changed.wait());
    QVERIFY(desktop->prefersDark());

    // Another key of the namespace, or another namespace, changes nothing.
    QVERIFY(m_portal->announce(appearance, QStringLiteral("contrast"), 0u));
    QVERIFY(m_portal->announce(gnome, colorScheme, 0u));
    QVERIFY(m_portal->announce(appearance, colorScheme, 0u));
    QVERIFY(changed.wait());
    // The three signals are the first read (light), the announced dark and the announced no
    // preference.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(desktop->colorScheme(), DesktopAppearance::ColorScheme::NoPreference);
}

void TestDesktopAppearance::unreadableValuesDrawLight_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("unknown number") << QVariant(7u);
    QTest::newRow("text") << QVariant(QStringLiteral("dark"));
    // The same 1 as dark, but signed: the type has to match as well as the number, so a lenient
    // toUInt() in the reader would break this row.
    QTest::newRow("signed number") << QVariant(1);
}

void TestDesktopAppearance::unreadableValuesDrawLight()
{
    QFETCH(QVariant, value);
    // Starting from dark makes the fall back to NoPreference a real change. A reader already at
    // NoPreference would give the second wait no signal to catch.
    m_portal->set(appearance, colorScheme, 1u);
    const auto desktop = reader();
    QSignalSpy changed(desktop.get(), &DesktopAppearance::colorSchemeChanged);
    QVERIFY(changed.wait());
    QVERIFY(desktop->prefersDark());
    QVERIFY(m_portal->announce(appearance, colorScheme, value));
    QVERIFY(changed.wait());
    QCOMPARE(desktop->colorScheme(), DesktopAppearance::ColorScheme::NoPreference);
}

void TestDesktopAppearance::withoutPortalDrawsLightWithFullMotion()
{
    DesktopAppearance desktop(QDBusConnection::sessionBus(), QStringLiteral("app.ostrane.test.NobodyHere"));
    QSignalSpy changed(&desktop, &DesktopAppearance::colorSchemeChanged);
    // No signal is expected, so the test polls settled(), which turns true even though the name
    // has no owner. Checked any earlier, a count of zero would prove nothing.
    QTRY_VERIFY(desktop.settled());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(desktop.colorScheme(), DesktopAppearance::ColorScheme::NoPreference);
    QVERIFY(!desktop.prefersDark());
    QVERIFY(!desktop.accentColor());
    QVERIFY(!desktop.reducedMotion());
}

void TestDesktopAppearance::readsTheAccentColor_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<Rgb>>("expected");
    QTest::newRow("three components") << test::SettingsPortal::colour(0.2, 0.4, 0.6)
                                      << std::optional(Rgb{0.2, 0.4, 0.6});
    // Both ends are valid, so the accepted range for a component is 0 to 1 inclusive.
    QTest::newRow("the edges of the range") << test::SettingsPortal::colour(0, 1, 0) << std::optional(Rgb{0, 1, 0});
    QTest::newRow("out of range: unset") << test::SettingsPortal::colour(-1, -1, -1) << std::optional<Rgb>();
    // One component out of range discards the whole colour: 1.5 isn't clamped to 1, and the two
    // 0.5 values aren't kept.
    QTest::newRow("above one: unset") << test::SettingsPortal::colour(0.5, 1.5, 0.5) << std::optional<Rgb>();
    QTest::newRow("not a structure") << QVariant(QStringLiteral("#3366CC")) << std::optional<Rgb>();
}

void TestDesktopAppearance::readsTheAccentColor()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<Rgb>, expected);
    // This colour matches no row, so each announced value, valid or not, is a change. Had the
    // reader started unset, the three rows that expect unset would leave the second wait without
    // one.
    m_portal->set(appearance, accentColor, test::SettingsPortal::colour(0.9, 0.1, 0.1));
    const auto desktop = reader();
    QSignalSpy changed(desktop.get(), &DesktopAppearance::accentColorChanged);
    QVERIFY(changed.wait());
    QCOMPARE(desktop->accentColor(), std::optional(Rgb{0.9, 0.1, 0.1}));
    QVERIFY(m_portal->announce(appearance, accentColor, value));
    QVERIFY(changed.wait());
    QCOMPARE(desktop->accentColor(), expected);
}

void TestDesktopAppearance::motionIsReducedWhenEitherSettingSaysSo_data()
{
    QTest::addColumn<QVariant>("reduced"); // org.freedesktop.appearance reduced-motion; null: not offered
    QTest::addColumn<QVariant>("animations"); // org.gnome.desktop.interface enable-animations
    QTest::addColumn<bool>("expected");
    const QVariant none;
    QTest::newRow("neither offered") << none << none << false;
    QTest::newRow("reduced motion asked") << QVariant(1u) << none << true;
    QTest::newRow("no preference") << QVariant(0u) << none << false;
    QTest::newRow("unknown value is no preference") << QVariant(7u) << none << false;
    QTest::newRow("animations off") << none << QVariant(false) << true;
    QTest::newRow("animations on") << none << QVariant(true) << false;
    // QVariant::toBool() would turn the text "false" into false and so report reduced motion; the
    // reader has to check for a real bool first.
    QTest::newRow("animations unreadable: on") << none << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("no preference, but animations off") << QVariant(0u) << QVariant(false) << true;
    QTest::newRow("reduced, animations on") << QVariant(1u) << QVariant(true) << true;
}

void TestDesktopAppearance::motionIsReducedWhenEitherSettingSaysSo()
{
    QFETCH(QVariant, reduced);
    QFETCH(QVariant, animations);
    QFETCH(bool, expected);
    // An invalid variant leaves the key out of the portal altogether, which is a different case
    // from storing 0 or true.
    if (reduced.isValid())
        m_portal->set(appearance, reducedMotion, reduced);
    if (animations.isValid())
        m_portal->set(gnome, enableAnimations, animations);
    const auto desktop = reader();
    // Rows that expect false leave the reader at its starting value, so there may be no signal to
    // wait for; settled() serves both results.
    QTRY_VERIFY(desktop->settled());
    QCOMPARE(desktop->reducedMotion(), expected);
}

void TestDesktopAppearance::followsMotionChanges()
{
    const auto desktop = reader();
    QSignalSpy changed(desktop.get(), &DesktopAppearance::reducedMotionChanged);
    // Letting the first read finish keeps it from mixing with the announced changes counted below.
    QTRY_VERIFY(desktop->settled());
    QVERIFY(!desktop->reducedMotion());

    QVERIFY(m_portal->announce(gnome, enableAnimations, false));
    QVERIFY(changed.wait());
    QVERIFY(desktop->reducedMotion());

    // Still reduced while either setting asks for it; one signal per real change.
    QVERIFY(m_portal->announce(appearance, reducedMotion, 1u));
    QVERIFY(m_portal->announce(gnome, enableAnimations, true));
    QVERIFY(m_portal->announce(appearance, reducedMotion, 0u));
    QVERIFY(changed.wait());
    // Animations off gave the first signal. Reduced motion 1 changed nothing, and animations on
    // still left that 1 in force; the final 0 removed the last reason and gave the second signal.
    QCOMPARE(changed.size(), 2);
    QVERIFY(!desktop->reducedMotion());
}

OSTRANE_TEST_MAIN(TestDesktopAppearance)
#include "tst_DesktopAppearance.moc"
