/*
 * Creates and destroys texture records and manages the hardware textures behind them. Records come
 * from a free list and are entered in a handle table, where the id is the slot plus one. Records
 * with the same identity can share one reference-counted hardware texture, which goes back to its
 * pool with the last release. Textures shared by a smaller copy wait in a pending list after a
 * release until RyTexReducePass empties it. The texture lock guards the lists, the table and the
 * counts, and must be re-entrant, because RyTexDestroy holds it while calling
 * RyTexHardwareRelease.
 */
#include "ry2api/ry3d/rytexture.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/ryassert.h"

#include "platform/foundation/system/CDebugLog.h"

#include <atomic>
#include <cstring>

// Linked through pointers inside the hardware textures themselves, so an entry can be in it only
// once; RY_TEXHW_PENDING marks membership.
RyTexPendingList ryTexPendingReductions = {nullptr, nullptr, 0};

namespace {

constexpr const char* kSource = "ry3d/rytexture";
// Copied into the flags of records as RyTexCreate fills them; changing it leaves existing records
// alone.
uint8_t g_levelMark = 0;

bool IsCube(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_CUBE) != 0; }

// Sixteen zero bytes mean that a record has no identity, so it is never matched with another.
bool NoIdentity(const uint8_t* id)
{
    for (int i = 0; i < 16; ++i)
        if (id[i])
            return false;
    return true;
}

void LogOnce(std::atomic_flag& flag, const char* text)
{
    // The flag belongs to the calling place, so each place reports its failure once per run.
    if (!flag.test_and_set())
        CDebugLog::GetInstance()->Log("ry3d", kLogError, "%s", text);
}

// k >= 1 with large == small * 2^k.
bool PowerOfTwoMultiple(uint32_t large, uint32_t small)
{
    // Equal sizes are refused as well. For 256 and 64 the factor is 4 and 4 & 3 = 0, so it passes;
    // 192 and 64 give 3, and 3 & 2 is not 0.
    if (small == 0 || large <= small || large % small)
        return false;
    const uint32_t f = large / small;
    return (f & (f - 1)) == 0;
}

// The first live record the new one may share a hardware texture with; sets
// *smaller when the new record is a reduced copy of it. Under the texture lock.
RyTexture* FindShare(const RyTexture* t, bool* smaller)
{
    RyTexSystem& s = ryTexSystem;
    *smaller = false;
    if (!s.handles || NoIdentity(t->identity))
        return nullptr;
    // Only records in the handle table are seen. The lowest matching slot wins, even if a later
    // one would match exactly.
    for (uint32_t i = 0; i < s.capacity; ++i) {
        RyTexture* c = s.handles[i];
        if (!c || c == t || !c->hardwareRecord || std::memcmp(c->identity, t->identity, 16) != 0)
            continue;
        if (c->format != t->format || IsCube(c) != IsCube(t))
            continue;
        // Compares the requested level count, because levels is overwritten when a record joins a
        // share.
        if (c->requestedLevels == t->requestedLevels && c->width == t->width && c->height == t->height)
            return c;
        // With equal proportions, testing the longer side is enough: 256x128 and 64x32 are both
        // 2.0, and 256 / 64 = 4 qualifies.
        if (float(c->width) / float(c->height) != float(t->width) / float(t->height))
            continue;
        const bool qualifies = t->height > t->width ? PowerOfTwoMultiple(c->height, t->height)
                                                    : PowerOfTwoMultiple(c->width, t->width);
        if (qualifies) {
            *smaller = true;
            return c;
        }
    }
    return nullptr;
}

// A hardware texture for a record that shares none: the render core's, or,
// when the device could not make its objects, a pooled one without them.
RyTexHardware* MakeHardware(RyTexture* t)
{
    if (RyTexHardware* hw = RyTexHwCreate(t))
        return hw;
    RyTexHardware* hw = RyTexHwPoolPop();
    if (!hw)
        return nullptr;
    // Pool entries may still hold the 0xFE fill from RyTexHardwareRelease.
    std::memset(hw, 0, sizeof *hw);
    RyTexLock();
    hw->serial = ryTexHwSerial++;
    RyTexUnlock();
    hw->format = t->format;
    hw->width = t->width;
    hw->height = t->height;
    hw->depth = uint16_t(t->depth > 0 ? t->depth : 0);
    hw->levels = uint8_t(t->requestedLevels);
    hw->kindBits = uint8_t((IsCube(t) ? 1 : 0) | ((t->flags & RY_TEX_FLAG_VOLUME) ? 2 : 0));
    hw->samplerPair[0] = RY_SAMPLER_DEFAULT;
    t->hardwareRecord = hw;
    // Stored one higher, so a serial of 0 still differs from the 0 of a cleared record.
    t->hardwareSerial = hw->serial + 1;
    return hw;
}

