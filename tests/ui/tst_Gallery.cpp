/*
 * Draws the whole component gallery once in light and once in dark, with a toast and a menu model
 * prepared in C++ and handed to the QML as initial properties. A message handler installed for the
 * whole run gathers warnings in a global list, which each row clears at its start and checks at
 * its end. The picture is grabbed and saved in between.
 */
#include "support/BuildPaths.h"
#include "support/TestRegistry.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/style/Theme.h"
#include "ui/toasts/MacToasts.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;

namespace {

// Global because a Qt message handler is a plain function that cannot carry state of its own.
QStringList g_warnings;
// The handler that was replaced: each message is passed on to it, and it is put back at the end.
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Critical and fatal messages are gathered along with warnings.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
    g_previous(type, context, message);
}

} // namespace

/// Renders every kit component in both appearances offscreen, saves the screenshots beside the
/// test binaries (gallery-light.png, gallery-dark.png) and fails on any QML warning.
class TestGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { g_previous = qInstallMessageHandler(collectWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void rendersEveryComponent_data();
    void rendersEveryComponent();
};

void TestGallery::rendersEveryComponent_data()
{
    QTest::addColumn<int>("appearance");
    QTest::addColumn<QString>("file");
    QTest::newRow("light") << int(Theme::Light) << QStringLiteral("gallery-light.png");
    QTest::newRow("dark") << int(Theme::Dark) << QStringLiteral("gallery-dark.png");
}

void TestGallery::rendersEveryComponent()
{
    QFETCH(int, appearance);
    QFETCH(QString, file);
    // Keeps warnings of the light row from failing the dark one.
    g_warnings.clear();

    // Engine, toasts and menu are declared before the root object, so they are destroyed after it
    // and its bindings do not outlive what they read.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    MacToasts toasts;
    toasts.show(QStringLiteral("Voicemail from Mary Ann Lee deleted. A longer message wraps onto more lines but "
                               "never more than three, so the card stays small."),
                false, []() -> QCoro::Task<> { co_return; });
    QList<PopUpMenuModel::Row> rows;
    const QStringList titles{QStringLiteral("Main line"), QStringLiteral("Sales queue"),
                             QStringLiteral("Support queue"), QStringLiteral("Front desk (busy)"),
                             QStringLiteral("Add a line…")};
    for (const QString &title : titles) {
        PopUpMenuModel::Row row;
        row.id = int(rows.size());
        row.title = title;
        row.identifier = title;
        // The rows cover the menu's different looks: 0 has a section of its own, 1 and 2 share
        // one, 3 and 4 have none; 1 is chosen, 3 disabled and 4 an action.
        row.section = row.id == 0 ? std::optional(QStringLiteral("Your line")) : std::nullopt;
        if (row.id == 1 || row.id == 2)
            row.section = QStringLiteral("Queues");
        row.chosen = row.id == 1;
        row.disabled = row.id == 3;
        row.action = row.id == 4;
        rows << row;
    }
    PopUpMenuModel menu(QStringLiteral("Call from"), rows,
                        QStringLiteral("Calls go out with the number of the line you pick."));
    // Lights another row than the chosen one, so both looks appear in the picture.
    menu.setLit(2);
    QQmlComponent component(&engine,
                            QUrl::fromLocalFile(test::sourcePath(QStringLiteral("tests/ui/gallery/Gallery.qml"))));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("appearance"), appearance},
                                               {QStringLiteral("toasts"), QVariant::fromValue(&toasts)},
                                               {QStringLiteral("menu"), QVariant::fromValue(&menu)}}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300); // let the toast's fade-in finish before the picture is taken

    const QImage image = window->grabWindow();
    QVERIFY(!image.isNull());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    // Saving an image does not create its folder, so the path is made first; one that exists
    // already is fine.
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + QLatin1Char('/') + file));
    // Checked last, so the picture is on disk even when a warning fails the test.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

OSTRANE_TEST_MAIN(TestGallery)
#include "tst_Gallery.moc"
