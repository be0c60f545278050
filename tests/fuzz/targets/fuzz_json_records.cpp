// The strict JSON codec on the largest records inside their envelopes: any input either decodes
// or throws DecodeError, and what decodes encodes to a document that decodes and encodes the same.
#include "FuzzInput.h"

#include "foundation/core/Errors.h"
#include "foundation/records/ActiveCalls.h"
#include "foundation/records/Envelope.h"
#include "foundation/records/LoginResponse.h"
#include "foundation/records/Mailbox.h"
#include "foundation/records/OwnAgentRecord.h"
#include "foundation/records/PhoneLine.h"
#include "foundation/records/RingGroup.h"
#include "foundation/records/Screening.h"
#include "foundation/records/Voicemail.h"
#include "history/records/CallPage.h"

using namespace ostrane;

namespace {

template<typename T>
void roundTrip(const QByteArray &input)
{
    Envelope<T> decoded;
    try {
        decoded = json::decodeBytes<Envelope<T>>(input);
    } catch (const DecodeError &) {
        return;
    }
    const QByteArray encoded = json::encodeBytes(decoded.data);
    try {
        if (json::encodeBytes(json::decodeBytes<T>(encoded)) != encoded)
            fuzz::fail("a decoded record does not come back the same through its own encoding");
    } catch (const DecodeError &) {
        fuzz::fail("a decoded record encodes to a document the codec refuses");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the record; the rest is the answer's body.
    const QByteArray body = fuzz::bytes(data + 1, size - 1);
    switch (data[0] % 10) {
    case 0:
        roundTrip<LoginResponse>(body);
        break;
    case 1:
        roundTrip<CallPage>(body);
        break;
    case 2:
        roundTrip<QList<PhoneLine>>(body);
        break;
    case 3:
        roundTrip<RingGroup>(body);
        break;
    case 4:
        roundTrip<ActiveCalls>(body);
        break;
    case 5:
        roundTrip<QList<Voicemail>>(body);
        break;
    case 6:
        roundTrip<QList<Mailbox>>(body);
        break;
    case 7:
        roundTrip<OwnAgentRecord>(body);
        break;
    case 8:
        roundTrip<Screening>(body);
        break;
    default:
        roundTrip<QuorvelUser>(body);
        break;
    }
    return 0;
}
