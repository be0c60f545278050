#include "calling/mediaroom/peer/WebRtcPeer.h"

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/peer/DecodeCounter.h"
#include "calling/mediaroom/peer/ReceiveShortcut.h"
#include "calling/mediaroom/peer/SdpCheck.h"
#include "calling/mediaroom/peer/SdpMedia.h"
#include "calling/mediaroom/peer/SpeechGain.h"

#define GST_USE_UNSTABLE_API
#include <agent.h>
#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcPeer, "ostrane.calling.peer")

namespace ostrane {

namespace {

/// How long received audio waits in the jitter buffer: enough for the jitter of a good network
/// path, short enough to keep the conversation's delay (and the echo canceller's) low.
constexpr guint jitterBufferMs = 60;

/// The rate that sound is captured, processed and played at inside the app: wideband voice, the
/// echo canceller's cheapest rate that keeps it (at 48 kHz it splits every block into three
/// bands). Opus codes it for the wire's 48 kHz clock and decodes straight to it, so sound is
/// resampled at most once, where it enters or leaves.
constexpr auto voiceRate = "16000";

/// What webrtcbin answers with for received Opus (an offer's own parameters come on top).
constexpr auto opusRtpCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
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

/// The microphone's gain (SpeechGain) around the voice processing, whose own gain control is
/// off: it hears each block as captured and sets the gain of each processed one. Both run on
/// the capture's streaming thread, the processed blocks of a captured one right after it.
void addSpeechGain(GstElement *processing)
{
    using Shared = std::shared_ptr<SpeechGain>;
    const auto gain = std::make_shared<SpeechGain>(QByteArrayView(voiceRate).toInt());
    const auto release = [](gpointer data) { delete static_cast<Shared *>(data); };
    const auto onCaptured = [](GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstMapInfo map;
        if (gst_buffer_map(gst_pad_probe_info_get_buffer(info), &map, GST_MAP_READ)) {
            (*static_cast<Shared *>(data))
                ->captured({reinterpret_cast<const std::int16_t *>(map.data), map.size / sizeof(std::int16_t)});
            gst_buffer_unmap(gst_pad_probe_info_get_buffer(info), &map);
        }
        return GST_PAD_PROBE_OK;
    };
    const auto onProcessed = [](GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstBuffer *buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
            (*static_cast<Shared *>(data))
                ->process({reinterpret_cast<std::int16_t *>(map.data), map.size / sizeof(std::int16_t)});
            gst_buffer_unmap(buffer, &map);
        }
        return GST_PAD_PROBE_OK;
    };
    GstPad *sink = gst_element_get_static_pad(processing, "sink");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, onCaptured, new Shared(gain), release);
    gst_object_unref(sink);
    GstPad *source = gst_element_get_static_pad(processing, "src");
    gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_BUFFER, onProcessed, new Shared(gain), release);
    gst_object_unref(source);
}

/// The media ids of the local description, by media-section index (a candidate carries its
/// own), and the track id of the sent stream.
struct LocalMids {
    QMutex lock;
    QStringList mids;
    QString sendTrack;
};

/// Runs f on the main thread with the peer, unless the peer is gone by then.
template<typename F>
void toMain(const QPointer<WebRtcPeer> &peer, F f)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [peer, f = std::move(f)]() mutable {
            if (peer)
                f(peer.data());
        },
        Qt::QueuedConnection);
}

/// What a promise callback needs: the element, held by a reference of its own, and the peer.
/// webrtcbin's task holds the promise while it runs, so the caller lets its own reference go
/// right after the call: a promise that webrtcbin drops unanswered when it stops then frees
/// this context and its reference to the element.
struct PromiseContext {
    GstElement *webrtc;
    QPointer<WebRtcPeer> peer;
    std::shared_ptr<LocalMids> mids;
    static GstPromise *promise(GstElement *webrtc, QPointer<WebRtcPeer> peer, std::shared_ptr<LocalMids> mids,
                               GstPromiseChangeFunc func)
    {
        auto *context = new PromiseContext{GST_ELEMENT(gst_object_ref(webrtc)), std::move(peer), std::move(mids)};
        return gst_promise_new_with_change_func(func, context, [](gpointer data) {
            auto *c = static_cast<PromiseContext *>(data);
            gst_object_unref(c->webrtc);
            delete c;
        });
    }
};

const GstStructure *repliedStructure(GstPromise *promise)
{
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return nullptr;
    return gst_promise_get_reply(promise);
}

/// Writes a=msid for each sent stream, which webrtcbin names at most in its a=ssrc lines, so
/// that peers which read only a=msid (browsers' engines) tie the stream to its track.
void addStreamIds(GstSDPMessage *sdp, LocalMids &local)
{
    QString sendTrack;
    {
        const QMutexLocker locker(&local.lock);
        sendTrack = local.sendTrack;
    }
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, m));
        if (gst_sdp_media_get_attribute_val(media, "msid"))
            continue;
        const bool sends =
            gst_sdp_media_get_attribute_val(media, "sendonly") || gst_sdp_media_get_attribute_val(media, "sendrecv");
        if (sends && g_str_equal(gst_sdp_media_get_media(media), "audio") && !sendTrack.isEmpty()
            && !gst_sdp_media_get_attribute_val(media, "ssrc")) {
            gst_sdp_media_add_attribute(media, "msid", (u"- "_qs + sendTrack).toUtf8().constData());
            continue;
        }
        for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
            const GstSDPAttribute *attribute = gst_sdp_media_get_attribute(media, a);
            const char *msid =
                attribute->value && g_str_equal(attribute->key, "ssrc") ? strstr(attribute->value, " msid:") : nullptr;
            if (msid) {
                gst_sdp_media_add_attribute(media, "msid", msid + 6);
                break;
            }
        }
    }
}

