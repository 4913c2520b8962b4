#pragma once

// The area's characters and models, loaded into an area resource context
// under the permanent one, and then their scenes. The context stays until the
// next area's load, which unloads its records and frees it first.

#include <cstdint>

struct ResContext;

// 1 when the models loaded; 0 without a loader or a context.
bool AreaCharacters_LoadModels(const int16_t* ids, const uint8_t* loadFlags, int32_t count);
// The scenes of the characters last loaded that carry a load flag, into the
// area region.
void AreaCharacters_LoadScenes(uint8_t** cursor, uint8_t* end);
// The icon scenes of the area's characters (those with an icon), into the
// area region; the icon draws find them until the area is released.
void AreaCharacters_LoadIcons(const int16_t* ids, int32_t count, uint8_t** cursor, uint8_t* end);
// The current area's resource context (null before the first load).
ResContext* AreaCharacters_Context();
// Unloads the context's records and frees it.
void AreaCharacters_Release();
