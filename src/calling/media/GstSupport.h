#pragma once

#include <QVariantMap>

typedef struct _GstStructure GstStructure;

namespace ostrane::gst {

/// Initialises GStreamer once per process; safe to call from anywhere on the main thread.
void ensureInitialised();

/// A structure as a map of its fields: strings, numbers and booleans as themselves, enums by
/// their nick ("inbound-rtp"), nested structures as maps. Other values are left out.
QVariantMap toVariantMap(const GstStructure *structure);

} // namespace ostrane::gst
