/*
 * Builds a scene's textures from the descriptions in its headers and the pixel blocks in its file,
 * then can merge lightmaps that use three textures into one. RySceneTexturesCreate walks the
 * handle table in order, turning each description into a RyTexture record, creating the texture
 * and reading or skipping its block. The blocks are read one after another, so an entry that owns
 * a block must consume it even when its texture is not wanted. RySceneLightmapsCombine works on
 * the finished handles: it averages the three sources, destroys them and rewrites the handles that
 * named them.
 */
#include "ry2api/ry3d/ryscenetextures.h"

#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rytimer.h"

#include "platform/foundation/system/CDebugLog.h"

#include <squish.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// While nonzero, RySceneTexturesCreate gives every described entry a 64x64 placeholder and reads
// no blocks.
uint32_t ryEngineLoadingFlag = 0;
// While nonzero, a shared texture that is not found is described as a 32x32 texture of one level
// instead of by its stored description.
uint8_t RyMissingTexturePlaceholder = 0;
RySceneTextureStats rySceneTextureStats = {0, 0.0f};

uint32_t RySetLoadingFlag(uint32_t value)
{
    ryEngineLoadingFlag = value;
    return value;
}

namespace {

// The identity every loading placeholder carries, so they all share one hardware texture.
constexpr uint8_t kPlaceholderIdentity[16] = {0x50, 0x4C, 0x43, 0x48, 0x4F, 0x4C, 0x44, 0x45,
                                              0x52, 0x36, 0x34, 0x78, 0x36, 0x34, 0x00, 0x01};

int64_t TicksValue(const RyTicks& t) { return (int64_t(t.high) << 32) | t.low; }

// An identity of sixteen zero bytes counts as none; otherwise unrelated textures without one would
// match each other.
bool NoIdentity(const uint8_t* id)
{
    for (int i = 0; i < 16; ++i)
        if (id[i])
            return false;
    return true;
}

const char* SceneName(const RyGScene* scene)
{
    const RyAlignedBuffer& path = scene->display.sourcePath;
    // The path is used as a C string only if a terminator lies inside its buffer, so logging
    // cannot run past the end.
    if (path.data && path.size && std::memchr(path.data, 0, path.size))
        return reinterpret_cast<const char*>(path.data);
    return "<unknown scene>";
}

// The format must take exactly two strings; a caller with one passes an empty second.
void Log(const char* format, const char* a, const char* b)
{
    CDebugLog::GetInstance()->Log("ry3d", kLogError, format, a, b);
}

// The description as the block is stored.
RyTexture StoredImage(const RyTexDesc& d)
{
    RyTexture t{};
    // Clamping comes before the narrowing cast, which would otherwise wrap: 65536 would become 0.
    // Sizes out of range are still caught at the end, where both sides are set to 0.
    t.width = uint16_t(std::clamp<int32_t>(d.width, 0, 0xFFFF));
    t.height = uint16_t(std::clamp<int32_t>(d.height, 0, 0xFFFF));
    std::memcpy(t.identity, d.identity, 16);
    t.format = d.type;
    t.levels = uint8_t(std::min<uint32_t>(d.levels, 255));
    t.requestedLevels = t.levels;
    t.depth = int32_t(std::min<uint32_t>(d.depth, 0xFFFF));
    t.descVersion = d.descVersion;
    t.id = int32_t(d.handleWord);
    // Bits 1 and 2 of the stored flags move to bits 4 and 5, the pair that RySceneTexturesCreate
    // later copies onto the texture with the mask 3u << 4.
    t.flags = ((d.flags & 1) ? RY_TEX_FLAG_CUBE : 0) | ((d.flags & 6) << 3) | ((d.flags & 8) ? RY_TEX_FLAG_VOLUME : 0) |
              ((d.flags & 16) ? RY_TEX_FLAG_SHARED_SCENE : 0);
    // A stored width or height outside the record's range cannot be a block.
    if (d.width < 0 || d.width > 0xFFFF || d.height < 0 || d.height > 0xFFFF || d.levels > 255)
        t.width = t.height = 0;
    return t;
}

RyTexture* FindShared(const RyTexture& image)
{
    const RyTexSystem& s = ryTexSystem;
    // The zero checks also protect the division below.
    if (!s.handles || NoIdentity(image.identity) || !image.width || !image.height)
        return nullptr;
    const float aspect = float(image.width) / float(image.height);
    for (uint32_t i = 0; i < s.capacity; ++i) {
        RyTexture* c = s.handles[i];
        // Comparing the aspect ratio rather than the size lets a copy at another resolution match:
        // 512x256 and 256x128 both give 2.0.
        if (c && c->height && float(c->width) / float(c->height) == aspect &&
            std::memcmp(c->identity, image.identity, 16) == 0)
            return c;
    }
    return nullptr;
}

} // namespace

