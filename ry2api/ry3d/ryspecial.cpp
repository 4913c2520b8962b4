/*
 * Finds specials in a scene and reads or changes them through a handle that pairs the scene with
 * the special's record. Plain getters need only the record and fall back to null, 0 or -1, while
 * setters and flag queries also require the scene. Part queries first settle the active level and
 * then read the scene's display data and its run-time record side by side; the texture animation
 * searches are built on them. Where a special is linked to an animation locator, its matrix, time
 * and speed are the locator's.
 */
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/rysceneupdate.h"

#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/rytexanimset.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

RySpecial* Special(const RyHSpecial* h) { return h ? h->special : nullptr; }
// A handle whose setters act: scene and special present.
RySpecial* Settable(const RyHSpecial* h) { return h && h->scene && h->special ? h->special : nullptr; }

// Both 0 and -1 stand for no link, so callers must come through here instead of testing linkPtr
// for null.
RyAnimLocator* Locator(const RySpecial* s)
{
    const intptr_t link = reinterpret_cast<intptr_t>(s->linkPtr);
    return link == 0 || link == -1 ? nullptr : static_cast<RyAnimLocator*>(s->linkPtr);
}

// bits may hold several flags, which are then set or cleared together.
void SetFlag(RySpecial* s, uint32_t bits, bool on)
{
    if (on)
        s->flags |= bits;
    else
        s->flags &= ~bits;
}

// The active level's display-data record and run-time entry.
const RyDisplayLevel* ActiveLevel(const RyHSpecial* h, const RySceneLevel** entry)
{
    const RySpecial* s = Special(h);
    const RyGScene* scene = h ? h->scene : nullptr;
    if (!s || !scene || !scene->displayRecord)
        return nullptr;
    const int32_t k = RySpecialActiveLevel(s);
    if (k < 0)
        return nullptr;
    // The level number counts from the special's first level. The sum is taken in 64 bits so that
    // a large firstLevel cannot wrap round to a small, valid-looking index.
    const uint64_t index = uint64_t(s->firstLevel) + uint32_t(k);
    const RySceneDisplay* r = scene->displayRecord;
    // The same index is used in both arrays, so it has to lie within both counts. entry is written
    // only on success, which is why callers start it at null.
    if (index >= r->levelCount || index >= scene->display.levels.count)
        return nullptr;
    *entry = &r->levels[index];
    return &scene->display.levels.data[index];
}

} // namespace

int RySpecialFind(RyGScene* scene, RyHSpecial* handle, const char* name)
{
    if (!handle)
        return 0;
    // Cleared before the search, so a failed one leaves an empty handle and not the previous
    // special.
    RySpecialClear(handle);
    if (!scene || !name || !scene->displayRecord)
        return 0;
    const RySceneDisplay* r = scene->displayRecord;
    for (uint32_t i = 0; i < r->specialCount; ++i) {
        RySpecial& s = r->specials[i];
        // Specials without a name are passed over, and the first match in index order wins.
        if (s.namePtr && RySceneNameEqual(s.namePtr, name)) {
            *handle = {scene, &s};
            return 1;
        }
    }
    return 0;
}

// A bad index leaves the handle as it was, unlike RySpecialFind, so a caller who reuses a handle
// should clear it first.
void RySpecialFromIndex(RyHSpecial* handle, RyGScene* scene, int32_t n)
{
    if (!handle || !scene || !scene->displayRecord || n < 0 || uint32_t(n) >= scene->displayRecord->specialCount)
        return;
    *handle = {scene, &scene->displayRecord->specials[n]};
}

int32_t RySceneGetSpecialCount(const RyGScene* scene)
{
    return scene && scene->displayRecord ? int32_t(scene->displayRecord->specialCount) : 0;
}

