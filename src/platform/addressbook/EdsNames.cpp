/*
 * Builds the query for a book's revision and unpacks the answer, for both the reader and the
 * watch, so the revisions they compare are obtained alike.
 */
#include "platform/addressbook/EdsNames.h"

#include <QDBusVariant>

namespace ostrane::eds {

QDBusMessage revisionQuery(const QString &service, const QString &path)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kBookInterface << QStringLiteral("Revision");
    return get;
}

QString revisionIn(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps its result in a D-Bus variant, which has to be unwrapped before the
    // text can be read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

} // namespace ostrane::eds
