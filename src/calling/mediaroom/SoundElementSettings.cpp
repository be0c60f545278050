/*
 * Holds the settings of a sound element and exposes them as GObject properties. install()
 * registers the properties on the class, set() and get() serve them by id, and stream() and
 * blockBytes() turn the stored times into byte counts once rate and channels are known. The fields
 * are shared between threads, so these accessors take the owning element's object lock. That lock
 * is not recursive: a caller must not already hold it.
 */
#include "calling/mediaroom/SoundElementSettings.h"

#include <QCoreApplication>

#include <algorithm>

namespace ostrane::gst {

namespace {

// Numbering starts at 1 because GObject reserves property id 0.
enum SoundProperty { propertyServer = 1, propertyDevice, propertyLatencyTime, propertyBufferTime };

/// The bytes of `us` of 16-bit sound, whole frames, one at least.
std::uint32_t bytesOf(gint64 us, int rate, int channels)
{
    // 10,000 µs at 48,000 Hz stereo is 480 frames, so 1,920 bytes. Rounding to frames before
    // multiplying by the frame size keeps a block from ending between channels. The product is
    // formed in 64 bits, as long times would overflow 32.
    const auto frames = std::max<gint64>(1, gint64(rate) * us / 1'000'000);
    return std::uint32_t(frames * 2 * channels);
}

} // namespace

SoundElementSettings::SoundElementSettings()
{
    const QString application = QCoreApplication::applicationName();
    client = application.isEmpty() ? QByteArrayLiteral("ostrane") : application.toUtf8();
}

void SoundElementSettings::install(GObjectClass *objectClass, const char *deviceBlurb)
{
    // Static strings are not copied, so deviceBlurb must stay valid as long as the class's
    // property does. The mutable-ready flag only declares that changes belong in the READY state
    // or below; set() does not check the state.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
    g_object_class_install_property(objectClass, propertyServer,
                                    g_param_spec_string("server", "Server",
                                                        "The sound server's address; none for the desktop's own",
                                                        nullptr, flags));
    g_object_class_install_property(objectClass, propertyDevice,
                                    g_param_spec_string("device", "Device", deviceBlurb, nullptr, flags));
    // The default is read from a freshly made settings object, so the advertised value cannot
    // drift from the one an element starts with.
    g_object_class_install_property(objectClass, propertyLatencyTime,
                                    g_param_spec_int64("latency-time", "Block time",
                                                       "The sound of one buffer, in microseconds", 1000, G_MAXINT32,
                                                       SoundElementSettings().blockUs, flags));
    g_object_class_install_property(objectClass, propertyBufferTime,
                                    g_param_spec_int64("buffer-time", "Buffer time",
                                                       "What the sound server holds for us at most, in microseconds",
                                                       1000, G_MAXINT32, defaultBufferUs, flags));
}

// An unknown id changes nothing and gives false, which leaves the reporting to the caller.
bool SoundElementSettings::set(GObject *object, guint id, const GValue *value)
{
    GST_OBJECT_LOCK(object);
    bool known = true;
    switch (id) {
    case propertyServer:
        server = g_value_get_string(value);
        break;
    case propertyDevice:
        device = g_value_get_string(value);
        break;
    case propertyLatencyTime:
        blockUs = g_value_get_int64(value);
        break;
    case propertyBufferTime:
        bufferUs = g_value_get_int64(value);
        break;
    default:
        known = false;
    }
    GST_OBJECT_UNLOCK(object);
    return known;
}

bool SoundElementSettings::get(GObject *object, guint id, GValue *value) const
{
    GST_OBJECT_LOCK(object);
    bool known = true;
    switch (id) {
    case propertyServer:
        // An empty address reads back as null, the property's declared default, meaning the
        // desktop's own server.
        g_value_set_string(value, server.isEmpty() ? nullptr : server.constData());
        break;
    case propertyDevice:
        g_value_set_string(value, device.isEmpty() ? nullptr : device.constData());
        break;
    case propertyLatencyTime:
        g_value_set_int64(value, blockUs);
        break;
    case propertyBufferTime:
        g_value_set_int64(value, bufferUs);
        break;
    default:
        known = false;
    }
    GST_OBJECT_UNLOCK(object);
    return known;
}

SoundServerStream::Settings SoundElementSettings::stream(GObject *object, SoundServerStream::Direction direction,
                                                         const char *name, int rate, int channels) const
{
    SoundServerStream::Settings settings;
    settings.direction = direction;
    settings.name = name;
    settings.rate = rate;
    settings.channels = channels;
    // One lock covers all the copies, so a property change from another thread cannot mix old and
    // new values in one stream's settings.
    GST_OBJECT_LOCK(object);
    settings.server = server;
    settings.device = device;
    settings.client = client;
    settings.block = bytesOf(blockUs, rate, channels);
    // The buffer holds at least two blocks, whatever was set: with blocks of 1,920 bytes, a buffer
    // time worth 2,880 is raised to 3,840.
    settings.buffer = std::max(bytesOf(bufferUs, rate, channels), 2 * settings.block);
    GST_OBJECT_UNLOCK(object);
    return settings;
}

// Uses the same conversion as stream(), so both give the same block size for the same format while
// the block time is unchanged.
std::uint32_t SoundElementSettings::blockBytes(GObject *object, int rate, int channels) const
{
    GST_OBJECT_LOCK(object);
    const gint64 us = blockUs;
    GST_OBJECT_UNLOCK(object);
    return bytesOf(us, rate, channels);
}

} // namespace ostrane::gst
