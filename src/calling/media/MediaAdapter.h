#pragma once

#include "calling/media/MediaEvents.h"
#include "calling/media/MediaSession.h"
#include "foundation/core/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace ostrane {

/// Joins calls' media rooms. The coordinator's only way into the media-room client.
class MediaAdapter
{
public:
    virtual ~MediaAdapter() = default;

    /// Joins the room at url with the call's token and publishes the microphone. sipIdentity
    /// names the SIP participant to follow (absent: the first SIP participant); input and
    /// output are the chosen device ids (absent: the current devices stay).
    virtual QCoro::Task<std::shared_ptr<MediaSession>> join(QString url, QString token,
                                                            std::optional<QString> sipIdentity, MediaEvents events,
                                                            std::optional<QString> input, std::optional<QString> output,
                                                            CancellationToken cancellation = {}) = 0;

    /// Makes a device current for every call of the media client: the one of that kind whose
    /// id is `uid`, or the default device when none is given. False, and nothing changes, when
    /// no device has that id. Without devices of its own an adapter has only the default.
    virtual bool selectDevice(AudioDeviceKind /*kind*/, const std::optional<QString> &uid) { return !uid; }
};

} // namespace ostrane
