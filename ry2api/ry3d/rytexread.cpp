/*
 * Reads a texture file from memory or an open handle into a new texture. RyTexRead pulls the
 * header through a Source, has it decoded and checked, creates the texture, then copies the levels
 * face by face and the palette last. The texture calls go through a table of function pointers,
 * g_ops, which RyTexReadSetOps can swap for the whole process. The loaders at the end open or
 * bound the source and translate the result.
 */
#include "ry2api/ry3d/rytexread.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <algorithm>
#include <cstring>

namespace {

const RyTexReadOps kSystemOps = {RyTexCreate, RyTexLockLevel, RyTexUnlockLevels, RyTexPaletteMemory,
                                 RyTextureDecodePost};
const RyTexReadOps* g_ops = &kSystemOps;

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters.
uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

uint32_t FormatOf(uint32_t pixelFlags, uint32_t code)
{
    // The flag bits win over the code, in this order: 0x60 together with DXT1 gives 7.
    if (pixelFlags & 0x40)
        return 7;
    if (pixelFlags & 0x20)
        return 12;
    if (pixelFlags & 0x08)
        return 13;
    switch (code) {
    case FourCC('D', 'X', 'T', '1'): return 1;
    case FourCC('D', 'X', 'T', '2'): return 3;
    case FourCC('D', 'X', 'T', '3'): return 4;
    case FourCC('D', 'X', 'T', '4'): return 5;
    case FourCC('D', 'X', 'T', '5'): return 6;
    case FourCC('P', 'A', 'L', '4'): return 13;
    case FourCC('P', 'A', 'L', '8'): return 12;
    case FourCC('B', 'A', 'N', 'N'): return 14;
    // Codes 113 and 116 are plain numbers in the code field, not four letters.
    case 113: return 8;
    case 116: return 9;
    default: return 0;
    }
}

// The source of a read: bounded memory or an open engine file.
struct Source {
    const uint8_t** cursor;
    const uint8_t* end;
    uint32_t file;

    // Bytes moved into out (null: skipped), at most size.
    uint32_t Take(void* out, uint32_t size)
    {
        if (cursor) {
            const uint8_t* at = *cursor;
            // A cursor at or past end yields 0. The minimum is taken in ptrdiff_t, so a long span
            // is not cut to 32 bits before the comparison.
            const uint32_t left = at < end ? uint32_t(std::min<std::ptrdiff_t>(end - at, size)) : 0;
            if (out && left)
                std::memcpy(out, at, left);
            *cursor = at + left;
            return left;
        }
        uint32_t done = 0;
        uint8_t scratch[1024];
        while (done < size) {
            // Without out the bytes go through scratch: skipping 2500 asks for 1024, 1024 and 452.
            // A partial read goes round again; zero or an error ends the loop.
            const int32_t want = int32_t(std::min<uint32_t>(size - done, out ? size - done : sizeof scratch));
            const int32_t got = RyFileRead(file, out ? static_cast<uint8_t*>(out) + done : scratch, want);
            if (got <= 0)
                break;
            done += uint32_t(got);
        }
        return done;
    }
};

} // namespace

bool RyTexFileHeaderParse(const uint8_t header[RY_TEX_FILE_HEADER], RyTexFileHeader* out)
{
    const uint32_t flags = Word(header + 8);
    RyTexFileHeader h{};
    h.height = Word(header + 12);
    h.width = Word(header + 16);
    h.levels = Word(header + 28);
    // A stored 0 survives only with flag 0x20000 set; without it the file holds one level.
    if (h.levels == 0)
        h.levels = (flags & 0x20000) ? 0 : 1;
    h.format = FormatOf(Word(header + 80), Word(header + 84));
    const uint32_t faces = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
    // A cube needs all seven bits of the mask; with one face missing the file is read as a single
    // face.
    h.cube = (Word(header + 108) & 0x8) && (Word(header + 112) & faces) == faces;
    *out = h;
    // The fields are already in *out here, also when the header is then refused.
    if (h.format == 0 || h.width == 0 || h.height == 0)
        return false;
    if (h.width > RY_TEX_FILE_MAX_SIZE || h.height > RY_TEX_FILE_MAX_SIZE || h.levels > RY_TEX_FILE_MAX_LEVELS)
        return false;
    return true;
}

