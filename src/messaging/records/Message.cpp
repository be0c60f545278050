/*
 * Words an outbound text's state for display, adding the reason after a failure; an inbound text
 * yields an empty string.
 */
#include "messaging/records/Message.h"

#include "messaging/words/MessagingWords.h"

namespace ostrane {

QString Message::failureText() const
{
    if (direction != u"outbound")
        return {};
    if (status == u"failed")
        return QStringLiteral("Failed \u00B7 ") + MessagingWords::failureReason(failure_code);
    return MessagingWords::statusWord(status);
}

} // namespace ostrane