// Fills scene->texHandles in order, 0 standing for no texture. The argument drop is the number of
// top levels to leave out of large textures. The result is 1 in every case, so a bad block shows
// only in the log and in zeroed handles.
int RySceneTexturesCreate(uint32_t file, RyGScene* scene, uint32_t drop)
{
    RyTicks start{};
    RyGetTicks(&start);
    if (!scene || !scene->texHandles)
        return 1;
    const RyTexHeaderSet* headers = scene->texHeaders;
    const uint32_t descCount = headers ? headers->descs.count : 0;
    const uint32_t usage = scene->display.flag ? 8 : 4;
    // Set when a block cannot be read. The start of the next block is then unknown, so the
    // remaining entries get 0 instead of misplaced data.
    bool ended = false;

    // Held across the whole loop, because FindShared walks the global handle table while textures
    // are being created.
    RyTexLock();
    for (uint32_t i = 0; i < scene->texCount; ++i) {
        uint32_t& entry = scene->texHandles[i];
        if (ended || i >= descCount) {
            entry = 0;
            continue;
        }
        const RyTexDesc& d = headers->descs.data[i];
        RyTexture image = StoredImage(d);
        const bool cube = (image.flags & RY_TEX_FLAG_CUBE) != 0;
        const bool shared = (image.flags & RY_TEX_FLAG_SHARED_SCENE) != 0;

        if (ryEngineLoadingFlag) {
            RyTexture* t = RyTexCreate(1, 64, 64, 0, 1, cube, false, usage, kPlaceholderIdentity, nullptr);
            entry = t ? uint32_t(t->id) : 0;
            continue;
        }
        if (shared) {
            // The loaded texture's layout replaces the stored one, so the creation below asks for
            // what already exists. Setting descVersion to 6 makes sure the identity is passed on,
            // since that needs a version above 4.
            if (const RyTexture* found = FindShared(image)) {
                image.format = found->format;
                image.width = found->width;
                image.height = found->height;
                image.depth = found->depth;
                image.levels = found->levels;
                image.requestedLevels = found->requestedLevels;
                image.flags = (image.flags & ~(RY_TEX_FLAG_CUBE | RY_TEX_FLAG_VOLUME)) |
                              (found->flags & (RY_TEX_FLAG_CUBE | RY_TEX_FLAG_VOLUME));
                image.usage = found->usage;
                image.descVersion = 6;
            } else if (RyMissingTexturePlaceholder) {
                image.format = 1;
                image.width = image.height = 32;
                image.depth = 0;
                image.levels = 1;
                image.requestedLevels = 1;
                image.flags &= ~(RY_TEX_FLAG_CUBE | RY_TEX_FLAG_VOLUME);
                image.descVersion = 6;
            }
        }
        // The entry keeps the value it already held, and the file position does not move.
        if (d.flags2 & 8)
            continue; // no texture and no block for this entry

        const bool imageCube = (image.flags & RY_TEX_FLAG_CUBE) != 0;
        uint32_t n = std::min<uint32_t>(drop, image.levels);
        // Levels are dropped only from flat textures with both sides above 128 and at least 5
        // levels. With drop 1, a 1024x512 texture of 10 levels becomes 512x256 with 9, while a
        // 128x128 one is kept whole.
        if (imageCube || !(image.width > 128 && image.height > 128 && image.levels >= 5))
            n = 0;
        const int32_t w = image.width >> n, h = image.height >> n;
        RyTexture* t = RyTexCreate(int32_t(image.format), w, h, 0, int32_t(image.levels) - int32_t(n), imageCube, false,
                                   usage, image.descVersion > 4 ? image.identity : nullptr, nullptr);
        if (!t) {
            entry = 0;
            // A shared texture has no block, so its failure is only logged. For others the block
            // is still passed over, to leave the file at the next entry's data.
            if (shared) {
                char hex[33];
                for (int k = 0; k < 16; ++k)
                    std::snprintf(hex + 2 * k, 3, "%02x", d.identity[k]);
                Log("Failed to find shared scene texture with checksum [%s] in %s", hex, SceneName(scene));
            } else if (!RyTexReadBlock(file, &image, nullptr, 0, true)) {
                ended = true;
            }
            continue;
        }
        entry = uint32_t(t->id);
        // Only these bits are carried over; the remaining flags stay as RyTexCreate set them.
        t->flags |= image.flags & (RY_TEX_FLAG_SHARED_SCENE | (3u << 4));
        if (shared)
            continue; // shared textures store no block
        bool ok;
        // A hardware record with two or more references is already used by another texture, so its
        // pixels are not loaded again. The stored block is consumed all the same.
        if (!t->hardwareRecord || t->hardwareRecord->referenceCount < 2) {
            ok = RyTexReadBlock(file, &image, t, n, false);
            if (ok)
                RyTextureDecodePost(t);
        } else {
            ok = RyTexReadBlock(file, &image, t, 0, true);
        }
        if (!ok)
            ended = true;
    }
    RyTexUnlock();
    if (ended)
        Log("scene textures: a stored texture block ends early or is malformed in %s%s", SceneName(scene), "");

    // Runs after the lock is released and before the second time is taken, so the flush counts
    // towards the load time.
    RyTextureDecodeFlush();
    RyTicks now{};
    RyGetTicks(&now);
    const int64_t ticks = TicksValue(now) - TicksValue(start);
    // Splits the 64-bit difference back into the two halves that RyTicksToSeconds takes.
    RyTicks elapsed{uint32_t(ticks), int32_t(ticks >> 32)};
    rySceneTextureStats.ticks = ticks;
    rySceneTextureStats.seconds = RyTicksToSeconds(&elapsed);
    return 1;
}

