#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

// libpulse's own names.
struct pa_mainloop; // NOLINT(bugprone-reserved-identifier)
struct pa_context; // NOLINT(bugprone-reserved-identifier)
struct pa_stream; // NOLINT(bugprone-reserved-identifier)

namespace ostrane {

/// One stream to or from the desktop's sound server on a client loop that the thread using the
/// stream runs itself (`iterate`): no thread of the client library's stands between the server
/// and that thread, so a block costs one wake-up. The capture and playback elements' one home
/// for reaching the server, finding the device and telling why a stream failed.
///
/// One thread opens, runs and closes the stream; `interrupt` and `resume` may come from any
/// thread (a pipeline's state change while its streaming thread waits here).
class SoundServerStream
{
public:
    enum class Direction { capture, playback };

    struct Settings {
        Direction direction = Direction::capture;
        /// The server's address as libpulse takes it ("unix:/path"); empty for the desktop's own.
        QByteArray server;
        /// The source or sink by its name; empty for the server's default.
        QByteArray device;
        /// What the server lists the client and the stream as.
        QByteArray client;
        QByteArray name;
        int rate = 48000;
        int channels = 1;
        /// Bytes of 16-bit samples: what the server hands on or asks for at a time (capture:
        /// its fragment; playback: the least it asks for), and what it holds for us at most
        /// (capture: unread sound; playback: what it keeps queued ahead of the speaker).
        std::uint32_t block = 0;
        std::uint32_t buffer = 0;
    };

    /// How long reaching the server and opening a stream may take.
    static constexpr std::chrono::seconds openWait{5};
    /// How the failures of a server that cannot be reached, or went away, begin; the other
    /// failures are the stream's or the device's.
    static constexpr const char *unreachable = "Could not reach the sound server";
    static constexpr const char *lost = "Lost the sound server";
    /// Whether a failure's text (an error() passed on) says the server itself is not there.
    static bool meansServerGone(const QString &error);

    SoundServerStream();
    ~SoundServerStream();

    SoundServerStream(const SoundServerStream &) = delete;
    SoundServerStream &operator=(const SoundServerStream &) = delete;

    /// Connects and opens the stream, running the loop until the stream is ready, it fails, the
    /// wait passes or `interrupt` comes. False with `error()` set on failure (not when
    /// interrupted).
    bool open(const Settings &settings, std::chrono::milliseconds wait);
    bool isOpen() const { return m_stream != nullptr; }
    /// Leaves the server (does not wait for it: a hung server holds nothing here).
    void close();

    /// Runs the loop once: sleeps until the server sends something, a timer of the client's is
    /// due or `interrupt` wakes it. False when interrupted or when the connection or the stream
    /// failed (`error()` says why).
    bool iterate();
    /// Takes in what the server has sent meanwhile (what it asks for, its timing) without
    /// waiting: the stream's figures are as of the last run of the loop until then. False as
    /// `iterate` is.
    bool catchUp();
    /// Wakes `iterate` or `open` and keeps them returning at once until `resume` (any thread).
    void interrupt();
    void resume();
    bool interrupted() const { return m_interrupted.load(); }

    /// Why opening or running the stream failed, a sentence for the pipeline's error message.
    const QByteArray &error() const { return m_error; }

    /// The open stream, for reading and writing.
    pa_stream *stream() const { return m_stream; }
    /// What the server hands on or asks for at a time, as it agreed to it (bytes).
    std::uint32_t block() const { return m_block; }
    /// What the server holds for us at most, as it agreed to it (bytes): unread sound (capture)
    /// or sound queued ahead of the device (playback).
    std::uint32_t buffer() const { return m_buffer; }
    /// How long sound takes between the device and this client, by the server's last report
    /// (nanoseconds): it waits in the device (capture) or in the device's buffer after the server
    /// (playback), and on the way between server and client. 0 until the server reports.
    std::int64_t deviceLatency() const;
    /// The duration of `bytes` of the stream's sound, in nanoseconds.
    std::int64_t durationOf(std::uint64_t bytes) const;

private:
    /// Closes, with the reason in `error()`: what failed, the device's name when it concerns the
    /// device, and the server's word.
    bool failed(const char *what, bool ofTheDevice = false);
    bool healthy();

    pa_mainloop *m_loop;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    Settings m_settings;
    std::uint32_t m_block = 0;
    std::uint32_t m_buffer = 0;
    std::atomic<bool> m_interrupted = false;
    QByteArray m_error;
};

} // namespace ostrane
