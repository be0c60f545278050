// The yardstick of the app's start-up: an empty Qt Quick window of the app's size, drawn the way
// the app draws (Qt Quick's software renderer), in a process of its own.
// benchmarks/startup.sh times it beside the app.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1180; height: 760; visible: true; title: \"Empty\" }");
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