int RySpecialIsValid(const RyHSpecial* h) { return h && h->special ? 1 : 0; }
void RySpecialClear(RyHSpecial* h)
{
    if (h)
        *h = {nullptr, nullptr};
}
// Compares records only, not scenes. Two empty handles do not count as equal.
int RySpecialEqual(const RyHSpecial* a, const RyHSpecial* b)
{
    return a && b && a->special && a->special == b->special ? 1 : 0;
}
RySpecial* RySpecialGetRecord(const RyHSpecial* h) { return Special(h); }
const char* RySpecialGetName(const RyHSpecial* h) { return Special(h) ? h->special->namePtr : nullptr; }

// The pointer leads into live data: the locator's world matrix when there is a link, otherwise the
// special's own. Linking or unlinking changes which one a later call returns.
float* RySpecialGetMatrix(const RyHSpecial* h)
{
    RySpecial* s = Special(h);
    if (!s)
        return nullptr;
    if (RyAnimLocator* l = Locator(s))
        return &l->world.m[0][0];
    return &s->matrix.m[0][0];
}

float* RySpecialGetBaseMatrix(const RyHSpecial* h) { return Special(h) ? &h->special->matrix.m[0][0] : nullptr; }

float* RySpecialGetPos(const RyHSpecial* h)
{
    float* m = RySpecialGetMatrix(h);
    // Row 3 of the matrix, where the translation is kept.
    return m ? m + 12 : nullptr;
}

float* RySpecialGetBlock(const RyHSpecial* h) { return Special(h) ? &h->special->matrixA.m[3][0] : nullptr; }

void* RySpecialGetLink(const RyHSpecial* h) { return Special(h) ? Locator(h->special) : nullptr; }

// Either output may be null. Without a special both are left untouched, so the caller should set
// them beforehand.
void RySpecialGetExtents(const RyHSpecial* h, float* min, float* max)
{
    const RySpecial* s = Special(h);
    if (!s)
        return;
    if (min)
        std::memcpy(min, s->extentA, sizeof s->extentA);
    if (max)
        std::memcpy(max, s->extentB, sizeof s->extentB);
}

void RySpecialGetSphere(const RyHSpecial* h, float* centre, float* radius)
{
    const RySpecial* s = Special(h);
    if (!s)
        return;
    if (centre)
        std::memcpy(centre, s->sphereCentre, sizeof s->sphereCentre);
    if (radius)
        *radius = s->sphereRadius;
}

int32_t RySpecialGetInstance(const RyHSpecial* h) { return Special(h) ? h->special->instance : -1; }
uint32_t RySpecialGetAttrib(const RyHSpecial* h) { return Special(h) ? h->special->attrib : 0; }
void RySpecialSetAttrib(const RyHSpecial* h, uint32_t value)
{
    if (RySpecial* s = Settable(h))
        s->attrib = value;
}

// Visible also drives the shown flag, so a separate RySpecialSetShown has to come after this call
// to last.
void RySpecialSetVisible(const RyHSpecial* h, int visible, int keepUpdating)
{
    RySpecial* s = Settable(h);
    if (!s)
        return;
    SetFlag(s, RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN, visible != 0);
    const RyGScene* scene = h->scene;
    const RySceneDisplay* r = scene->displayRecord;
    // The per-special flag bytes mirror the visible flag.
    if (r && r->specialFlags && s->instance >= 0 && uint32_t(s->instance) < scene->display.byteTableB.count) {
        // Only the lowest bit follows visibility; the other bits of the byte are kept.
        uint8_t& b = r->specialFlags[s->instance];
        b = uint8_t(visible ? (b | 1) : (b & ~1));
    }
    SetFlag(s, RY_SPECIAL_KEEP_UPDATING, keepUpdating != 0);
}

