/*
 * Builds short English phrases for calls: tidied names, durations, lists of people, fax lines and
 * callback states. The functions don't call one another, and the one thing kept between calls is a
 * constant table of callback words. Each returns a plain string that a caller can join into a
 * longer line.
 */
#include "history/words/CallWords.h"

#include "foundation/core/TextCharacters.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace ostrane::CallWords {

QString titleCase(const QString &name)
{
    const QList<uint> codePoints = name.toUcs4();
    const bool hasLowerCase =
        std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return QChar::isLower(char32_t(c)); });
    if (hasLowerCase)
        return name;
    // Splitting at each space keeps the empty pieces between doubled spaces, so the join at the
    // end restores the spacing. Those pieces have no graphemes and are skipped below.
    QStringList pieces = name.toLower().split(u' ');
    for (QString &piece : pieces) {
        const QList<QStringView> characters = graphemes(piece);
        if (characters.isEmpty() || !hasLetter(characters.front()))
            continue;
        // Measured before upper-casing, because the capital form can have another length ("ß"
        // becomes "SS"); the rest must be cut by the old length.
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
    // Leftover seconds are ignored, so 3605 gives "1h" and 7384 gives "2h 3m".
    if (minutes == 0)
        return QString::number(hours) + u'h';
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString minutesAndSeconds(qint64 seconds)
{
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

QString joinList(const QList<QString> &names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(u", "_qs) + u" and "_qs + names.last();
}

QString faxText(const QString &kind, std::optional<qint64> pages, bool shortForm)
{
    // A failed fax returns before the page count is looked at, even when one is given.
    if (kind == u"failed")
        return QStringLiteral("Fax failed");
    QString text = QStringLiteral("Fax");
    if (!shortForm)
        text += u' ' + kind;
    if (pages)
        text += u" · "_qs + QString::number(*pages) + (*pages == 1 ? u" page"_qs : u" pages"_qs);
    return text;
}

QString callbackText(const QString &role, const std::optional<QString> &result)
{
    static const QHash<QString, QString> words{
        {u"answered"_qs, u"Called back"_qs},
        {u"no_answer"_qs, u"Callback not answered"_qs},
        {u"busy"_qs, u"Callback busy"_qs},
        {u"rejected"_qs, u"Callback declined"_qs},
        {u"ended_by_agent"_qs, u"Callback ended early"_qs},
        {u"failed"_qs, u"Callback failed"_qs},
        {u"unknown"_qs, u"Callback unconfirmed"_qs},
        {u"expired"_qs, u"Callback expired"_qs},
        {u"cancelled"_qs, u"Callback cancelled"_qs},
        {u"deleted"_qs, u"Callback cancelled"_qs},
    };
    // The role decides first: a result given with "attempt" is not read.
    if (role == u"attempt")
        return QStringLiteral("Callback");
    if (!result || result->isEmpty())
        return QStringLiteral("Callback requested");
    return words.value(*result, u"Callback closed"_qs);
}

} // namespace ostrane::CallWords