void recordMids(LocalMids &record, const GstSDPMessage *sdp)
{
    QStringList mids;
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m)
        mids.append(QString::fromUtf8(gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, m), "mid")));
    const QMutexLocker locker(&record.lock);
    record.mids = std::move(mids);
}

/// Gives each refused section of an answer the fingerprint of the others. webrtcbin refuses a
/// section as a copy of the offer's, with the remote side's fingerprint, and then refuses its own
/// description, whose fingerprints must all agree.
void alignRefusedFingerprints(GstSDPMessage *sdp)
{
    const char *own = nullptr;
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp) && !own; ++m) {
        const GstSDPMedia *media = gst_sdp_message_get_media(sdp, m);
        if (gst_sdp_media_get_port(media) != 0)
            own = gst_sdp_media_get_attribute_val(media, "fingerprint");
    }
    if (!own)
        return;
    const QByteArray fingerprint(own);
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, m));
        if (gst_sdp_media_get_port(media) != 0)
            continue;
        for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
            if (g_str_equal(gst_sdp_media_get_attribute(media, a)->key, "fingerprint")) {
                GstSDPAttribute attribute;
                gst_sdp_attribute_set(&attribute, "fingerprint", fingerprint.constData());
                gst_sdp_media_replace_attribute(media, a, &attribute);
            }
        }
    }
}

/// Sets the description as the local one and hands its text to the main thread.
void applyLocal(PromiseContext *context, GstPromise *promise, const char *type)
{
    const GstStructure *reply = repliedStructure(promise);
    GstWebRTCSessionDescription *description = nullptr;
    if (reply)
        gst_structure_get(reply, type, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    if (!description) {
        toMain(context->peer, [type = QString::fromLatin1(type)](WebRtcPeer *peer) {
            Q_EMIT peer->failed(u"webrtcbin made no "_qs + type);
        });
        return;
    }
    addStreamIds(description->sdp, *context->mids);
    if (description->type == GST_WEBRTC_SDP_TYPE_ANSWER)
        alignRefusedFingerprints(description->sdp);
    recordMids(*context->mids, description->sdp); // before gathering starts
    g_signal_emit_by_name(context->webrtc, "set-local-description", description, nullptr);
    gchar *text = gst_sdp_message_as_text(description->sdp);
    toMain(context->peer, [type = QString::fromLatin1(type), sdp = QString::fromUtf8(text)](WebRtcPeer *peer) {
        Q_EMIT peer->localDescriptionMade(type, sdp);
    });
    g_free(text);
    gst_webrtc_session_description_free(description);
}

WebRtcPeer::State fromIceState(GstWebRTCICEConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW:
        return WebRtcPeer::State::New;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
        return WebRtcPeer::State::Connecting;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
        return WebRtcPeer::State::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
        return WebRtcPeer::State::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
        return WebRtcPeer::State::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
        return WebRtcPeer::State::Closed;
    }
    return WebRtcPeer::State::New;
}

} // namespace

struct WebRtcPeer::Native {
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
    /// A sent stream: its media section's transceiver, the valve that stops it, and whether
    /// it is stopped (its section is offered inactive from then on).
    struct Sender {
        QString trackId;
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        GstElement *valve = nullptr;
        bool stopped = false;
    };
    GstElement *sendVolume = nullptr; // of the stream added last
    QList<Sender> senders;
    QPointer<WebRtcPeer> peer;
    std::shared_ptr<LocalMids> mids = std::make_shared<LocalMids>();
    QString playback;
    GstElement *echoProbe = nullptr; // made at once, placed in the output at the first stream
    QMutex playbackLock;
    /// What every received stream plays through, made at the first: the format, the echo probe
    /// (so that the canceller hears all that is played, whichever stream it came in on), then
    /// the playback. One stream plays straight into it; a live mixer goes in front of it once a
    /// second stream comes, and mixes every stream from then on.
    GstElement *output = nullptr;
    GstPad *direct = nullptr; // the decoded pad of the one stream that plays straight through
    GstElement *mixer = nullptr;
    QHash<QString, GstWebRTCDataChannel *> channels; // main thread only
    /// Channels the remote side opened, each with a reference and our handlers, from the moment
    /// webrtcbin announces them until the main thread takes them into channels: the peer's end
    /// releases these too, so no handler outlives this object and no reference outlives the peer.
    QMutex announcedLock;
    QList<GstWebRTCDataChannel *> announced;
    /// An SCTP association that comes with a later offer, on a running call, starts on the
    /// thread that sets its second port: it sends its first packet, and only then marks itself
    /// connecting. The far side's answer, already on its way if the far side started first,
    /// can come in between, find it not yet connecting and be lost; the association then never
    /// opens, and data sent to it fails an assertion in the SCTP decoder (GStreamer 1.22).
    /// Received SCTP packets wait while a port is set.
    QMutex sctpStartLock;
    QWaitCondition sctpStarted;
    int sctpPortsSetting = 0;
    Qt::HANDLE sctpStarter = nullptr;
    QMutex awaitingLock;
    QSet<QString> awaitingMedia; // mids of sections made active again, until their media flows
    std::atomic_int awaitingCount = 0;
    bool readsLevelIndication = false;
    std::atomic_int levelExtensionId = 0; // of received streams; 0: not negotiated
    std::atomic_int levelIndication = -1;
    QMutex decodersLock;
    QHash<quint32, std::shared_ptr<DecodeCounter>> decoders; // by the received stream's SSRC

    /// What the probe on a received stream's pad knows of it.
    struct StreamWatch {
        Native *self;
        QString mid;
        quint32 ssrc;
    };

