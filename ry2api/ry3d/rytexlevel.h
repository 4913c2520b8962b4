#pragma once

// Access to the levels of a texture record's device texture.

#include "ry2api/ry3d/rytexture.h"

#include <cstdint>

// Writable address of one level (and cube face) of the device texture; null
// when the level cannot be locked.
void* RyTexLockLevel(RyTexture* texture, uint32_t level, uint32_t faceOrSlice);
// Unlocks everything RyTexLockLevel locked.
void RyTexUnlockLevels(RyTexture* texture);
// The palette memory of a palettised texture (256 or 16 entries of 16 bits); null otherwise.
void* RyTexPaletteMemory(RyTexture* texture);
