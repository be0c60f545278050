#pragma once

namespace ostrane {

/// Where a call's transcript stands, as the transcript card shows it.
enum class TranscriptProgress {
    /// The account has no call transcription.
    turnedOff,
    /// No transcript yet; one can be asked for.
    notTranscribed,
    queued,
    failed,
    /// The text is ready; the analysis is pending, absent, or not yet in the loaded transcript.
    transcribed,
    /// Text and analysis are ready.
    analyzed,
    /// The text is ready; the analysis was skipped or failed.
    noAnalysis,
};

} // namespace ostrane
