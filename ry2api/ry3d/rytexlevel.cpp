/*
 * Fills device textures from stored blocks and decodes bitmaps into heap buffers. For a block,
 * RyTexReadBlock first compares the computed size with the bytes left in the file, then has
 * RyTexReadLevels lock and fill the levels, reads the palette and unlocks. Both paths read through
 * ReadInto, whose byte count reveals a file that ends early. Levels locked through RyTexLockLevel
 * or RyTexReadLevels stay locked until RyTexUnlockLevels, so direct callers owe that call.
 */
#include "ry2api/ry3d/rytexlevel.h"

#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVolumeTexture9.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char ryTexErrorText[512];

namespace {

constexpr const char* kSource = "ry3d/rytexlevel";

bool IsCube(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_CUBE) != 0; }
bool IsVolume(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_VOLUME) != 0; }
bool IsBlockType(uint32_t type) { return type == 1 || type == 2 || type == 6; }

// For the block types the value is an average over a block: 16 texels at 4 bits make 8 bytes for
// types 1 and 2, at 8 bits 16 bytes for type 6. A 0 marks a type without a size rule, which
// RyTexLevelSize passes on as a size of 0.
uint32_t BitsPerTexel(uint32_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 13: return 4;
    case 6:
    case 12: return 8;
    case 7:
    case 11: return 32;
    case 8: return 64;
    case 9: return 128;
    case 14: return 16;
    default: return 0;
    }
}

uint32_t Faces(const RyTexture* t) { return IsCube(t) ? 6 : 1; }

// A locked level and how many bytes may be written at it.
struct Locked {
    // Null here is the sign of a failed lock; callers test it before they use the other two
    // fields.
    uint8_t* bits = nullptr;
    uint64_t capacity = 0;
    uint32_t pitch = 0; // bytes from one row to the next
};

// For a volume texture, face is the slice number. The render lock is held just around the Direct3D
// call, while the returned address stays in use until RyTexUnlockLevels.
Locked LockLevel(RyTexture* t, uint32_t level, uint32_t face)
{
    Locked out;
    RyTexHardware* hw = t ? t->hardwareRecord : nullptr;
    if (!hw)
        return out;
    if (IsVolume(t)) {
        // One slice of the level, between the box's slice pitches.
        const uint32_t depth = std::max<uint32_t>(uint32_t(t->depth > 0 ? t->depth : 1) >> level, 1);
        // Depth halves with each level but never drops below 1: a depth of 8 leaves 2 slices at
        // level 2, so slice 2 is refused there.
        if (!hw->deviceTexture || face >= depth || level >= t->levels)
            return out;
        Tevra::D3DLOCKED_BOX box{};
        RyRenderLock();
        const HRESULT result =
            static_cast<Tevra::IDirect3DVolumeTexture9*>(hw->deviceTexture)->LockBox(level, &box, nullptr, 0);
        RyRenderUnlock();
        if (result != D3D_OK || !box.pBits || box.RowPitch <= 0 || box.SlicePitch <= 0)
            return out;
        // The lock covers the whole box, so the slice is reached by stepping over the slices
        // before it, and the capacity is limited to that one slice.
        out.bits = static_cast<uint8_t*>(box.pBits) + uint64_t(box.SlicePitch) * face;
        out.capacity = uint64_t(box.SlicePitch);
        out.pitch = uint32_t(box.RowPitch);
        return out;
    }
    const uint32_t w = std::max<uint32_t>(t->width >> level, 1), h = std::max<uint32_t>(t->height >> level, 1);
    // A pitch spans one row of blocks for the block types, that is 4 texel rows: height 16 gives 4
    // rows, height 2 gives (2 + 3) / 4 = 1. Counting texel rows instead would overstate the
    // capacity fourfold.
    const uint32_t rows = IsBlockType(t->format) ? (h + 3) / 4 : h;
    D3DLOCKED_RECT locked{};
    // This starting value remains when no branch below makes a lock, as for level 1 of a read-back
    // surface or face 6 of a cube map, and leads to the empty result.
    HRESULT result = D3DERR_INVALIDCALL;
    RyRenderLock();
    if (hw->readBackSurface) {
        // The read-back surface holds level 0 only.
        if (level == 0 && face == 0)
            result = hw->readBackSurface->LockRect(&locked, nullptr, 0);
    } else if (hw->deviceTexture && IsCube(t)) {
        if (face < 6)
            result = static_cast<Tevra::IDirect3DCubeTexture9*>(hw->deviceTexture)->LockRect(face, level, &locked,
                                                                                              nullptr, 0);
    } else if (hw->deviceTexture) {
        result = static_cast<Tevra::IDirect3DTexture9*>(hw->deviceTexture)->LockRect(level, &locked, nullptr, 0);
    }
    RyRenderUnlock();
    (void)w;
    if (result != D3D_OK || !locked.pBits || locked.Pitch <= 0)
        return out;
    out.bits = static_cast<uint8_t*>(locked.pBits);
    out.capacity = uint64_t(locked.Pitch) * rows;
    out.pitch = uint32_t(locked.Pitch);
    return out;
}

