#pragma once

#include "calling/telemetry/CallQuality.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// One call's joined media room, driven by the coordinator on the main thread. Every
/// asynchronous operation fails with "The call has ended." once the session is closed.
class MediaSession
{
public:
    virtual ~MediaSession() = default;

    virtual bool closed() const = 0;
    virtual QCoro::Task<> setMuted(bool muted) = 0;
    /// One keypad key: "0"–"9", "*" or "#".
    virtual QCoro::Task<> sendDigit(QString digit) = 0;
    virtual QCoro::Task<> hold() = 0;
    virtual QCoro::Task<> resume(bool muted) = 0;
    /// True when this call closed the session, false when it was closed already.
    virtual bool close() = 0;
    /// Leaves the room in the background; disconnections of one session run one after another.
    virtual void disconnect() = 0;
    /// The audio part of the call's quality report; nothing when the microphone never went out.
    virtual std::optional<CallQuality> qualityReport() = 0;
};

} // namespace ostrane