    static void onIceCandidate(GstElement *, guint mline, const gchar *candidate, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        QString mid;
        {
            const QMutexLocker locker(&self->mids->lock);
            mid = self->mids->mids.value(qsizetype(mline));
        }
        toMain(self->peer, [mline, mid, text = QString::fromUtf8(candidate)](WebRtcPeer *peer) {
            Q_EMIT peer->localCandidate(int(mline), mid, text);
        });
    }

    static void onIceState(GstElement *webrtc, GParamSpec *, gpointer data)
    {
        GstWebRTCICEConnectionState state;
        g_object_get(webrtc, "ice-connection-state", &state, nullptr);
        toMain(static_cast<Native *>(data)->peer, [state](WebRtcPeer *peer) { peer->setState(fromIceState(state)); });
    }

    static void onPadAdded(GstElement *, GstPad *pad, gpointer data)
    {
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        auto *self = static_cast<Native *>(data);
        guint ssrc = 0;
        if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
            gst_structure_get_uint(gst_caps_get_structure(caps, 0), "ssrc", &ssrc);
            gst_caps_unref(caps);
        }
        // Linking here, on the streaming thread, is how a dynamic pad must be handled.
        GstElement *chain = self->makePlayback(ssrc);
        if (!chain)
            return;
        GstPad *sink = gst_element_get_static_pad(chain, "sink");
        gst_pad_link(pad, sink);
        gst_object_unref(sink);

