/*
 * Adjusts two record encodings whose keys depend on the value, each starting from the generic
 * RecordCodec object.
 */
#include "foundation/records/RingGroup.h"

namespace ostrane::json {

QJsonValue Codec<RingMember>::encode(const RingMember &member)
{
    QJsonObject object = RecordCodec<RingMember>::encode(member).toObject();
    if (member.isNew)
        object.remove(u"id"_qs);
    return object;
}

QJsonValue Codec<RouteAction>::encode(const RouteAction &action)
{
    QJsonObject object = RecordCodec<RouteAction>::encode(action).toObject();
    // Inserting sets the key to null whether or not the generic encoding wrote it.
    if (!action.target)
        object.insert(u"target"_qs, QJsonValue::Null);
    return object;
}

} // namespace ostrane::json
