/*
 * Gives the pipelines and elements their common GStreamer plumbing: one-time set-up with the
 * program's own elements registered, a common clock, the pads of filter elements, and structures
 * turned into Qt maps. An element's class must go through describeFilter before addFilterPads runs
 * on an instance, because the pads are made from the templates found there by name. toVariant and
 * toVariantMap call each other, so nesting is followed to its full depth.
 */
#include "calling/mediaroom/elements/GstSupport.h"

#include "calling/mediaroom/elements/OpusElements.h"
#include "calling/mediaroom/elements/SoundSink.h"
#include "calling/mediaroom/elements/SoundSource.h"

#include <gst/gst.h>

namespace ostrane::gst {

void ensureInitialised()
{
    // The static's initialiser runs on the first call alone; later calls find it done and register
    // nothing twice.
    static const bool initialised = [] {
        gst_init(nullptr, nullptr);
        // Our own elements, for pipelines described in gst-launch's words.
        gst_element_register(nullptr, "ostranesoundsrc", GST_RANK_NONE, soundSourceType());
        gst_element_register(nullptr, "ostranesoundsink", GST_RANK_NONE, soundSinkType());
        gst_element_register(nullptr, "ostraneopusenc", GST_RANK_NONE, opusEncoderType());
        gst_element_register(nullptr, "ostraneopusdec", GST_RANK_NONE, opusDecoderType());
        return true;
    }();
    Q_UNUSED(initialised);
}

bool hasElement(const char *factory)
{
    // The registry can only be searched after gst_init, so a caller may ask before anything else
    // has used GStreamer.
    ensureInitialised();
    GstElementFactory *found = gst_element_factory_find(factory);
    if (found)
        gst_object_unref(found);
    return found != nullptr;
}

void shareRunningTime(GstElement *pipeline)
{
    GstClock *clock = gst_system_clock_obtain();
    // Read once and kept: a pipeline set up 10 s after the first one starts at a running time of
    // about 10 s, not at zero.
    static const GstClockTime baseTime = gst_clock_get_time(clock);
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    // Without this the pipeline would choose a base time of its own on going to PLAYING and
    // overwrite the one set below.
    gst_element_set_start_time(pipeline, GST_CLOCK_TIME_NONE);
    gst_element_set_base_time(pipeline, baseTime);
    gst_object_unref(clock);
}

void describeFilter(GstElementClass *elementClass, const char *longName, const char *classification,
                    const char *description, GstStaticPadTemplate *input, GstStaticPadTemplate *output)
{
    gst_element_class_set_static_metadata(elementClass, longName, classification, description, "Ostrane");
    gst_element_class_add_static_pad_template(elementClass, input);
    gst_element_class_add_static_pad_template(elementClass, output);
}

FilterPads addFilterPads(GstElement *element, GstPadChainFunction chain, GstPadEventFunction event)
{
    GstElementClass *elementClass = GST_ELEMENT_GET_CLASS(element);
    GstPad *sink = gst_pad_new_from_template(gst_element_class_get_pad_template(elementClass, "sink"), "sink");
    gst_pad_set_chain_function(sink, chain);
    gst_pad_set_event_function(sink, event);
    gst_element_add_pad(element, sink);
    GstPad *source = gst_pad_new_from_template(gst_element_class_get_pad_template(elementClass, "src"), "src");
    gst_pad_use_fixed_caps(source);
    gst_element_add_pad(element, source);
    return {sink, source};
}

namespace {

QVariant toVariant(const GValue *value)
{
    const GType type = G_VALUE_TYPE(value);
    // Tested ahead of the switch, where a structure, being a boxed type, would fall to the default
    // and be lost.
    if (type == GST_TYPE_STRUCTURE)
        return toVariantMap(gst_value_get_structure(value));
    // An enum's nick is found through its class, which must be held during the lookup. A number
    // the enum doesn't define gives an invalid variant, which toVariantMap leaves out.
    if (G_TYPE_IS_ENUM(type)) {
        GEnumClass *enumClass = static_cast<GEnumClass *>(g_type_class_ref(type));
        const GEnumValue *entry = g_enum_get_value(enumClass, g_value_get_enum(value));
        QVariant result = entry ? QVariant(QString::fromUtf8(entry->value_nick)) : QVariant();
        g_type_class_unref(enumClass);
        return result;
    }
    switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_STRING:
        // A null string still makes a valid variant, so its field stays in the map.
        return QString::fromUtf8(g_value_get_string(value));
    case G_TYPE_BOOLEAN:
        return bool(g_value_get_boolean(value));
    case G_TYPE_INT:
        return g_value_get_int(value);
    case G_TYPE_UINT:
        return g_value_get_uint(value);
    case G_TYPE_INT64:
        return qint64(g_value_get_int64(value));
    case G_TYPE_UINT64:
        return quint64(g_value_get_uint64(value));
    case G_TYPE_DOUBLE:
        return g_value_get_double(value);
    case G_TYPE_FLOAT:
        return double(g_value_get_float(value));
    default:
        return {};
    }
}

} // namespace

QVariantMap toVariantMap(const GstStructure *structure)
{
    QVariantMap map;
    if (!structure)
        return map;
    const int count = gst_structure_n_fields(structure);
    for (int i = 0; i < count; ++i) {
        const char *name = gst_structure_nth_field_name(structure, guint(i));
        const QVariant value = toVariant(gst_structure_get_value(structure, name));
        if (value.isValid())
            map.insert(QString::fromUtf8(name), value);
    }
    return map;
}

} // namespace ostrane::gst