// ---------------------------------------------------------------------------
// Lightmaps

namespace {

// Remembers which three source handles produced which combined texture.
struct Combination {
    int32_t a, b, c, combined;
};

// Every 8-byte unit of level 0, averaged through DXT1 decoding.
void Combine(const RyTexture* A, const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out)
{
    // Exactly one of the two is set: blockBytes for formats stored in 4x4 blocks, texelBytes for
    // those stored texel by texel.
    uint32_t blockBytes = 0, texelBytes = 0;
    switch (A->format) {
    case 1:
    case 2: blockBytes = 8; break;
    case 6: blockBytes = 16; break;
    case 7:
    case 11:
    case 103: texelBytes = 4; break;
    case 8: texelBytes = 8; break;
    case 9: texelBytes = 16; break;
    case 12:
    case 13:
    case 16: texelBytes = 1; break;
    case 14: texelBytes = 2; break;
    default: return; // no row layout: left uncombined
    }
    uint64_t rows, rowBytes;
    if (blockBytes) {
        // For block formats a row is a row of blocks. A 64x64 level with 8-byte blocks has 16 rows
        // of 128 bytes, hence 16 units per row. Small levels still count as one block.
        rows = A->height >= 8 ? A->height / 4 : 1;
        rowBytes = std::max<uint64_t>(uint64_t(A->width / 4) * blockBytes, blockBytes);
    } else {
        rows = A->height;
        rowBytes = uint64_t(A->width) * texelBytes;
    }
    for (uint64_t r = 0; r < rows; ++r)
        for (uint64_t u = 0; u + 8 <= rowBytes; u += 8) {
            const uint64_t at = r * rowBytes + u;
            uint8_t ta[64], tb[64], tc[64], avg[64];
            // One 8-byte unit decodes to 16 RGBA pixels, which is 64 bytes. Units are treated this
            // way whatever the format, so a 16-byte block is handled as two units.
            squish::Decompress(ta, a + at, squish::kDxt1);
            squish::Decompress(tb, b + at, squish::kDxt1);
            squish::Decompress(tc, c + at, squish::kDxt1);
            for (int k = 0; k < 64; ++k)
                avg[k] = uint8_t((uint32_t(ta[k]) + tb[k] + tc[k]) / 3);
            squish::Compress(avg, out + at, squish::kDxt1);
        }
}

// Bytes of level 0 that the lock of t may hold.
uint64_t Level0Bytes(const RyTexture* t)
{
    return RyTexLevelSize(t->format, t->width, t->height, 0);
}

} // namespace

