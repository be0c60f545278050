#pragma once

#include "foundation/core/CancellationToken.h"

#include <functional>

namespace ostrane {

/// How the caller of a keychain operation follows a question the keychain asks the person for
/// it: a password for a keyring that does not exist yet, or the unlock of a locked one. While
/// the question is up the operation waits for the person, not for the service.
struct KeychainPromptWatch {
    /// Cancelling it takes the question away; the operation then fails with CancelledError.
    CancellationToken cancellation;
    /// Told true when the keychain shows its question, false when the question is gone.
    std::function<void(bool shown)> prompting;
};

} // namespace ostrane
