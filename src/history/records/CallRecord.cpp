/*
 * Answers the questions whose rule depends on a record's generation, and lets loaded records share
 * repeated strings. isMissed() and faxOutcome() both ask isNewStyle() first, so the server's own
 * facts are read only where they apply. shareTexts() alone modifies the record: it swaps string
 * storage, not wording.
 */
#include "history/records/CallRecord.h"

namespace ostrane {

bool CallRecord::isNewStyle() const
{
    // An empty optional does not equal false, so a record without `legacy` counts as legacy;
    // `!legacy` would get that case wrong.
    return legacy == false;
}

bool CallRecord::isMissed() const
{
    if (isNewStyle())
        return missed == true;
    // Voicemail time plays no part: an inbound legacy call with 0 s of talk and a 30 s message is
    // still missed.
    return direction == u"inbound" && talk_seconds == 0;
}

std::optional<CallRecord::FaxOutcome> CallRecord::faxOutcome() const
{
    static const QString prefix = QStringLiteral("fax_");
    if (!isNewStyle() || !outcome)
        return std::nullopt;
    if (*outcome != u"fax_received" && *outcome != u"fax_sent" && *outcome != u"fax_failed")
        return std::nullopt;
    // The check above guarantees the prefix, so the slice stays in range: "fax_received" gives
    // "received". Without a fax link the page count is empty.
    return FaxOutcome{outcome->sliced(prefix.size()), fax ? fax->pages : std::nullopt};
}

void CallRecord::shareTexts(TextPool &pool)
{
    for (QString *text : {&direction, &from.number, &from.name, &to.number, &dialed_number})
        pool.share(*text);
    pool.share(to.name);
    pool.share(outbound_caller_id);
    pool.share(outcome);
    pool.share(missed_reason);
    pool.share(voicemail_box);
    pool.share(voicemail_box_id);
    pool.shareList(handled_by);
    pool.shareList(rang);
    if (transcript) {
        // Titles and follow-ups are written for each call.
        TranscriptFacts &facts = *transcript;
        pool.share(facts.state);
        for (std::optional<QString> *text : {&facts.analysis_state, &facts.category, &facts.customer_sentiment})
            pool.share(*text);
    }
    if (recordings) {
        for (Recording &recording : *recordings)
            pool.share(recording.role);
    }
    if (voicemail_drop) {
        pool.share(voicemail_drop->name);
        pool.share(voicemail_drop->result);
    }
    if (events) {
        // Iterating by mutable reference detaches a list that is still shared with another copy of
        // the record.
        for (Event &event : *events) {
            for (QString *text : {&event.kind, &event.ref, &event.detail})
                pool.share(*text);
        }
    }
    if (quality) {
        for (Quality &leg : *quality) {
            for (QString *text : {&leg.extension, &leg.endpoint_kind, &leg.grade})
                pool.share(*text);
            for (std::optional<QString> *text : {&leg.network, &leg.route, &leg.platform, &leg.network_start,
                                                 &leg.route_start, &leg.disconnect, &leg.thermal_max})
                pool.share(*text);
            if (leg.worst)
                pool.share(leg.worst->network);
        }
    }
    if (callback) {
        pool.share(callback->role);
        pool.share(callback->result);
    }
}

} // namespace ostrane
