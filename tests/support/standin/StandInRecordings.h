#pragma once

#include "support/StubApiServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace ostrane::test {

class StandInAccount;

/// The recorded calls of the stand-in's account: a call's transcript (the seeded one, or none
/// for a call of the history that has none), the link to its recording, and the audio behind
/// that link, served without a session as a signed link would be. The audio is a stereo WAV made
/// on first use from the seeded transcript: each channel carries a voice-like tone where its
/// words are, silence between them.
class StandInRecordings
{
public:
    /// Links point at the server of `base` (its scheme, host and port).
    StandInRecordings(const StandInAccount &account, const QUrl &base);

    /// The answer to a request about a recording or a transcript, or none when the account
    /// answers it (the seeded transcript, a request without the session).
    std::optional<StubResponse> answer(const RecordedRequest &request);

    /// The audio of a recorded call; empty when the call has no recording.
    QByteArray audioOf(const QString &callId);

private:
    /// The call of the history with this id, or an empty object.
    QJsonObject callOf(const QString &callId) const;
    StubResponse link(const QString &callId) const;
    StubResponse audio(const QString &callId);

    const StandInAccount &m_account;
    QUrl m_base;
    QHash<QString, QByteArray> m_audio;
};

} // namespace ostrane::test
