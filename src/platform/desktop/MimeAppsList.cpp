/*
 * Edits and reads the text of a mimeapps.list line by line, leaving file access to the caller.
 * Both functions look for the defaults group first and compare keys through keyOf(), so a real
 * type never matches a comment or a line without "=".
 */
#include "platform/desktop/MimeAppsList.h"

#include <QStringList>

namespace ostrane::MimeAppsList {

namespace {

const QString kDefaults = QStringLiteral("[Default Applications]");

bool isGroupHeader(QStringView line)
{
    return line.startsWith(u'[');
}

/// The key of a "key=value" line, trimmed; empty for comments and lines without "=".
QStringView keyOf(QStringView line)
{
    if (line.startsWith(u'#'))
        return {};
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QStringView() : line.first(equals).trimmed();
}

} // namespace

QString withDefault(const QString &text, const QString &mimeType, const QString &desktopFile)
{
    QStringList lines = text.split(u'\n');
    // A final newline makes split() yield an empty last part; dropping it keeps the join below
    // from adding a blank line on each call.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    const QString entry = mimeType + u'=' + desktopFile + u';';

    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed() == kDefaults) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        lines << kDefaults << entry;
        return lines.join(u'\n') + u'\n';
    }

    qsizetype end = group + 1;
    while (end < lines.size() && !isGroupHeader(QStringView(lines.at(end)).trimmed()))
        ++end;
    bool placed = false;
    // Only the first line for the type is rewritten, later duplicates are removed. After a removal
    // the next line slides into i, so i stays and end shrinks by one.
    for (qsizetype i = group + 1; i < end;) {
        if (keyOf(QStringView(lines.at(i))) != mimeType) {
            ++i;
            continue;
        }
        if (placed) {
            lines.removeAt(i);
            --end;
            continue;
        }
        lines[i] = entry;
        placed = true;
        ++i;
    }
    if (!placed)
        lines.insert(end, entry);
    return lines.join(u'\n') + u'\n';
}

std::optional<QString> defaultFor(const QString &text, const QString &mimeType)
{
    bool inDefaults = false;
    for (const QString &raw : text.split(u'\n')) {
        const QStringView line = QStringView(raw).trimmed();
        if (isGroupHeader(line)) {
            inDefaults = line == kDefaults;
            continue;
        }
        if (!inDefaults || keyOf(line) != mimeType)
            continue;
        const QStringView value = line.sliced(line.indexOf(u'=') + 1).trimmed();
        // Of "a.desktop;b.desktop;" this takes "a.desktop"; an empty first item lets the search go
        // on to a later line.
        const QString first = value.toString().section(u';', 0, 0).trimmed();
        if (!first.isEmpty())
            return first;
    }
    return std::nullopt;
}

} // namespace ostrane::MimeAppsList
