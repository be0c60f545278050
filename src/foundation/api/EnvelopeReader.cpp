/*
 * Splits a decoding failure into two messages: the decoder's detail goes to the log first, then a
 * fixed text is thrown, so the thrown error names no field.
 */
#include "foundation/api/EnvelopeReader.h"

#include <QLoggingCategory>

namespace ostrane {

namespace {

Q_LOGGING_CATEGORY(lcReplies, "ostrane.foundation.replies")

} // namespace

QString unreadableReplyMessage()
{
    return QStringLiteral(
        "The server returned data this app could not read. Please update the app or contact support.");
}

void failUnreadable(const DecodeError &error)
{
    qCWarning(lcReplies).noquote() << "An answer could not be read:" << error.description();
    throw ValidationError(unreadableReplyMessage());
}

} // namespace ostrane
