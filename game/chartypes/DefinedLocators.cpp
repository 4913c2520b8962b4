/*
 * Packs the first word of each line that has one into the caller's arena and finds a name's index
 * by walking the packed strings. The table is only a pointer and a count, so the arena must stay
 * in place until the table is cleared or read again. Every read clears the old table first, so a
 * failed one leaves it empty.
 */
#include "game/chartypes/DefinedLocators.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

namespace {

// The names, packed one after another, each ended by a zero.
const char* gNames = nullptr;
int32_t gCount = 0;

} // namespace

void DefinedLocators_Clear()
{
    gNames = nullptr;
    gCount = 0;
}

int32_t DefinedLocators_Count() { return gCount; }

int32_t DefinedLocators_Read(RyParser* p, uint8_t** cursor, uint8_t* end)
{
    DefinedLocators_Clear();
    if (!p || !cursor || !*cursor || !end || *cursor > end)
        return 0;
    char* const start = reinterpret_cast<char*>(*cursor);
    char* at = start;
    int32_t count = 0;
    while (RyParNextLine(p)) {
        if (!RyParNextWord(p) || !p->wordPtr[0])
            continue;
        const size_t length = std::strlen(p->wordPtr) + 1;
        // The length includes the ending zero, so "beta" needs 5 bytes. A name that does not fit
        // ends the reading, which keeps the indices unbroken.
        if (length > static_cast<size_t>(reinterpret_cast<char*>(end) - at)) {
            std::fprintf(stderr, "defined locators: no room after %d names; the rest is dropped\n", int(count));
            break;
        }
        std::memcpy(at, p->wordPtr, length);
        at += length;
        ++count;
    }
    // With no names the caller's cursor stays where it was.
    if (count == 0)
        return 0;
    gNames = start;
    gCount = count;
    *cursor = reinterpret_cast<uint8_t*>(at);
    return count;
}

int32_t DefinedLocators_Init(const char* path, uint8_t** cursor, uint8_t* end)
{
    DefinedLocators_Clear();
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p)
        return 0;
    const int32_t n = DefinedLocators_Read(p, cursor, end);
    RyParCloseFile(p);
    return n;
}

int32_t CharLocator_FindByName(const char* name)
{
    if (!name || !gNames)
        return -1;
    const char* at = gNames;
    for (int32_t i = 0; i < gCount; ++i, at += std::strlen(at) + 1)
        if (RyStrICmp(at, name) == 0)
            return i;
    return -1;
}
