#pragma once

#include "Tevra/Source/Direct3D/TvrFormat.h"

#include <cstdint>

// DXT block compression of 32-bit and convertible pixels through libsquish.
namespace Tevra {

// The libsquish flags and colour metric of a "DXTCompressionSetting" value
// (-1 when the setting is absent). Null metric means uniform weights.
struct TvrDXTOptions {
    int flags;
    const float* metric;
};
// Null options for formats other than DXT1, DXT3 and DXT5.
bool TvrDXTCompressionOptions(TvrFormat target, int setting, TvrDXTOptions* options);

// Compresses width × height pixels of the source format (rows of sourcePitch
// bytes) into blocks of the target format. False when the source format has
// no conversion or the target is not DXT1/3/5.
bool TvrCompressDXT(TvrFormat target, const void* source, uint32_t sourcePitch, TvrFormat sourceFormat,
                    uint32_t width, uint32_t height, void* blocks, int setting);
// Decompresses DXT1/3/5 blocks into 32-bit colours (image code 11).
bool TvrDecompressDXT(TvrFormat format, const void* blocks, uint32_t width, uint32_t height, uint32_t* pixels);

} // namespace Tevra
