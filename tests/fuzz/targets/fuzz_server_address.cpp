// Server addresses and URL parsing: a text either becomes an address of the allowed kind or is
// refused with ValidationError; the address's own text parses back to the same address.
#include "FuzzInput.h"

#include "foundation/api/ServerAddress.h"
#include "foundation/api/UriReference.h"
#include "foundation/core/Errors.h"
#include "foundation/links/UrlParts.h"

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    UriReference::split(input);
    UrlParts::split(input);
    for (const bool allowLocalHTTP : {false, true}) {
        try {
            const ServerAddress address = ServerAddress::parse(input, allowLocalHTTP);
            const QUrl url = address.url();
            if (!url.isValid() || (url.scheme() != u"https" && !(allowLocalHTTP && url.scheme() == u"http")))
                fuzz::fail("an address of a kind that is not allowed");
            if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || !url.path().endsWith(u'/'))
                fuzz::fail("an address with parts it may not have");
            if (ServerAddress::parse(address.text(), allowLocalHTTP).text() != address.text())
                fuzz::fail("an address whose text parses to another address");
        } catch (const ValidationError &) {
        }
    }
    return 0;
}
