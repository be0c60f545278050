#pragma once

#include "foundation/core/Errors.h"

namespace ostrane {

/// A failure of the media-room client. kindName() is the short name of its kind
/// ("roomDeleted", "network" …), which the call's report turns into its disconnect reason.
class MediaRoomError : public Error
{
public:
    enum class Kind {
        invalidState,
        network,
        timedOut,
        joinRefused,
        duplicateIdentity,
        serverShutdown,
        participantRemoved,
        roomDeleted,
        stateMismatch,
        joinFailure,
        migration,
        signalClose,
        roomClosed,
        userUnavailable,
        userRejected,
        sipTrunkFailure,
        connectionTimeout,
        mediaFailure,
        agentError,
        /// The server's certificate was refused: its identity could not be verified.
        untrustedServer,
        /// The desktop's sound server cannot be reached.
        soundServerUnreachable,
        unknown,
    };

    MediaRoomError(Kind kind, QString message);
    /// The error a server's disconnect reason (its wire number) stands for.
    static MediaRoomError fromDisconnectReason(int reason);
    /// The server's certificate was refused; reads as the API's refusal of an unverified server.
    static MediaRoomError untrustedServer();
    /// The sound server cannot be reached; reads as the desktop's words for it.
    static MediaRoomError soundServerUnreachable();

    Kind kind() const { return m_kind; }
    QString kindName() const;
    QString description() const override { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace ostrane
