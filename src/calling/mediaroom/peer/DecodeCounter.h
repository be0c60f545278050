#pragma once

#include <QVariantMap>

#include <atomic>
#include <memory>

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

/// Counts the audio that one received stream's decoder puts out, and how much of it the decoder
/// made up for packets that never arrived (the jitter buffer announces each loss as a gap, which
/// the decoder fills by concealment). webrtcbin's statistics stop at the RTP layer; these figures
/// complete a received stream's entry. Counted on the streaming thread, read from any thread.
class DecodeCounter
{
public:
    /// Starts counting at an Opus decoder; the probes hold the counter until the pads go.
    static void watch(GstElement *decoder, const std::shared_ptr<DecodeCounter> &counter);

    /// The figures so far, in samples at the rate the decoder puts out: "decoded-samples" (all
    /// that was put out, concealment included), "concealed-samples", "concealment-events" (runs of
    /// consecutive gaps) and "decoded-duration" (seconds).
    QVariantMap figures() const;

    /// Streaming thread: the decoder put out audio of that place and length (nanoseconds; an
    /// unknown place is marked with a negative start).
    void countOutput(qint64 start, quint64 length);
    /// Streaming thread: a lost stretch was announced to the decoder.
    void countGap(qint64 start, quint64 length);
    /// Streaming thread: a packet reached the decoder.
    void countPacket();
    /// Streaming thread: the decoder puts out audio at this rate (Hz) from now on.
    void setRate(int rate);

private:
    /// The part of a stretch that lies past the end of what was counted before; moves that end.
    static quint64 newPart(qint64 start, quint64 length, qint64 &countedEnd);

    std::atomic<quint64> m_decodedNs = 0;
    std::atomic<quint64> m_concealedNs = 0;
    std::atomic<quint64> m_events = 0;
    std::atomic_int m_rate = 48000; // Opus's own rate, until the decoder's output is agreed
    // Streaming thread only. The jitter buffer and the depayloader can both announce one loss,
    // and the decoder then conceals it twice over the same stretch: stretches are counted once.
    qint64 m_outputEnd = -1;
    qint64 m_gapEnd = -1;
    bool m_inGap = false;
};

} // namespace ostrane
