#pragma once

#include <QCoro/QCoroTask>

namespace ostrane {

/// The desktop's permission for this program to record from a microphone: what it says now,
/// and the request that asks the person. Main thread.
class MicrophoneAccess
{
public:
    enum class Status {
        /// Nobody has decided yet; a request will ask.
        notDetermined,
        authorized,
        denied,
        /// A policy of the machine forbids it; a request cannot change that.
        restricted,
    };

    virtual ~MicrophoneAccess() = default;

    virtual Status status() const = 0;
    /// Asks where the desktop asks, and yields whether recording is allowed. Never throws.
    virtual QCoro::Task<bool> request() = 0;
};

} // namespace ostrane
