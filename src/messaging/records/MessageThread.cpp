/*
 * Decodes a thread from one flat JSON object and finds which company number the customer texted.
 * The same value is decoded twice, once as the summary and once as the thread's own keys, and the
 * results are joined. The lookups rely on the messages being newest first.
 */
#include "messaging/records/MessageThread.h"

namespace ostrane {

namespace {

/// The thread's own keys, read from the same object as its summary.
struct ThreadOwnFields {
    bool opted_out = false;
    std::optional<QString> reply_blocked;
    std::optional<QString> default_from_number_id;
    QList<Message> messages;
    std::optional<QString> next_cursor;
    // Optional so that a missing or null list still decodes; decode() then turns it into an empty
    // one.
    std::optional<QList<ConversationNote>> notes;
};
OSTRANE_JSON_RECORD(ThreadOwnFields, opted_out, reply_blocked, default_from_number_id, messages, next_cursor, notes)

} // namespace

// The pointer aims into `messages`, so it is valid only until that list changes or the thread
// goes.
const Message *MessageThread::latestInbound() const
{
    for (const Message &message : messages) {
        if (message.isInbound())
            return &message;
    }
    return nullptr;
}

std::optional<MessagingNumber> MessageThread::textedNumber(const QList<MessagingNumber> &numbers) const
{
    const Message *text = latestInbound();
    // Without an inbound text, the newest outbound one still names the company number through its
    // `did_id`.
    if (!text && !messages.isEmpty())
        text = &messages.first();
    if (!text)
        return std::nullopt;
    for (const MessagingNumber &number : numbers) {
        if (number.id == text->did_id)
            return number;
    }
    return std::nullopt;
}

namespace json {

MessageThread Codec<MessageThread>::decode(const QJsonValue &value)
{
    MessageThread thread;
    thread.summary = Codec<ThreadSummary>::decode(value);
    ThreadOwnFields own = Codec<ThreadOwnFields>::decode(value);
    thread.opted_out = own.opted_out;
    thread.reply_blocked = std::move(own.reply_blocked);
    thread.default_from_number_id = std::move(own.default_from_number_id);
    thread.messages = std::move(own.messages);
    thread.next_cursor = std::move(own.next_cursor);
    thread.notes = std::move(own.notes).value_or(QList<ConversationNote>());
    return thread;
}

} // namespace json
} // namespace ostrane
