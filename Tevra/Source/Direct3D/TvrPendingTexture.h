#pragma once

#include <cstdint>

// The name and flag the shader code leaves for the next texture created.
namespace Tevra {

// Copies at most 1023 characters; null empties the name.
void TvrSetPendingTextureName(const char* name);
// The name, or null when it is empty.
const char* TvrGetPendingTextureName();
void TvrSetPendingTextureFlag(uint8_t flag);
// Returns the flag (the next texture's sRGB request) and clears it.
uint8_t TvrTakePendingTextureFlag();
inline uint8_t TvrGetPendingTextureSRGB() { return TvrTakePendingTextureFlag(); }

} // namespace Tevra