uint32_t RyTexFileLevelSize(uint32_t format, uint32_t width, uint32_t height)
{
    // Formats 1 to 6 never go below 4x4: a 2x2 level of format 1 takes 4 * 4 / 2 = 8 bytes.
    const uint32_t bw = std::max<uint32_t>(width, 4), bh = std::max<uint32_t>(height, 4);
    switch (format) {
    case 1:
    case 2: return bw * bh / 2;
    case 3:
    case 4:
    case 5:
    case 6: return bw * bh;
    case 7:
    case 11: return width * height * 4;
    case 8: return width * height * 8;
    case 9: return width * height * 16;
    case 12: return width * height;
    case 13: return width * height / 2;
    case 14: return width * height * 2;
    default: return 0;
    }
}

uint32_t RyTexFilePaletteSize(uint32_t format)
{
    return format == 12 ? 512 : format == 13 ? 32 : 0;
}

int RyTexRead(const uint8_t** cursor, const uint8_t* end, uint32_t fileHandle, int post)
{
    // With a cursor, the memory pointers must be set and fileHandle is ignored; without one, the
    // handle must not be 0.
    if (cursor ? !*cursor || !end : !fileHandle)
        return -1;
    Source source{cursor, end, fileHandle};
    uint8_t header[RY_TEX_FILE_HEADER];
    if (source.Take(header, sizeof header) != sizeof header)
        return -1;
    RyTexFileHeader h;
    if (!RyTexFileHeaderParse(header, &h))
        return -1;

    const RyTexReadOps& ops = *g_ops;
    RyTexture* texture = ops.create(h.format, h.width, h.height, h.levels, h.cube ? RY_TEX_FLAG_CUBE : 0, 0);
    if (!texture)
        return -1;

    // The created texture decides the size and the level count.
    const uint32_t format = texture->format;
    const uint32_t faces = (texture->flags & RY_TEX_FLAG_CUBE) ? 6 : 1;
    bool complete = true;
    for (uint32_t face = 0; face < faces && complete; ++face) {
        uint32_t w = texture->width, hgt = texture->height;
        for (uint32_t level = 0; level < texture->levels && complete; ++level) {
            const uint32_t size = RyTexFileLevelSize(format, w, hgt);
            void* bits = ops.lockLevel(texture, level, face);
            texture->flags |= RY_TEX_FLAG_LOADING;
            // A lock that returned null still consumes the level's bytes, so the next level starts
            // at the right place.
            if (size && source.Take(bits, size) != size)
                complete = false; // short source: the rest stays as the lock gave it
            w = std::max<uint32_t>(w / 2, 1);
            hgt = std::max<uint32_t>(hgt / 2, 1);
        }
    }
    const uint32_t paletteSize = RyTexFilePaletteSize(format);
    // One palette follows the last face, also for a cube. After a short level there is nothing
    // left to read it from.
    if (complete && paletteSize)
        source.Take(ops.palette(texture), paletteSize);

    // Runs after a short read too, since levels have been locked by then. The loading flag is
    // cleared only afterwards, so the unlock still sees it.
    ops.unlockLevels(texture);
    texture->flags &= ~RY_TEX_FLAG_LOADING;
    if (post)
        ops.post(texture);
    return texture->id;
}

int RyTexReadFile(void*, uint32_t fileHandle, int flags)
{
    return RyTexRead(nullptr, nullptr, fileHandle, flags);
}

int RyTexLoadFile(const char* name)
{
    char path[1024];
    if (!name || !RyPathPlatformNameDefault(path, name, "tex", sizeof path))
        return 0;
    RyFile* file = RyFileOpenObj(path, 0);
    if (!file)
        return 0;
    int id = 0;
    if (file->m_handle)
        id = RyTexRead(nullptr, nullptr, file->m_handle, 0);
    delete file;
    // The reader reports failure as -1, this loader as 0.
    return id < 0 ? 0 : id;
}

int RyTexLoadFileGame(const char* name)
{
    return RyTexLoadFile(name);
}

int RyTexLoadDDS(const uint8_t** image, std::size_t size, const char*, uint32_t)
{
    // Tested here because *image + size is formed before RyTexRead can look at the pointer.
    if (!image || !*image)
        return -1;
    return RyTexRead(image, *image + size, 0, 0);
}

void RyTexReadSetOps(const RyTexReadOps* ops)
{
    // Only the pointer is kept, so the table must outlive its use.
    g_ops = ops ? ops : &kSystemOps;
}
