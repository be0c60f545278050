#pragma once

#include "messaging/records/Message.h"
#include "messaging/records/MessagingNumber.h"

namespace ostrane {

/// A team note on a thread, never texted to the customer.
struct ConversationNote {
    QString id;
    QString conversation_id;
    QString body;
    std::optional<MessagingPerson> author;
    QString created_at;
    bool can_delete = false;
    bool operator==(const ConversationNote &) const = default;
};
OSTRANE_JSON_RECORD(ConversationNote, id, conversation_id, body, author, created_at, can_delete)

/// One thread opened in full. On the wire one flat object: the summary's keys and these side
/// by side. Only `notes` has a default (missing or null: none).
struct MessageThread {
    ThreadSummary summary;
    bool opted_out = false;
    /// Why replies are not possible (a send-refusal code).
    std::optional<QString> reply_blocked;
    std::optional<QString> default_from_number_id;
    /// Newest first.
    QList<Message> messages;
    std::optional<QString> next_cursor;
    QList<ConversationNote> notes;

    /// The company number the customer texted: the `did_id` of the first inbound text (else of
    /// the first text) among `numbers`; none without texts or when no number matches.
    std::optional<MessagingNumber> textedNumber(const QList<MessagingNumber> &numbers) const;
    /// The first inbound text in list order: the latest one received.
    const Message *latestInbound() const;
    bool operator==(const MessageThread &) const = default;
};

namespace json {

template<>
struct Codec<MessageThread> {
    static MessageThread decode(const QJsonValue &value);
};

} // namespace json
} // namespace ostrane