        QString mid;
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_object_get(pad, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            gchar *text = nullptr;
            g_object_get(transceiver, "mid", &text, nullptr);
            mid = QString::fromUtf8(text);
            g_free(text);
            gst_object_unref(transceiver);
        }
        self->mediaFlows(mid);
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onRemoteBuffer, new StreamWatch{self, mid, ssrc},
                          [](gpointer watch) { delete static_cast<StreamWatch *>(watch); });
        toMain(self->peer, [mid, ssrc](WebRtcPeer *peer) { Q_EMIT peer->remoteAudio(mid, ssrc); });
    }

    /// A received stream's packet: the first one after its section came back announces it.
    static GstPadProbeReturn onRemoteBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        const auto *watch = static_cast<const StreamWatch *>(data);
        if (watch->self->readsLevelIndication)
            watch->self->readLevelIndication(GST_PAD_PROBE_INFO_BUFFER(info));
        if (watch->self->awaitingCount.load() > 0 && watch->self->mediaFlows(watch->mid)) {
            toMain(watch->self->peer,
                   [mid = watch->mid, ssrc = watch->ssrc](WebRtcPeer *peer) { Q_EMIT peer->remoteAudio(mid, ssrc); });
        }
        return GST_PAD_PROBE_OK;
    }

    void readLevelIndication(GstBuffer *buffer)
    {
        const int id = levelExtensionId.load();
        GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
        if (id <= 0 || !buffer || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
            return;
        gpointer level = nullptr;
        guint size = 0;
        if (gst_rtp_buffer_get_extension_onebyte_header(&rtp, guint8(id), 0, &level, &size) && size >= 1)
            levelIndication = *static_cast<const guint8 *>(level) & 0x7f; // the top bit tells voice
        gst_rtp_buffer_unmap(&rtp);
    }

    void awaitMedia(const QString &mid)
    {
        const QMutexLocker locker(&awaitingLock);
        if (!awaitingMedia.contains(mid)) {
            awaitingMedia.insert(mid);
            ++awaitingCount;
        }
    }

    /// Media of the section flows: true when it was awaited.
    bool mediaFlows(const QString &mid)
    {
        const QMutexLocker locker(&awaitingLock);
        if (!awaitingMedia.remove(mid))
            return false;
        --awaitingCount;
        return true;
    }

    GstElement *parseBin(const QByteArray &description) const
    {
        GError *error = nullptr;
        GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        if (!bin) {
            toMain(peer, [message = QString::fromUtf8(error->message)](WebRtcPeer *p) { Q_EMIT p->failed(message); });
            g_error_free(error);
            return nullptr;
        }
        gst_bin_add(GST_BIN(pipeline), bin);
        return bin;
    }

    /// Counts what the decoder of a new receive chain puts out, filed under the stream's SSRC.
    void countDecoding(GstElement *decodeBin, quint32 ssrc)
    {
        GstElement *decoder = gst_bin_get_by_name(GST_BIN(decodeBin), "decoder");
        if (!decoder)
            return;
        auto counter = std::make_shared<DecodeCounter>();
        DecodeCounter::watch(decoder, counter);
        gst_object_unref(decoder);
        const QMutexLocker locker(&decodersLock);
        decoders.insert(ssrc, counter);
    }

    /// Adds the decoders' figures to the received streams' entries of a statistics reading.
    void addDecoding(QVariantMap &entries)
    {
        const QMutexLocker locker(&decodersLock);
        for (QVariant &value : entries) {
            QVariantMap entry = value.toMap();
            if (entry.value(u"type"_qs).toString() != u"inbound-rtp"_qs)
                continue;
            const auto counter = decoders.constFind(entry.value(u"ssrc"_qs).toUInt());
            if (counter == decoders.cend())
                continue;
            entry.insert((*counter)->figures());
            value = entry;
        }
    }

    /// The chain that decodes one received stream into the output, started; its first element.
    /// The decoder conceals what the jitter buffer reports lost.
    GstElement *makePlayback(quint32 ssrc)
    {
        const QMutexLocker locker(&playbackLock); // pads of two streams can come at once
        if (!output && !makeOutput())
            return nullptr;
        GstElement *decoding = parseBin("rtpopusdepay ! ostraneopusdec name=decoder");
        if (!decoding)
            return nullptr;
        countDecoding(decoding, ssrc);
        GstPad *decoded = gst_element_get_static_pad(decoding, "src");
        const bool playing = play(decoded);
        gst_object_unref(decoded);
        if (!playing) {
            gst_bin_remove(GST_BIN(pipeline), decoding);
            return nullptr;
        }
        gst_element_sync_state_with_parent(decoding);
        return decoding;
    }

    bool makeOutput()
    {
        // The probe sees what is played at the echo canceller's rate; the far side of a call
        // is one voice.
        GstElement *format =
            parseBin(QByteArray("capsfilter caps=\"audio/x-raw,format=S16LE,rate=") + voiceRate + ",channels=1\"");
        GstElement *played = parseBin("audioconvert ! audioresample ! " + playback.toUtf8());
        if (!format || !played)
            return false;
        if (echoProbe) {
            gst_bin_add(GST_BIN(pipeline), echoProbe);
            gst_element_link_many(format, echoProbe, played, nullptr);
            gst_element_sync_state_with_parent(echoProbe);
        } else {
            gst_element_link(format, played);
        }
        gst_element_sync_state_with_parent(played);
        gst_element_sync_state_with_parent(format);
        output = GST_ELEMENT(gst_object_ref(format));
        return true;
    }

    /// Plays a decoded stream: the first straight into the output (a mixer would wake for
    /// every block of it), a further one through the mixer.
    bool play(GstPad *decoded)
    {
        if (!mixer && !direct) {
            GstPad *sink = gst_element_get_static_pad(output, "sink");
            const bool linked = gst_pad_link(decoded, sink) == GST_PAD_LINK_OK;
            gst_object_unref(sink);
            if (linked)
                direct = GST_PAD(gst_object_ref(decoded));
            return linked;
        }
        if (!mixer && !insertMixer())
            return false;
        GstPad *input = mixerInput(mixer);
        const bool linked = gst_pad_link(decoded, input) == GST_PAD_LINK_OK;
        gst_object_unref(input);
        return linked;
    }

    /// A live mixer: the mix goes on at the clock's pace, a stream without packets (a section
    /// on hold) counting as silence, and it starts at the first packet's time. Blocks of 20 ms,
    /// the size of the received Opus frames.
    GstElement *makeMixer() const
    {
        GstElement *made = gst_element_factory_make("audiomixer", nullptr);
        if (!made)
            return nullptr;
        gst_object_ref_sink(made); // held for its inputs; the pipeline takes a reference of its own
        gst_util_set_object_arg(G_OBJECT(made), "start-time-selection", "first");
        gst_util_set_object_arg(G_OBJECT(made), "output-buffer-duration-fraction", "1/50");
        g_object_set(made, "ignore-inactive-pads", TRUE, nullptr);
        gst_bin_add(GST_BIN(pipeline), made);
        return made;
    }

    /// A new input of a mixer.
    static GstPad *mixerInput(GstElement *mixer)
    {
        GstPad *input = gst_element_request_pad_simple(mixer, "sink_%u");
        // A stream that ends must not end the mix, which later streams still play through.
        gst_pad_add_probe(
            input, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
            [](GstPad *, GstPadProbeInfo *info, gpointer) {
                return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS ? GST_PAD_PROBE_DROP
                                                                                       : GST_PAD_PROBE_OK;
            },
            nullptr, nullptr);
        return input;
    }

    /// The move of the stream that plays straight through onto a mixer in front of the output.
    struct MixerInsertion {
        GstElement *mixer;
        GstElement *output;
        QMutex lock;
        QWaitCondition moved;
        bool done = false;
        bool abandoned = false;
    };

    /// Puts a mixer in front of the output and moves the stream that plays straight through
    /// onto it, between two of that stream's blocks. Waits until it is moved: a further stream
    /// may only go into a mixer that plays.
    bool insertMixer()
    {
        GstElement *made = makeMixer();
        if (!made)
            return false;
        auto insertion = std::make_shared<MixerInsertion>();
        insertion->mixer = made;
        insertion->output = output;
        gst_pad_add_probe(direct, GST_PAD_PROBE_TYPE_IDLE, onDirectIdle, new std::shared_ptr<MixerInsertion>(insertion),
                          [](gpointer data) { delete static_cast<std::shared_ptr<MixerInsertion> *>(data); });
        {
            // The stream's thread is between blocks within one block's time (its sink waits
            // for the clock at most that long); much longer means it has stopped.
            QMutexLocker locker(&insertion->lock);
            if (!insertion->done)
                insertion->moved.wait(&insertion->lock, QDeadlineTimer(2000));
            if (!insertion->done) {
                insertion->abandoned = true;
                locker.unlock();
                qCWarning(lcPeer) << "a further received stream could not join the playback";
                gst_bin_remove(GST_BIN(pipeline), made);
                gst_object_unref(made);
                return false;
            }
        }
        gst_object_unref(std::exchange(direct, nullptr));
        mixer = made;
        return true;
    }

    static GstPadProbeReturn onDirectIdle(GstPad *pad, GstPadProbeInfo *, gpointer data)
    {
        MixerInsertion &insertion = **static_cast<std::shared_ptr<MixerInsertion> *>(data);
        const QMutexLocker locker(&insertion.lock);
        if (insertion.abandoned)
            return GST_PAD_PROBE_REMOVE;
        GstPad *sink = gst_element_get_static_pad(insertion.output, "sink");
        GstPad *mixed = gst_element_get_static_pad(insertion.mixer, "src");
        gst_pad_unlink(pad, sink);
        gst_pad_link(mixed, sink);
        GstPad *input = mixerInput(insertion.mixer);
        gst_pad_link(pad, input);
        gst_object_unref(input);
        gst_object_unref(mixed);
        gst_object_unref(sink);
        gst_element_sync_state_with_parent(insertion.mixer);
        insertion.done = true;
        insertion.moved.wakeAll();
        return GST_PAD_PROBE_REMOVE;
    }

    static void onMessageData(GstWebRTCDataChannel *channel, GBytes *bytes, gpointer data)
    {
        gchar *label = nullptr;
        g_object_get(channel, "label", &label, nullptr);
        gsize size = 0;
        const auto *raw = static_cast<const char *>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
        toMain(static_cast<Native *>(data)->peer,
               [label = QString::fromUtf8(label), payload = QByteArray(raw, qsizetype(size))](WebRtcPeer *peer) {
                   Q_EMIT peer->dataReceived(label, payload);
               });
        g_free(label);
    }

    static void onChannelState(GstWebRTCDataChannel *channel, GParamSpec *, gpointer data)
    {
        GstWebRTCDataChannelState state;
        gchar *label = nullptr;
        g_object_get(channel, "ready-state", &state, "label", &label, nullptr);
        if (state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
            toMain(static_cast<Native *>(data)->peer,
                   [label = QString::fromUtf8(label)](WebRtcPeer *peer) { Q_EMIT peer->channelOpened(label); });
        }
        g_free(label);
    }

    static void watch(GstWebRTCDataChannel *channel, Native *native)
    {
        g_signal_connect(channel, "on-message-data", G_CALLBACK(onMessageData), native);
        g_signal_connect(channel, "notify::ready-state", G_CALLBACK(onChannelState), native);
    }

    static void onDataChannel(GstElement *, GstWebRTCDataChannel *channel, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        watch(channel, self);
        gchar *label = nullptr;
        g_object_get(channel, "label", &label, nullptr);
        {
            const QMutexLocker locker(&self->announcedLock);
            self->announced.append(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel)));
        }
        toMain(self->peer, [channel, label = QString::fromUtf8(label)](WebRtcPeer *peer) {
            peer->d->adoptAnnounced(channel, label);
        });
        g_free(label);
    }

    /// Main thread: keeps an announced channel under its label, unless one of that label is
    /// kept already.
    void adoptAnnounced(GstWebRTCDataChannel *channel, const QString &label)
    {
        {
            const QMutexLocker locker(&announcedLock);
            if (!announced.removeOne(channel))
                return;
        }
        if (!channels.contains(label)) {
            channels.insert(label, channel);
            return;
        }
        release(channel);
    }

    void release(GstWebRTCDataChannel *channel)
    {
        g_signal_handlers_disconnect_by_data(channel, this);
        gst_object_unref(channel);
    }

    /// Stops the bins that bring received packets into webrtcbin (ICE source, queue, DTLS
    /// decoder) and joins their threads. The pipeline's own stop goes from the sinks to the
    /// sources, so packets would still reach the SCTP decoder while it removes its stream pads,
    /// and its pad for a new stream can then be freed under it (GStreamer 1.22).
    static void stopReceiving(GstElement *pipeline)
    {
        QList<GstElement *> receivers;
        GstIterator *children = gst_bin_iterate_recurse(GST_BIN(pipeline));
        GValue item = G_VALUE_INIT;
        bool done = false;
        while (!done) {
            switch (gst_iterator_next(children, &item)) {
            case GST_ITERATOR_OK: {
                auto *element = GST_ELEMENT(g_value_get_object(&item));
                if (g_str_equal(G_OBJECT_TYPE_NAME(element), "TransportReceiveBin"))
                    receivers.append(GST_ELEMENT(gst_object_ref(element)));
                g_value_reset(&item);
                break;
            }
            case GST_ITERATOR_RESYNC:
                for (GstElement *element : std::exchange(receivers, {}))
                    gst_object_unref(element);
                gst_iterator_resync(children);
                break;
            default:
                done = true;
                break;
            }
        }
        g_value_unset(&item);
        gst_iterator_free(children);
        for (GstElement *receiver : std::as_const(receivers)) {
            gst_element_set_state(receiver, GST_STATE_NULL);
            gst_object_unref(receiver);
        }
    }

    static void onNewTransceiver(GstElement *, GstWebRTCRTPTransceiver *transceiver, gpointer)
    {
        // Without codec preferences webrtcbin answers only the offer's first codec.
        GstCaps *caps = gst_caps_from_string(opusRtpCaps);
        g_object_set(transceiver, "codec-preferences", caps, nullptr);
        gst_caps_unref(caps);
    }

    /// webrtcbin holds every stream it sends until the clock reaches each packet's time, which
    /// paces a source that hands out faster than real time. The microphone is paced by its
    /// capture, and its packets carry the capture's times, which run up to a block ahead of the
    /// clock: held, each would wait up to 20 ms, and its thread would sleep and wake again.
    /// A transport's received packets go past its receive queue while it passes (ReceiveShortcut).
    /// The SCTP elements are watched as told at `sctpStartLock`.
    static void onWebRtcElementAdded(GstBin *, GstElement *element, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        const GstElementFactory *factory = gst_element_get_factory(element);
        const char *name = factory ? GST_OBJECT_NAME(factory) : "";
        if (g_strcmp0(name, "clocksync") == 0) {
            g_object_set(element, "sync", FALSE, nullptr);
        } else if (g_str_equal(G_OBJECT_TYPE_NAME(element), "TransportReceiveBin")) {
            gst::shortenReceivePath(element);
        } else if (g_strcmp0(name, "sctpenc") == 0) {
            watchSctpPort(element, "notify::remote-sctp-port", self);
        } else if (g_strcmp0(name, "sctpdec") == 0) {
            watchSctpPort(element, "notify::local-sctp-port", self);
            GstPad *sink = gst_element_get_static_pad(element, "sink");
            gst_pad_add_probe(sink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                              holdWhileSctpStarts, self, nullptr);
            gst_object_unref(sink);
        }
    }

    /// Our handlers of a port's change run before the association's own binding of that port
    /// (made when the element starts, later), which may start the association, and after it.
    static void watchSctpPort(GstElement *element, const char *portChange, Native *self)
    {
        g_signal_connect(element, portChange, G_CALLBACK(onSctpPortSetting), self);
        g_signal_connect_after(element, portChange, G_CALLBACK(onSctpPortSet), self);
    }

    static void onSctpPortSetting(GObject *, GParamSpec *, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        const QMutexLocker locker(&self->sctpStartLock);
        ++self->sctpPortsSetting;
        self->sctpStarter = QThread::currentThreadId();
    }

    static void onSctpPortSet(GObject *, GParamSpec *, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        const QMutexLocker locker(&self->sctpStartLock);
        if (--self->sctpPortsSetting == 0) {
            self->sctpStarter = nullptr;
            self->sctpStarted.wakeAll();
        }
    }

    static GstPadProbeReturn holdWhileSctpStarts(GstPad *, GstPadProbeInfo *, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        QMutexLocker locker(&self->sctpStartLock);
        while (self->sctpPortsSetting > 0 && self->sctpStarter != QThread::currentThreadId())
            self->sctpStarted.wait(&self->sctpStartLock);
        return GST_PAD_PROBE_OK;
    }

    static GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<Native *>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            qCWarning(lcPeer) << "pipeline error:" << error->message;
            toMain(self->peer,
                   [text = QString::fromUtf8(error->message)](WebRtcPeer *peer) { Q_EMIT peer->pipelineFailed(text); });
            g_error_free(error);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
            // The speaker's delay changed once the server settled its buffer: the pipeline takes
            // the new figure, or it goes on playing everything as late as the first one said.
            toMain(self->peer, [](WebRtcPeer *peer) { peer->recalculateLatency(); });
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
            const GstStructure *s = gst_message_get_structure(message);
            if (gst_structure_has_name(s, "level")) {
                // The level element still reports in the old value-array type.
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                const GValue *rms = gst_structure_get_value(s, "rms");
                if (rms && G_VALUE_TYPE(rms) == g_value_array_get_type()) {
                    auto *array = static_cast<GValueArray *>(g_value_get_boxed(rms));
                    if (array && array->n_values > 0) {
                        const double db = g_value_get_double(g_value_array_get_nth(array, 0));
                        toMain(self->peer, [db](WebRtcPeer *peer) { Q_EMIT peer->levelMeasured(db); });
                    }
                }
                G_GNUC_END_IGNORE_DEPRECATIONS
            }
        }
        // A handler that drops a message owns it. Each message holds its source element, so one
        // left unfreed keeps the pipeline, webrtcbin and their ICE and SCTP threads alive after
        // this peer ends, up to the process's exit.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
};

