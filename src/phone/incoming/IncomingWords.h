#pragma once

#include "calling/words/CallBarWords.h"

#include <QString>

#include <optional>

namespace ostrane {

/// The wording of the incoming panel.
namespace IncomingWords {

/// "Incoming call", "Connecting on another device", "Answered elsewhere", "Call ended".
QString phaseTitle(CallBarWords::IncomingPhase phase);

/// The header's "Calling …" text of a ringing offer: what the caller dialled when known, else
/// this computer's extension; none without this computer's line.
std::optional<QString> calling(const std::optional<QString> &dialed, const std::optional<QString> &lineNumber);

} // namespace IncomingWords

} // namespace ostrane