int RySpecialIsVisible(const RyHSpecial* h) { return Settable(h) && (h->special->flags & RY_SPECIAL_VISIBLE) ? 1 : 0; }
void RySpecialSetShown(const RyHSpecial* h, int on)
{
    if (RySpecial* s = Settable(h))
        SetFlag(s, RY_SPECIAL_SHOWN, on != 0);
}
// Returns the masked bit itself, not 1, so test it against zero.
uint32_t RySpecialIsShown(const RyHSpecial* h) { return Settable(h) ? h->special->flags & RY_SPECIAL_SHOWN : 0; }
void RySpecialSetFrozen(const RyHSpecial* h, int on)
{
    if (RySpecial* s = Settable(h))
        SetFlag(s, RY_SPECIAL_FROZEN, on != 0);
}
void RySpecialSetBit7(const RyHSpecial* h, int on)
{
    if (RySpecial* s = Settable(h))
        SetFlag(s, RY_SPECIAL_BIT7, on != 0);
}
uint32_t RySpecialGetBit7(const RyHSpecial* h) { return Settable(h) ? h->special->flags & RY_SPECIAL_BIT7 : 0; }

// Bit 0 of value goes to flag 26 and bit 2 to flag 28. Bits are only added here, not cleared. The
// return value has the same layout, 5 giving 0x14000000, and is computed even when the handle
// cannot be set.
uint32_t RySpecialSetMarkBits(const RyHSpecial* h, uint32_t value)
{
    if (RySpecial* s = Settable(h))
        s->flags |= (value & 1 ? 1u << 26 : 0) | (value & 4 ? 1u << 28 : 0);
    return (value & 5) * 0x4000000u;
}

// The active level is the first one whose stored distance is exactly 0: distances 10, 0, 0 give
// level 1. Without a zero, or without a special, the result is -1.
int32_t RySpecialActiveLevel(const RySpecial* s)
{
    // Only the stored thresholds are scanned.
    for (uint32_t k = 0; s && k < s->levelDistances.count; ++k)
        if (s->levelDistances.data[k] == 0.0f)
            return int32_t(k);
    return -1;
}

// The count comes from the display data, but the indices are read from the run-time entry, so a
// level lacking them reports 0 parts.
int32_t RySpecialGetPartCount(const RyHSpecial* h)
{
    const RySceneLevel* entry = nullptr;
    const RyDisplayLevel* level = ActiveLevel(h, &entry);
    return level && entry->partIndices ? int32_t(level->partIndices.count) : 0;
}

RYMTL* RySpecialGetPart(const RyHSpecial* h, int32_t i)
{
    const RySceneLevel* entry = nullptr;
    const RyDisplayLevel* level = ActiveLevel(h, &entry);
    if (!level || !entry->partIndices || i < 0 || uint32_t(i) >= level->partIndices.count)
        return nullptr;
    const RyGScene* scene = h->scene;
    const uint32_t part = entry->partIndices[i];
    const RyMaterialSet* set = scene->materials;
    // The part number comes from scene data and is checked against the material count before it is
    // used as an index.
    if (!scene->displayRecord->materials || !set || part >= set->declaredCount)
        return nullptr;
    return scene->displayRecord->materials[part];
}

// Matches by record address and returns the first group that refers to this special, or -1.
int32_t RySceneFindSpecialRef(const RyGScene* scene, const RyHSpecial* h)
{
    if (!scene || !Special(h))
        return -1;
    for (uint32_t g = 0; g < scene->bscb.groups.count; ++g)
        if (scene->bscb.groups.data[g].handleSpecial == h->special)
            return int32_t(g);
    return -1;
}

// The unnamed count is not read, so out must have room for the worst case, one item for each pair
// of part and set entry.
int32_t RySpecialFindTexAnims(RyGScene* scene, const RyHSpecial* h, uint16_t* out, int32_t, int wantTags)
{
    const RyTexAnimSet* set = scene ? static_cast<const RyTexAnimSet*>(scene->animTexSet) : nullptr;
    if (!set || set->version < 4 || !set->entries || !Special(h) || !out)
        return 0;
    const int32_t parts = RySpecialGetPartCount(h);
    int32_t n = 0;
    for (int32_t k = 0; k < parts; ++k) {
        const RYMTL* m = RySpecialGetPart(h, k);
        if (!m)
            continue;
        for (uint32_t e = 0; e < set->count; ++e) {
            const RyTexAnimEntry& entry = set->entries[e];
            for (int16_t index : entry.materials) {
                // A negative index ends an entry's material list early.
                if (index < 0)
                    break;
                if (RySceneGetMtl(scene, index) == m) {
                    out[n++] = wantTags ? entry.tag : uint16_t(e);
                    // One matching material is enough, so an entry is listed at most once per
                    // part, though it can come back for another part.
                    break;
                }
            }
        }
    }
    return n;
}

