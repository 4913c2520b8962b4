// A numbered language text file over arbitrary bytes (any of the three
// encodings by its first bytes) into a small id table and a small pool.
#include "game/front-end/LangText.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    std::vector<uint8_t> pool(256);
    const char* table[32] = {};
    uint8_t* cursor = pool.data();
    RyParser* p = RyParOpenMem("lang.txt", text.data(), static_cast<uint32_t>(text.size()));
    LangText_Read(p, &cursor, pool.data() + pool.size(), table, 32);
    if (p)
        RyParCloseFile(p);
    if (cursor < pool.data() || cursor > pool.data() + pool.size())
        __builtin_trap();
    for (const char* t : table)
        if (t && (reinterpret_cast<const uint8_t*>(t) < pool.data() ||
                  reinterpret_cast<const uint8_t*>(t) + std::strlen(t) >= pool.data() + pool.size()))
            __builtin_trap();
    // The comment stripper over the same text as a string.
    text.push_back(0);
    std::vector<char> out(text.size());
    Text_StripComments(reinterpret_cast<const char*>(text.data()), out.data(), 1);
    return 0;
}
