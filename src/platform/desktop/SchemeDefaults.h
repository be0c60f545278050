#pragma once

#include "platform/desktop/DesktopEntry.h"

#include <optional>

namespace ostrane {

/// The default application of URL schemes, the freedesktop.org way: this application's link
/// handler is a desktop entry of its own in $XDG_DATA_HOME/applications that takes a link as its
/// argument, and the user's $XDG_CONFIG_HOME/mimeapps.list names it the default of
/// "x-scheme-handler/<scheme>". Not thread-safe: one caller at a time.
class SchemeDefaults
{
public:
    /// entry: this application; its handler entry is named after it.
    SchemeDefaults(DesktopEntry entry, QStringList schemes);

    /// Writes the handler entry and makes it the scheme's default. Throws ValidationError for
    /// a scheme that is not one of the handler's or when a file cannot be written.
    void makeDefault(const QString &scheme) const;
    /// The desktop file the user's list names as the scheme's default; none when it names none.
    std::optional<QString> defaultFor(const QString &scheme) const;

    /// The handler's own entry (id "<application id>-links").
    DesktopEntry handler() const;
    QString handlerPath() const;
    QString mimeAppsPath() const;

private:
    DesktopEntry m_entry;
    QStringList m_schemes;
};

} // namespace ostrane
