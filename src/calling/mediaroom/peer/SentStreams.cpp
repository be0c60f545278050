#include "calling/mediaroom/peer/SentStreams.h"

#include "calling/mediaroom/peer/LocalMids.h"
#include "calling/mediaroom/peer/SpeechGainProbes.h"
#include "calling/mediaroom/peer/VoiceRate.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QByteArray>
#include <QRandomGenerator>

namespace ostrane {

namespace {

/// What a sent stream carries, as browsers and the room servers write it: Opus in two channels
/// with in-band error correction.
constexpr auto opusSendCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2,"
    "minptime=(string)10,useinbandfec=(string)1";
/// The audio-level header extension (RFC 6464), written by the payloader from the level that a
/// level element puts on each buffer. Its caps must be in the array form the payloader writes
/// (direction, URI, attributes), or webrtcbin refuses the stream. The level element tells no
/// voice activity, hence vad=off.
constexpr auto audioLevelExtension =
    ",extmap-1=(string)<\"\",\"urn:ietf:params:rtp-hdrext:ssrc-audio-level\",\"vad=off\">";
/// The media-id header extension, which offers name and the sender leaves out of its packets (a
/// sender may, RFC 8285): a=ssrc tells the bundled streams apart.
constexpr auto midExtension = ",extmap-4=(string)\"urn:ietf:params:rtp-hdrext:sdes:mid\"";

/// The sent stream's caps with its SSRC and the audio-level extension, and what else an offer
/// names of it.
GstCaps *sendCapsWith(quint32 ssrc, const char *more = "")
{
    const QByteArray text = opusSendCaps + (",ssrc=(uint)" + QByteArray::number(ssrc)) + audioLevelExtension + more;
    return gst_caps_from_string(text.constData());
}

} // namespace

SentStreams::~SentStreams()
{
    if (m_volume)
        gst_object_unref(m_volume);
    for (const Sender &sender : std::as_const(m_senders)) {
        if (sender.valve)
            gst_object_unref(sender.valve);
        if (sender.transceiver)
            gst_object_unref(sender.transceiver);
    }
}

std::optional<QString> SentStreams::add(GstElement *pipeline, GstElement *webrtc, const QString &capture,
                                        const QString &echoProbe, LocalMids &mids, QString &failure)
{
    // One voice at the app's rate in 16-bit samples, which the echo canceller shares with its
    // probe's copy of what is played, and which Opus takes as it is. The processing's own gain
    // control is off (its analog gain manager was 40 % of the processing's work): addSpeechGain.
    const QByteArray processing = echoProbe.isEmpty()
        ? QByteArray()
        : " ! webrtcdsp name=processing gain-control=false probe=\"" + echoProbe.toUtf8() + '"';
    const QByteArray description = capture.toUtf8()
        + " ! audioconvert ! audioresample ! capsfilter caps=\"audio/x-raw,format=S16LE,rate=" + voiceRate
        + ",channels=1\"" + processing
        + " ! volume name=send_volume"
          " ! level audio-level-meta=true post-messages=false ! valve name=send_valve"
          " ! ostraneopusenc ! rtpopuspay pt=111 ! capsfilter name=send_caps";
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        failure = QString::fromUtf8(error->message);
        g_error_free(error);
        return std::nullopt;
    }
    // Every stream has a media section of its own; a stopped one stays inactive (its valve
    // keeps dropping) beside the streams added after it.
    if (m_volume)
        gst_object_unref(m_volume);
    m_volume = gst_bin_get_by_name(GST_BIN(bin), "send_volume");
    if (GstElement *voiceProcessing = gst_bin_get_by_name(GST_BIN(bin), "processing")) {
        gst::addSpeechGain(voiceProcessing);
        gst_object_unref(voiceProcessing);
    }
    Sender sender;
    sender.valve = gst_bin_get_by_name(GST_BIN(bin), "send_valve");
    // A fixed ssrc in the caps makes webrtcbin write a=ssrc, which a receiver without the
    // media-id extension needs to tell the bundled streams apart.
    const quint32 ssrc = QRandomGenerator::global()->bounded(1u, 0xffffffffu);
    GstElement *filter = gst_bin_get_by_name(GST_BIN(bin), "send_caps");
    GstCaps *caps = sendCapsWith(ssrc);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(filter);
    gst_bin_add(GST_BIN(pipeline), bin);
    GstPad *sink = gst_element_request_pad_simple(webrtc, "sink_%u");
    GstPad *source = gst_element_get_static_pad(bin, "src");
    gst_pad_link(source, sink);
    gst_object_unref(source);

    QString trackId;
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstCaps *offered = sendCapsWith(ssrc, midExtension);
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences",
                     offered, nullptr);
        gst_caps_unref(offered);
        trackId = QString::fromUtf8(GST_OBJECT_NAME(transceiver));
        const QMutexLocker locker(&mids.lock);
        mids.sendTrack = trackId;
    }
    sender.trackId = trackId;
    sender.transceiver = transceiver;
    m_senders.append(sender);
    gst_object_unref(sink);
    gst_element_sync_state_with_parent(bin);
    return trackId;
}

void SentStreams::setMuted(bool muted)
{
    if (m_volume)
        g_object_set(m_volume, "mute", gboolean(muted), nullptr);
}

void SentStreams::setActive(const QString &trackId, bool active)
{
    for (Sender &sender : m_senders) {
        if (sender.trackId != trackId)
            continue;
        sender.stopped = !active;
        if (sender.valve)
            g_object_set(sender.valve, "drop", gboolean(!active), nullptr);
    }
}

QStringList SentStreams::stoppedMids() const
{
    QStringList mids;
    for (const Sender &sender : m_senders) {
        if (!sender.stopped || !sender.transceiver)
            continue;
        gchar *mid = nullptr;
        g_object_get(sender.transceiver, "mid", &mid, nullptr);
        if (mid)
            mids.append(QString::fromUtf8(mid));
        g_free(mid);
    }
    return mids;
}

} // namespace ostrane
