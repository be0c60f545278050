#pragma once

#include <QHash>
#include <QMutex>
#include <QVariantMap>

#include <memory>

using GstElement = struct _GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's own name

namespace ostrane {

class DecodeCounter;

/// The decoders of a peer's received streams, each counted (DecodeCounter) under its stream's
/// SSRC: their figures complete the received streams' entries of a statistics reading. Counted
/// on the streaming threads, read on the main thread.
class ReceivedDecoders
{
public:
    /// Counts what the decoder of a new receive chain puts out, filed under the stream's SSRC.
    void count(GstElement *decodeBin, quint32 ssrc);
    /// Adds the decoders' figures to the received streams' entries of a statistics reading.
    void addFigures(QVariantMap &entries);

private:
    QMutex m_lock;
    QHash<quint32, std::shared_ptr<DecodeCounter>> m_counters;
};

} // namespace ostrane
