// Messages of a peer-to-peer session as a session object receives them: a
// series of (type, sender, length, bytes) fed to a host or a joiner, then
// every queued entry read out; and the advertised session record.
#include "Tevra/Source/DirectPlay/DirectPlay4.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TvrSessionRecord record;
    TvrSessionRecordFromBytes(data + 1, size - 1, (data[0] & 2) != 0, &record);

    Tevra::TvrDirectPlay peer(false);
    peer.SetHostForTesting((data[0] & 1) != 0, 1 + (data[0] >> 4));
    size_t at = 1;
    while (at + 4 <= size) {
        const SInt32 type = data[at] < 8 ? SInt32(data[at]) : 1002 + (data[at] - 8) % 5;
        const SInt32 from = data[at + 1] % 4;
        const size_t length = std::min<size_t>(size_t(data[at + 2]) | size_t(data[at + 3]) << 8, size - at - 4);
        // A private copy of exactly the given length, so that reads past it show.
        std::vector<uint8_t> body(data + at + 4, data + at + 4 + length);
        CNetworkMessage m;
        m.Set(type, from, 1, UInt32(length), body.empty() ? nullptr : body.data());
        peer.HandleMessage(m);
        at += 4 + length;
    }
    for (;;) {
        uint8_t buffer[2048];
        DWORD bytes = sizeof buffer;
        DPID from = 0, to = 0;
        if (peer.Receive(&from, &to, buffer, &bytes) != DP_OK)
            break;
    }
    return 0;
}
