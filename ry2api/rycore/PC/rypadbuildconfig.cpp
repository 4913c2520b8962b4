#include "ry2api/rycore/PC/rypadsystem.h"

#include "ry2api/rycore/rypadmappings.h"

#include <cstring>

// The stored form of the description that reproduces the pad's mapping (or
// the port's mapping when fromPort is set), taken from the engine's pad
// input context.
void RyPadBuildConfig(RyPadSystem*, int32_t pad, RyPadConfig* out, int32_t fromPort, int32_t port, int32_t variant)
{
    if (!out)
        return;
    std::memset(out, 0, sizeof *out);
    if (!RyPadContext || pad < 0 || pad >= RY_PAD_SLOTS)
        return;
    RyPadControllerDescription description{};
    RyPadMakeDescription(RyPadContext, pad, &description, fromPort, port, int16_t(variant));
    uint8_t row[RY_PAD_ROW_BYTES];
    RyPadDescriptionToBytes(description, row);
    static_assert(sizeof out->deviceName + 3 * 4 + sizeof out->modes + sizeof out->bindings == RY_PAD_ROW_BYTES);
    auto word = [&row](size_t at) {
        return uint32_t(row[at]) | uint32_t(row[at + 1]) << 8 | uint32_t(row[at + 2]) << 16 |
               uint32_t(row[at + 3]) << 24;
    };
    std::memcpy(out->deviceName, row, 64);
    out->deviceWord = word(64);
    out->deviceSubWord = word(68);
    out->deviceSubWord2 = word(72);
    std::memcpy(out->modes, row + 76, 4);
    std::memcpy(out->bindings, row + 80, sizeof out->bindings);
}