// Reads size bytes into out (null: discards them in 1024-byte pieces). The
// number of bytes read.
uint64_t ReadInto(uint32_t file, uint8_t* out, uint64_t size)
{
    uint64_t done = 0;
    uint8_t scratch[1024];
    while (done < size) {
        // With a destination, a piece is capped at 0x40000000 bytes so that the cast to int32_t
        // cannot overflow. Without one, it must fit the scratch buffer.
        const uint64_t piece = std::min<uint64_t>(size - done, out ? 0x40000000u : sizeof scratch);
        const int32_t got = RyFileRead(file, out ? out + done : scratch, int32_t(piece));
        // End of file and a read error both stop the loop, so callers learn of them by comparing
        // the returned count with the size they asked for.
        if (got <= 0)
            break;
        done += uint32_t(got);
    }
    return done;
}

uint32_t MaxLevels(uint32_t w, uint32_t h)
{
    // The longer side decides, down to 1: 16 x 4 goes 16, 8, 4, 2, 1 and gives 5 levels.
    uint32_t side = std::max(w, h), n = 1;
    while (side > 1) {
        side >>= 1;
        ++n;
    }
    return n;
}

} // namespace

uint64_t RyTexLevelSize(uint32_t type, uint32_t width, uint32_t height, uint32_t level)
{
    const uint32_t bits = BitsPerTexel(type);
    // Shifting a 32-bit side by 32 or more is undefined, so such levels are turned away before the
    // shifts.
    if (!bits || level >= 32)
        return 0;
    uint64_t w = width >> level, h = height >> level;
    // Sides below 4 are raised to a full block: type 1 at 8 x 8, level 2, is 2 x 2, counted as 4 x
    // 4, so 16 * 4 / 8 = 8 bytes. Other types keep a side of 0, which makes the level empty.
    if (IsBlockType(type)) {
        w = std::max<uint64_t>(w, 4);
        h = std::max<uint64_t>(h, 4);
    }
    return w * h * bits / 8;
}

uint32_t RyTexBlockPaletteBytes(uint32_t type)
{
    return type == 12 ? 512 : type == 13 ? 32 : 0;
}

uint64_t RyTexBlockBytes(const RyTexture* s)
{
    // The side limit also bounds the level count and the sum. One 16384 x 16384 level at 128 bits
    // is already 2^32 bytes, which is why sizes are kept in 64 bits.
    if (!s || s->format < 1 || s->format > 115 || s->width < 1 || s->height < 1 ||
        s->width > RY_TEX_BLOCK_MAX_SIDE || s->height > RY_TEX_BLOCK_MAX_SIDE ||
        s->levels > MaxLevels(s->width, s->height) || (IsCube(s) && s->width != s->height))
        return 0;
    uint64_t bytes = RY_TEX_BLOCK_HEADER;
    for (uint32_t l = 0; l < s->levels; ++l)
        bytes += RyTexLevelSize(s->format, s->width, s->height, l) * Faces(s);
    return bytes + RyTexBlockPaletteBytes(s->format);
}

void* RyTexLockLevel(RyTexture* texture, uint32_t level, uint32_t faceOrSlice)
{
    return LockLevel(texture, level, faceOrSlice).bits;
}

void* RyTexLockLevelPitch(RyTexture* texture, uint32_t level, uint32_t* pitch)
{
    const Locked locked = LockLevel(texture, level, 0);
    if (pitch)
        *pitch = locked.bits ? locked.pitch : 0;
    return locked.bits;
}

