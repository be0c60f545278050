// The server's error bodies and Retry-After headers: any input reads as a detail or as none, and
// the texts shown from it are built without fault.
#include "FuzzInput.h"

#include "foundation/api/APIError.h"

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const std::optional<qint64> retryAfter = APIError::readRetryAfter(input);
    for (const int status : {400, 403, 409, 422, 429, 500}) {
        const APIError error(status, APIError::readDetail(input), retryAfter);
        if (error.errorDescription().isEmpty() || error.shortMessage().isEmpty())
            fuzz::fail("an error without a text to show");
    }
    return 0;
}
