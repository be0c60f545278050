#pragma once

#include "messaging/records/MessageThread.h"
#include "messaging/records/MessagingNumber.h"

#include <QString>
#include <QTimeZone>
#include <QVariantList>

#include <functional>

namespace ostrane {

/// One entry of a thread's timeline as a bubble draws it; identified by the entry's id.
struct TimelineRow {
    QString id;
    bool isNote = false;
    /// The text's or note's own id.
    QString itemId;
    /// A text the company sent (on the trailing side); an automatic reply too.
    bool outbound = false;
    /// An outbound text a person sent (dark bubble).
    bool own = false;
    bool automatic = false;
    /// A group text's sender above the bubble; empty otherwise.
    QString sender;
    QString body;
    QString meta;
    /// "Failed · …" or "May not have been sent"; empty otherwise.
    QString failure;
    bool failed = false;
    /// {mediaId, kind ("pending", "failed", "image", "file", "waiting"), label} per attachment.
    QVariantList media;
    /// A note's heading line.
    QString heading;
    bool canDelete = false;
    bool operator==(const TimelineRow &) const = default;

    /// What the bubble of a text shows. `several`: the company has more than one number.
    static TimelineRow ofText(const Message &text, bool several, const QList<MessagingNumber> &numbers,
                              const QTimeZone &zone, const std::function<QString(const QString &)> &nameOf);
    static TimelineRow ofNote(const ConversationNote &note, const QTimeZone &zone);
    /// The attachment's view: "pending", "failed", "image" (a stored image to fetch),
    /// "waiting" (an image in another state) or "file".
    static QString mediaKind(const MessageMedia &media);
    /// "report.pdf · 1.2 MB"; "Attachment" without a name.
    static QString fileLabel(const MessageMedia &media);
};

} // namespace ostrane
