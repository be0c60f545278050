/*
 * Asks the desktop portal over D-Bus for files to open and turns its reply into an Answer. The
 * stream operators give the filter types their wire form, the constructor registers them with
 * QtDBus, and openFiles() then sends them as call options and waits in a coroutine for the
 * response.
 */
#include "platform/files/FileChooserPortal.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusMetaType>
#include <QGuiApplication>
#include <QWindow>

namespace ostrane {

QDBusArgument &operator<<(QDBusArgument &argument, const FileFilterRule &rule)
{
    // The members travel as one D-Bus structure, (us), a number and then a string; the reading
    // operator must take them in the same order.
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FileFilterRule &rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const FileFilter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FileFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

FileChooserPortal::FileChooserPortal(QDBusConnection bus, QString service)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
{
    registerTypes();
}

void FileChooserPortal::registerTypes()
{
    qDBusRegisterMetaType<FileFilterRule>();
    qDBusRegisterMetaType<QList<FileFilterRule>>();
    qDBusRegisterMetaType<FileFilter>();
    qDBusRegisterMetaType<QList<FileFilter>>();
}

QString FileChooserPortal::parentWindowOf(const QWindow *window)
{
    // Under xcb winId() is an X11 window id; for example 60817415 becomes "x11:3a00007".
    if (!window || QGuiApplication::platformName() != u"xcb"_qs)
        return {};
    return u"x11:"_qs + QString::number(window->winId(), 16);
}

QCoro::Task<FileChooserPortal::Answer> FileChooserPortal::openFiles(QString parentWindow, QString title,
                                                                    FileFilter filter, bool multiple)
{
    PortalRequest request(m_bus, m_service);
    QDBusMessage call = request.call(QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    call << parentWindow << title
         << QVariantMap{{QStringLiteral("handle_token"), request.token()},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), multiple},
                        {QStringLiteral("filters"), QVariant::fromValue(QList<FileFilter>{filter})},
                        {QStringLiteral("current_filter"), QVariant::fromValue(filter)}};
    const std::optional<PortalRequest::Response> response = co_await request.send(call);
    if (!response)
        co_return Answer{};
    // Every code but kSuccess counts as Cancelled; Unavailable, the default Answer, is left for
    // getting no response at all.
    if (response->code != PortalRequest::kSuccess)
        co_return Answer{Outcome::Cancelled, {}};
    Answer answer{Outcome::Chosen, {}};
    // A missing "uris" entry reads as an empty list and malformed URIs are skipped, so a Chosen
    // answer can hold no files.
    for (const QString &uri : response->results.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri, QUrl::StrictMode);
        if (url.isValid())
            answer.files.append(url);
    }
    co_return answer;
}

} // namespace ostrane