void PendingUnlink(RyTexHardware* hw)
{
    // hw must be in the list. An entry with no neighbours is taken for the only one, and head and
    // tail both become null.
    RyTexPendingList& l = ryTexPendingReductions;
    if (hw->pendingPrevious)
        hw->pendingPrevious->pendingNext = hw->pendingNext;
    else
        l.head = hw->pendingNext;
    if (hw->pendingNext)
        hw->pendingNext->pendingPrevious = hw->pendingPrevious;
    else
        l.tail = hw->pendingPrevious;
    hw->pendingNext = hw->pendingPrevious = nullptr;
    if (l.count)
        --l.count;
    hw->kindBits = uint8_t(hw->kindBits & ~RY_TEXHW_PENDING);
}

} // namespace

RyTexture* RyTexCreate(int32_t type, int32_t width, int32_t height, int32_t depth, int32_t levels, bool cube,
                       bool volume, uint32_t usage, const uint8_t* identity, RyTexture* reuse)
{
    // The record keeps 16-bit sizes and an 8-bit level count.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || levels < 0 || levels > 255 ||
        depth < 0 || depth > 0xFFFF || type <= 0 || type > 115)
        return nullptr;

    RyTexSystem& s = ryTexSystem;
    RyTexLock();
    // With reuse the caller's record is refilled and keeps its id; otherwise one is taken from the
    // free list and cleared.
    RyTexture* t = reuse;
    if (!t) {
        t = s.freeRecords;
        if (!t) {
            RyTexUnlock();
            static std::atomic_flag reported = ATOMIC_FLAG_INIT;
            LogOnce(reported, "texture records: the pool is empty");
            return nullptr;
        }
        s.freeRecords = t->next;
        std::memset(t, 0, sizeof *t);
        t->descVersion = 6;
    }
    t->format = uint32_t(type);
    t->width = uint16_t(width);
    t->height = uint16_t(height);
    t->depth = depth;
    t->levels = uint8_t(levels);
    t->requestedLevels = uint16_t(levels);
    // Replaces just these three flags; a reused record keeps its others.
    t->flags = (t->flags & ~(RY_TEX_FLAG_CUBE | RY_TEX_FLAG_VOLUME | RY_TEX_FLAG_LEVEL_MARK)) |
               (cube ? RY_TEX_FLAG_CUBE : 0) | (volume ? RY_TEX_FLAG_VOLUME : 0) |
               (g_levelMark ? RY_TEX_FLAG_LEVEL_MARK : 0);
    t->usage = usage;
    t->created = 1;
    t->descVersion = 6;

    // A refilled record lets go of its old hardware texture first.
    RyTexHardware* old = reuse ? reuse->hardwareRecord : nullptr;
    t->hardwareRecord = nullptr;

    RyTexHardware* hw = nullptr;
    if (identity) {
        // FindShare compares the identity and the fields set above, so they must be in place
        // before it runs.
        std::memcpy(t->identity, identity, 16);
        bool smaller = false;
        if (RyTexture* c = FindShare(t, &smaller)) {
            hw = c->hardwareRecord;
            if (hw->referenceCount == 0)
                RyAssertFail(kSource, __LINE__, "hwTex->GetReferenceCount() > 0");
            // Makes a later release that leaves references put this texture on the pending list.
            if (smaller)
                hw->kindBits = uint8_t(hw->kindBits | RY_TEXHW_SHARED_BY_SMALLER);
            t->hardwareRecord = hw;
            t->hardwareSerial = c->hardwareSerial;
            // The record takes over the level count of the one it shares with; its own request
            // stays in requestedLevels.
            t->levels = c->levels;
        }
    } else {
        std::memset(t->identity, 0, 16);
    }
    RyTexUnlock();
    if (old)
        RyTexHardwareRelease(old);

    if (!hw) {
        hw = MakeHardware(t);
        if (!hw) {
            static std::atomic_flag reported = ATOMIC_FLAG_INIT;
            LogOnce(reported, "hardware textures: the pool is empty");
            RyTexLock();
            // A new record returns to the free list. A reused one only loses its slot and id,
            // since the caller still holds it.
            if (!reuse) {
                std::memset(t, 0, sizeof *t);
                t->next = s.freeRecords;
                s.freeRecords = t;
            } else if (t->id >= 1 && s.handles && uint32_t(t->id) <= s.capacity &&
                       s.handles[t->id - 1] == t) {
                s.handles[t->id - 1] = nullptr;
                t->id = 0;
            }
            RyTexUnlock();
            return nullptr;
        }
    }

    RyTexLock();
    if (hw->referenceCount < 65535)
        ++hw->referenceCount;
    // A reused record that still owns its slot keeps it, so handles held elsewhere go on working.
    // Others take the first empty slot: slot 0 gives id 1. With no slot free, the id stays 0 and
    // the texture is still returned.
    const bool listed = t->id >= 1 && s.handles && uint32_t(t->id) <= s.capacity && s.handles[t->id - 1] == t;
    if (!listed) {
        t->id = 0;
        for (uint32_t i = 0; s.handles && i < s.capacity; ++i)
            if (!s.handles[i]) {
                s.handles[i] = t;
                t->id = int32_t(i + 1);
                break;
            }
    }
    RyTexUnlock();
    return t;
}

