#pragma once

// Filling a shader object from generated source: taken from the shader cache
// or compiled (and then cached), the Direct3D shaders created, and the
// register of every uniform the shaders use recorded in its slot.

#include "ry2api/ry3d/ryshadermanager.h"

#include <cstdint>

namespace Tevra {
class ID3DXBuffer;
class ID3DXConstantTable;
} // namespace Tevra

// Fills object as shader id from the two texts (pixelText may be null).
void RyShaderObjectCreate(RyShaderObjectPC* object, const uint32_t* hash, int32_t id, const char* vertexText,
                          int32_t vertexLength, const char* pixelText, int32_t pixelLength, int32_t level);
// Records the register of every uniform the tables know (either may be null).
void RyShaderObjectBindConstants(RyShaderObjectPC* object, Tevra::ID3DXConstantTable* vertexTable,
                                 Tevra::ID3DXConstantTable* pixelTable);
// Releases the object's Direct3D shaders under the render lock.
void RyShaderObjectReleaseShaders(RyShaderObjectPC* object);
