#pragma once

#include "foundation/api/JSONValue.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ostrane {

/// The JSON bodies and paths that the calling code sends. UUIDs are written as upper-case
/// 36-character text; server-given ids in paths are single encoded segments.
namespace CallRequestBodies {

/// POST calling/endpoints.
JSONObject endpointRegistration(const QString &installationId, const QString &lineId, bool acknowledgeE911);
/// POST calls: a call placed from this computer, optionally the consultation leg for a held call.
JSONObject placeCall(const QUuid &callId, const QString &destination, const std::optional<QUuid> &consultFor);
/// POST calls/<id>/conference: merge a call (the room is then ignored), or join a room; no body
/// when neither is given.
std::optional<JSONObject> conference(const std::optional<QUuid> &mergeCallId, const std::optional<QString> &roomId);
/// POST calls/<id>/park: a slot, or the empty object for any slot.
JSONObject park(const std::optional<qint64> &slot);
/// POST calls/<id>/voicemail-drop.
JSONObject voicemailDrop(const QString &audioFileId, const std::optional<QString> &version);
/// POST calls/<id>/transfer to a dial string.
JSONObject transferTo(const QString &destination);
/// POST calls/<id>/transfer into another call of this computer.
JSONObject transferInto(const QUuid &otherCallId);
/// POST calls/<id>/voicemail-drop/prepare.
JSONObject voicemailDropPrepare(const QString &audioFileId);
/// POST calls/<id>/recording: "pause", "resume", "stop" or any action, unchanged.
JSONObject recordingAction(const QString &action);
/// POST calls/<id>/notes: the note's text, unchanged.
JSONObject note(const QString &text);
/// POST of a take: this computer's endpoint id.
JSONObject take(const QString &endpointId);
/// POST active-calls/<call>/listen.
JSONObject listen(const QString &leg, const QString &endpointId);
/// POST active-calls/<call>/listen-mode.
JSONObject listenMode(const QString &leg, const QString &mode);
/// POST calls/<id>/hold and calls/<id>/resume alike.
const JSONObject &hold();
/// conferences/<room>/members/<member>/<action>, sent without a body.
QString conferenceMemberPath(const QString &roomId, qint64 memberId, const QString &action);

} // namespace CallRequestBodies

} // namespace ostrane