void WebRtcPeer::recalculateLatency()
{
    if (d->pipeline)
        gst_bin_recalculate_latency(GST_BIN(d->pipeline));
}

WebRtcPeer::WebRtcPeer(Options options, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Native>())
{
    gst::ensureInitialised();
    d->peer = this;
    d->playback = options.playback;
    d->readsLevelIndication = options.readLevelIndication;
    m_declineData = options.declineData;
    connect(this, &WebRtcPeer::localDescriptionMade, this, &WebRtcPeer::publishLocal);
    d->pipeline = gst_pipeline_new(nullptr);
    gst::shareRunningTime(d->pipeline);
    if (!options.echoProbe.isEmpty()) {
        // Made now: an echo canceller looks its probe up when its own chain starts.
        d->echoProbe = gst_element_factory_make("webrtcechoprobe", options.echoProbe.toUtf8().constData());
        if (d->echoProbe)
            gst_object_ref_sink(d->echoProbe);
    }
    d->webrtc = gst_element_factory_make("webrtcbin", nullptr);
    Q_ASSERT(d->webrtc);
    g_object_set(d->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", jitterBufferMs, nullptr);
    if (options.relayOnly)
        g_object_set(d->webrtc, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);
    if (!options.stunServers.isEmpty())
        g_object_set(d->webrtc, "stun-server", options.stunServers.first().toUtf8().constData(), nullptr);
    for (const QString &turn : std::as_const(options.turnServers)) {
        gboolean added = FALSE;
        g_signal_emit_by_name(d->webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        if (!added)
            qCWarning(lcPeer) << "a relay server address was refused";
    }
    gst_bin_add(GST_BIN(d->pipeline), d->webrtc);

    GstWebRTCICE *ice = nullptr;
    g_object_get(d->webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        g_object_set(ice, "ice-tcp", FALSE, nullptr);
        NiceAgent *agent = nullptr;
        g_object_get(ice, "agent", &agent, nullptr);
        if (agent) {
            // No port mappings asked of the router: the media servers are reached outwards, and
            // the discovery would go on searching for the whole call.
            g_object_set(agent, "upnp", FALSE, nullptr);
            if (options.loopbackCandidates) {
                NiceAddress address;
                nice_address_init(&address);
                nice_address_set_from_string(&address, "127.0.0.1");
                nice_agent_add_local_address(agent, &address);
            }
            g_object_unref(agent);
        }
        gst_object_unref(ice);
    }

    g_signal_connect(d->webrtc, "on-ice-candidate", G_CALLBACK(Native::onIceCandidate), d.get());
    g_signal_connect(d->webrtc, "notify::ice-connection-state", G_CALLBACK(Native::onIceState), d.get());
    g_signal_connect(d->webrtc, "pad-added", G_CALLBACK(Native::onPadAdded), d.get());
    g_signal_connect(d->webrtc, "on-data-channel", G_CALLBACK(Native::onDataChannel), d.get());
    g_signal_connect(d->webrtc, "on-new-transceiver", G_CALLBACK(Native::onNewTransceiver), d.get());
    g_signal_connect(d->webrtc, "element-added", G_CALLBACK(Native::onWebRtcElementAdded), d.get());
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(d->pipeline));
    gst_bus_set_sync_handler(bus, Native::onBusMessage, d.get(), nullptr);
    gst_object_unref(bus);
    gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
}

WebRtcPeer::~WebRtcPeer()
{
    // Stopping joins the streaming threads, so no callback runs once the handlers are gone.
    // What receives stops first, so that nothing reaches the elements behind it while they stop.
    Native::stopReceiving(d->pipeline);
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    g_signal_handlers_disconnect_by_data(d->webrtc, d.get());
    for (GstWebRTCDataChannel *channel : std::as_const(d->channels))
        d->release(channel);
    for (GstWebRTCDataChannel *channel : std::exchange(d->announced, {}))
        d->release(channel);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(d->pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    if (d->sendVolume)
        gst_object_unref(d->sendVolume);
    for (const Native::Sender &sender : std::as_const(d->senders)) {
        if (sender.valve)
            gst_object_unref(sender.valve);
        if (sender.transceiver)
            gst_object_unref(sender.transceiver);
    }
    if (d->echoProbe)
        gst_object_unref(d->echoProbe);
    if (d->direct)
        gst_object_unref(d->direct);
    if (d->output)
        gst_object_unref(d->output);
    if (d->mixer)
        gst_object_unref(d->mixer);
    gst_object_unref(d->pipeline);
}

void WebRtcPeer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

QString WebRtcPeer::addAudioSource(const QString &capture, const QString &echoProbe)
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
        const QString message = QString::fromUtf8(error->message);
        g_error_free(error);
        Q_EMIT failed(message);
        return {};
    }
    // Every stream has a media section of its own; a stopped one stays inactive (its valve
    // keeps dropping) beside the streams added after it.
    if (d->sendVolume)
        gst_object_unref(d->sendVolume);
    d->sendVolume = gst_bin_get_by_name(GST_BIN(bin), "send_volume");
    if (GstElement *voiceProcessing = gst_bin_get_by_name(GST_BIN(bin), "processing")) {
        addSpeechGain(voiceProcessing);
        gst_object_unref(voiceProcessing);
    }
    Native::Sender sender;
    sender.valve = gst_bin_get_by_name(GST_BIN(bin), "send_valve");
    // A fixed ssrc in the caps makes webrtcbin write a=ssrc, which a receiver without the
    // media-id extension needs to tell the bundled streams apart.
    const quint32 ssrc = QRandomGenerator::global()->bounded(1u, 0xffffffffu);
    GstElement *filter = gst_bin_get_by_name(GST_BIN(bin), "send_caps");
    GstCaps *caps = sendCapsWith(ssrc);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(filter);
    gst_bin_add(GST_BIN(d->pipeline), bin);
    GstPad *sink = gst_element_request_pad_simple(d->webrtc, "sink_%u");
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
        const QMutexLocker locker(&d->mids->lock);
        d->mids->sendTrack = trackId;
    }
    sender.trackId = trackId;
    sender.transceiver = transceiver;
    d->senders.append(sender);
    gst_object_unref(sink);
    gst_element_sync_state_with_parent(bin);
    return trackId;
}

