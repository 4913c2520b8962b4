// The "specialdoravavu" block reader over arbitrary text, into a small level
// buffer with guard bytes after it.
#include "game/levels/GameWorld.h"
#include "game/pickups/PickupSpecials.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Reads the input into a static 4096-byte level buffer, then aborts unless the list in
// gPickupSpecials has as many records as the reader returned, the cursor is within the buffer and
// the guard bytes are unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    constexpr size_t kBuffer = 4096, kGuard = 16;
    alignas(16) static uint8_t buffer[kBuffer + kGuard];
    std::memset(buffer, 0, kBuffer);
    std::memset(buffer + kBuffer, 0x5A, kGuard);
    WorldInfo level;
    level.bufferStart = level.bufferCursor = buffer;
    level.bufferEnd = buffer + kBuffer;
    RyParser* parser = RyParOpenMem("level.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!parser)
        return 0;
    const int32_t kept = Pickups_ReadSpecialDoravavu(&level, parser);
    RyParClose(parser);
    int32_t walked = 0;
    for (const PickupSpecialRecord* r = gPickupSpecials.first; r; r = r->next, ++walked)
        if (!r->pickupName[0] || std::strlen(r->pickupName) > 31 || std::strlen(r->gizmoName) > 31)
            std::abort();
    if (walked != kept || level.bufferCursor > level.bufferEnd)
        std::abort();
    for (size_t i = 0; i < kGuard; ++i)
        if (buffer[kBuffer + i] != 0x5A)
            std::abort();
    // The set is global and the next run zeroes the buffer, so no record of this input may stay
    // linked.
    gPickupSpecials = PickupSpecialSet{};
    return 0;
}
