#pragma once

#include "foundation/links/MediaSource.h"

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace ostrane {

class QuorvelSession;

/// The audio of a recording or voicemail message as it arrived, with the address it came from
/// (its path names the file type, its query may name the file) and the Content-Type it came with.
struct FetchedAudio {
    QByteArray bytes;
    QUrl url;
    QByteArray contentType;
};

/// Recordings larger than this are refused rather than held in memory.
inline constexpr qint64 maximumRecordingBytes = qint64(256) * 1024 * 1024;

/// Asks the server for a playable (or, with `download`, a downloadable) link and fetches it
/// without the session's authorization. Only a successful answer counts: an error page of the
/// media server, or a body over maximumRecordingBytes, throws a ValidationError instead of
/// being played or saved; a transport failure throws NetworkError.
QCoro::Task<FetchedAudio> fetchRecording(QuorvelSession *session, MediaSource source, bool download);

} // namespace ostrane
