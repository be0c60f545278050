#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

class QWindow;

namespace ostrane {

/// One rule of a file filter as the portal takes it: a glob pattern (kind 0) or a MIME type
/// (kind 1).
struct FileFilterRule {
    uint kind = 0;
    QString pattern;

    friend bool operator==(const FileFilterRule &, const FileFilterRule &) = default;
};

/// A named file filter: a file matching any of its rules is offered.
struct FileFilter {
    QString name;
    QList<FileFilterRule> rules;

    friend bool operator==(const FileFilter &, const FileFilter &) = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const FileFilterRule &rule);
const QDBusArgument &operator>>(const QDBusArgument &argument, FileFilterRule &rule);
QDBusArgument &operator<<(QDBusArgument &argument, const FileFilter &filter);
const QDBusArgument &operator>>(const QDBusArgument &argument, FileFilter &filter);

/// The desktop's file chooser portal (org.freedesktop.portal.FileChooser): OpenFile, then the
/// Response of its request object. The desktop draws its own panel, which also reaches files a
/// sandboxed program could not read by itself.
class FileChooserPortal final
{
public:
    enum class Outcome { Chosen, Cancelled, Unavailable };
    struct Answer {
        Outcome outcome = Outcome::Unavailable;
        QList<QUrl> files;
    };

    explicit FileChooserPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QString service = QStringLiteral("org.freedesktop.portal.Desktop"));

    /// Makes the filter types known to D-Bus; done by the constructor, and by whoever reads
    /// them off the bus.
    static void registerTypes();
    /// The portal's name of a top-level window ("x11:" and its id in hex), or empty where the
    /// desktop has no such name for it.
    static QString parentWindowOf(const QWindow *window);

    /// Asks the person for files to open through the desktop's panel, offering those `filter`
    /// takes. Chosen with the files, Cancelled when the person closed the panel, Unavailable
    /// when no portal answered.
    QCoro::Task<Answer> openFiles(QString parentWindow, QString title, FileFilter filter, bool multiple);

private:
    QDBusConnection m_bus;
    QString m_service;
};

} // namespace ostrane

Q_DECLARE_METATYPE(ostrane::FileFilterRule)
Q_DECLARE_METATYPE(ostrane::FileFilter)
