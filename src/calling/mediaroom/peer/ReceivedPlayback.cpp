/*
 * Links each decoded stream to one shared output, which is built when the first stream arrives.
 * makePlayback is the way in: under m_lock it has the output made if there is none, parses a
 * decoding bin, lets play() link it and starts it last. The members record the state that play()
 * goes by: m_direct set means one stream is linked straight to the output, m_mixer set means that
 * streams enter a mixer. insertMixer goes from the first state to the second, with an idle probe
 * doing the relinking.
 */
#include "calling/mediaroom/peer/ReceivedPlayback.h"

#include "calling/mediaroom/peer/PeerLogging.h"
#include "calling/mediaroom/peer/ReceivedDecoders.h"
#include "calling/mediaroom/peer/ToMain.h"
#include "calling/mediaroom/peer/VoiceRate.h"
#include "calling/mediaroom/peer/WebRtcPeer.h"

#include <gst/gst.h>

#include <QDeadlineTimer>
#include <QWaitCondition>

#include <memory>
#include <utility>

namespace ostrane {

namespace {

/// A new input of a mixer.
GstPad *mixerInput(GstElement *mixer)
{
    // The caller owns the returned pad reference and drops it after linking; the pad itself stays
    // with the mixer.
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
    // Guards both flags, so that the waiting thread and the probe agree on which of them came
    // first.
    QMutex lock;
    QWaitCondition moved;
    bool done = false;
    bool abandoned = false;
};

// Runs while no data passes the pad: at once on the thread that adds the probe, or later on the
// streaming thread. The data is a shared pointer of the probe's own, so the struct is still there
// if insertMixer has long returned.
GstPadProbeReturn onDirectIdle(GstPad *pad, GstPadProbeInfo *, gpointer data)
{
    auto &insertion = **static_cast<std::shared_ptr<MixerInsertion> *>(data);
    const QMutexLocker locker(&insertion.lock);
    // insertMixer has given this mixer up and removes it, so neither it nor the direct link may be
    // touched.
    if (insertion.abandoned)
        return GST_PAD_PROBE_REMOVE;
    GstPad *sink = gst_element_get_static_pad(insertion.output, "sink");
    GstPad *mixed = gst_element_get_static_pad(insertion.mixer, "src");
    // A pad has one peer at most, so the old link must go before the mixer's output can take its
    // place.
    gst_pad_unlink(pad, sink);
    gst_pad_link(mixed, sink);
    GstPad *input = mixerInput(insertion.mixer);
    gst_pad_link(pad, input);
    gst_object_unref(input);
    gst_object_unref(mixed);
    gst_object_unref(sink);
    // The mixer starts here, linked on both sides, before done tells insertMixer that it may take
    // further inputs.
    gst_element_sync_state_with_parent(insertion.mixer);
    insertion.done = true;
    insertion.moved.wakeAll();
    return GST_PAD_PROBE_REMOVE;
}

} // namespace

ReceivedPlayback::ReceivedPlayback(GstElement *pipeline, QPointer<WebRtcPeer> peer, QString chain,
                                   const QString &echoProbe, ReceivedDecoders &decoders)
    : m_pipeline(pipeline)
    , m_peer(std::move(peer))
    , m_chain(std::move(chain))
    , m_decoders(decoders)
{
    if (echoProbe.isEmpty())
        return;
    m_echoProbe = gst_element_factory_make("webrtcechoprobe", echoProbe.toUtf8().constData());
    // Takes over the floating reference, so the probe stays valid here however long the first
    // stream takes to come.
    if (m_echoProbe)
        gst_object_ref_sink(m_echoProbe);
}

ReceivedPlayback::~ReceivedPlayback()
{
    if (m_echoProbe)
        gst_object_unref(m_echoProbe);
    if (m_direct)
        gst_object_unref(m_direct);
    if (m_output)
        gst_object_unref(m_output);
    if (m_mixer)
        gst_object_unref(m_mixer);
}

GstElement *ReceivedPlayback::parseBin(const QByteArray &description) const
{
    GError *error = nullptr;
    // TRUE makes ghost pads of the unlinked ends, which are the "sink" and "src" pads looked up on
    // these bins.
    GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        // The lambda holds its own copy of the text, so the error can be freed right after.
        toMain(m_peer, [message = QString::fromUtf8(error->message)](WebRtcPeer *p) { Q_EMIT p->failed(message); });
        g_error_free(error);
        return nullptr;
    }
    // The pipeline takes the floating reference; the returned pointer is a borrowed one, and the
    // bin is not started yet.
    gst_bin_add(GST_BIN(m_pipeline), bin);
    return bin;
}

