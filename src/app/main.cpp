#include "app/AppStartup.h"
#include "platform/appearance/DesktopAppearance.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_CallingPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Ostrane_FoundationPlugin)

int main(int argc, char *argv[])
{
    ostrane::AppStartup::prepareProcess();
    QApplication app(argc, argv);
    ostrane::AppStartup::describeApplication();

    ostrane::DesktopAppearance desktopAppearance;
    ostrane::Palette::followDesktop(&desktopAppearance);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/")); // where the areas' QML modules live
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Ostrane/App/Main.qml")));
    return QApplication::exec();
}
