#pragma once

#include "foundation/json/JsonCodec.h"

namespace ostrane {

/// A passage of a call's transcript: the line it lies on, its span in milliseconds from the
/// start of the recording, and its audio channel. The evidence of an analysis points here.
/// Named `CallTranscript::Moment` where it is read.
struct TranscriptMoment {
    qint64 line = 0;
    qint64 start_ms = 0;
    qint64 end_ms = 0;
    qint64 channel = 0;
    bool operator==(const TranscriptMoment &) const = default;
};
OSTRANE_JSON_RECORD(TranscriptMoment, line, start_ms, end_ms, channel)

} // namespace ostrane
