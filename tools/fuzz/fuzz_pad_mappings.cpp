// The controller mapping file through the parser, the user table, the
// mappings built from its rows and one evaluation of each.
#include "ry2api/rycore/rypadmappings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint8_t buffer[RY_PAD_MAPPINGS_BYTES];
    static auto context = std::make_unique<RyPadInputContext>();
    RyPadContextInit(context.get());
    if (!RyPadMappingsParse(data, size, buffer))
        return 0;
    RyPadUserTableFromBuffer(context.get(), buffer);
    RyPadRawState raw{};
    uint8_t keys[256] = {};
    for (int i = 0; i < RY_PAD_DESCRIPTIONS; ++i) {
        const int32_t slot = i % RY_PAD_SLOTS;
        RyPadBuildMapping(context.get(), &context->userDescriptions[i], slot, i & 1, i % RY_PAD_PORT_COUNT);
        RyPadEvaluateControls(context.get(), slot, &context->devices[slot], 1, &raw, &context->mouse, keys);
    }
    return 0;
}