// Turns lightmap records with three sources into type 5 records that use oneId alone. Records
// already of type 5 are passed over, and the second scene is not used.
void RySceneLightmapsCombine(RyGScene* scene, RyGScene*)
{
    if (!scene || RyEngineSettings.useHires || !scene->lightmaps || !scene->lightmaps->count)
        return;
    RyArenaArray<RyLightmapRecord>& records = *scene->lightmaps;
    auto* list = static_cast<Combination*>(
        RyMemAlloc(0, uint32_t(std::max<uint64_t>(uint64_t(records.count) * sizeof(Combination), 1)),
                   alignof(Combination), "Lightmaps"));
    if (!list)
        return;
    uint32_t listed = 0;
    for (uint32_t i = 0; i < records.count; ++i) {
        RyLightmapRecord& r = records.data[i];
        if (r.type == 5)
            continue;
        const int32_t a = r.threeIds[0], b = r.threeIds[1], c = r.threeIds[2];
        // Three equal handles need no averaging: the texture serves as it is and is not destroyed.
        if (a == b && b == c) {
            r.type = 5;
            r.oneId = a;
            continue;
        }
        // The sources of an earlier combination are already destroyed, so a later record with the
        // same three handles must find the result here. Order counts: 7, 8, 9 does not match 9, 8,
        // 7.
        const Combination* known = nullptr;
        for (uint32_t k = 0; k < listed && !known; ++k)
            if (list[k].a == a && list[k].b == b && list[k].c == c && list[k].combined)
                known = &list[k];
        if (known) {
            r.type = 5;
            r.oneId = known->combined;
            r.threeIds[0] = r.threeIds[1] = r.threeIds[2] = 0;
            continue;
        }
        RyTexture* A = RyTexFromHandle(a);
        RyTexture* B = RyTexFromHandle(b);
        RyTexture* C = RyTexFromHandle(c);
        // Three live sources of one type and size, or the record stays as it is.
        if (!A || !B || !C || B->format != A->format || C->format != A->format || B->width != A->width ||
            C->width != A->width || B->height != A->height || C->height != A->height) {
            CDebugLog::GetInstance()->Log("ry3d", kLogError, "lightmap %u: its three sources do not match", i);
            continue;
        }
        RyTexture* out = RyTexCreate(int32_t(A->format), A->width, A->height, 0, A->levels, false, false, A->usage,
                                     nullptr, nullptr);
        if (!out) {
            CDebugLog::GetInstance()->Log("ry3d", kLogError, "lightmap %u: no texture for the combination", i);
            continue;
        }
        r.type = 5;
        r.oneId = out->id;
        RyTexture* four[4] = {A, B, C, out};
        uint8_t* bits[4];
        for (int k = 0; k < 4; ++k) {
            bits[k] = static_cast<uint8_t*>(RyTexLockLevel(four[k], 0, 0));
            // The flag marks a texture for as long as its level is locked; the loop after Combine
            // unlocks it and then clears the flag.
            four[k]->flags |= RY_TEX_FLAG_LEVELS_LOCKED;
        }
        if (bits[0] && bits[1] && bits[2] && bits[3] && Level0Bytes(A) > 0)
            Combine(A, bits[0], bits[1], bits[2], bits[3]);
        for (RyTexture* t : four) {
            RyTexUnlockLevels(t);
            t->flags &= ~RY_TEX_FLAG_LEVELS_LOCKED;
        }
        // Each record adds at most one item, so a list sized by the record count cannot overflow.
        list[listed++] = {a, b, c, out->id};
        RyTexDestroy(A);
        RyTexDestroy(B);
        RyTexDestroy(C);
        // The scene must not keep handles to the destroyed sources. If 7, 8 and 9 were combined
        // into 20, entries holding 7 become 20 and those holding 8 or 9 become 0, so the new
        // texture takes over the place of the first source.
        for (uint32_t k = 0; k < scene->texCount; ++k) {
            uint32_t& e = scene->texHandles[k];
            if (e == uint32_t(a))
                e = uint32_t(out->id);
            else if (e == uint32_t(b) || e == uint32_t(c))
                e = 0;
        }
        r.threeIds[0] = r.threeIds[1] = r.threeIds[2] = 0;
    }
    RyMemFree(0, list);
}
