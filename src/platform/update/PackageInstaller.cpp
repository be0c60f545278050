/*
 * Hands a local package file to the PackageKit session service over D-Bus and turns the reply into
 * one Outcome. install() returns at once, and the callback runs later from the event loop. On
 * success its detail is empty; on an error it is the service's own message.
 */
#include "platform/update/PackageInstaller.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace ostrane {

PackageInstaller::Outcome PackageKitInstaller::outcomeOfError(const QString &errorName)
{
    // These names mean that nothing on the bus serves the call, as opposed to an installer that
    // ran and gave up.
    if (errorName == u"org.freedesktop.DBus.Error.ServiceUnknown"
        || errorName == u"org.freedesktop.DBus.Error.UnknownMethod"
        || errorName == u"org.freedesktop.DBus.Error.UnknownObject"
        || errorName == u"org.freedesktop.DBus.Error.UnknownInterface")
        return Outcome::noInstaller;
    // Only the ending counts, whatever the prefix: "org.freedesktop.DBus.Error.AccessDenied" and a
    // service's own name ending in ".Forbidden" both give notAllowed.
    if (errorName.endsWith(u".Forbidden") || errorName.endsWith(u".NotAuthorized")
        || errorName.endsWith(u".AccessDenied") || errorName.endsWith(u".PermissionDenied"))
        return Outcome::notAllowed;
    if (errorName.endsWith(u".Cancelled"))
        return Outcome::cancelled;
    return Outcome::failed;
}

void PackageKitInstaller::install(const QString &path, std::function<void(Result)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.PackageKit"), QStringLiteral("/org/freedesktop/PackageKit"),
        QStringLiteral("org.freedesktop.PackageKit.Modify2"), QStringLiteral("InstallPackageFiles"));
    // The file's path goes as one list element of the call: nothing in it is read as a command.
    call << QStringList{path} << QStringLiteral("show-confirm-search,show-progress,show-finished,show-warning")
         << QStringLiteral("ostrane.desktop") << QVariantMap{};
    // Installing waits on the person and the system: no time limit of our own.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, INT_MAX));
    // The watcher has no parent and is its own context, so it outlives this installer if need be
    // and must delete itself once the reply is in.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<> reply = *finished;
                         if (!reply.isError()) {
                             done({Outcome::installed, {}});
                             return;
                         }
                         done({outcomeOfError(reply.error().name()), reply.error().message()});
                     });
}

} // namespace ostrane
