#pragma once

#include <QString>

namespace ostrane {

/// One new inbound text as the desktop shows it: the thread it belongs to, the title (the
/// participants' names), the preview of the last message, and the server's time of the last
/// inbound message, which tells one notification of the thread from the next. Plain text
/// throughout; the notifier escapes it where the desktop reads markup.
struct TextNotice {
    QString threadId;
    QString title;
    QString body;
    /// Empty when the thread has none.
    QString lastInboundAt;

    /// "text-" + thread id + "-" + last inbound time: a second notice with the same identifier
    /// takes the place of the first instead of adding one.
    QString identifier() const { return QStringLiteral("text-") + threadId + u'-' + lastInboundAt; }
    bool operator==(const TextNotice &) const = default;
};

} // namespace ostrane