void RyTexDestroy(RyTexture* texture)
{
    if (!texture)
        return;
    RyTexSystem& s = ryTexSystem;
    RyTexLock();
    // A free record is all zero: destroying it again would put it on the
    // free list twice.
    if (texture->created != 1) {
        RyTexUnlock();
        return;
    }
    RyEffectSurfaceForgetTexture(texture);
    // Saved first, because clearing the record below wipes the pointer and also sets created to 0.
    RyTexHardware* hw = texture->hardwareRecord;
    texture->hardwareRecord = nullptr;
    if (texture->id >= 1 && s.handles && uint32_t(texture->id) <= s.capacity && s.handles[texture->id - 1] == texture)
        s.handles[texture->id - 1] = nullptr;
    std::memset(texture, 0, sizeof *texture);
    texture->next = s.freeRecords;
    s.freeRecords = texture;
    if (hw)
        RyTexHardwareRelease(hw);
    RyTexUnlock();
}

void RyTexHardwareRelease(RyTexHardware* hw)
{
    if (!hw)
        return;
    RyTexLock();
    if (hw->referenceCount)
        --hw->referenceCount;
    const uint8_t both = RY_TEXHW_SHARED_BY_SMALLER | RY_TEXHW_PENDING;
    if (hw->referenceCount > 0) {
        // Queued only while the pending bit is clear, so further releases do not link it twice.
        if ((hw->kindBits & both) == RY_TEXHW_SHARED_BY_SMALLER) {
            RyTexPendingList& l = ryTexPendingReductions;
            hw->pendingNext = nullptr;
            hw->pendingPrevious = l.tail;
            if (l.tail)
                l.tail->pendingNext = hw;
            else
                l.head = hw;
            l.tail = hw;
            ++l.count;
            hw->kindBits = uint8_t(hw->kindBits | RY_TEXHW_PENDING);
        }
        RyTexUnlock();
        return;
    }
    // Must come before the fill below, which destroys the links its neighbours depend on.
    if ((hw->kindBits & both) == both)
        PendingUnlink(hw);
    // Taken inside the texture lock; code that needs both has to keep this order or risk a
    // deadlock.
    RyRenderLock();
    RyTexHwReleaseDevice(hw);
    RyRenderUnlock();
    std::memset(hw, 0xFE, sizeof *hw);
    RyTexHwPoolPush(hw);
    RyTexUnlock();
}

RyTexture* RyTexFromHandle(int32_t handle)
{
    const RyTexSystem& s = ryTexSystem;
    if (handle < 1 || !s.handles || uint32_t(handle) > s.capacity)
        return nullptr;
    // Handle 1 is slot 0; an empty slot gives null.
    return s.handles[handle - 1];
}

uint8_t RyTexSetLevelMark(uint8_t value)
{
    // The old value is returned so that a caller can set a mark for some creations and restore it.
    const uint8_t previous = g_levelMark;
    g_levelMark = value;
    return previous;
}

void RyTexReducePass()
{
    RyTexLock();
    // PendingUnlink moves head on, which ends the loop. The shared-by-smaller bit stays set, so a
    // later release can queue the same texture again.
    while (RyTexHardware* hw = ryTexPendingReductions.head)
        PendingUnlink(hw);
    RyTexUnlock();
}
