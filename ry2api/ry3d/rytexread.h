#pragma once

// Texture files: a 128-byte header in the DDS layout, then every level of
// every face from the largest, then the palette of a palettised format.
// Read from an open engine file or from memory into a new engine texture.

#include "ry2api/ry3d/rytexture.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t RY_TEX_FILE_HEADER = 128;
constexpr uint32_t RY_TEX_FILE_MAX_SIZE = 16384; // width and height
constexpr uint32_t RY_TEX_FILE_MAX_LEVELS = 16;
constexpr uint32_t RY_TEX_FLAG_CUBE = 1u << 3;
constexpr uint32_t RY_TEX_FLAG_LOADING = 1u << 6;

// What the header asks for.
struct RyTexFileHeader {
    uint32_t format;  // engine format code, 0 when no row matches
    uint32_t width;
    uint32_t height;
    uint32_t levels;  // 0: the texture system chooses
    bool cube;
};

// Decodes the first 128 bytes of a texture file; false for an unknown pixel
// format or a zero or oversized width, height or level count.
bool RyTexFileHeaderParse(const uint8_t header[RY_TEX_FILE_HEADER], RyTexFileHeader* out);
// Bytes of one level of the given format code and size; 0 for a format
// without a size rule.
uint32_t RyTexFileLevelSize(uint32_t format, uint32_t width, uint32_t height);
// Bytes of the palette after the levels: 512 for format 12, 32 for 13, else 0.
uint32_t RyTexFilePaletteSize(uint32_t format);

// Reads a texture file into a new texture and returns its id, -1 on failure.
// With a cursor the file is read from memory at *cursor, never at or past
// end, and *cursor is advanced past everything read; otherwise from the open
// file handle. With post set the texture is posted to the texture mailbox.
// A short source stops the copy early; the texture keeps what was read.
int RyTexRead(const uint8_t** cursor, const uint8_t* end, uint32_t fileHandle, int post);
// The same reader from an open file (the quick fonts' and start-up's name).
int RyTexReadFile(void* unused, uint32_t fileHandle, int flags);

// Loads "name" with the platform tag and the extension "tex"; its id, 0 on failure.
int RyTexLoadFile(const char* name);
// The game framework's entry point to the same loader.
int RyTexLoadFileGame(const char* name);

// A texture from an in-memory DDS image of size bytes at *image; *image is
// advanced past it. The name and flags are not used. Its id, -1 on failure.
int RyTexLoadDDS(const uint8_t** image, std::size_t size, const char* name, uint32_t flags);

// The texture operations the reader uses; tests put recording ones in place.
struct RyTexReadOps {
    RyTexture* (*create)(uint32_t format, uint32_t width, uint32_t height, uint32_t levels, uint32_t flags,
                         uint32_t usage);
    void* (*lockLevel)(RyTexture* texture, uint32_t level, uint32_t face);
    void (*unlockLevels)(RyTexture* texture);
    void* (*palette)(RyTexture* texture);
    void (*post)(RyTexture* texture);
};
// Null puts the texture system's own operations back.
void RyTexReadSetOps(const RyTexReadOps* ops);