// The lock is held to the end, including insertMixer's wait of up to two seconds, so streams join
// one at a time.
GstElement *ReceivedPlayback::makePlayback(quint32 ssrc)
{
    const QMutexLocker locker(&m_lock);
    if (!m_output && !makeOutput())
        return nullptr;
    GstElement *decoding = parseBin("rtpopusdepay ! ostraneopusdec name=decoder");
    if (!decoding)
        return nullptr;
    m_decoders.count(decoding, ssrc);
    GstPad *decoded = gst_element_get_static_pad(decoding, "src");
    const bool playing = play(decoded);
    gst_object_unref(decoded);
    if (!playing) {
        gst_bin_remove(GST_BIN(m_pipeline), decoding);
        return nullptr;
    }
    // Started only once it is linked, so that the first decoded block already has somewhere to go.
    gst_element_sync_state_with_parent(decoding);
    return decoding;
}

bool ReceivedPlayback::makeOutput()
{
    // The probe sees what is played at the echo canceller's rate; the far side of a call
    // is one voice.
    GstElement *format =
        parseBin(QByteArray("capsfilter caps=\"audio/x-raw,format=S16LE,rate=") + voiceRate + ",channels=1\"");
    GstElement *played = parseBin("audioconvert ! audioresample ! " + m_chain.toUtf8());
    if (!format || !played)
        return false;
    if (m_echoProbe) {
        gst_bin_add(GST_BIN(m_pipeline), m_echoProbe);
        gst_element_link_many(format, m_echoProbe, played, nullptr);
        gst_element_sync_state_with_parent(m_echoProbe);
    } else {
        gst_element_link(format, played);
    }
    gst_element_sync_state_with_parent(played);
    // The entry of the output starts last, when what lies behind it has been started.
    gst_element_sync_state_with_parent(format);
    m_output = GST_ELEMENT(gst_object_ref(format));
    return true;
}

// The first stream finds neither member set and is linked directly; the second finds only m_direct
// and has the mixer inserted before it gets an input; a third finds m_mixer and just gets an
// input.
bool ReceivedPlayback::play(GstPad *decoded)
{
    if (!m_mixer && !m_direct) {
        GstPad *sink = gst_element_get_static_pad(m_output, "sink");
        const bool linked = gst_pad_link(decoded, sink) == GST_PAD_LINK_OK;
        gst_object_unref(sink);
        // Needs a reference of its own, as makePlayback drops its one. After a failed link it
        // stays null, and the next stream tries the direct way again.
        if (linked)
            m_direct = GST_PAD(gst_object_ref(decoded));
        return linked;
    }
    if (!m_mixer && !insertMixer())
        return false;
    GstPad *input = mixerInput(m_mixer);
    const bool linked = gst_pad_link(decoded, input) == GST_PAD_LINK_OK;
    gst_object_unref(input);
    return linked;
}

GstElement *ReceivedPlayback::makeMixer() const
{
    GstElement *made = gst_element_factory_make("audiomixer", nullptr);
    if (!made)
        return nullptr;
    gst_object_ref_sink(made); // held for its inputs; the pipeline takes a reference of its own
    gst_util_set_object_arg(G_OBJECT(made), "start-time-selection", "first");
    gst_util_set_object_arg(G_OBJECT(made), "output-buffer-duration-fraction", "1/50");
    g_object_set(made, "ignore-inactive-pads", TRUE, nullptr);
    gst_bin_add(GST_BIN(m_pipeline), made);
    return made;
}

bool ReceivedPlayback::insertMixer()
{
    GstElement *made = makeMixer();
    if (!made)
        return false;
    auto insertion = std::make_shared<MixerInsertion>();
    insertion->mixer = made;
    insertion->output = m_output;
    // The probe may run within this very call and takes insertion->lock, so that lock must not be
    // held yet.
    gst_pad_add_probe(m_direct, GST_PAD_PROBE_TYPE_IDLE, onDirectIdle, new std::shared_ptr<MixerInsertion>(insertion),
                      [](gpointer data) { delete static_cast<std::shared_ptr<MixerInsertion> *>(data); });
    {
        // The stream's thread is between blocks within one block's time (its sink waits
        // for the clock at most that long); much longer means it has stopped.
        QMutexLocker locker(&insertion->lock);
        // If the pad was idle, the move is already done and its wake-up has passed; waiting then
        // would last the full two seconds.
        if (!insertion->done)
            insertion->moved.wait(&insertion->lock, QDeadlineTimer(2000));
        if (!insertion->done) {
            // Set under the lock, so a probe that runs later sees it. m_direct stays as it is: the
            // first stream plays on, and the next one tries with a new mixer.
            insertion->abandoned = true;
            locker.unlock();
            qCWarning(lcPeer) << "a further received stream could not join the playback";
            gst_bin_remove(GST_BIN(m_pipeline), made);
            gst_object_unref(made);
            return false;
        }
    }
    gst_object_unref(std::exchange(m_direct, nullptr));
    m_mixer = made;
    return true;
}

} // namespace ostrane
