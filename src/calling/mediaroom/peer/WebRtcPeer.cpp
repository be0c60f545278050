#include "calling/mediaroom/peer/WebRtcPeer.h"

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/peer/LocalDescription.h"
#include "calling/mediaroom/peer/LocalMids.h"
#include "calling/mediaroom/peer/PeerDataChannels.h"
#include "calling/mediaroom/peer/PeerLogging.h"
#include "calling/mediaroom/peer/PromiseContext.h"
#include "calling/mediaroom/peer/ReceiveShortcut.h"
#include "calling/mediaroom/peer/ReceivedDecoders.h"
#include "calling/mediaroom/peer/ReceivedPlayback.h"
#include "calling/mediaroom/peer/ReceivedStreamWatch.h"
#include "calling/mediaroom/peer/SctpStartGuard.h"
#include "calling/mediaroom/peer/SdpCheck.h"
#include "calling/mediaroom/peer/SdpMedia.h"
#include "calling/mediaroom/peer/SentStreams.h"
#include "calling/mediaroom/peer/StopReceiving.h"
#include "calling/mediaroom/peer/ToMain.h"

#define GST_USE_UNSTABLE_API
#include <agent.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QLoggingCategory>
#include <QSet>

#include <memory>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcPeer, "ostrane.calling.peer")

namespace ostrane {

namespace {

/// How long received audio waits in the jitter buffer: enough for the jitter of a good network
/// path, short enough to keep the conversation's delay (and the echo canceller's) low.
constexpr guint jitterBufferMs = 60;

/// What webrtcbin answers with for received Opus (an offer's own parameters come on top).
constexpr auto opusRtpCaps = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";

/// A pipeline on the process's shared running time, GStreamer initialised first.
GstElement *newPeerPipeline()
{
    gst::ensureInitialised();
    GstElement *pipeline = gst_pipeline_new(nullptr);
    gst::shareRunningTime(pipeline);
    return pipeline;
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

/// The peer's GStreamer side: the pipeline around webrtcbin, the parts that handle what it
/// sends, receives and reports on its own threads, and webrtcbin's own callbacks.
struct WebRtcPeer::Native {
    Native(WebRtcPeer *owner, const Options &options)
        : pipeline(newPeerPipeline())
        , peer(owner)
        , playback(pipeline, owner, options.playback, options.echoProbe, decoders)
        , received(owner, options.readLevelIndication)
        , channels(owner)
    {
    }

    GstElement *pipeline;
    QPointer<WebRtcPeer> peer;
    std::shared_ptr<LocalMids> mids = std::make_shared<LocalMids>();
    ReceivedDecoders decoders;
    ReceivedPlayback playback;
    ReceivedStreamWatch received;
    PeerDataChannels channels;
    SctpStartGuard sctp;
    SentStreams sent;
    GstElement *webrtc = nullptr;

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
        GstElement *chain = self->playback.makePlayback(ssrc);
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
        self->received.mediaFlows(mid);
        self->received.watch(pad, mid, ssrc);
        toMain(self->peer, [mid, ssrc](WebRtcPeer *peer) { Q_EMIT peer->remoteAudio(mid, ssrc); });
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
    /// The SCTP elements are watched by SctpStartGuard.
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
            self->sctp.watchEncoder(element);
        } else if (g_strcmp0(name, "sctpdec") == 0) {
            self->sctp.watchDecoder(element);
        }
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
    , d(std::make_unique<Native>(this, options))
{
    m_declineData = options.declineData;
    connect(this, &WebRtcPeer::localDescriptionMade, this, &WebRtcPeer::publishLocal);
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
    d->channels.adoptRemote(d->webrtc);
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
    gst::stopReceiving(d->pipeline);
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    g_signal_handlers_disconnect_by_data(d->webrtc, d.get());
    g_signal_handlers_disconnect_by_data(d->webrtc, &d->channels);
    d->channels.releaseAll();
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(d->pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    // The parts let their references to the pipeline's elements go after it.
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
    QString failure;
    const std::optional<QString> trackId = d->sent.add(d->pipeline, d->webrtc, capture, echoProbe, *d->mids, failure);
    if (!trackId) {
        Q_EMIT failed(failure);
        return {};
    }
    return *trackId;
}

void WebRtcPeer::setSendMuted(bool muted)
{
    d->sent.setMuted(muted);
}

void WebRtcPeer::setSendActive(const QString &trackId, bool active)
{
    d->sent.setActive(trackId, active);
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
        for (const QString &mid : d->sent.stoppedMids())
            shown.insert(mid, u"inactive"_qs);
    }
    m_localSdp = SdpMedia::withDirections(sdp, shown);
    if (type == u"answer"_qs)
        m_localSdp = SdpMedia::withSectionsRefused(m_localSdp, m_declined);
    Q_EMIT localDescription(type, m_localSdp);
}

void WebRtcPeer::createDataChannel(const QString &label, bool ordered, int maxRetransmits)
{
    if (!d->channels.create(d->webrtc, label, ordered, maxRetransmits))
        Q_EMIT failed(u"no data channel "_qs + label);
}

bool WebRtcPeer::isChannelOpen(const QString &label) const
{
    return d->channels.isOpen(label);
}

bool WebRtcPeer::sendData(const QString &label, const QByteArray &data)
{
    return d->channels.send(label, data);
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
            d->received.awaitMedia(media.mid);
        if (media.kind == u"audio"_qs && media.audioLevelId > 0)
            d->received.setLevelExtensionId(media.audioLevelId);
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
    return d->received.levelIndication();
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
        if (const GstStructure *reply = PromiseContext::repliedStructure(p)) {
            QVariantMap entries = gst::toVariantMap(reply);
            toMain(context->peer, [entries = std::move(entries)](WebRtcPeer *peer) mutable {
                peer->d->decoders.addFigures(entries);
                Q_EMIT peer->statsReady(entries);
            });
        }
    });
    g_signal_emit_by_name(d->webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

} // namespace ostrane
