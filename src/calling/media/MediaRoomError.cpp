/*
 * Maps failure kinds to their short names and messages through a constant table indexed by the
 * kind's number. A compile-time check ties the table to the enumeration, so a lookup needs neither
 * search nor bounds check. The factories build errors from a wire number or from wording shared
 * with other parts of the app, and kindName() goes back to the table with the stored kind.
 */
#include "calling/media/MediaRoomError.h"

#include "foundation/core/PlatformWords.h"
#include "foundation/core/TransportFailureText.h"

#include <array>

namespace ostrane {

namespace {

// The message serves errors made from a disconnect reason. The other ways of making an error bring
// their own text, so a description can differ from the message in its kind's row.
struct KindText {
    MediaRoomError::Kind kind;
    const char *name;
    const char *message;
};

// In the order of the enumeration.
constexpr std::array kinds{
    KindText{MediaRoomError::Kind::invalidState, "invalidState", "The media room is not in a state for this."},
    KindText{MediaRoomError::Kind::network, "network", "The connection to the media room was lost."},
    KindText{MediaRoomError::Kind::timedOut, "timedOut", "The media room did not answer in time."},
    KindText{MediaRoomError::Kind::joinRefused, "joinRefused", "The media room refused to let this device join."},
    KindText{MediaRoomError::Kind::duplicateIdentity, "duplicateIdentity",
             "The same participant joined the media room elsewhere."},
    KindText{MediaRoomError::Kind::serverShutdown, "serverShutdown", "The media server shut down."},
    KindText{MediaRoomError::Kind::participantRemoved, "participantRemoved",
             "This device was removed from the media room."},
    KindText{MediaRoomError::Kind::roomDeleted, "roomDeleted", "The media room was deleted."},
    KindText{MediaRoomError::Kind::stateMismatch, "stateMismatch", "The media room lost track of this device."},
    KindText{MediaRoomError::Kind::joinFailure, "joinFailure", "Joining the media room failed."},
    KindText{MediaRoomError::Kind::migration, "migration", "The media room moved to another server."},
    KindText{MediaRoomError::Kind::signalClose, "signalClose", "The media server closed the connection."},
    KindText{MediaRoomError::Kind::roomClosed, "roomClosed", "The media room was closed."},
    KindText{MediaRoomError::Kind::userUnavailable, "userUnavailable", "The other side is unavailable."},
    KindText{MediaRoomError::Kind::userRejected, "userRejected", "The other side rejected the call."},
    KindText{MediaRoomError::Kind::sipTrunkFailure, "sipTrunkFailure", "The phone line failed."},
    KindText{MediaRoomError::Kind::connectionTimeout, "connectionTimeout", "The connection timed out."},
    KindText{MediaRoomError::Kind::mediaFailure, "mediaFailure", "The call's audio failed."},
    KindText{MediaRoomError::Kind::agentError, "agentError", "The media room's agent failed."},
    KindText{MediaRoomError::Kind::untrustedServer, "untrustedServer", "The media server's certificate was refused."},
    KindText{MediaRoomError::Kind::soundServerUnreachable, "soundServerUnreachable",
             "The sound server could not be reached."},
    KindText{MediaRoomError::Kind::unknown, "unknown", "The media room ended the session."},
};

constexpr bool inOrder()
{
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (size_t(kinds[i].kind) != i)
            return false;
    }
    return true;
}
// The order check alone would accept a table that stops early, so the size is compared as well,
// counting on unknown being the last enumerator. A new kind therefore goes before unknown, with
// its row at the same position in the table.
static_assert(inOrder() && kinds.size() == size_t(MediaRoomError::Kind::unknown) + 1);

const KindText &textOf(MediaRoomError::Kind kind)
{
    // Precondition: kind is a declared enumerator, since the index is not checked at run time.
    return kinds[size_t(kind)];
}

} // namespace

MediaRoomError::MediaRoomError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
{
}

MediaRoomError MediaRoomError::fromDisconnectReason(int reason)
{
    // Wire numbers 2 to 16 follow the kinds from duplicateIdentity on; 0 and 1 say nothing.
    const int first = int(Kind::duplicateIdentity);
    // Reason 2 gives duplicateIdentity itself, 5 gives the kind three places on, roomDeleted, and
    // 16 gives agentError. This needs the fifteen kinds from duplicateIdentity to agentError to
    // stay together in wire order; a kind inserted among them would shift the mapping while the
    // table check still passed.
    const Kind kind = reason >= 2 && reason <= 16 ? Kind(first + reason - 2) : Kind::unknown;
    return MediaRoomError(kind, QString::fromUtf8(textOf(kind).message));
}

MediaRoomError MediaRoomError::untrustedServer()
{
    // The text comes from the shared transport wording for a failed TLS handshake, not from the
    // table's row, which supplies only the short name here.
    return MediaRoomError(Kind::untrustedServer, transportFailureText(QNetworkReply::SslHandshakeFailedError));
}

MediaRoomError MediaRoomError::soundServerUnreachable()
{
    return MediaRoomError(Kind::soundServerUnreachable, PlatformWords::soundSystemUnreachable());
}

QString MediaRoomError::kindName() const
{
    return QString::fromLatin1(textOf(m_kind).name);
}

} // namespace ostrane
