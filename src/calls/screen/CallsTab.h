#pragma once

#include "history/query/CallQuery.h"
#include "history/records/CallCounts.h"

#include <QString>

#include <optional>

namespace ostrane {

/// One tab of the Calls screen: a history view, or "My calls". Its key is the view's raw text
/// or "mine"; views keep their raw texts as keys.
struct CallsTab {
    /// Set for a view tab; none for "My calls".
    std::optional<CallView> view;

    bool operator==(const CallsTab &) const = default;

    static CallsTab mine() { return CallsTab{}; }
    static CallsTab of(CallView view) { return CallsTab{view}; }
    /// The tab of a key; none for a text that names no tab.
    static std::optional<CallsTab> fromKey(const QString &key);
    QString key() const;
    /// "All", "My calls", "Missed" …
    QString title() const;
    /// The tab a query shows: "My calls" when `mine` is on, else its view.
    static CallsTab selected(const CallQuery &query);
    /// The query with this tab chosen: a view keeps every other filter; "My calls" also drops
    /// the extension, number and "Went through" filters.
    CallQuery choose(CallQuery query) const;
    /// The count beside the tab: for a view its field of `counts` (callbacks and screened 0
    /// when left out), none while there are no counts; for "My calls" `mineCount`.
    std::optional<qint64> count(const std::optional<CallCounts> &counts, std::optional<qint64> mineCount) const;
};

} // namespace ostrane
