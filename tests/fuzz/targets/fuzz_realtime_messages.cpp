// The realtime service's protocol frames and the messages inside them: a frame either reads or
// throws DecodeError, and so does each of its messages; a read frame writes itself back.
#include "FuzzInput.h"

#include "calling/realtime/RealtimeMessage.h"
#include "calling/realtime/RealtimeProtocolMessage.h"
#include "foundation/core/Errors.h"

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RealtimeProtocolMessage frame;
    try {
        frame = RealtimeProtocolMessage::fromJson(fuzz::bytes(data, size));
    } catch (const DecodeError &) {
        return 0;
    }
    try {
        RealtimeProtocolMessage::fromJson(frame.toJson());
    } catch (const DecodeError &) {
        fuzz::fail("a frame that was read writes a frame that is refused");
    }
    const QJsonArray messages = frame.messages.value_or(QJsonArray());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        try {
            RealtimeMessage::fromJson(messages.at(i), frame, i);
        } catch (const DecodeError &) {
        }
    }
    return 0;
}
