/*
 * Turns a name into lower-case words joined by single underscores; other characters only separate
 * words, and none of them leaves an underscore at either end.
 */
#include "calling/telemetry/SnakeCased.h"

#include "foundation/core/FirstCharacters.h"

namespace ostrane {

QString snakeCased(const std::optional<QString> &name)
{
    const QString text = name.value_or(QString());
    QString out;
    std::optional<QChar> previous;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            // A capital right after another capital starts no new word: "HTTPError" gives
            // httperror.
            if (c.isUpper() && previous && (previous->isLower() || previous->isNumber()))
                out += u'_';
            out += c.toLower();
        } else if (!out.isEmpty() && !out.endsWith(u'_')) {
            out += u'_';
        }
        previous = c;
    }
    while (out.endsWith(u'_'))
        out.chop(1);
    if (out.isEmpty())
        return QStringLiteral("unknown");
    return firstCharacters(out, 64);
}

} // namespace ostrane
