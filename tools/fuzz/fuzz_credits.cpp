// A credits file over arbitrary text into a line table in a small region.
#include "game/front-end/Credits.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the text into a region that is reused between inputs, checks that the cursor stayed inside
// it, then draws the credits once at an elapsed time of 1. The styles and the global state are
// reset last, so the next input doesn't start from this one's credits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    static std::vector<uint8_t> region(sizeof(CreditLine) * kCreditLineCapacity + 512);
    uint8_t* cursor = region.data();
    RyParser* p = RyParOpenMem("credits.txt", text.data(), static_cast<uint32_t>(text.size()));
    Credits_Read(p, &cursor, region.data() + region.size());
    if (p)
        RyParCloseFile(p);
    if (cursor < region.data() || cursor > region.data() + region.size())
        __builtin_trap();
    gCredits.elapsed = 1.0f;
    Credits_Draw();
    CreditStyles_Reset();
    gCredits = CreditsState{};
    return 0;
}
