#pragma once

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane::gst {

/// The microphone's gain (SpeechGain) around the voice processing, whose own gain control is
/// off: it hears each block as captured and sets the gain of each processed one. Both run on
/// the capture's streaming thread, the processed blocks of a captured one right after it.
void addSpeechGain(GstElement *processing);

} // namespace ostrane::gst
