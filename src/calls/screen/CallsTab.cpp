/*
 * Turns a tab of the screen into its key, title, count and query, and reads it back from a key or
 * a query. A tab holds just an optional view, where none means "My calls", so the methods settle
 * that case apart from the switch over the views. `choose()` writes a tab into a query and
 * `selected()` reads it out again, so the query itself carries which tab is on.
 */
#include "calls/screen/CallsTab.h"

namespace ostrane {

std::optional<CallsTab> CallsTab::fromKey(const QString &key)
{
    // Matches what `key()` gives for a tab without a view, so a key turned into a tab and back
    // stays the same.
    if (key == u"mine")
        return mine();
    if (const auto view = fromRawValue<CallView>(key))
        return of(*view);
    return std::nullopt;
}

QString CallsTab::key() const
{
    return view ? rawValue(*view) : QStringLiteral("mine");
}

QString CallsTab::title() const
{
    if (!view)
        return QStringLiteral("My calls");
    switch (*view) {
    case CallView::all:
        return QStringLiteral("All");
    case CallView::missed:
        return QStringLiteral("Missed");
    case CallView::voicemail:
        return QStringLiteral("Voicemail");
    case CallView::recorded:
        return QStringLiteral("Recorded");
    case CallView::transcribed:
        return QStringLiteral("Transcribed");
    case CallView::callbacks:
        return QStringLiteral("Callbacks");
    case CallView::screened:
        return QStringLiteral("Screened");
    }
    return {};
}

CallsTab CallsTab::selected(const CallQuery &query)
{
    return query.mine ? mine() : of(query.view);
}

CallQuery CallsTab::choose(CallQuery query) const
{
    if (view) {
        query.view = *view;
        query.mine = false;
    } else {
        // `selected()` tests `mine` before the view, so the view is reset here merely to keep an
        // earlier one, say missed, out of the query. Choosing a view later turns `mine` off but
        // doesn't bring back the filters cleared here.
        query.view = CallView::all;
        query.mine = true;
        query.extensionNumber.clear();
        query.numbers.clear();
        query.through.clear();
    }
    return query;
}

std::optional<qint64> CallsTab::count(const std::optional<CallCounts> &counts, std::optional<qint64> mineCount) const
{
    if (!view)
        return mineCount;
    if (!counts)
        return std::nullopt;
    switch (*view) {
    case CallView::all:
        return counts->all;
    case CallView::missed:
        return counts->missed;
    case CallView::voicemail:
        return counts->voicemail;
    case CallView::recorded:
        return counts->recorded;
    case CallView::transcribed:
        return counts->transcribed;
    case CallView::callbacks:
        return counts->callbacks.value_or(0);
    case CallView::screened:
        return counts->screened.value_or(0);
    }
    return std::nullopt;
}

} // namespace ostrane
