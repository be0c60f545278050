/*
 * Turns the history filter into request parameters. `queryItems` collects the fields that are set
 * as plain pairs, and `requestPath` encodes them and joins them to a path. `searchTerm` decides
 * what counts as a search for both `queryItems` and `isFiltered`, so a text too short to be sent
 * does not mark the list as filtered either.
 */
#include "history/query/CallQuery.h"

#include "foundation/core/TextCharacters.h"

#include <QStringList>
#include <QUrl>

namespace ostrane {

namespace {

constexpr qsizetype kMinSearch = 3;
constexpr qsizetype kMaxSearchScalars = 100;

} // namespace

QString CallQuery::searchTerm() const
{
    QString trimmed = search.trimmed();
    if (graphemes(trimmed).size() < kMinSearch)
        return {};
    // The cap counts code points rather than UTF-16 units, so the cut cannot split a surrogate
    // pair.
    const QList<uint> scalars = trimmed.toUcs4();
    if (scalars.size() <= kMaxSearchScalars)
        return trimmed;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()), kMaxSearchScalars);
}

QList<CallQuery::Item> CallQuery::queryItems(bool includeOutcome) const
{
    QList<Item> items;
    if (const QString term = searchTerm(); !term.isEmpty())
        items.append({u"q"_qs, term});
    // `mine` takes precedence: an extension set alongside it is not sent.
    if (mine)
        items.append({u"who"_qs, u"mine"_qs});
    else if (!extensionNumber.isEmpty())
        items.append({u"extension"_qs, extensionNumber});
    if (!numbers.isEmpty()) {
        QStringList reduced;
        for (const QString &number : numbers)
            reduced.append(asciiDigits(number));
        // The values are still unencoded here; `requestPath` later turns the joining comma into
        // "%2C".
        items.append({u"number"_qs, reduced.join(u',')});
    }
    if (!through.isEmpty())
        items.append({u"through"_qs, through});
    if (direction)
        items.append({u"direction"_qs, rawValue(*direction)});
    if (dates) {
        items.append({u"from"_qs, dates->from});
        items.append({u"to"_qs, dates->to});
    }
    if (includeOutcome && view != CallView::all)
        items.append({u"outcome"_qs, rawValue(view)});
    return items;
}

bool CallQuery::isFiltered() const
{
    return view != CallView::all || hasExtraFilters() || !searchTerm().isEmpty();
}

bool CallQuery::hasExtraFilters() const
{
    return dates || direction || !extensionNumber.isEmpty() || !numbers.isEmpty() || !through.isEmpty();
}

QString CallQuery::requestPath(const QString &path, const QList<Item> &items)
{
    QStringList pairs;
    for (const Item &item : items) {
        // Encoding each name and value separately keeps a "&" or "=" typed in a search from
        // breaking up the pairs. The encoded bytes are plain ASCII, so reading them as Latin-1
        // loses nothing.
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(item.first)) + u'='
                     + QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    }
    if (pairs.isEmpty())
        return path;
    return path + u'?' + pairs.join(u'&');
}

} // namespace ostrane
