#pragma once

#include <QString>

#include <optional>

namespace ostrane {

/// The test every remote session description passes before webrtcbin sees it. webrtcbin 1.22
/// aborts the whole process on some descriptions (an answer that refuses a bundled audio
/// section), so whatever it cannot take is stopped here, with the reason.
struct SdpCheck {
    /// Why the remote description must not be applied, or nothing when it may. For an answer,
    /// `localOffer` is the offer it answers.
    static std::optional<QString> refusal(const QString &type, const QString &remote, const QString &localOffer);
};

} // namespace ostrane
