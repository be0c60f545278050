#pragma once

#include "foundation/json/JsonCodec.h"
#include "history/records/CallRecord.h"

#include <QList>

namespace ostrane {

/// One page of call history: the whole reply body of the page request (no further envelope).
struct CallPage {
    struct Paging {
        /// The first page is 1.
        qint64 page = 0;
        qint64 total_items = 0;
        qint64 total_pages = 0;
        bool operator==(const Paging &) const = default;
    };

    QList<CallRecord> data;
    Paging paging;
};
OSTRANE_JSON_RECORD(CallPage::Paging, page, total_items, total_pages)
OSTRANE_JSON_RECORD(CallPage, data, paging)

} // namespace ostrane
