#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// One open channel subscription made by CallingRealtime::open.
///
/// Owners never reopen a session: they close it and open a new one. Destroying a session
/// closes it. Owners may close and destroy the session from inside any of its handlers or its
/// authorizer, so an implementation touches nothing of the session after calling out.
class RealtimeSession
{
public:
    virtual ~RealtimeSession() = default;

    /// Marks the session closed and closes its connection. From then on none of the handlers
    /// given to open() is called again, whatever the connection still reports. Closing twice
    /// does nothing.
    virtual void close() = 0;
    /// After a failed state: why the service can never be reached as it stands (its identity
    /// could not be verified), as people read it; none for a failure worth retrying.
    virtual std::optional<QString> refusal() const { return std::nullopt; }
};

} // namespace ostrane
