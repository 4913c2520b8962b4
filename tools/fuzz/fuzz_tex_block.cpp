// Stored texture blocks of scene files: an 8-byte description (type, width,
// height, levels, cube, drop, skip) then the block, read from a memory file
// into a record whose levels cannot be locked, and consumed unread.
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > (1u << 20)) return 0;
    RyTexture stored{};
    stored.format = data[0];
    stored.width = uint16_t(data[1] | data[2] << 8);
    stored.height = uint16_t(data[3] | data[4] << 8);
    stored.levels = data[5] & 31;
    stored.flags = (data[5] & 0x20) ? (1u << 3) : 0;
    const uint32_t drop = data[6] & 15;
    const bool skip = data[7] & 1;
    RyTexture created = stored;
    created.width = uint16_t(stored.width >> (drop & 3));
    created.height = uint16_t(stored.height >> (drop & 3));
    std::vector<uint8_t> bytes(data + 8, data + size);
    uint8_t none = 0;
    const uint32_t file = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), uint32_t(bytes.size()), 0);
    if (!file) return 0;
    RyTexReadBlock(file, &stored, &created, drop, skip);
    RyTexReadBlock(file, &stored, nullptr, 0, true);
    RyFileClose(file);
    return 0;
}
