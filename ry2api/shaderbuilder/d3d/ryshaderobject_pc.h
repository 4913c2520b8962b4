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

// RyShaderObjectPC::Create and RyShaderObjectPC::BindConstants are declared
// with the object.
// Releases the object's Direct3D shaders under the render lock.
void RyShaderObjectReleaseShaders(RyShaderObjectPC* object);
