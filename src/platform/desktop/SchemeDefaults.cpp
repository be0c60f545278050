/*
 * Makes the application the default for a URL scheme by writing two files: a handler entry that
 * covers all of its schemes, and the user's mimeapps.list, which points the scheme at that entry.
 * Lookups read the list afresh each time, so they show what other programs set there as well.
 */
#include "platform/desktop/SchemeDefaults.h"

#include "platform/desktop/DesktopFiles.h"
#include "platform/desktop/MimeAppsList.h"

#include "foundation/core/Errors.h"

#include <QStandardPaths>

namespace ostrane {

namespace {

QString mimeType(const QString &scheme)
{
    return QStringLiteral("x-scheme-handler/") + scheme;
}

} // namespace

SchemeDefaults::SchemeDefaults(DesktopEntry entry, QStringList schemes)
    : m_entry(std::move(entry))
    , m_schemes(std::move(schemes))
{
}

DesktopEntry SchemeDefaults::handler() const
{
    DesktopEntry handler = m_entry;
    handler.id = m_entry.id + QStringLiteral("-links");
    return handler;
}

QString SchemeDefaults::handlerPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/")
        + handler().fileName();
}

QString SchemeDefaults::mimeAppsPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

void SchemeDefaults::makeDefault(const QString &scheme) const
{
    if (!m_schemes.contains(scheme))
        throw ValidationError(QStringLiteral("This app doesn't open links of that kind."));
    const DesktopEntry links = handler();
    // The handler comes first: if it cannot be written, write() throws and the list is left alone,
    // so it is not made to name an entry that was never stored.
    DesktopFiles::write(handlerPath(), links.text(m_schemes, false));
    const QString list = mimeAppsPath();
    DesktopFiles::write(list, MimeAppsList::withDefault(DesktopFiles::read(list), mimeType(scheme), links.fileName()));
}

std::optional<QString> SchemeDefaults::defaultFor(const QString &scheme) const
{
    return MimeAppsList::defaultFor(DesktopFiles::read(mimeAppsPath()), mimeType(scheme));
}

} // namespace ostrane
