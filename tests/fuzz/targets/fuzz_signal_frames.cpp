// The media server's signalling frames: any bytes either parse as a response or are skipped; a
// trickle's candidate is kept only for a media section a room has, and a pong's round trip is
// never negative nor longer than the keep-alive allows.
#include "FuzzInput.h"

#include "calling/mediaroom/signal/SignalFrames.h"

#include <mediaroom/proto/room_signal.pb.h>

#include <limits>

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    media::wire::SignalResponse response;
    if (size > std::size_t(std::numeric_limits<int>::max()) || !response.ParseFromArray(data, int(size)))
        return 0;
    if (response.has_trickle()) {
        const std::optional<SignalFrames::TrickleCandidate> candidate =
            SignalFrames::trickleCandidate(response.trickle().candidateinit());
        if (candidate && (candidate->mediaSection < 0 || candidate->mediaSection > SignalFrames::maxMediaSections))
            fuzz::fail("a candidate for a media section a room does not have");
    }
    if (response.has_pong_resp()) {
        constexpr qint64 longest = 3600 * 1000;
        for (const qint64 now : {qint64(0), qint64(1'700'000'000'000), std::numeric_limits<qint64>::max(),
                                 std::numeric_limits<qint64>::min()}) {
            const std::optional<qint64> rtt =
                SignalFrames::pongRoundTrip(response.pong_resp().last_ping_timestamp(), now, longest);
            if (rtt && (*rtt < 0 || *rtt > longest))
                fuzz::fail("a round trip out of range");
        }
    }
    return 0;
}
