// A character text file's cleaning, redirect scan and keyword reading over arbitrary bytes.
#include "game/chartypes/CharText.h"

#include "game/chartypes/CharRecords.h"
#include "game/front-end/Appearance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Sends the input down two independent paths. A mutable copy goes through the redirect scan and is
// then cleaned in place, while the keyword parse reads the raw input bytes, so cleaning has no
// effect on what the parser sees.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (32u << 10))
        return 0;
    std::vector<char> text(data, data + size);
    char name[64];
    // With a fill that holds no zero, the terminator strlen looks for after a positive result has
    // to come from the scan itself.
    std::memset(name, 0x5A, sizeof name);
    const int32_t result = CharText_FindRedirect(text.data(), uint32_t(text.size()), name, sizeof name);
    if (result < 0 || result > 2 || (result > 0 && std::strlen(name) >= 64))
        std::abort();
    Text_CleanChars(text.data(), uint32_t(text.size()));
    for (char c : text) {
        if (!c)
            break; // a zero ends the text
        if (c == '=' || c == ',' || c == '"' || c == ';' || c == '#')
            std::abort();
    }

    // The keywords into one listed type, with a small arena for its blocks.
    CharListEntry entry;
    CharacterParams params;
    entry.params = &params;
    // The parser gets only index 0 and finds the entry through these globals. They are put back at
    // the end because entry is a local of this call.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = &entry;
    gCharListCount = 1;
    alignas(8) static uint8_t arena[2048];
    uint8_t* cursor = arena;
    CharText_Parse(0, "f", "f", &cursor, arena + sizeof arena, reinterpret_cast<const char*>(data), uint32_t(size), 0,
        nullptr, nullptr);
    // These ranges must hold even if the text sets nothing. A coin value of 250 passes, while 255
    // fails the multiple-of-ten test.
    if (cursor < arena || cursor > arena + sizeof arena || params.torpedoCapacity < 1 || params.torpedoCapacity > 5 ||
        params.coinValue > 10000 || params.coinValue % 10 != 0 || !(entry.kindFlags & 1u))
        std::abort();
    if (const AppearanceRecord* a = params.superAppearance) {
        for (const auto& name : a->objects)
            if (!std::memchr(name, 0, sizeof name))
                std::abort();
        for (const auto& name : a->textures)
            if (!std::memchr(name, 0, sizeof name))
                std::abort();
        if (!a->hasData)
            std::abort();
    }
    // Each of the five lights needs a locator from 0 to 15, or 255; 16 to 254 aborts.
    if (params.headLights)
        for (int i = 0; i < 5; ++i)
            if (params.headLights[i].locator != 255 && params.headLights[i].locator > 15)
                std::abort();
    gCharList = savedList;
    gCharListCount = savedCount;
    return 0;
}
