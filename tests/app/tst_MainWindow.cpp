#include "app/entry/WindowEnvironment.h"
#include "foundation/api/AppUpdate.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/keychain/MemoryKeychain.h"
#include "foundation/session/QuorvelSession.h"
#include "support/TestRegistry.h"
#include "support/calling/ManualScheduler.h"
#include "ui/toasts/MacToasts.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PhonePlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CoordinatorPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)

using namespace ostrane;

/// The real main QML file, loaded as the app loads it, in an offscreen window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTitleAndSizes();
};

void TestMainWindow::opensWithTitleAndSizes()
{
    QTemporaryDir dir;
    QuorvelSession session({}, std::make_shared<MemoryKeychain>());
    MacToasts toasts;
    AppUpdate update(std::nullopt, std::make_unique<QSettings>(dir.filePath(QStringLiteral("d.ini")), QSettings::IniFormat));
    ServiceStatus status;
    WindowEnvironment environment({.session = &session, .toasts = &toasts, .appUpdate = &update, .serviceStatus = &status},
                                  std::make_shared<test::ManualScheduler>());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QList<QQmlError> warnings;
    connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError> &w) { warnings += w; });
    engine.setInitialProperties({{QStringLiteral("environment"), QVariant::fromValue(&environment)}});
    engine.load(QUrl(QStringLiteral("qrc:/Ostrane/App/Main.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("main"));
    QCOMPARE(window->title(), QStringLiteral("Ostrane"));
    QCOMPARE(window->size(), QSize(1180, 760));
    QCOMPARE(window->minimumSize(), QSize(820, 560));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.isEmpty() ? QString() : warnings.constFirst().toString()));
}

OSTRANE_TEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