void RyTexUnlockLevels(RyTexture* t)
{
    RyTexHardware* hw = t ? t->hardwareRecord : nullptr;
    if (!hw)
        return;
    RyRenderLock();
    // LockLevel prefers the read-back surface when there is one, so the unlock makes the same
    // choice and leaves the device texture alone.
    if (hw->deviceTexture && hw->readBackSurface) {
        hw->readBackSurface->UnlockRect();
    } else if (hw->deviceTexture && t->levels >= 1) {
        // No record is kept of which levels were locked, so each level is unlocked, with all six
        // faces for a cube map. A volume level needs one call, since its box covers all slices.
        for (uint32_t l = 0; l < t->levels; ++l) {
            if (IsVolume(t)) {
                static_cast<Tevra::IDirect3DVolumeTexture9*>(hw->deviceTexture)->UnlockBox(l);
            } else if (IsCube(t)) {
                for (uint32_t face = 0; face < 6; ++face)
                    static_cast<Tevra::IDirect3DCubeTexture9*>(hw->deviceTexture)->UnlockRect(face, l);
            } else {
                static_cast<Tevra::IDirect3DTexture9*>(hw->deviceTexture)->UnlockRect(l);
            }
        }
    }
    RyRenderUnlock();
}

void* RyTexPaletteMemory(RyTexture* texture)
{
    return texture && texture->hardwareRecord ? texture->hardwareRecord->palette : nullptr;
}

bool RyTexReadLevels(uint32_t file, RyTexture* t, uint32_t count, bool skip)
{
    if (!t)
        return false;
    const uint32_t faces = Faces(t);
    // Faces outside and levels inside follow the order in the file; swapping the loops would put a
    // cube map's bytes into the wrong faces.
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t l = 0; l < count; ++l) {
            const uint64_t size = RyTexLevelSize(t->format, t->width, t->height, l);
            // Empty levels occupy no bytes in the file and are not locked. For a type without a
            // size rule this holds for each level, so the call succeeds without reading.
            if (!size)
                continue;
            if (skip) {
                if (ReadInto(file, nullptr, size) != size)
                    return false;
                continue;
            }
            const Locked locked = LockLevel(t, l, face);
            t->flags |= RY_TEX_FLAG_LEVELS_LOCKED;
            // Never more than the locked level holds; the rest is consumed.
            const uint64_t into = locked.bits ? std::min(size, locked.capacity) : 0;
            if (into && ReadInto(file, locked.bits, into) != into)
                return false;
            // A level of 64 bytes with room for 48 stores 48 and discards 16; one that could not
            // be locked discards all 64. Either way the file stands at the next level.
            if (size > into && ReadInto(file, nullptr, size - into) != size - into)
                return false;
        }
    return true;
}

bool RyTexReadBlock(uint32_t file, const RyTexture* stored, RyTexture* created, uint32_t drop, bool skip)
{
    const uint64_t bytes = RyTexBlockBytes(stored);
    if (!bytes || (!skip && !created))
        return false;
    // This test comes before the first read, so a refused block leaves the file position where it
    // was. The subtraction is made only once size is known to be at least position.
    const int64_t position = RyFileGetPos(file), size = RyFileGetSize(file);
    if (position < 0 || size < position || uint64_t(size - position) < bytes)
        return false;
    if (ReadInto(file, nullptr, RY_TEX_BLOCK_HEADER) != RY_TEX_BLOCK_HEADER)
        return false;
    const uint32_t paletteBytes = RyTexBlockPaletteBytes(stored->format);
    // RyTexReadLevels takes a non-const record, so it gets a copy of the description. With skip
    // set it touches no device texture through that copy.
    RyTexture image = *stored;
    if (skip)
        return RyTexReadLevels(file, &image, stored->levels, true) &&
               ReadInto(file, nullptr, paletteBytes) == paletteBytes;

    // Dropping levels of a cube map would leave the file out of step.
    const uint32_t n = IsCube(stored) ? 0 : std::min<uint32_t>(drop, stored->levels);
    // Example: a type 1 block of 32 x 32 with 6 levels and a drop of 2 passes over 512 + 128
    // bytes, and an 8 x 8 texture with 4 levels then takes 32, 8, 8 and 8.
    bool ok = RyTexReadLevels(file, &image, n, true);
    // The created levels come from what is left of the stored ones.
    uint32_t levels = created->levels;
    const uint32_t left = stored->levels - n;
    if (levels > left)
        levels = left;
    // The byte counts now come from created's own format and sides, so created has to match stored
    // level n in both for the file to stay in step.
    if (ok)
        ok = RyTexReadLevels(file, created, levels, false);
    // Stored levels the created texture has no room for are consumed.
    if (ok && left > levels) {
        // With 6 stored levels, 2 dropped and 3 created, this passes over level 5, so that the
        // palette or the next data follows directly.
        for (uint32_t face = 0; face < Faces(stored) && ok; ++face)
            for (uint32_t l = n + levels; l < stored->levels && ok; ++l) {
                const uint64_t s = RyTexLevelSize(stored->format, stored->width, stored->height, l);
                ok = ReadInto(file, nullptr, s) == s;
            }
    }
    if (ok && paletteBytes) {
        void* palette = RyTexPaletteMemory(created);
        // When created has no palette memory the pointer is null, and ReadInto then discards the
        // palette bytes while still advancing the file.
        ok = ReadInto(file, static_cast<uint8_t*>(palette), paletteBytes) == paletteBytes;
    }
    // This also runs after a failed read, so no level is left locked on return. The flag set by
    // RyTexReadLevels is cleared only after the unlock.
    RyTexUnlockLevels(created);
    created->flags &= ~RY_TEX_FLAG_LEVELS_LOCKED;
    return ok;
}