void WebRtcPeer::setSendMuted(bool muted)
{
    if (d->sendVolume)
        g_object_set(d->sendVolume, "mute", gboolean(muted), nullptr);
}

void WebRtcPeer::setSendActive(const QString &trackId, bool active)
{
    for (Native::Sender &sender : d->senders) {
        if (sender.trackId != trackId)
            continue;
        sender.stopped = !active;
        if (sender.valve)
            g_object_set(sender.valve, "drop", gboolean(!active), nullptr);
    }
}

void WebRtcPeer::publishLocal(const QString &type, const QString &sdp)
{
    // The directions webrtcbin could not take are shown on the wire.
    QHash<QString, QString> shown;
    if (type == u"answer"_qs) {
        for (auto it = m_remoteDirection.cbegin(); it != m_remoteDirection.cend(); ++it) {
            if (it.value() == u"inactive"_qs)
                shown.insert(it.key(), it.value());
        }
    } else {
        for (const Native::Sender &sender : std::as_const(d->senders)) {
            if (!sender.stopped || !sender.transceiver)
                continue;
            gchar *mid = nullptr;
            g_object_get(sender.transceiver, "mid", &mid, nullptr);
            if (mid)
                shown.insert(QString::fromUtf8(mid), u"inactive"_qs);
            g_free(mid);
        }
    }
    m_localSdp = SdpMedia::withDirections(sdp, shown);
    if (type == u"answer"_qs)
        m_localSdp = SdpMedia::withSectionsRefused(m_localSdp, m_declined);
    Q_EMIT localDescription(type, m_localSdp);
}

