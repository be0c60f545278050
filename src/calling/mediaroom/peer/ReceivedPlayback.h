#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name
using GstPad = struct _GstPad; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

class ReceivedDecoders;
class WebRtcPeer;

/// What every received stream of a peer plays through, made at the first: the format, the echo
/// probe (so that the canceller hears all that is played, whichever stream it came in on), then
/// the playback chain. One stream plays straight into it; a live mixer goes in front of it once
/// a second stream comes, and mixes every stream from then on. Streams come on webrtcbin's
/// streaming threads; a chain that cannot be built is reported to the peer as `failed`.
class ReceivedPlayback
{
public:
    /// `chain` plays the sound (gst-launch syntax); with `echoProbe`, what is played passes an
    /// echo probe of that name, made at once: an echo canceller looks its probe up when its own
    /// chain starts.
    ReceivedPlayback(GstElement *pipeline, QPointer<WebRtcPeer> peer, QString chain, const QString &echoProbe,
                     ReceivedDecoders &decoders);
    ~ReceivedPlayback();
    ReceivedPlayback(const ReceivedPlayback &) = delete;
    ReceivedPlayback &operator=(const ReceivedPlayback &) = delete;

    /// The chain that decodes one received stream into the output, started; its first element.
    /// The decoder conceals what the jitter buffer reports lost.
    GstElement *makePlayback(quint32 ssrc);

private:
    GstElement *parseBin(const QByteArray &description) const;
    bool makeOutput();
    /// Plays a decoded stream: the first straight into the output (a mixer would wake for
    /// every block of it), a further one through the mixer.
    bool play(GstPad *decoded);
    /// A live mixer: the mix goes on at the clock's pace, a stream without packets (a section
    /// on hold) counting as silence, and it starts at the first packet's time. Blocks of 20 ms,
    /// the size of the received Opus frames.
    GstElement *makeMixer() const;
    /// Puts a mixer in front of the output and moves the stream that plays straight through
    /// onto it, between two of that stream's blocks. Waits until it is moved: a further stream
    /// may only go into a mixer that plays.
    bool insertMixer();

    GstElement *m_pipeline;
    QPointer<WebRtcPeer> m_peer;
    QString m_chain;
    ReceivedDecoders &m_decoders;
    GstElement *m_echoProbe = nullptr; // placed in the output at the first stream
    QMutex m_lock; // pads of two streams can come at once
    GstElement *m_output = nullptr;
    GstPad *m_direct = nullptr; // the decoded pad of the one stream that plays straight through
    GstElement *m_mixer = nullptr;
};

} // namespace ostrane
