/*
 * Builds the text of a desktop entry, applying two layers of escaping to the program path: first
 * the Exec quoting, then the general string escapes.
 */
#include "platform/desktop/DesktopEntry.h"

namespace ostrane {

namespace {

/// The escapes of a string value of the format (applied after the Exec quoting).
QString escapedValue(QString value)
{
    // Backslashes go first; otherwise the one added for a line feed would itself be doubled.
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\t', QStringLiteral("\\t"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

} // namespace

QString DesktopEntry::fileName() const
{
    return id + QStringLiteral(".desktop");
}

QString DesktopEntry::execArgument(const QString &program)
{
    QString quoted;
    quoted.reserve(program.size() + 2);
    quoted.append(u'"');
    for (const QChar c : program) {
        // Both layers add up: a "$" in the path becomes "\$" here and "\\$" after escapedValue(),
        // and one backslash ends up as four.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.append(u'"');
    quoted.replace(u'%', QStringLiteral("%%"));
    return escapedValue(quoted);
}

QString DesktopEntry::text(const QStringList &schemes, bool autostart) const
{
    QString exec = execArgument(executable);
    // The field code is appended after execArgument(), which would turn its percent sign into
    // "%%".
    if (!schemes.isEmpty())
        exec += QStringLiteral(" %u");
    QString mimeTypes;
    for (const QString &scheme : schemes)
        mimeTypes += QStringLiteral("x-scheme-handler/") + scheme + u';';

    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapedValue(name)
        + QStringLiteral("\nExec=") + exec + QStringLiteral("\nIcon=") + escapedValue(id)
        + QStringLiteral("\nTerminal=false\n");
    if (!mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + mimeTypes + QStringLiteral("\nNoDisplay=true\n");
    if (autostart)
        text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text;
}

} // namespace ostrane
