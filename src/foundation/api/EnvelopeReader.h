#pragma once

#include "foundation/core/Errors.h"
#include "foundation/json/JsonCodec.h"
#include "foundation/records/Envelope.h"

#include <QByteArray>

namespace ostrane {

/// The message of every successful answer that this app cannot read.
QString unreadableReplyMessage();

/// An answer that did not decode: writes the decoder's detail (the field that failed and why)
/// to the log and throws the ValidationError of unreadableReplyMessage(), the text a person
/// sees.
[[noreturn]] void failUnreadable(const DecodeError &error);

/// A whole answer body decoded as T (a page with its paging beside `data`). Any failure is the
/// ValidationError "The server returned data this app could not read. …"; the decoder's own
/// error goes to the log only.
template<typename T>
T decodeReply(const QByteArray &body)
{
    try {
        return json::decodeBytes<T>(body);
    } catch (const DecodeError &error) {
        failUnreadable(error);
    }
}

/// The payload of an answer: its `data` member decoded as T (an optional T takes null as
/// absent); fails as decodeReply does.
template<typename T>
T decodeEnvelope(const QByteArray &body)
{
    return decodeReply<Envelope<T>>(body).data;
}

} // namespace ostrane
