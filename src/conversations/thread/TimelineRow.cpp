/*
 * Builds the finished row of a text or a team note from its record, with the strings already
 * worded. ofText() and ofNote() are pure conversions: they take zone, numbers and names as
 * arguments and hold no state, which is what lets callers keep a row until one of those inputs
 * changes.
 */
#include "conversations/thread/TimelineRow.h"

#include "history/days/ServerTimeText.h"
#include "messaging/words/MessagingWords.h"
#include "messaging/words/TimelineEntry.h"

namespace ostrane {

namespace {

bool isImageType(const std::optional<QString> &type)
{
    return type && (*type == u"image/jpeg" || *type == u"image/png" || *type == u"image/gif");
}

} // namespace

// State is tested before type, so a pending PDF is "pending", not "file". After that a stored
// image/png is "image", the same in another state "waiting", and a missing or different type
// "file".
QString TimelineRow::mediaKind(const MessageMedia &media)
{
    if (media.state == u"pending")
        return u"pending"_qs;
    if (media.state == u"failed")
        return u"failed"_qs;
    if (!isImageType(media.content_type))
        return u"file"_qs;
    return media.state == u"stored" ? u"image"_qs : u"waiting"_qs;
}

QString TimelineRow::fileLabel(const MessageMedia &media)
{
    QString label = media.filename.value_or(u"Attachment"_qs);
    if (media.size_bytes)
        label += u" · "_qs + MessagingWords::fileSizeText(*media.size_bytes);
    return label;
}

TimelineRow TimelineRow::ofText(const Message &text, bool several, const QList<MessagingNumber> &numbers,
                                const QTimeZone &zone, const std::function<QString(const QString &)> &nameOf)
{
    const bool outbound = text.direction == u"outbound";
    const bool own = outbound && !text.automatic;
    TimelineRow row{.id = TimelineEntry::text(text).id(),
                    .itemId = text.id,
                    .outbound = outbound,
                    .own = own,
                    .automatic = text.automatic,
                    .body = text.body};
    // An inbound text addressed to two or more numbers counts as a group text; in other threads
    // the sender stays empty. An empty `nameOf` is allowed.
    if (!outbound && text.to_numbers.size() >= 2 && nameOf)
        row.sender = nameOf(text.from_number);
    QStringList meta;
    if (own && text.sent_by && text.sent_by->name)
        meta.append(*text.sent_by->name);
    if (several) {
        // A number that matches none of the list adds nothing to the line.
        for (const MessagingNumber &number : numbers) {
            if (number.id == text.did_id) {
                meta.append(number.label());
                break;
            }
        }
    }
    meta.append(formatServerTime(text.created_at, zone));
    // Both states move the status wording out of the meta line into `failure`, but only "failed"
    // sets `failed`. An "unconfirmed" text thus shows its warning without counting as failed.
    const bool troubled = text.status == u"failed" || text.status == u"unconfirmed";
    const QString status = MessagingWords::failureText(text);
    if (!troubled && !status.isEmpty())
        meta.append(status);
    row.meta = meta.join(u", "_qs);
    if (troubled)
        row.failure = status;
    row.failed = text.status == u"failed";
    for (const MessageMedia &media : text.media) {
        row.media.append(
            QVariantMap{{u"mediaId"_qs, media.id}, {u"kind"_qs, mediaKind(media)}, {u"label"_qs, fileLabel(media)}});
    }
    return row;
}

TimelineRow TimelineRow::ofNote(const ConversationNote &note, const QTimeZone &zone)
{
    // Covers both a note without an author and an author without a name.
    const QString author = note.author && note.author->name ? *note.author->name : u"Someone"_qs;
    // The heading already holds the time, so `meta` stays empty.
    return TimelineRow{
        .id = TimelineEntry::teamNote(note).id(),
        .isNote = true,
        .itemId = note.id,
        .body = note.body,
        .heading =
            author + u" left a note at "_qs + formatServerTime(note.created_at, zone) + u". Only your team sees it."_qs,
        .canDelete = note.can_delete,
    };
}

} // namespace ostrane
