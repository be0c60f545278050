#pragma once

#include "foundation/core/Errors.h"
#include "foundation/records/Envelope.h"

#include <QByteArray>

namespace ostrane {

/// The message of every successful answer that this app cannot read.
QString unreadableReplyMessage();

/// The payload of an answer: its `data` member decoded as T (an optional T takes null as
/// absent). Any failure is the ValidationError "The server returned data this app could not
/// read. …"; the decoder's own error is dropped.
template<typename T>
T decodeEnvelope(const QByteArray &body)
{
    try {
        return json::decodeBytes<Envelope<T>>(body).data;
    } catch (const DecodeError &) {
        throw ValidationError(unreadableReplyMessage());
    }
}

} // namespace ostrane
