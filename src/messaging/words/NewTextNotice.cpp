/*
 * Fills a notification from a thread's summary; a thread without an inbound time gives an empty
 * one.
 */
#include "messaging/words/NewTextNotice.h"

namespace ostrane {

TextNotice newTextNotice(const ThreadSummary &summary)
{
    return {summary.id, summary.title(), summary.previewText(), summary.last_inbound_at.value_or(QString())};
}

} // namespace ostrane
