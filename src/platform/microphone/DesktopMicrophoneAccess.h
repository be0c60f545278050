#pragma once

#include "platform/microphone/MicrophoneAccess.h"

#include <memory>
#include <optional>

namespace ostrane {

/// The microphone permission as this desktop has it. A program that runs outside a sandbox may
/// record from every source of the sound server: nobody is asked and the answer is always
/// yes. Inside a Flatpak sandbox the desktop's device portal asks the person; its answer is
/// remembered for the run (the sandbox cannot read the portal's permission store).
class DesktopMicrophoneAccess final : public MicrophoneAccess
{
public:
    /// sandboxed: whether this process runs in a Flatpak sandbox (read from the file system
    /// when none is given).
    explicit DesktopMicrophoneAccess(std::optional<bool> sandboxed = std::nullopt);

    Status status() const override;
    QCoro::Task<bool> request() override;

    /// The process runs in a Flatpak sandbox: the file /.flatpak-info exists.
    static bool runsSandboxed();

private:
    bool m_sandboxed;
    /// The portal's last answer; shared with a request that outlives this object.
    std::shared_ptr<Status> m_answer = std::make_shared<Status>(Status::notDetermined);
};

} // namespace ostrane
