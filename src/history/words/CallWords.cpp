#include "history/words/CallWords.h"

#include "foundation/core/TextCharacters.h"

#include <QStringList>

#include <algorithm>

namespace ostrane::CallWords {

QString titleCase(const QString &name)
{
    const bool hasLowerCase = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLower(); });
    if (hasLowerCase)
        return name;
    QStringList pieces = name.toLower().split(u' ');
    for (QString &piece : pieces) {
        const QList<QStringView> characters = graphemes(piece);
        if (characters.isEmpty() || !characters.front().front().isLetter())
            continue;
        const qsizetype firstLength = characters.front().size();
        piece = characters.front().toString().toUpper() + piece.sliced(firstLength);
    }
    return pieces.join(u' ');
}

QString shortDuration(qint64 seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + u's';
    if (seconds < 3600) {
        const qint64 minutes = seconds / 60;
        const qint64 rest = seconds % 60;
        if (rest == 0)
            return QString::number(minutes) + u'm';
        return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
    }
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    if (minutes == 0)
        return QString::number(hours) + u'h';
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString joinList(const QList<QString> &names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(u", "_qs) + u" and "_qs + names.last();
}

} // namespace ostrane::CallWords
