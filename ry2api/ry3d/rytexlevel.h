#pragma once

// Access to the levels of a texture record's device texture, the level-size
// rule, stored texture blocks read from an engine file, and the bitmap loader.
//
// A stored texture block: a 128-byte header (not interpreted), then for each
// face (6 for a cube map, else 1) each level from 0 upward by the level-size
// rule, then for types 12 and 13 a palette of 256 or 16 entries of 16 bits.

#include "ry2api/ry3d/rytexture.h"

#include <cstdint>

constexpr uint32_t RY_TEX_BLOCK_HEADER = 128;
constexpr uint32_t RY_TEX_BLOCK_MAX_SIDE = 16384;

// Writable address of one level (and cube face or volume slice) of the device
// texture; null when the level cannot be locked. Inside the render lock and
// an OpenGL-context section.
void* RyTexLockLevel(RyTexture* texture, uint32_t level, uint32_t faceOrSlice);
// The same for face 0 with the level's row pitch in bytes (0, with null, when
// the level cannot be locked): rows of a locked level need not be packed.
void* RyTexLockLevelPitch(RyTexture* texture, uint32_t level, uint32_t* pitch);
// Unlocks everything RyTexLockLevel locked.
void RyTexUnlockLevels(RyTexture* texture);
// The palette memory of a palettised texture; null when it has none.
void* RyTexPaletteMemory(RyTexture* texture);

// Bytes of level `level` of a texture of the type and size: block types 1, 2
// and 6 count whole 4 x 4 blocks; other types by their bits per texel, a side
// that shifts to 0 giving 0 bytes; 0 for a type without a size rule.
uint64_t RyTexLevelSize(uint32_t type, uint32_t width, uint32_t height, uint32_t level);
// Palette bytes after the levels of a stored block: 512 for type 12, 32 for 13.
uint32_t RyTexBlockPaletteBytes(uint32_t type);
// Bytes of a whole stored block described by the record (header, every level
// of every face, palette); 0 when the description is not one a block can
// have (type outside 1..115, a side of 0 or above 16384, more levels than the
// sides allow, a cube map that is not square).
uint64_t RyTexBlockBytes(const RyTexture* stored);

// Reads, or with skip only consumes, levels 0 to count - 1 of every face of
// the record. Levels are left locked; the caller unlocks them. A level that
// cannot be locked is consumed. False when the file ended early.
bool RyTexReadLevels(uint32_t fileHandle, RyTexture* texture, uint32_t count, bool skip);
// Reads one stored block described by `stored` into `created`, passing over
// the first `drop` stored levels; with skip the block is only consumed. The
// block's description and size are checked against the bytes left in the
// file first: false, with nothing read, when it cannot be a block or does not
// fit; false too when a read comes up short.
bool RyTexReadBlock(uint32_t fileHandle, const RyTexture* stored, RyTexture* created, uint32_t drop, bool skip);

// An image loaded from a bitmap file. Formats: 2 (24 bits), 3 (32 bits),
// 4 (4 bits, 16-entry palette), 5 (8 bits, 256-entry palette).
struct RyImage {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t levels;
    uint8_t* pixels;   // global heap, room for levels + 1 levels, level 0 filled
    uint8_t* palette;  // global heap, 4-byte entries with red and blue exchanged
    uint32_t spare[3];
};
// Bits per pixel of an image format; 0 for formats above 20.
uint32_t RyImageFormatBits(uint32_t format);
// Frees the buffers of an image filled by RyTexLoadBMP.
void RyImageRelease(RyImage* image);

// The texture module's error text ("Cannot open file: %s").
extern char ryTexErrorText[512];
// Loads an uncompressed bitmap of 4, 8, 24 or 32 bits, rows turned top-down.
// With a null image only tests that the file opens. 1 on success; 0 when the
// file cannot be opened (ryTexErrorText says so) or is not such a bitmap.
int RyTexLoadBMP(const char* name, uint32_t levels, RyImage* image);
// The same from an open engine file, from its start; 0 when it is not such a bitmap.
int RyTexLoadBMPFile(uint32_t fileHandle, uint32_t levels, RyImage* image);
