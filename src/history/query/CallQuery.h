#pragma once

#include "history/query/CallDates.h"
#include "history/query/CallDirection.h"
#include "history/query/CallView.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ostrane {

/// The filter of every call-history page and counts request. A new query is the history
/// screen's first filter; the dialer's history differs only in `mine`.
struct CallQuery {
    using Item = QPair<QString, QString>;

    CallView view = CallView::all;
    /// Only the signed-in user's calls.
    bool mine = false;
    /// One extension whose calls are wanted; empty for none.
    QString extensionNumber;
    /// Numbers whose calls are wanted.
    QList<QString> numbers;
    /// A routing target the calls went through; empty for none.
    QString through;
    /// As typed.
    QString search;
    std::optional<CallDirection> direction;
    std::optional<CallDates> dates;

    bool operator==(const CallQuery &) const = default;

    /// The search text trimmed, empty under 3 characters, cut to its first 100 code points.
    QString searchTerm() const;

    /// The query items, in the order q, who or extension, number, through, direction, from, to,
    /// and outcome (only with `includeOutcome`, for pages; counts go without it).
    QList<Item> queryItems(bool includeOutcome) const;

    /// Anything but `mine` narrows the list (a search only once it has 3 characters).
    bool isFiltered() const;

    /// Dates, a direction, an extension, numbers or a routing target are set.
    bool hasExtraFilters() const;

    /// `path` with `items` as its query ("?" only when there are items): names and values
    /// percent-encoded but for the unreserved characters, so a "+" goes as "%2B".
    static QString requestPath(const QString &path, const QList<Item> &items);
};

} // namespace ostrane
