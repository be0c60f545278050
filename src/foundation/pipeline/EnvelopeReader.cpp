/*
 * Supplies the fixed text decodeEnvelope() puts in its ValidationError when decoding fails.
 */
#include "foundation/pipeline/EnvelopeReader.h"

namespace ostrane {

QString unreadableReplyMessage()
{
    return QStringLiteral(
        "The server returned data this app could not read. Please update the app or contact support.");
}

} // namespace ostrane
