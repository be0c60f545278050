/*
 * Sets process-wide Qt state; the platform choice has to precede construction of the
 * QGuiApplication, which reads it.
 */
#include "app/AppStartup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickStyle>

namespace ostrane::AppStartup {

void prepareProcess()
{
#ifdef Q_OS_LINUX
    // A platform already chosen in the environment wins; without DISPLAY the variable stays unset
    // and Qt picks its own default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
}

void describeApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Ostrane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrane"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

} // namespace ostrane::AppStartup
