#pragma once

#include "foundation/core/SharedOptional.h"
#include "foundation/core/TextPool.h"
#include "foundation/json/JsonCodec.h"
#include "history/records/CallLegQuality.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One call of the account's call history (`call-history`): who called whom, how it went, what
/// it left behind and its routing timeline. Texts stay as sent, lists in the server's order.
/// Identified by `id` (two records with one `id` are one call); `==` says whether two versions
/// of a call read the same. One bad nested record or list element fails the whole record.
///
/// Two generations: a record whose `legacy` is exactly false carries the server's own facts
/// (`missed`, `outcome`, `rang`, `handled_by`, events, fax outcomes); any other record is
/// legacy and its wording falls back to direction and talk time.
struct CallRecord {
    using Quality = CallLegQuality;

    struct Caller {
        /// An extension number for a call from inside the account.
        QString number;
        /// May be empty.
        QString name;
        bool operator==(const Caller &) const = default;
    };

    struct Destination {
        QString number;
        /// The destination is a voicemail box (an outgoing call then shows `dialed_number`).
        bool voicemail_box = false;
        std::optional<QString> name;
        bool operator==(const Destination &) const = default;
    };

    /// The state and headline facts of the call's transcript and analysis.
    struct TranscriptFacts {
        QString state;
        std::optional<QString> analysis_state;
        std::optional<QString> title;
        std::optional<QString> category;
        std::optional<QString> customer_sentiment;
        std::optional<QString> follow_up;
        bool operator==(const TranscriptFacts &) const = default;
    };

    struct Recording {
        qint64 seconds = 0;
        QString role;
        bool operator==(const Recording &) const = default;
    };

    /// A prepared message dropped into the other side's voicemail.
    struct VoicemailDrop {
        QString name;
        QString result;
        bool operator==(const VoicemailDrop &) const = default;
    };

    /// One step of the routing timeline.
    struct Event {
        /// Seconds after the start of the call.
        qint64 at = 0;
        QString kind;
        QString ref;
        QString detail;
        bool operator==(const Event &) const = default;
    };

    struct FaxLink {
        QString id;
        QString box_id;
        std::optional<qint64> pages;
        bool operator==(const FaxLink &) const = default;
    };

    /// The call's part in a callback request.
    struct Callback {
        /// "attempt" (the call made back) or "requested" (the caller asked during this call).
        QString role;
        QString request_id;
        /// "answered", "no_answer", "busy", … ; absent or empty while there is none yet.
        std::optional<QString> result;
        bool operator==(const Callback &) const = default;
    };

    /// The kind of a fax call and its page count.
    struct FaxOutcome {
        /// "received", "sent" or "failed".
        QString kind;
        std::optional<qint64> pages;
        bool operator==(const FaxOutcome &) const = default;
    };

    // Ten thousand of these may be loaded at once: members most calls leave out are kept on
    // the heap (SharedOptional), and the truth values sit together.
    QString id;
    /// Server timestamp, read with QuorvelDate::parse.
    QString start_time;
    /// "inbound", "outbound" or "local" (between two extensions of the account).
    QString direction;
    Caller from;
    Destination to;
    QString dialed_number;
    qint64 talk_seconds = 0;
    qint64 voicemail_seconds = 0;
    bool answered = false;
    bool has_recording = false;
    std::optional<bool> legacy;
    std::optional<bool> missed;
    std::optional<bool> complete;
    std::optional<QString> outbound_caller_id;
    SharedOptional<TranscriptFacts> transcript;
    SharedOptional<QString> voicemail_message_id;
    SharedOptional<QString> voicemail_box_id;
    SharedOptional<QString> voicemail_transcript;
    SharedOptional<QList<Recording>> recordings;
    SharedOptional<VoicemailDrop> voicemail_drop;
    /// "screened", "fax_received", "fax_sent", "fax_failed", or another code kept as sent.
    std::optional<QString> outcome;
    SharedOptional<QString> missed_reason;
    std::optional<QList<QString>> handled_by;
    std::optional<QList<QString>> rang;
    SharedOptional<QString> voicemail_box;
    std::optional<QList<Event>> events;
    std::optional<QList<Quality>> quality;
    SharedOptional<FaxLink> fax;
    SharedOptional<Callback> callback;

    bool operator==(const CallRecord &) const = default;

    /// `legacy` is present and false: the server's call facts apply.
    bool isNewStyle() const;

    /// The missed-call rule of the wording: a new-style record says so in `missed` (absent is
    /// not missed); a legacy one is missed when it came in and nobody talked.
    bool isMissed() const;

    /// The fax kind and page count of a new-style record whose outcome is a fax outcome; none
    /// for every other record.
    std::optional<FaxOutcome> faxOutcome() const;

    /// Points the texts that calls repeat (direction, parties, outcomes, the codes of the
    /// timeline, legs and transcript) at the pool's copies; ids and times stay the record's own.
    void shareTexts(TextPool &pool);
};
OSTRANE_JSON_RECORD(CallRecord::Caller, number, name)
OSTRANE_JSON_RECORD(CallRecord::Destination, number, voicemail_box, name)
OSTRANE_JSON_RECORD(CallRecord::TranscriptFacts, state, analysis_state, title, category, customer_sentiment, follow_up)
OSTRANE_JSON_RECORD(CallRecord::Recording, seconds, role)
OSTRANE_JSON_RECORD(CallRecord::VoicemailDrop, name, result)
OSTRANE_JSON_RECORD(CallRecord::Event, at, kind, ref, detail)
OSTRANE_JSON_RECORD(CallRecord::FaxLink, id, box_id, pages)
OSTRANE_JSON_RECORD(CallRecord::Callback, role, request_id, result)
OSTRANE_JSON_RECORD(CallRecord, id, start_time, direction, from, to, dialed_number, talk_seconds, answered,
                    voicemail_seconds, has_recording, outbound_caller_id, transcript, voicemail_message_id,
                    voicemail_box_id, voicemail_transcript, recordings, voicemail_drop, legacy, outcome, missed,
                    missed_reason, complete, handled_by, rang, voicemail_box, events, quality, fax, callback)

} // namespace ostrane
