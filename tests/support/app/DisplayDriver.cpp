/*
 * Turns each input action into one run of xdotool and reports whether that run succeeded. The
 * calls keep no state and block until the program ends, so input arrives in the order of the
 * calls. Text and key presses name no window and go to whatever holds the focus, so focus() comes
 * before them. Screenshots go through Qt's primary screen instead.
 */
#include "support/app/DisplayDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

namespace ostrane::test {

bool DisplayDriver::available()
{
    // DISPLAY alone is not enough: on another Qt platform, such as offscreen, window ids are not X
    // windows that xdotool could address.
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == u"xcb";
}

bool DisplayDriver::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A missing xdotool fails here too, since waitForFinished() is false for a process that never
    // started. One still running after 15 s is killed when `process` goes out of scope.
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool DisplayDriver::focus(quint64 window)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

bool DisplayDriver::type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
}

bool DisplayDriver::key(const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + keys);
}

bool DisplayDriver::click(quint64 window, int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                    QString::number(window), QString::number(x), QString::number(y), QStringLiteral("click"),
                    QStringLiteral("1")});
}

bool DisplayDriver::resize(quint64 window, int width, int height)
{
    return xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), QString::number(window),
                    QString::number(width), QString::number(height)});
}

bool DisplayDriver::drag(quint64 window, QPoint from, QPoint to)
{
    const QString id = QString::number(window);
    // The whole drag is one command line, so no other call can come between press and release.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), id,
                    QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
                    QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QStringLiteral("--window"), id, QString::number(to.x()), QString::number(to.y()),
                    QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool DisplayDriver::screenshot(quint64 window, const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QPixmap pixels = screen->grabWindow(WId(window));
    // save() creates no folders, so the target's folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !pixels.isNull() && pixels.save(path, "PNG");
}

} // namespace ostrane::test
