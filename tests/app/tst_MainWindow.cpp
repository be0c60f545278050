#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_AppPlugin)

/// The real main QML file, loaded as the app loads it, in an offscreen window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTitleAndSizes();
};

void TestMainWindow::opensWithTitleAndSizes()
{
    QQmlApplicationEngine engine;
    QList<QQmlError> warnings;
    connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError> &w) { warnings += w; });
    engine.load(QUrl(QStringLiteral("qrc:/Ostrane/App/Main.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Ostrane"));
    QCOMPARE(window->size(), QSize(1180, 760));
    QCOMPARE(window->minimumSize(), QSize(820, 560));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.isEmpty() ? QString() : warnings.constFirst().toString()));
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
