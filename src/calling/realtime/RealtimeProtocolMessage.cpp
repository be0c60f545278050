/*
 * Converts protocol frames from and to JSON bytes with the codec of their record declaration.
 */
#include "calling/realtime/RealtimeProtocolMessage.h"

namespace ostrane {

RealtimeProtocolMessage RealtimeProtocolMessage::fromJson(QByteArrayView frame)
{
    return json::decodeBytes<RealtimeProtocolMessage>(frame);
}

QByteArray RealtimeProtocolMessage::toJson() const
{
    return json::encodeBytes(*this);
}

} // namespace ostrane
