#include "launcher/AppStartup.h"

#include "platform/memory/FreedMemory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

namespace ostrane::AppStartup {

void prepareProcess()
{
    FreedMemory::returnLargeBlocksWhenFreed();
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    // The interface is flat shapes, text and icons: Qt Quick's software renderer draws it with a
    // third of the memory of an OpenGL context and starts faster, above all where OpenGL itself is
    // emulated in software. QT_QUICK_BACKEND still chooses another renderer.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The controls' style, read when Quick Controls first loads (after the first frame), so the
    // launcher loads no Quick Controls to set it.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
}

void describeApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Ostrane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrane"));
}

} // namespace ostrane::AppStartup
