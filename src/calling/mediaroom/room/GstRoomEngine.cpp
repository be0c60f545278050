/*
 * Creates the GStreamer-backed sessions for the media-room interface and tells beforehand whether
 * the elements that an audio route names are installed.
 */
#include "calling/mediaroom/room/GstRoomEngine.h"

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/room/LiveKitMediaSession.h"

namespace ostrane {

namespace {

/// Whether the first element of a chain (gst-launch syntax) is installed.
bool chainAvailable(const QString &description)
{
    // Cuts at the first space, so "autoaudiosink sync=false" is looked up as "autoaudiosink";
    // properties and later elements are not checked.
    return gst::hasElement(description.section(u' ', 0, 0).toUtf8().constData());
}

} // namespace

MediaRoomEngine &GstRoomEngine::shared()
{
    // Built on the first call; C++ makes that initialization happen once even with several
    // threads.
    static GstRoomEngine engine;
    return engine;
}

bool GstRoomEngine::canPlay(const AudioRoute &route)
{
    return chainAvailable(route.captureElement) && chainAvailable(route.playbackElement);
}

std::shared_ptr<RoomSession> GstRoomEngine::openSession(AudioRoute route, std::optional<QString> sipIdentity,
                                                        MediaEvents events, std::function<void()> onClose)
{
    return std::make_shared<LiveKitMediaSession>(std::move(route), std::move(sipIdentity), std::move(events),
                                                 std::move(onClose));
}

} // namespace ostrane
