#pragma once

#include <QVariantMap>

#include <gst/gst.h>

namespace ostrane::gst {

/// Initialises GStreamer once per process; safe to call from anywhere on the main thread.
void ensureInitialised();

/// Whether GStreamer has an element of that factory name (the plugin is installed).
bool hasElement(const char *factory);

/// Runs a pipeline on the system clock with the process's one base time, so that running
/// times agree across pipelines (the echo canceller compares capture and playback times).
void shareRunningTime(GstElement *pipeline);

/// The pads of an element that makes its output from each input on the input's thread.
struct FilterPads {
    GstPad *sink;
    GstPad *source;
};

/// Describes such an element's class: its metadata and its "sink" and "src" templates.
void describeFilter(GstElementClass *elementClass, const char *longName, const char *classification,
                    const char *description, GstStaticPadTemplate *input, GstStaticPadTemplate *output);

/// Adds such an element's pads from its class's templates: the sink with its chain and event
/// functions, the source with fixed caps (what was last pushed).
FilterPads addFilterPads(GstElement *element, GstPadChainFunction chain, GstPadEventFunction event);

/// A structure as a map of its fields: strings, numbers and booleans as themselves, enums by
/// their nick ("inbound-rtp"), nested structures as maps. Other values are left out.
QVariantMap toVariantMap(const GstStructure *structure);

} // namespace ostrane::gst
