#include "platform/appearance/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace ostrane;

/// A stand-in settings portal on the test run's private session bus.
class StandInPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QVariant value; // what Read answers inside its variant
    bool wrapTwice = false;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QString());
        if (wrapTwice)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
        return QDBusVariant(value);
    }

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

static void announce(const QString &nameSpace, const QString &key, const QVariant &value)
{
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                             QStringLiteral("org.freedesktop.portal.Settings"),
                                             QStringLiteral("SettingChanged"));
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(QDBusConnection::sessionBus().send(signal));
}

class TestDesktopAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsTheSetting_data();
    void readsTheSetting();
    void followsChanges();
    void unreadableValuesDrawLight_data();
    void unreadableValuesDrawLight();
    void withoutPortalDrawsLight();

private:
    QString m_service;
    StandInPortal *m_portal = nullptr;
};

void TestDesktopAppearance::init()
{
    m_service = QStringLiteral("app.ostrane.test.Portal") + QUuid::createUuid().toString(QUuid::Id128);
    m_portal = new StandInPortal;
    auto bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerService(m_service));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
}

void TestDesktopAppearance::cleanup()
{
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    bus.unregisterService(m_service);
    delete m_portal;
}

void TestDesktopAppearance::readsTheSetting_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("wrapTwice");
    QTest::addColumn<DesktopAppearance::ColorScheme>("expected");
    using S = DesktopAppearance::ColorScheme;
    QTest::newRow("dark") << QVariant(1u) << false << S::PreferDark;
    QTest::newRow("light") << QVariant(2u) << false << S::PreferLight;
    QTest::newRow("dark, older portal's double variant") << QVariant(1u) << true << S::PreferDark;
}

void TestDesktopAppearance::readsTheSetting()
{
    QFETCH(QVariant, value);
    QFETCH(bool, wrapTwice);
    QFETCH(DesktopAppearance::ColorScheme, expected);
    m_portal->value = value;
    m_portal->wrapTwice = wrapTwice;
    DesktopAppearance appearance(QDBusConnection::sessionBus(), m_service);
    QSignalSpy changed(&appearance, &DesktopAppearance::colorSchemeChanged);
    QVERIFY(changed.wait());
    QCOMPARE(appearance.colorScheme(), expected);
    QCOMPARE(appearance.prefersDark(), expected == DesktopAppearance::ColorScheme::PreferDark);
}

void TestDesktopAppearance::followsChanges()
{
    m_portal->value = QVariant(2u);
    DesktopAppearance appearance(QDBusConnection::sessionBus(), m_service);
    QSignalSpy changed(&appearance, &DesktopAppearance::colorSchemeChanged);
    QVERIFY(changed.wait());
    QCOMPARE(appearance.colorScheme(), DesktopAppearance::ColorScheme::PreferLight);

    announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    QVERIFY(changed.wait());
    QVERIFY(appearance.prefersDark());

    // Another key of the namespace, or another namespace, changes nothing.
    announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"), 0u);
    announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 0u);
    announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0u);
    QVERIFY(changed.wait());
    QCOMPARE(changed.size(), 3);
    QCOMPARE(appearance.colorScheme(), DesktopAppearance::ColorScheme::NoPreference);
}

void TestDesktopAppearance::unreadableValuesDrawLight_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("unknown number") << QVariant(7u);
    QTest::newRow("text") << QVariant(QStringLiteral("dark"));
    QTest::newRow("signed number") << QVariant(1);
}

void TestDesktopAppearance::unreadableValuesDrawLight()
{
    QFETCH(QVariant, value);
    m_portal->value = QVariant(1u);
    DesktopAppearance appearance(QDBusConnection::sessionBus(), m_service);
    QSignalSpy changed(&appearance, &DesktopAppearance::colorSchemeChanged);
    QVERIFY(changed.wait());
    QVERIFY(appearance.prefersDark());
    announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), value);
    QVERIFY(changed.wait());
    QCOMPARE(appearance.colorScheme(), DesktopAppearance::ColorScheme::NoPreference);
}

void TestDesktopAppearance::withoutPortalDrawsLight()
{
    DesktopAppearance appearance(QDBusConnection::sessionBus(), QStringLiteral("app.ostrane.test.NobodyHere"));
    QSignalSpy changed(&appearance, &DesktopAppearance::colorSchemeChanged);
    QVERIFY(!changed.wait(200));
    QCOMPARE(appearance.colorScheme(), DesktopAppearance::ColorScheme::NoPreference);
    QVERIFY(!appearance.prefersDark());
}

QTEST_GUILESS_MAIN(TestDesktopAppearance)
#include "tst_DesktopAppearance.moc"
