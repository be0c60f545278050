/*
 * Sets middle dots between parts, in one string or piece by piece; both ways ask presentPart(), so
 * they agree on where a dot stands.
 */
#include "foundation/core/JoinedLine.h"

namespace ostrane::JoinedLine {

namespace {

bool presentPart(const QString &part)
{
    return !part.trimmed().isEmpty();
}

} // namespace

QString separator()
{
    return QStringLiteral(" · ");
}

QString join(const QStringList &parts)
{
    QString line;
    for (const QString &part : parts) {
        if (!presentPart(part))
            continue;
        if (!line.isEmpty())
            line += separator();
        line += part;
    }
    return line;
}

QStringList pieces(const QStringList &parts)
{
    QStringList shown;
    shown.reserve(parts.size());
    bool first = true;
    for (const QString &part : parts) {
        if (!presentPart(part)) {
            // The empty entry keeps the result index for index with the input, and leaves `first`
            // set for the next part.
            shown.append(QString());
            continue;
        }
        shown.append(first ? part : QStringLiteral("· ") + part);
        first = false;
    }
    return shown;
}

} // namespace ostrane::JoinedLine
