/*
 * Keeps the named hints in a fixed array filled from the front, with gHintCount marking the end of
 * the valid records.
 */
#include "gameapi/ai/AIHintTable.h"

#include <cstring>

namespace {
AIHintRecord gHints[kAIHintCapacity];
int32_t gHintCount = 0;
} // namespace

bool AIHint_Register(const char* displayName, const char* shortName, uint32_t bits)
{
    if (!displayName || bits == 0 || gHintCount >= kAIHintCapacity)
        return false;
    // The terminator needs the last byte, so 63 characters fit; a refused hint takes no slot.
    if (strlen(displayName) >= kAIHintNameRoom || (shortName && strlen(shortName) >= kAIHintNameRoom))
        return false;
    AIHintRecord& r = gHints[gHintCount++];
    strcpy(r.displayName, displayName);
    strcpy(r.shortName, shortName ? shortName : "");
    r.bits = bits;
    return true;
}

int32_t AIHint_Count() { return gHintCount; }

const AIHintRecord* AIHint_Get(int32_t index) { return index >= 0 && index < gHintCount ? &gHints[index] : nullptr; }

void AIHint_Clear() { gHintCount = 0; }
