/*
 * Runs one libpulse connection and its stream on a main loop that turns only inside `open`,
 * `iterate` and `catchUp`, in the caller's thread. `open` drops any earlier connection, then turns
 * the loop until the stream is ready. After that the caller alternates reading or writing with
 * `iterate` or `catchUp`. Failures of a running stream go through `failed`, which records the
 * reason and closes, so the next use needs a new `open`. An interruption of `iterate` or `catchUp`
 * leaves the stream open, to go on after `resume`.
 */
#include "calling/mediaroom/elements/SoundServerStream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

namespace ostrane {

namespace {

/// The server reports its timing now and then by itself, and sets the device's latency to what
/// the stream asks.
constexpr auto streamFlags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);

// For the server address and the device, libpulse takes null as the default. The pointer borrows
// from `text` and is valid only while that is unchanged.
const char *orNull(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

} // namespace

bool SoundServerStream::meansServerGone(const QString &error)
{
    // Compares beginnings because `failed` may append a colon and the server's own explanation.
    return error.startsWith(QLatin1StringView(unreachable)) || error.startsWith(QLatin1StringView(lost));
}

SoundServerStream::SoundServerStream()
    : m_loop(pa_mainloop_new())
{
}

SoundServerStream::~SoundServerStream()
{
    // The context works through the loop's API, so it has to go before the loop is freed.
    close();
    pa_mainloop_free(m_loop);
}

bool SoundServerStream::open(const Settings &settings, std::chrono::milliseconds wait)
{
    close();
    m_settings = settings;
    // Cleared so that an interrupted `open` returns false with an empty error, which tells it from
    // a failure.
    m_error.clear();
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), orNull(settings.client));
    if (!m_context) {
        m_error = unreachable;
        return false;
    }
    if (pa_context_connect(m_context, orNull(settings.server), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return failed(unreachable);

    const bool capture = settings.direction == Direction::capture;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (m_interrupted) {
            close();
            return false;
        }
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (!PA_CONTEXT_IS_GOOD(state))
            return failed(unreachable);
        // A stream can be created only on a ready context. The `m_stream` check keeps later rounds
        // from creating a second one.
        if (state == PA_CONTEXT_READY && !m_stream) {
            const pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(settings.rate), std::uint8_t(settings.channels)};
            m_stream = pa_stream_new(m_context, orNull(settings.name), &spec, nullptr);
            if (!m_stream)
                return failed("The sound server refused the stream");
            // The largest unsigned value leaves a field for the server to choose. Only the two
            // that matter for the direction are then set.
            pa_buffer_attr attributes{std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
                                      std::uint32_t(-1)};
            if (capture) {
                attributes.maxlength = settings.buffer;
                attributes.fragsize = settings.block;
            } else {
                attributes.tlength = settings.buffer;
                attributes.minreq = settings.block;
            }
            const int connected = capture
                ? pa_stream_connect_record(m_stream, orNull(settings.device), &attributes, streamFlags)
                : pa_stream_connect_playback(m_stream, orNull(settings.device), &attributes, streamFlags, nullptr,
                                             nullptr);
            if (connected < 0)
                return failed(capture ? "Could not open the microphone" : "Could not open the speaker", true);
        }
        if (m_stream) {
            const pa_stream_state_t streamState = pa_stream_get_state(m_stream);
            if (streamState == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(streamState))
                return failed(capture ? "Could not open the microphone" : "Could not open the speaker", true);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            close();
            m_error = "The sound server did not answer in time";
            return false;
        }
        // The three steps of an iteration are run separately because `pa_mainloop_iterate` takes
        // no timeout. The time left is in microseconds: 5 s is 5'000'000, well within an int.
        if (pa_mainloop_prepare(m_loop, int(left.count())) < 0 || pa_mainloop_poll(m_loop) < 0
            || pa_mainloop_dispatch(m_loop) < 0)
            return failed(lost);
    }
    // The server may grant other sizes than were asked for, so later calculations use its figures.
    const pa_buffer_attr *agreed = pa_stream_get_buffer_attr(m_stream);
    m_block = agreed ? (capture ? agreed->fragsize : agreed->minreq) : settings.block;
    m_buffer = agreed ? (capture ? agreed->maxlength : agreed->tlength) : settings.buffer;
    return true;
}

void SoundServerStream::close()
{
    // The stream belongs to the context and is released first. Nulling both pointers makes
    // repeated calls harmless. `m_error` and `m_settings` are kept, so the reason can still be
    // read after a failure.
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_block = 0;
    m_buffer = 0;
}

bool SoundServerStream::iterate()
{
    if (m_interrupted)
        return false;
    if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
        return failed(lost);
    // The flag is tested first, so an interruption skips the health check and neither sets an
    // error nor closes the stream.
    return !m_interrupted && healthy();
}

bool SoundServerStream::catchUp()
{
    if (m_interrupted)
        return false;
    // A few rounds take in what came in a burst; a round that finds nothing ends it.
    for (int round = 0; round < 4; ++round) {
        // Zero means do not block. The limit of four rounds keeps a steady flow of events from
        // holding the caller here.
        const int dispatched = pa_mainloop_iterate(m_loop, 0, nullptr);
        if (dispatched < 0)
            return failed(lost);
        if (dispatched == 0)
            break;
    }
    return !m_interrupted && healthy();
}

void SoundServerStream::interrupt()
{
    // Set before the wake-up, so the thread that wakes finds the flag already raised.
    m_interrupted = true;
    pa_mainloop_wakeup(m_loop);
}

void SoundServerStream::resume()
{
    m_interrupted = false;
}

std::int64_t SoundServerStream::deviceLatency() const
{
    const pa_timing_info *timing = m_stream ? pa_stream_get_timing_info(m_stream) : nullptr;
    if (!timing)
        return 0;
    const pa_usec_t device = m_settings.direction == Direction::capture ? timing->source_usec : timing->sink_usec;
    // Microseconds to nanoseconds: 15'000 in the device and 500 in transport give 15'500'000.
    // Sound queued in the server's stream buffer is not part of this.
    return std::int64_t(device + timing->transport_usec) * 1000;
}

std::int64_t SoundServerStream::durationOf(std::uint64_t bytes) const
{
    // A frame is two bytes per channel, and a partial frame is dropped. In mono at 48000 Hz, 1920
    // bytes are 960 frames, or 20'000'000 ns. Rate and channels are those of the last `open` and
    // must not be zero.
    const auto frameBytes = 2 * std::uint64_t(m_settings.channels);
    return std::int64_t(bytes / frameBytes) * 1'000'000'000 / m_settings.rate;
}

bool SoundServerStream::healthy()
{
    // The context is checked first: losing the server also ends the stream, and would otherwise be
    // reported as a lost device.
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return failed(lost);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return failed(m_settings.direction == Direction::capture ? "Lost the microphone" : "Lost the speaker", true);
    return true;
}

bool SoundServerStream::failed(const char *what, bool ofTheDevice)
{
    // The text must begin with `what`, as `meansServerGone` matches on it. A device failure may
    // read: Could not open the speaker "name": No such entity.
    m_error = what;
    if (ofTheDevice && !m_settings.device.isEmpty())
        m_error += " \"" + m_settings.device + '"';
    if (m_context) {
        // The error code has to be read before `close` releases the context.
        if (const int code = pa_context_errno(m_context); code != PA_OK)
            m_error += QByteArray(": ") + pa_strerror(code);
    }
    close();
    return false;
}

} // namespace ostrane
