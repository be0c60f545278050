/*
 * Checks a call's reported state and room fields together, and hands out the address and token
 * only when every check passes.
 */
#include "calling/endpoint/MediaJoinInfo.h"

#include <QUrl>

namespace ostrane {

namespace {

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

bool isRoomAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"wss" && !url.host().isEmpty() && url.userName().isNull()
        && url.password().isNull();
}

} // namespace

MediaJoinInfo mediaJoinInfo(const MobileCall &call)
{
    // Order matters: livekit_url is tested before it is dereferenced. Room name and identity are
    // required although they are not returned.
    const bool authorized = call.accepted_here && !isFinished(call.status) && call.livekit_url
        && isRoomAddress(*call.livekit_url) && present(call.token) && present(call.room_name)
        && present(call.participant_identity);
    if (!authorized)
        throw ValidationError(QStringLiteral("The server did not authorize an audio connection for this call."));
    return {*call.livekit_url, call.token.value()};
}

} // namespace ostrane
