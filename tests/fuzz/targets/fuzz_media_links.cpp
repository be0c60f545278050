// Media links: the server's answer either gives an address the player may open (https, or http
// to loopback only when allowed; no user part, no fragment) or is refused.
#include "FuzzInput.h"

#include "foundation/core/Errors.h"
#include "foundation/links/MediaLink.h"
#include "foundation/records/Envelope.h"

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    // The input as the whole answer, and as the link's text alone.
    std::optional<MediaLink> link;
    try {
        link = json::decodeBytes<Envelope<MediaLink>>(input).data;
    } catch (const DecodeError &) {
        link = MediaLink{QString::fromUtf8(input)};
    }
    for (const bool allowLocalHTTP : {false, true}) {
        try {
            const QUrl url = link->playableURL(allowLocalHTTP);
            if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasFragment())
                fuzz::fail("a playable address with parts it may not have");
            if (url.scheme() != u"https" && !(allowLocalHTTP && url.scheme() == u"http"))
                fuzz::fail("a playable address of a scheme that is not allowed");
        } catch (const ValidationError &) {
        }
    }
    return 0;
}