// ---------------------------------------------------------------------------
// Bitmaps

uint32_t RyImageFormatBits(uint32_t format)
{
    switch (format) {
    case 0:
    case 1: return 16;
    case 2: return 24;
    case 3: return 32;
    case 4: return 4;
    case 5:
    case 20: return 8;
    // Formats 6 to 19 end up here too and count as 16 bits.
    default: return format > 20 ? 0 : 16;
    }
}

void RyImageRelease(RyImage* image)
{
    if (!image)
        return;
    if (image->pixels)
        RyMemFree(0, image->pixels);
    if (image->palette)
        RyMemFree(0, image->palette);
    // With both pointers null, a second release of the same image frees nothing.
    image->pixels = image->palette = nullptr;
}

namespace {

// Assembling single bytes works at any alignment, which the fields at header offsets 10 and 14
// need. Widening p[3] before the shift keeps a high bit out of a signed int.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool ReadExact(uint32_t file, void* out, uint64_t size)
{
    return ReadInto(file, static_cast<uint8_t*>(out), size) == size;
}

// The image is written only after the last step that can fail. Until then its caller's zeroed
// contents stand, and each failing path frees the buffers allocated so far.
int LoadBitmap(uint32_t file, uint32_t levels, RyImage* image)
{
    const int64_t fileSize = RyFileGetSize(file);
    uint8_t header[14 + 40];
    if (fileSize < int64_t(sizeof header) || !ReadExact(file, header, sizeof header))
        return 0;
    if (header[0] != 'B' || header[1] != 'M')
        return 0;
    const uint32_t pixelOffset = Le32(header + 10);
    const uint32_t infoSize = Le32(header + 14);
    const int32_t width = int32_t(Le32(header + 18)), height = int32_t(Le32(header + 22));
    const uint32_t bits = Le16(header + 28);
    if (infoSize < 40 || uint64_t(14) + infoSize > uint64_t(fileSize))
        return 0;
    // A negative height, which in this format means rows stored top-down, is refused, so the row
    // exchange below can assume bottom-up order.
    if (width <= 0 || height <= 0 || width > int32_t(RY_TEX_BLOCK_MAX_SIDE) || height > int32_t(RY_TEX_BLOCK_MAX_SIDE))
        return 0;
    uint32_t format = 0, paletteEntries = 0;
    switch (bits) {
    case 4: format = 4; paletteEntries = 16; break;
    case 8: format = 5; paletteEntries = 256; break;
    case 24: format = 2; break;
    case 32: format = 3; break;
    default: return 0;
    }
    levels = std::min<uint32_t>(levels, MaxLevels(uint32_t(width), uint32_t(height)));
    const uint64_t level0 = uint64_t(width) * uint64_t(height) * bits / 8;
    const uint64_t paletteBytes = uint64_t(paletteEntries) * 4;
    if (uint64_t(pixelOffset) + level0 > uint64_t(fileSize))
        return 0;

    uint8_t palette[1024];
    // The palette follows the info header, whose size varies, hence 14 + infoSize. Reading it into
    // a local array before any allocation means a failure here has nothing to free.
    if (paletteBytes && (14 + uint64_t(infoSize) + paletteBytes > uint64_t(fileSize) ||
                         RyFileSeek(file, 14 + infoSize, 0) != int64_t(14 + infoSize) ||
                         !ReadExact(file, palette, paletteBytes)))
        return 0;
    // Bitmap palette entries are stored blue, green, red, spare; exchanging bytes 0 and 2 puts red
    // first.
    for (uint32_t i = 0; i < paletteEntries; ++i)
        std::swap(palette[i * 4], palette[i * 4 + 2]);

    uint64_t total = 0;
    // One level more than asked for is counted. A 4 x 2 image at 8 bits with levels 1 needs 8 + 2
    // = 10 bytes.
    for (uint32_t l = 0; l <= levels; ++l)
        total += uint64_t(uint32_t(width) >> l) * (uint32_t(height) >> l) * bits / 8;
    // The limit is applied to the 64-bit sum, before the size is narrowed to 32 bits for the
    // allocator.
    if (total > RY_MEM_MAX_REQUEST)
        return 0;
    auto* pixels = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(std::max<uint64_t>(total, 1)), 16, "BMP"));
    if (!pixels)
        return 0;
    // Only level 0 is read from the file, so the space for the smaller levels would otherwise hold
    // leftover heap contents.
    std::memset(pixels, 0, size_t(total));
    if (RyFileSeek(file, pixelOffset, 0) != int64_t(pixelOffset) || !ReadExact(file, pixels, level0)) {
        RyMemFree(0, pixels);
        return 0;
    }
    // Bottom-up rows become top-down.
    const uint64_t rowBytes = (uint64_t(width) * bits + 7) / 8;
    if (rowBytes * uint64_t(height) <= level0) {
        auto* row = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(rowBytes), 16, "BMPRow"));
        if (!row) {
            RyMemFree(0, pixels);
            return 0;
        }
        // Rows are exchanged in pairs from the outside in. With height 3, rows 0 and 2 change
        // places and the loop ends at a = b = 1, leaving the middle row.
        for (int32_t a = 0, b = height - 1; a < b; ++a, --b) {
            std::memcpy(row, pixels + rowBytes * a, rowBytes);
            std::memcpy(pixels + rowBytes * a, pixels + rowBytes * b, rowBytes);
            std::memcpy(pixels + rowBytes * b, row, rowBytes);
        }
        RyMemFree(0, row);
    }
    uint8_t* paletteBuffer = nullptr;
    if (paletteBytes) {
        paletteBuffer = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(paletteBytes), 16, "BMPPalette"));
        if (!paletteBuffer) {
            RyMemFree(0, pixels);
            return 0;
        }
        std::memcpy(paletteBuffer, palette, paletteBytes);
    }
    image->format = format;
    image->width = uint32_t(width);
    image->height = uint32_t(height);
    image->levels = levels;
    image->pixels = pixels;
    image->palette = paletteBuffer;
    return 1;
}

} // namespace

