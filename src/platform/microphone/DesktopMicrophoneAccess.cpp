/*
 * Allows recording at once outside the sandbox; inside it, each request asks the portal, and
 * status() stays notDetermined until the first one finishes.
 */
#include "platform/microphone/DesktopMicrophoneAccess.h"

#include "platform/microphone/DevicePortal.h"

#include <QFileInfo>

namespace ostrane {

DesktopMicrophoneAccess::DesktopMicrophoneAccess(std::optional<bool> sandboxed)
    : m_sandboxed(sandboxed.value_or(runsSandboxed()))
{
}

bool DesktopMicrophoneAccess::runsSandboxed()
{
    return QFileInfo::exists(QStringLiteral("/.flatpak-info"));
}

MicrophoneAccess::Status DesktopMicrophoneAccess::status() const
{
    return m_sandboxed ? *m_answer : Status::authorized;
}

QCoro::Task<bool> DesktopMicrophoneAccess::request()
{
    if (!m_sandboxed)
        co_return true;
    // Taken before the wait: this object may be gone when the portal answers, so nothing after the
    // co_await may touch a member.
    const std::shared_ptr<Status> answer = m_answer;
    DevicePortal portal;
    const bool allowed = co_await portal.accessMicrophone();
    *answer = allowed ? Status::authorized : Status::denied;
    co_return allowed;
}

} // namespace ostrane
