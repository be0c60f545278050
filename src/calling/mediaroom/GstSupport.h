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

/// A structure as a map of its fields: strings, numbers and booleans as themselves, enums by
/// their nick ("inbound-rtp"), nested structures as maps. Other values are left out.
QVariantMap toVariantMap(const GstStructure *structure);

} // namespace ostrane::gst