void WebRtcPeer::createDataChannel(const QString &label, bool ordered, int maxRetransmits)
{
    GstStructure *options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(ordered), nullptr);
    if (maxRetransmits >= 0)
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, maxRetransmits, nullptr);
    GstWebRTCDataChannel *channel = nullptr;
    g_signal_emit_by_name(d->webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    gst_structure_free(options);
    if (!channel) {
        Q_EMIT failed(u"no data channel "_qs + label);
        return;
    }
    Native::watch(channel, d.get());
    if (GstWebRTCDataChannel *old = d->channels.take(label))
        d->release(old);
    d->channels.insert(label, channel);
}

bool WebRtcPeer::isChannelOpen(const QString &label) const
{
    GstWebRTCDataChannel *channel = d->channels.value(label);
    if (!channel)
        return false;
    GstWebRTCDataChannelState state;
    g_object_get(channel, "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

bool WebRtcPeer::sendData(const QString &label, const QByteArray &data)
{
    // Sending before the channel is open crashes webrtcbin 1.22.
    if (!isChannelOpen(label))
        return false;
    GstWebRTCDataChannel *channel = d->channels.value(label);
    GBytes *bytes = g_bytes_new(data.constData(), gsize(data.size()));
    GError *error = nullptr;
    const bool sent = gst_webrtc_data_channel_send_data_full(channel, bytes, &error);
    g_bytes_unref(bytes);
    if (error) {
        qCWarning(lcPeer) << "data channel send failed:" << error->message;
        g_error_free(error);
    }
    return sent;
}

void WebRtcPeer::createOffer()
{
    GstPromise *promise = PromiseContext::promise(d->webrtc, this, d->mids, [](GstPromise *p, gpointer data) {
        applyLocal(static_cast<PromiseContext *>(data), p, "offer");
    });
    g_signal_emit_by_name(d->webrtc, "create-offer", nullptr, promise);
    gst_promise_unref(promise);
}

bool WebRtcPeer::setRemoteDescription(const QString &type, const QString &sdp, QString *refusal)
{
    std::optional<QString> problem = SdpCheck::refusal(type, sdp, m_localSdp);
    GstSDPMessage *message = nullptr;
    if (!problem && gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK)
        problem = u"an unreadable session description"_qs;
    if (problem) {
        qCWarning(lcPeer) << "remote description refused:" << *problem;
        if (message)
            gst_sdp_message_free(message);
        if (refusal)
            *refusal = *problem;
        return false;
    }
    const bool offer = type == u"offer"_qs;
    const QString taken = offer ? declineData(sdp) : sdp;
    if (taken != sdp) {
        gst_sdp_message_free(message);
        message = nullptr;
        gst_sdp_message_new_from_text(taken.toUtf8().constData(), &message);
    }
    // webrtcbin keeps each section's first direction; a section made active again is announced
    // once its media flows.
    QHash<QString, QString> held;
    for (const SdpMedia &media : SdpMedia::parse(sdp)) {
        const QString before = m_remoteDirection.value(media.mid);
        m_remoteDirection.insert(media.mid, media.direction);
        const auto first = m_heldDirection.constFind(media.mid);
        if (first == m_heldDirection.cend())
            m_heldDirection.insert(media.mid, media.direction);
        else if (*first != media.direction)
            held.insert(media.mid, *first);
        if (before == u"inactive"_qs && media.direction != u"inactive"_qs)
            d->awaitMedia(media.mid);
        if (media.kind == u"audio"_qs && media.audioLevelId > 0)
            d->levelExtensionId = media.audioLevelId;
    }
    if (!held.isEmpty()) {
        gst_sdp_message_free(message);
        message = nullptr;
        gst_sdp_message_new_from_text(SdpMedia::withDirections(taken, held).toUtf8().constData(), &message);
    }
    GstWebRTCSessionDescription *description =
        gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    GstPromise *promise = nullptr;
    if (offer) {
        // Answer once the offer is set; promise callbacks never wait on another promise.
        promise = PromiseContext::promise(d->webrtc, this, d->mids, [](GstPromise *p, gpointer data) {
            auto *context = static_cast<PromiseContext *>(data);
            if (gst_promise_wait(p) == GST_PROMISE_RESULT_REPLIED) {
                GstPromise *answer = PromiseContext::promise(
                    context->webrtc, context->peer, context->mids,
                    [](GstPromise *a, gpointer c) { applyLocal(static_cast<PromiseContext *>(c), a, "answer"); });
                g_signal_emit_by_name(context->webrtc, "create-answer", nullptr, answer);
                gst_promise_unref(answer);
            }
        });
    }
    g_signal_emit_by_name(d->webrtc, "set-remote-description", description, promise);
    if (promise)
        gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
    return true;
}

QString WebRtcPeer::declineData(const QString &offer)
{
    if (!m_declineData)
        return offer;
    const QList<SdpMedia> sections = SdpMedia::parse(offer);
    QSet<QString> declined;
    for (const SdpMedia &media : sections) {
        // A section webrtcbin took stays taken, one refused stays refused.
        const bool known = m_heldDirection.contains(media.mid);
        if (media.kind == u"application"_qs && (m_declined.contains(media.mid) || !known))
            declined.insert(media.mid);
    }
    if (declined.size() == sections.size())
        declined.clear(); // nothing else to connect with (sections stay, so it is the first offer)
    m_declined.insert(SdpMedia::mediaLines(offer, declined));
    m_declinedIndexes.clear();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (m_declined.contains(sections[i].mid))
            m_declinedIndexes.insert(int(i));
    }
    QString taken = SdpMedia::withDataDeclined(offer, QSet<QString>(m_declined.keyBegin(), m_declined.keyEnd()));
    // Candidates named after a refused section belong to the bundle's shared transport.
    m_bundleIndex = 0;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (!m_declinedIndexes.contains(int(i))) {
            m_bundleIndex = int(i);
            break;
        }
    }
    return taken;
}

int WebRtcPeer::remoteLevelIndication() const
{
    return d->levelIndication.load();
}

void WebRtcPeer::addRemoteCandidate(int mline, const QString &candidate)
{
    const int index = m_declinedIndexes.contains(mline) ? m_bundleIndex : mline;
    g_signal_emit_by_name(d->webrtc, "add-ice-candidate", guint(index), candidate.toUtf8().constData());
}

void WebRtcPeer::requestStats()
{
    GstPromise *promise = PromiseContext::promise(d->webrtc, this, d->mids, [](GstPromise *p, gpointer data) {
        auto *context = static_cast<PromiseContext *>(data);
        if (const GstStructure *reply = repliedStructure(p)) {
            QVariantMap entries = gst::toVariantMap(reply);
            toMain(context->peer, [entries = std::move(entries)](WebRtcPeer *peer) mutable {
                peer->d->addDecoding(entries);
                Q_EMIT peer->statsReady(entries);
            });
        }
    });
    g_signal_emit_by_name(d->webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

} // namespace ostrane
