#pragma once

#include "calling/mediaroom/elements/SoundServerStream.h"

#include <QByteArray>

#include <gst/gst.h>

namespace ostrane::gst {

/// What the sound server's microphone and speaker elements are told, with the properties the
/// sound server's usual elements name them by: `server`, `device` (by name; none for the
/// default), `latency-time` (µs of sound a buffer holds) and `buffer-time` (µs the server holds
/// for us at most). Set from any thread under the element's object lock; the streaming thread
/// reads them when it opens the stream.
struct SoundElementSettings {
    QByteArray server;
    QByteArray device;
    gint64 blockUs = 20'000;
    gint64 bufferUs = defaultBufferUs;
    /// What the server lists the client as: the application's name.
    QByteArray client;

    /// What the server holds unless told.
    static constexpr gint64 defaultBufferUs = 200'000;
    /// What the elements carry: 16-bit interleaved samples, mono or stereo, at any rate.
    static constexpr char caps[] = "audio/x-raw, format = (string) S16LE, layout = (string) interleaved, "
                                   "rate = (int) [ 1, 384000 ], channels = (int) [ 1, 2 ]";

    SoundElementSettings();

    /// An element's settings.
    using Of = SoundElementSettings &(*)(GObject *element);
    /// Installs the four properties on an element class, which finds an element's settings by
    /// `of`, and reads and writes them under the element's lock.
    static void install(GObjectClass *objectClass, const char *deviceBlurb, Of of);

    /// The stream's settings for sound of `rate` and `channels`, read under the object's lock:
    /// a block of `latency-time` and a buffer of `buffer-time`, two blocks at least.
    SoundServerStream::Settings stream(GObject *object, SoundServerStream::Direction direction, const char *name,
                                       int rate, int channels) const;
    /// The bytes of one block of 16-bit sound of `rate` and `channels` (under the object's lock).
    std::uint32_t blockBytes(GObject *object, int rate, int channels) const;
};

} // namespace ostrane::gst
