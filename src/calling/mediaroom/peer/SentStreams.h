#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name
using GstWebRTCRTPTransceiver =
    struct _GstWebRTCRTPTransceiver; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

struct LocalMids;

/// The Opus streams a peer sends, each from a capture chain into a media section of its own:
/// a stream stopped stays inactive (its valve keeps dropping) beside the streams added after
/// it, and the one added last can be muted. Main thread.
class SentStreams
{
public:
    SentStreams() = default;
    ~SentStreams();
    SentStreams(const SentStreams &) = delete;
    SentStreams &operator=(const SentStreams &) = delete;

    /// Builds a stream from the capture chain (gst-launch syntax) into the pipeline, on a new
    /// sink of webrtcbin, with echo cancellation against the probe of that name when one is
    /// named; its track id (recorded as the sent track in `mids`), or none with the reason in
    /// `failure` when the chain cannot be built.
    std::optional<QString> add(GstElement *pipeline, GstElement *webrtc, const QString &capture,
                               const QString &echoProbe, LocalMids &mids, QString &failure);
    /// Silences the stream added last without stopping it.
    void setMuted(bool muted);
    void setActive(const QString &trackId, bool active);
    /// The media ids of the stopped streams' sections.
    QStringList stoppedMids() const;

private:
    /// A sent stream: its media section's transceiver, the valve that stops it, and whether
    /// it is stopped (its section is offered inactive from then on).
    struct Sender {
        QString trackId;
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        GstElement *valve = nullptr;
        bool stopped = false;
    };
    GstElement *m_volume = nullptr; // of the stream added last
    QList<Sender> m_senders;
};

} // namespace ostrane
