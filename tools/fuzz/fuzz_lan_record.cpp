// Answers to a LAN game enumeration: a host record is checked whole, then read
// in host order with its custom data.
#include "host/lan/LanDiscovery.h"
#include "platform/foundation/network/CNetworkService.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!host::lan::RecordIsWhole(data, size))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    auto* record = reinterpret_cast<NetHostRecord*>(copy.data());
    NetHostRecordToHost(record);
    record->customPosition = record->customLength ? UInt32(sizeof(NetHostRecord)) : 0;
    uint32_t sum = 0;
    for (UInt16 i = 0; i < record->nameLength; ++i)
        sum += record->name[i];
    if (const UInt8* custom = NetHostCustomData(record))
        for (UInt32 i = 0; i < record->customLength; ++i)
            sum += custom[i];
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