int32_t RySceneGetSpecialAnims(RyGScene* scene, const RyHSpecial* h, uint16_t* out, int32_t capacity)
{
    const RyTexAnimSet* set = scene ? static_cast<const RyTexAnimSet*>(scene->animTexSet) : nullptr;
    if (!set || set->version < 4 || !set->entries || !Special(h) || !out || capacity <= 0)
        return 0;
    // The per-part list may name an entry once per part; the caller's array
    // is only as large as its capacity.
    const int32_t parts = RySpecialGetPartCount(h);
    if (parts <= 0)
        return 0;
    // Sized for that worst case, since the search itself takes no limit.
    std::vector<uint16_t> all(size_t(parts) * set->count);
    const int32_t found = RySpecialFindTexAnims(scene, h, all.data(), 0, 0);
    int32_t n = 0;
    // Keeps the order of first appearance and stops at the capacity: 2, 5, 2 becomes 2, 5. The
    // linear search only looks at what has been written so far.
    for (int32_t i = 0; i < found && n < capacity; ++i)
        if (std::find(out, out + n, all[size_t(i)]) == out + n)
            out[n++] = all[size_t(i)];
    return n;
}

void RySpecialSetAnimTime(const RyHSpecial* h, float time)
{
    RySpecial* s = Settable(h);
    RyAnimLocator* l = s ? Locator(s) : nullptr;
    if (!l)
        return;
    l->time = time;
    const RyLocatorAnimSet* set = h->scene->locatorAnims;
    // Track numbers start at 1, with 0 meaning none, hence the - 1 below and the <= against the
    // count.
    if (l->visibilityTrack && set && set->tracks.count && l->visibilityTrack <= set->tracks.count) {
        // The track cursor is kept in bits 16 to 23 of the locator flags. It is moved to the new
        // time and put back with the other bits unchanged; the value read on the way is not used
        // here.
        uint8_t cursor = uint8_t(l->flags >> 16), value = 0;
        RyAnimTrackStep(&set->tracks.data[l->visibilityTrack - 1], &cursor, &value, time);
        l->flags = (l->flags & ~0xFF0000u) | (uint32_t(cursor) << 16);
    }
}

void RySpecialSetAnimSpeed(const RyHSpecial* h, float speed)
{
    RySpecial* s = Settable(h);
    if (RyAnimLocator* l = s ? Locator(s) : nullptr)
        l->speed = speed;
}

// Moves the cursor to the last key whose time is not after t and returns 1 if the value there
// differs from the one at the old cursor. The times must be in ascending order.
int RyAnimTrackStep(const RyVisibilityTrack* track, uint8_t* cursor, uint8_t* value, float t)
{
    // A key needs both a time and a value, so the shorter array sets the count.
    const uint32_t count = std::min(track->times.count, track->values.count);
    if (!count) {
        *cursor = 0;
        *value = 0;
        return 0;
    }
    // A cursor left over from a longer track is pulled back to the last key before it is used as
    // an index.
    uint32_t k = *cursor < count ? *cursor : count - 1;
    const uint8_t old = track->values.data[k];
    const float* times = track->times.data;
    // The search starts at the old cursor, so small time steps cost little in either direction.
    // With times 0, 1, 2.5 and cursor 0, t = 2 stops at key 1; a t before the first key stays at
    // key 0.
    if (t < times[k]) {
        while (k > 0 && t < times[k])
            --k;
    } else {
        while (k + 1 < count && times[k + 1] <= t)
            ++k;
    }
    // The cursor is a byte.
    if (k > 255)
        k = 255;
    *value = track->values.data[k];
    *cursor = uint8_t(k);
    // Compares values and not cursors, so moving between keys with equal values reports no change.
    return *value != old ? 1 : 0;
}
