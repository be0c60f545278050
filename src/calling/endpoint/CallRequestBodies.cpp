/*
 * Builds the JSON objects and the one path that calling requests carry, as free functions whose
 * only stored object is the constant hold body. Call ids arrive as QUuid and are written through
 * json::uuidText, while text ids go into bodies as given. An optional value is tested before its
 * key is written, so an absent one leaves the key out instead of sending null.
 */
#include "calling/endpoint/CallRequestBodies.h"

#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"

namespace ostrane::CallRequestBodies {

JSONObject endpointRegistration(const QString &installationId, const QString &lineId, bool acknowledgeE911)
{
    // The acknowledgement is written even when it is false.
    return {{QStringLiteral("installation_id"), installationId},
            {QStringLiteral("line_id"), lineId},
            {QStringLiteral("kind"), QStringLiteral("mac")},
            {QStringLiteral("acknowledge_e911"), acknowledgeE911}};
}

JSONObject placeCall(const QUuid &callId, const QString &destination, const std::optional<QUuid> &consultFor)
{
    JSONObject body{{QStringLiteral("call_id"), json::uuidText(callId)}, {QStringLiteral("to"), destination}};
    if (consultFor)
        body.insert(QStringLiteral("consult_for"), json::uuidText(*consultFor));
    return body;
}

std::optional<JSONObject> conference(const std::optional<QUuid> &mergeCallId, const std::optional<QString> &roomId)
{
    if (mergeCallId)
        return JSONObject{{QStringLiteral("merge_call_id"), json::uuidText(*mergeCallId)}};
    if (roomId)
        return JSONObject{{QStringLiteral("room_id"), *roomId}};
    // No value here means no body at all, unlike park, which returns an empty object when it has
    // no slot.
    return std::nullopt;
}

JSONObject park(const std::optional<qint64> &slot)
{
    if (slot)
        return {{QStringLiteral("slot"), *slot}};
    return {};
}

JSONObject voicemailDrop(const QString &audioFileId, const std::optional<QString> &version)
{
    JSONObject body{{QStringLiteral("audio_file_id"), audioFileId}};
    if (version)
        body.insert(QStringLiteral("version"), *version);
    return body;
}

JSONObject transferTo(const QString &destination)
{
    return {{QStringLiteral("to"), destination}};
}

JSONObject transferInto(const QUuid &otherCallId)
{
    // The key tells this body from transferTo's: "consult_call_id" names a call, "to" a dial
    // string.
    return {{QStringLiteral("consult_call_id"), json::uuidText(otherCallId)}};
}

JSONObject voicemailDropPrepare(const QString &audioFileId)
{
    return {{QStringLiteral("audio_file_id"), audioFileId}};
}

JSONObject recordingAction(const QString &action)
{
    return {{QStringLiteral("action"), action}};
}

JSONObject note(const QString &text)
{
    return {{QStringLiteral("body"), text}};
}

JSONObject take(const QString &endpointId)
{
    return {{QStringLiteral("endpoint_id"), endpointId}};
}

JSONObject listen(const QString &leg, const QString &endpointId)
{
    return {{QStringLiteral("leg"), leg}, {QStringLiteral("endpoint_id"), endpointId}};
}

JSONObject listenMode(const QString &leg, const QString &mode)
{
    return {{QStringLiteral("leg"), leg}, {QStringLiteral("mode"), mode}};
}

const JSONObject &hold()
{
    // Built on the first call, then shared by reference, so callers must not expect a fresh
    // object.
    static const JSONObject body{{QStringLiteral("music"), QStringLiteral("node")}};
    return body;
}

QString conferenceMemberPath(const QString &roomId, qint64 memberId, const QString &action)
{
    // Room id and action are encoded separately, so a slash inside either cannot add a path level.
    // Room "a", member 7 and action "mute" give "conferences/a/members/7/mute".
    return QStringLiteral("conferences/") + pathSegment(roomId) + QStringLiteral("/members/")
        + QString::number(memberId) + u'/' + pathSegment(action);
}

} // namespace ostrane::CallRequestBodies
