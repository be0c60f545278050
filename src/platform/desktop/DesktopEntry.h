#pragma once

#include <QString>
#include <QStringList>

namespace ostrane {

/// This application as the desktop knows it: a desktop entry (freedesktop.org's Desktop Entry
/// format) with an id, a name and the program that starts it. The login item and the default
/// application of URL schemes are both such files. Any thread.
struct DesktopEntry {
    /// The file name without ".desktop" (the application's desktop file name).
    QString id;
    QString name;
    /// The absolute path of the program.
    QString executable;

    /// "<id>.desktop".
    QString fileName() const;
    /// The file's text: an application started with the program; with URL schemes it opens a
    /// link given as its argument and declares itself a handler of those schemes; for the
    /// login item it says so to the session.
    QString text(const QStringList &schemes, bool autostart) const;
    /// The program as the Exec key's first argument: quoted and escaped, so no character of
    /// the path can become another argument or a field code.
    static QString execArgument(const QString &program);
};

} // namespace ostrane