int RyTexLoadBMPFile(uint32_t fileHandle, uint32_t levels, RyImage* image)
{
    // The handle may stand anywhere, so it is moved to the start first. It still belongs to the
    // caller afterwards.
    if (!image || RyFileSeek(fileHandle, 0, 0) != 0)
        return 0;
    std::memset(image, 0, sizeof *image);
    return LoadBitmap(fileHandle, levels, image);
}

int RyTexLoadBMP(const char* name, uint32_t levels, RyImage* image)
{
    if (!name) {
        RyAssertFail(kSource, __LINE__, "fname");
        return 0;
    }
    RyFile* file = RyFileOpenObj(name, 0);
    if (!file || !file->m_handle) {
        // Only a failed open writes this text; a file that opens but is no valid bitmap returns 0
        // and leaves it unchanged. snprintf cuts a long name to fit the buffer.
        std::snprintf(ryTexErrorText, sizeof ryTexErrorText, "Cannot open file: %s", name);
        delete file;
        return 0;
    }
    const uint32_t handle = file->m_handle;
    int result = 1;
    if (image) {
        // Zeroing first means a failed load leaves null buffers, on which RyImageRelease does
        // nothing.
        std::memset(image, 0, sizeof *image);
        result = LoadBitmap(handle, levels, image);
    }
    delete file;
    return result;
}
