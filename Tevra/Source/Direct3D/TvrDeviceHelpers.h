#pragma once

// Small helpers shared by the device's source files.

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <cstdint>
#include <cstring>

namespace Tevra {
namespace device {

// The state arrays have room for this many stages and samplers.
constexpr uint32_t kMaxUnits = 16;

inline COpenGLStateCache* Cache()
{
    return GLGetStateCache();
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A D3DCOLOR word as red, green, blue and alpha floats.
inline void ColourToFloats(DWORD colour, float out[4])
{
    const float scale = 1.0f / 255.0f;
    out[0] = float((colour >> 16) & 0xFF) * scale;
    out[1] = float((colour >> 8) & 0xFF) * scale;
    out[2] = float(colour & 0xFF) * scale;
    out[3] = float(colour >> 24) * scale;
}

inline void CopyOrIdentity(D3DMATRIX& target, const D3DMATRIX* matrix)
{
    if (matrix) {
        target = *matrix;
        return;
    }
    target = {};
    for (int i = 0; i < 4; ++i)
        target.m[i][i] = 1.0f;
}

// A getter's answer while nothing is set: null through a given pointer.
template <typename T>
HRESULT StoreNone(T** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    return D3D_OK;
}

// Index i of a 16- or 32-bit index list, read whatever its alignment.
inline uint32_t ReadIndex(const void* indices, GLenum type, size_t i)
{
    const auto* bytes = static_cast<const uint8_t*>(indices);
    if (type == GL_UNSIGNED_INT) {
        uint32_t value;
        std::memcpy(&value, bytes + i * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, bytes + i * 2, 2);
    return value;
}

// Pre-transformed positions with the companions the 2-D set-up supports.
inline bool IsPreTransformed(DWORD fvf)
{
    switch (fvf) {
    case 0x044:
    case 0x104:
    case 0x144:
    case 0x244:
    case 0x1C4:
    case 0x2C4:
        return true;
    default:
        return false;
    }
}

} // namespace device
} // namespace Tevra
