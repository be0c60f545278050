/*
 * Holds the settings an element's streaming thread needs to open its sound server stream, and
 * exposes them as GObject properties. `install` stores an accessor on the element class's type and
 * sets the two property handlers. They use that accessor to reach an element's settings, then read
 * or write them under the object lock. `stream` and `blockBytes` take the same lock themselves and
 * turn the times into bytes through one helper, so both give the same block size for the same
 * settings.
 */
#include "calling/mediaroom/elements/SoundElementSettings.h"

#include <QCoreApplication>

#include <algorithm>

namespace ostrane::gst {

namespace {

// Numbering starts at 1 because GObject reserves property ID 0.
enum SoundProperty { propertyServer = 1, propertyDevice, propertyLatencyTime, propertyBufferTime };

/// Where an element class finds its elements' settings (an `Of` on the class's type).
GQuark settingsOfQuark()
{
    static const GQuark quark = g_quark_from_static_string("ostrane-sound-element-settings");
    return quark;
}

SoundElementSettings &settingsOf(GObject *object, GParamSpec *spec)
{
    // `owner_type` is the type that installed the property, where `install` put the accessor. The
    // object's own type could be a subclass, and `g_type_get_qdata` does not look at parent types.
    const auto of = reinterpret_cast<SoundElementSettings::Of>(g_type_get_qdata(spec->owner_type, settingsOfQuark()));
    return of(object);
}

/// The bytes of `us` of 16-bit sound, whole frames, one at least.
std::uint32_t bytesOf(gint64 us, int rate, int channels)
{
    // 48000 Hz for 20'000 µs gives 960 frames, so 1920 bytes in mono. Fractions are cut: 44100 Hz
    // for 1000 µs is 44 frames. The product is taken in 64 bits because rate times microseconds
    // soon exceeds 32.
    const auto frames = std::max<gint64>(1, gint64(rate) * us / 1'000'000);
    return std::uint32_t(frames * 2 * channels);
}

void setProperty(GObject *object, guint id, const GValue *value, GParamSpec *spec)
{
    SoundElementSettings &settings = settingsOf(object, spec);
    // The object lock is not recursive, so nothing called before the unlock may take it again. The
    // warning about an unknown ID therefore waits until it is released.
    GST_OBJECT_LOCK(object);
    bool known = true;
    switch (id) {
    case propertyServer:
        settings.server = g_value_get_string(value);
        break;
    case propertyDevice:
        settings.device = g_value_get_string(value);
        break;
    case propertyLatencyTime:
        settings.blockUs = g_value_get_int64(value);
        break;
    case propertyBufferTime:
        settings.bufferUs = g_value_get_int64(value);
        break;
    default:
        known = false;
    }
    GST_OBJECT_UNLOCK(object);
    if (!known)
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void getProperty(GObject *object, guint id, GValue *value, GParamSpec *spec)
{
    const SoundElementSettings &settings = settingsOf(object, spec);
    GST_OBJECT_LOCK(object);
    bool known = true;
    switch (id) {
    case propertyServer:
        // An empty name reads back as null, the property's declared default. The value takes its
        // own copy of the string, so it stays valid after the unlock.
        g_value_set_string(value, settings.server.isEmpty() ? nullptr : settings.server.constData());
        break;
    case propertyDevice:
        g_value_set_string(value, settings.device.isEmpty() ? nullptr : settings.device.constData());
        break;
    case propertyLatencyTime:
        g_value_set_int64(value, settings.blockUs);
        break;
    case propertyBufferTime:
        g_value_set_int64(value, settings.bufferUs);
        break;
    default:
        known = false;
    }
    GST_OBJECT_UNLOCK(object);
    if (!known)
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

} // namespace

SoundElementSettings::SoundElementSettings()
{
    const QString application = QCoreApplication::applicationName();
    // Taken once, at construction: an application name set later does not reach settings that
    // already exist.
    client = application.isEmpty() ? QByteArrayLiteral("ostrane") : application.toUtf8();
}

void SoundElementSettings::install(GObjectClass *objectClass, const char *deviceBlurb, Of of)
{
    g_type_set_qdata(G_OBJECT_CLASS_TYPE(objectClass), settingsOfQuark(), reinterpret_cast<gpointer>(of));
    // Both handlers must be in place before the first property is installed, since GObject refuses
    // a readable or writable property on a class without them.
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    // With `G_PARAM_STATIC_STRINGS` GObject keeps the pointers instead of copying, so
    // `deviceBlurb` must live as long as the class.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
    g_object_class_install_property(objectClass, propertyServer,
                                    g_param_spec_string("server", "Server",
                                                        "The sound server's address; none for the desktop's own",
                                                        nullptr, flags));
    g_object_class_install_property(objectClass, propertyDevice,
                                    g_param_spec_string("device", "Device", deviceBlurb, nullptr, flags));
    // The default comes from a temporary object, so it follows the member's initializer.
    g_object_class_install_property(objectClass, propertyLatencyTime,
                                    g_param_spec_int64("latency-time", "Block time",
                                                       "The sound of one buffer, in microseconds", 1000, G_MAXINT32,
                                                       SoundElementSettings().blockUs, flags));
    g_object_class_install_property(objectClass, propertyBufferTime,
                                    g_param_spec_int64("buffer-time", "Buffer time",
                                                       "What the sound server holds for us at most, in microseconds",
                                                       1000, G_MAXINT32, defaultBufferUs, flags));
}

SoundServerStream::Settings SoundElementSettings::stream(GObject *object, SoundServerStream::Direction direction,
                                                         const char *name, int rate, int channels) const
{
    SoundServerStream::Settings settings;
    settings.direction = direction;
    settings.name = name;
    settings.rate = rate;
    settings.channels = channels;
    // One lock spans all the reads, so a property set meanwhile cannot mix old and new values in
    // one stream.
    GST_OBJECT_LOCK(object);
    settings.server = server;
    settings.device = device;
    settings.client = client;
    settings.block = bytesOf(blockUs, rate, channels);
    // At 48000 Hz mono with 20'000 µs blocks, a `buffer-time` of 10'000 µs gives 960 bytes and is
    // raised to 3840, two blocks of 1920. The default 200'000 µs gives 19200 and stands.
    settings.buffer = std::max(bytesOf(bufferUs, rate, channels), 2 * settings.block);
    GST_OBJECT_UNLOCK(object);
    return settings;
}

std::uint32_t SoundElementSettings::blockBytes(GObject *object, int rate, int channels) const
{
    GST_OBJECT_LOCK(object);
    // Copied out so that the arithmetic runs unlocked. The caller must not hold the object lock.
    const gint64 us = blockUs;
    GST_OBJECT_UNLOCK(object);
    return bytesOf(us, rate, channels);
}

} // namespace ostrane::gst
