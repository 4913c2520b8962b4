/*
 * Finds a resource type from the end of a name, and the suffix for a type and platform, in one
 * shared table. Its rows hold the suffix text reversed, so the lookup walks the name backwards and
 * RyResSuffix reverses the copy. A row with an empty suffix ends the table, and the first matching
 * row wins.
 */
#include "ry2api/rycore/ryressuffix.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

namespace {

inline uint8_t FoldLatin1(uint8_t c)
{
    return (c >= 65 && c <= 90) || (c >= 192 && c <= 223) ? static_cast<uint8_t>(c + 32) : c;
}

} // namespace

int RyGetPlatformCode()
{
    return RY_PLATFORM_CODE;
}

int RyResTypeFromName(const char* name, int length)
{
    if (length == 0 && name) length = static_cast<int>(std::strlen(name));
    if (!name || length <= 0 || RyFilePlatformExtTable[0].suffix[0] == 0) return -1;
    for (const RyFilePlatformExt& entry : RyFilePlatformExtTable) {
        if (entry.suffix[0] == 0) break;
        int i = 0;
        for (;; ++i) {
            // Running out of suffix text is the match. This is tested before the name's length, so
            // a name that is nothing but the suffix still matches.
            if (i >= static_cast<int>(sizeof entry.suffix) || entry.suffix[i] == 0) return entry.kind;
            if (i >= length) break;
            uint8_t c = FoldLatin1(static_cast<uint8_t>(name[length - 1 - i]));
            if (c != static_cast<uint8_t>(entry.suffix[i])) break;
        }
    }
    return -1;
}

int RyResSuffix(char* out, int maxLength, int type, int platform)
{
    if (platform == -1) platform = RY_PLATFORM_CODE;
    for (const RyFilePlatformExt& entry : RyFilePlatformExtTable) {
        if (entry.suffix[0] == 0) break;
        if (entry.platform != platform || entry.kind != type) continue;
        int length = entry.length;
        // maxLength leaves out the terminator, so out needs one byte more than it.
        if (length > maxLength) return 0;
        if (length < 1) {
            out[0] = 0;
            return 1;
        }
        if (length > 12) length = 12;
        for (int i = 0; i < length; ++i) out[i] = entry.suffix[length - 1 - i];
        out[length] = 0;
        return 1;
    }
    // A pair the table lacks: nothing to write.
    return 0;
}

RyMemHeap* RyMemGetGlobalHeap()
{
    return RyMemHeapTable[0];
}
