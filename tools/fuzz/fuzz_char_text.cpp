// A character text file's cleaning and redirect scan over arbitrary bytes.
#include "game/chartypes/CharText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (32u << 10))
        return 0;
    std::vector<char> text(data, data + size);
    char name[64];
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
    return 0;
}
