// Frames of the network session as they come off the wire, each decoded and,
// when whole, read as a network message record.
#include "host/netsession/NetSession.h"
#include "platform/foundation/network/CNetworkMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ns = host::netsession;
    while (size) {
        uint8_t* message = nullptr;
        size_t consumed = 0;
        if (ns::DecodeFrame(data, size, &message, &consumed) != ns::FrameStatus::kMessage)
            break;
        if (ns::MessageIsWhole(message)) {
            CNSpMessage record(nullptr, message, true);
            volatile uint32_t sink = record.GetLength();
            (void)sink;
        } else {
            ns::ReleaseMessage(nullptr, message);
        }
        data += consumed;
        size -= consumed;
    }
    return 0;
}
