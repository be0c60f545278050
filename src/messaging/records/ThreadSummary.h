#pragma once

#include "foundation/json/JsonCodec.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// A team member as messaging names one (assignee, author, sender); identified by `id`.
struct MessagingPerson {
    QString id;
    std::optional<QString> name;
    bool operator==(const MessagingPerson &) const = default;
};
OSTRANE_JSON_RECORD(MessagingPerson, id, name)

/// The names known for one participant number of a thread.
struct CallerName {
    QString number;
    std::optional<QString> caller_id;
    /// A name the company gave the number.
    std::optional<QString> custom;
    bool operator==(const CallerName &) const = default;
};
OSTRANE_JSON_RECORD(CallerName, number, caller_id, custom)

/// The text that made a thread match a search.
struct SearchMatch {
    QString id;
    QString body;
    bool operator==(const SearchMatch &) const = default;
};
OSTRANE_JSON_RECORD(SearchMatch, id, body)

/// The last text of a thread as the list shows it.
struct MessagePreview {
    QString id;
    /// "inbound" or "outbound".
    QString direction;
    bool automatic = false;
    /// May be empty when the text carries only images.
    QString body;
    qint64 attachments = 0;
    QString did_id;
    QString created_at;
    bool operator==(const MessagePreview &) const = default;
};
OSTRANE_JSON_RECORD(MessagePreview, id, direction, automatic, body, attachments, did_id, created_at)

/// One thread as lists, notifications and the quick jump show it; identified by `id`.
struct ThreadSummary {
    QString id;
    /// The customers' phone numbers.
    QList<QString> participants;
    QList<CallerName> participant_names;
    QList<QString> did_ids;
    /// "open" or "done" as the client writes them; other values are kept as sent.
    QString status;
    std::optional<MessagingPerson> assignee;
    QString last_message_at;
    std::optional<QString> last_inbound_at;
    bool unread = false;
    std::optional<MessagePreview> last_message;
    bool blocked = false;
    bool pinned = false;
    std::optional<SearchMatch> match;

    /// The participants in order, each by participantName(), joined with ", ".
    QString title() const;
    /// The last text's body trimmed, or "1 image" / "N images" when it has none, after
    /// "Automatic reply: " or "You: "; empty without a last text.
    QString previewText() const;
    /// For a one-person thread whose participant has a name: the number's display form.
    std::optional<QString> numberSubtitle() const;
    /// "Unassigned", "You" (the assignee is `myUserId`) or the first word of the assignee's name.
    QString assigneeText(const QString &myUserId) const;
    /// The customer of a one-to-one thread, when the number is international ("+…").
    std::optional<QString> customerNumber() const;
    /// The first entry of `participant_names` for the number names it (custom, then caller ID);
    /// otherwise the number, formatted when it begins with "+".
    QString participantName(const QString &number) const;

    bool operator==(const ThreadSummary &) const = default;
};
OSTRANE_JSON_RECORD(ThreadSummary, id, participants, participant_names, did_ids, status, assignee, last_message_at,
                    last_inbound_at, unread, last_message, blocked, pinned, match)

} // namespace ostrane
