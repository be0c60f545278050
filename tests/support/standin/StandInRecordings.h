#pragma once

#include "support/StubApiServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace ostrane::test {

class StandInAccount;

/// The recorded calls and voicemail messages of the stand-in's account: a call's transcript (the
/// seeded one, or none for a call of the history that has none), the links to a call's recording
/// and to a message, and the audio behind them, served without a session as a signed link would
/// be. A recording is a stereo WAV made on first use from the seeded transcript: each channel
/// carries a voice-like tone where its words are, silence between them. A message is a mono WAV
/// of its length, its transcript's words spoken evenly between two short pauses.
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
    /// The audio of a voicemail message; empty when there is no such message.
    QByteArray messageAudioOf(const QString &messageId);

private:
    /// The call of the history with this id, or an empty object.
    QJsonObject callOf(const QString &callId) const;
    /// The tenant's voicemail message with this id, or an empty object.
    QJsonObject messageOf(const QString &messageId) const;
    StubResponse link(const QString &callId) const;

    const StandInAccount &m_account;
    QUrl m_base;
    QHash<QString, QByteArray> m_audio;
    QHash<QString, QByteArray> m_messageAudio;
};

} // namespace ostrane::test
