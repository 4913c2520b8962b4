/*
 * Loads cut-scene images and manages the state of the players that run them. Loading checks the
 * table offsets against the block and resolves them into a CutSceneData whose records still point
 * into the image, with work memory carved from the caller's arena when the image asks for it.
 * Binding then finds the actors in a scene, and a player can be reset, started or blended from
 * another player. Blends take index maps from one file-wide pool, and a map stays taken until its
 * slot is freed or the pool is reset. Releasing event states undoes what events left in materials,
 * level entities and emitters.
 */
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneObjSample.h"

#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/scene/SpecialObject.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

// While this is zero, CutScene_LoadData tries a second file name with "_lr" appended when the
// first cannot be read.
uint32_t ryFallbackFlag = 0;
// Nonzero gives an image loaded into an arena one work buffer instead of two, and work2 stays
// null.
uint8_t cutSceneSingleWorkBuffer = 0;
uint8_t cutSceneSoundPending = 0;
CutSceneHooks cutSceneHooks{};

// cutSceneScenePaths is a separate pointer and keeps its value here.
void CutSceneHooks_Reset()
{
    cutSceneHooks.setActorMatrix = nullptr;
    cutSceneHooks.setActorVisible = nullptr;
    cutSceneHooks.playerReset = nullptr;
    cutSceneHooks.draw = nullptr;
    cutSceneHooks.objectEnd = nullptr;
    cutSceneHooks.sceneLoaded = nullptr;
    cutSceneHooks.actorsReset = nullptr;
    cutSceneHooks.actorRedirect = nullptr;
    cutSceneHooks.node = nullptr;
}
CutSceneScenePaths (*cutSceneScenePaths)(RyGScene* scene) = nullptr;

void CutScene_Stop(CutScenePlayer* player) { player->state &= ~CUTSCENE_PLAYING; }

// Rewinds the cursor only; the flags in the cue entries are cleared by CutScene_Start. The cue
// count is byte 4 of the sound table, or 0 without a table.
void CutScene_ResetSoundTrack(CutScenePlayer* player, float)
{
    CutSceneCueCursor* c = player->cues;
    if (!c)
        return;
    c->current = 0;
    c->third = 0;
    const CutSceneData* d = player->current;
    c->remaining = d && d->soundTable ? d->soundTable[4] : 0;
}

namespace {

const CutSceneEventHandler* s_handlers = nullptr;
uint32_t s_handlerCount = 0;

// The blend map pool: 8 slots carved in order from a 64-byte store.
struct BlendSlot {
    uint16_t offset;
    uint16_t size; // 0: free
};
// The maps lie packed in s_mapStore, so s_mapUsed is both the sum of the slot sizes and the offset
// the next map gets.
BlendSlot s_slots[8];
uint8_t s_mapStore[64];
uint32_t s_mapUsed = 0;

// The alignment must be a power of two. With 16, address 0x1001 becomes 0x1010 and 0x1000 stays as
// it is.
uint8_t* AlignUp(uint8_t* p, uintptr_t a)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

void Refuse(const char* name, const char* why)
{
    CDebugLog::GetInstance()->Log("CutScene", 1, "%s: %s; not loaded", name ? name : "(image)", why);
}

// A table field: the stored offset from the relocation base, in the image.
bool TableAt(const RyLoadedBlock& b, uint32_t base, uint32_t field, uint32_t length, uint32_t* out)
{
    const uint32_t stored = b.U32(field);
    *out = 0;
    // A stored zero means the table is absent. That counts as success with *out at 0, so a caller
    // that needs the table must test for 0 itself.
    if (stored == 0)
        return true;
    // Added in 64 bits so that a large stored offset cannot wrap back into the image: base 0x20
    // plus 0xFFFFFFF0 gives 0x100000010, not 0x10.
    const uint64_t at = uint64_t(base) + stored;
    if (!b.Has(at, length))
        return false;
    *out = static_cast<uint32_t>(at);
    return true;
}

// A name offset from the base: a terminated string inside the image, or none.
bool NameAt(const RyLoadedBlock& b, uint32_t base, uint32_t stored, const char** out)
{
    *out = nullptr;
    if (stored == 0)
        return true;
    const uint64_t at = uint64_t(base) + stored;
    if (at >= b.size)
        return false;
    // The search stops at the end of the block, so a name accepted here can later be read as a
    // plain C string without running past the image.
    if (!std::memchr(b.data + at, 0, b.size - at))
        return false;
    *out = reinterpret_cast<const char*>(b.data + at);
    return true;
}

// The memory is zeroed so that FreeNative can run on a half-filled record, where pointers not
// reached yet are null. A count of 0 returns null just as a failed allocation does, so null alone
// does not mean failure.
template <typename T>
T* AllocArray(uint32_t count)
{
    if (count == 0)
        return nullptr;
    void* p = RyMemAlloc(0, uint32_t(count * sizeof(T)), alignof(T), "cutscene");
    if (p)
        std::memset(p, 0, count * sizeof(T));
    return static_cast<T*>(p);
}

// Frees the native record and its arrays but not the image they point into; that is left to
// whoever holds the block.
void FreeNative(CutSceneData* d)
{
    if (!d)
        return;
    if (d->actors)
        RyMemFree(0, d->actors);
    if (d->cameras)
        RyMemFree(0, d->cameras);
    if (d->lights)
        RyMemFree(0, d->lights);
    if (d->paths)
        RyMemFree(0, d->paths);
    // A list carved from the arena belongs to the arena and must not go to RyMemFree.
    if (d->ownsEventList)
        RyMemFree(0, d->eventIndexList);
    RyMemFree(0, d);
}

// The tables of an image: checked once, resolved into the native record.
bool ReadTables(CutSceneData* d, const char* name)
{
    const RyLoadedBlock& b = d->image;
    const uint32_t base = d->base;
    uint32_t sound, actors, cameras, events, lights;
    // Only the fixed part of each table is checked here, enough to read its count and offsets. The
    // entry arrays are checked below, once their counts are known.
    if (!TableAt(b, base, CU2_SOUND_TABLE, CU2_SOUND_BYTES, &sound) || !TableAt(b, base, CU2_ACTOR_TABLE, 8, &actors) ||
        !TableAt(b, base, CU2_CAMERA_TABLE, 8, &cameras) || !TableAt(b, base, CU2_EVENT_TABLE, 12, &events) ||
        !TableAt(b, base, CU2_LIGHT_TABLE, 4, &lights)) {
        Refuse(name, "a table lies outside the block");
        return false;
    }
    d->soundTable = sound ? b.data + sound : nullptr;

    if (actors) {
        uint32_t entries;
        const uint16_t count = b.U16(actors + 4);
        // The entries offset is the first word of the table, so the table's own position serves as
        // the field. A nonzero count with a zero offset is refused, because the records would
        // otherwise start at the image's header.
        if (!TableAt(b, base, actors, uint32_t(count) * CU2_ACTOR_BYTES, &entries) || (count && !entries)) {
            Refuse(name, "the actor entries pass the block");
            return false;
        }
        d->actorCount = count;
        d->actors = AllocArray<CutSceneActor>(count);
        for (uint32_t i = 0; i < count; ++i) {
            CutSceneActor& a = d->actors[i];
            a.record = b.data + entries + i * CU2_ACTOR_BYTES;
            a.characterType = -1;
            if (!NameAt(b, base, b.U32(entries + i * CU2_ACTOR_BYTES + 64), &a.name)) {
                Refuse(name, "an actor name has no terminator inside the block");
                return false;
            }
            // Up to version 9 this word is not taken as a track offset.
            const uint32_t tracks = d->version > 9 ? b.U32(entries + i * CU2_ACTOR_BYTES + kActorTrackField) : 0;
            if (tracks) {
                // The position is passed as a 64-bit sum, and the pointer below is formed only
                // after the check has accepted it.
                if (!SceneObj_CheckTracks(b.data, b.size, uint64_t(base) + tracks, kActorTrackKeyBytes,
                                          kActorTrackFloats)) {
                    Refuse(name, "an actor's tracks are malformed");
                    return false;
                }
                a.tracks = b.data + base + tracks;
            }
        }
    }
    if (cameras) {
        uint32_t entries;
        const uint16_t count = b.U16(cameras + 4);
        if (!TableAt(b, base, cameras, uint32_t(count) * CU2_CAMERA_BYTES, &entries) || (count && !entries)) {
            Refuse(name, "the camera entries pass the block");
            return false;
        }
        d->cameraCount = count;
        d->cameras = AllocArray<CutSceneCamera>(count);
        for (uint32_t i = 0; i < count; ++i) {
            CutSceneCamera& c = d->cameras[i];
            c.record = b.data + entries + i * CU2_CAMERA_BYTES;
            if (!NameAt(b, base, b.U32(entries + i * CU2_CAMERA_BYTES + 64), &c.name)) {
                Refuse(name, "a camera name has no terminator inside the block");
                return false;
            }
            const uint32_t tracks = d->version > 9 ? b.U32(entries + i * CU2_CAMERA_BYTES + kCameraTrackField) : 0;
            if (tracks) {
                if (!SceneObj_CheckTracks(b.data, b.size, uint64_t(base) + tracks, kCameraTrackKeyBytes,
                                          kCameraTrackFloats)) {
                    Refuse(name, "a camera's tracks are malformed");
                    return false;
                }
                c.tracks = b.data + base + tracks;
            }
        }
    }
    if (events) {
        uint32_t entries, types;
        const uint8_t count = b.U8(events + 8);
        // Only the first event type is checked here, as no type count is read from the table. The
        // loop below checks the type that each event really names, which EventType later relies
        // on.
        if (!TableAt(b, base, events, uint32_t(count) * CU2_EVENT_BYTES, &entries) ||
            !TableAt(b, base, events + 4, CU2_EVENT_TYPE_BYTES, &types) || (count && (!entries || !types))) {
            Refuse(name, "the event entries pass the block");
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t type = b.U8(entries + i * CU2_EVENT_BYTES + 89);
            if (!b.Has(uint64_t(types) + type * CU2_EVENT_TYPE_BYTES, CU2_EVENT_TYPE_BYTES)) {
                Refuse(name, "an event type lies outside the block");
                return false;
            }
        }
        // With no events both pointers are null; loops bounded by count then do not touch them.
        d->events = {count ? b.data + entries : nullptr, count ? b.data + types : nullptr, count};
    }
    if (lights) {
        const uint32_t count = b.U32(lights);
        // The product is taken in 64 bits, so a huge count cannot wrap to a small length and pass.
        if (!b.Has(uint64_t(lights) + 4, uint64_t(count) * CU2_LIGHT_BYTES)) {
            Refuse(name, "the light curves pass the block");
            return false;
        }
        d->lightCount = count;
        d->lights = AllocArray<CutSceneLightCurve>(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t curve;
            if (!TableAt(b, base, lights + 4 + i * CU2_LIGHT_BYTES + 8, 4, &curve)) {
                Refuse(name, "a light curve lies outside the block");
                return false;
            }
            // A light without a curve keeps the zeroed table, and CutScene_Reset skips it by its
            // count of 0.
            if (!curve)
                continue;
            const uint16_t n = b.U16(curve);
            // The thresholds are used in place as floats, hence the multiple of 4. Each step takes
            // 4 bytes of threshold and 1 of value, so three steps need 15 bytes after the count
            // word.
            if (curve % 4 != 0 || !b.Has(uint64_t(curve) + 4, uint64_t(n) * 5)) {
                Refuse(name, "a light curve passes the block");
                return false;
            }
            d->lights[i].table = {n, reinterpret_cast<const float*>(b.data + curve + 4),
                                  b.data + curve + 4 + uint32_t(n) * 4};
        }
    }
    return true;
}

// The path set the version-dependent word names: {entries, 16-bit count at 4}.
bool ReadPaths(CutSceneData* d, const char* name)
{
    const RyLoadedBlock& b = d->image;
    if (d->versionWord == 0)
        return true;
    const uint64_t table = uint64_t(d->base) + d->versionWord;
    uint32_t entries;
    // Checked before the count and the entries offset are read from these 8 bytes. Once it passes,
    // the position lies below the 32-bit block size, so the cast further down loses nothing.
    if (!b.Has(table, 8)) {
        Refuse(name, "the path set lies outside the block");
        return false;
    }
    const uint16_t count = b.U16(table + 4);
    if (!TableAt(b, d->base, uint32_t(table), uint32_t(count) * CU2_PATH_POINT_BYTES, &entries) ||
        (count && !entries)) {
        Refuse(name, "the path points pass the block");
        return false;
    }
    d->pathCount = count;
    d->paths = AllocArray<CutScenePathPoint>(count);
    // An empty set also has a null array, so null is a failure only when there are points to
    // store.
    if (count && !d->paths)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        CutScenePathPoint& p = d->paths[i];
        p.record = b.data + entries + i * CU2_PATH_POINT_BYTES;
        p.key = b.U32(entries + i * CU2_PATH_POINT_BYTES);
    }
    return true;
}

// Copied bytewise because a record in a byte buffer need not be aligned for a 32-bit read.
uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Byte 89 of the record selects the type. Its handler number is put together from two bytes, low
// one first: 0x34 then 0x12 gives 0x1234. The index is not checked here; ReadTables has done that.
const CutSceneEventType EventType(const CutSceneEventTable* t, uint32_t e)
{
    const uint8_t* record = t->entries + e * CU2_EVENT_BYTES;
    const uint8_t* type = t->types + record[89] * CU2_EVENT_TYPE_BYTES;
    return {type[4], static_cast<uint16_t>(type[6] | (type[7] << 8))};
}

// Read from the image each time, so a bit that CutScene_BindActors sets there is seen by later
// calls.
uint8_t ActorFlags(const CutSceneActor& a) { return a.record[88]; }

void ActorMatrix(const CutSceneActor& a, float* m)
{
    for (int i = 0; i < 16; ++i)
        std::memcpy(&m[i], a.record + 4 * i, 4);
}

// The object can hold a different special from the instance. Both are then switched, or one of
// them would keep its old visibility; equal handles are switched once.
void ShowActor(CutSceneActorInstance& inst, int visible)
{
    RySpecialSetVisible(&inst.special, visible, 0);
    if (inst.object && RySpecialIsValid(&inst.object->special) && !RySpecialEqual(&inst.object->special, &inst.special))
        RySpecialSetVisible(&inst.object->special, visible, 0);
}

void InstanceFromActor(CutSceneActorInstance& inst, const CutSceneActor& a)
{
    // A handle already in the instance is kept, so binding the data again does not replace it.
    if (!inst.special.special)
        inst.special = a.handle;
}

} // namespace

// The table is kept by pointer and not copied, so it must stay valid until another one is set.
void CutScene_SetEventHandlers(const CutSceneEventHandler* handlers, uint32_t count)
{
    s_handlers = handlers;
    // A null table forces the count to 0, so the index test in CutScene_Reset fails before the
    // pointer is used.
    s_handlerCount = handlers ? count : 0;
}

namespace {

// Builds the native record for an image that is already in memory. On failure it frees that record
// and returns null, but leaves the image to the caller even when owned is set. The image must stay
// in place afterwards, since names, records and curves point into it.
CutSceneData* FromImage(uint8_t* data, uint32_t size, uint8_t** cursor, uint8_t* end,
                                      int32_t noWorkMemory, const char* name, bool owned)
{
    if (!data || size < CU2_HEADER_BYTES) {
        Refuse(name, "shorter than its header");
        return nullptr;
    }
    CutSceneData* d = AllocArray<CutSceneData>(1);
    if (!d)
        return nullptr;
    d->image = {data, size};
    const RyLoadedBlock& b = d->image;
    d->version = int32_t(b.U32(CU2_VERSION));
    // Only a block allocated here owns its memory, whatever the file says.
    d->flags = b.U8(CU2_FLAGS) & ~CU2_OWNS_MEMORY;
    if (owned)
        d->flags |= CU2_OWNS_MEMORY;
    // The result is written back, so the flag byte in the image agrees with the native copy.
    b.SetU8(CU2_FLAGS, d->flags);
    d->workSize = b.U32(CU2_WORK_SIZE);
    d->extraSize = b.U32(CU2_EXTRA_SIZE);
    // The version is signed here, so a stored value with its top bit set is refused along with 0.
    if (d->version < 1) {
        Refuse(name, "unknown version");
        FreeNative(d);
        return nullptr;
    }
    // The stored bases are the block address minus the base.
    d->base = 0u - b.U32(CU2_BASE);
    // Negation is modulo 2^32: a stored 0xFFFFFFC0 gives base 0x40, and a stored 0 gives 0.
    // Version 1 uses the table base for animation too.
    d->animationBase = d->version > 1 ? 0u - b.U32(CU2_ANIM_BASE) : d->base;
    if (d->base >= size || d->animationBase >= size) {
        Refuse(name, "a table base lies outside the block");
        FreeNative(d);
        return nullptr;
    }
    if (!ReadTables(d, name)) {
        FreeNative(d);
        return nullptr;
    }
    // The arena is used only if the cursor, the position it holds and the end are all given.
    const bool arena = cursor && *cursor && end;
    const bool current = d->version > 9;
    if (current) {
        // This test looks at the low byte alone, unlike the one above it: 0x0108 reads the word,
        // 0x0107 does not.
        if ((d->version & 0xFF) < 8)
            d->versionWord = 0;
        else
            d->versionWord = b.U32(CU2_VERSION_WORD);
        d->fileSize = size;
        if (!ReadPaths(d, name)) {
            FreeNative(d);
            return nullptr;
        }
    }
    bool work = !(d->flags & CU2_TABLES_ONLY) && (d->flags & CU2_RESERVE_WORK) && !noWorkMemory && d->version > 1;
    uint32_t workBase = d->extraSize;
    // Without an extra size, an image up to version 9 takes the first nonzero candidate, in the
    // order sound table, first actor, first camera.
    if (work && !current && workBase == 0) {
        const uint32_t candidates[] = {
            d->soundTable ? b.U32(uint64_t(d->soundTable - b.data) + 8) : 0,
            d->actorCount ? b.U32(uint64_t(d->actors[0].record - b.data) + 76) : 0,
            d->cameraCount ? b.U32(uint64_t(d->cameras[0].record - b.data) + 68) : 0,
            d->cameraCount ? b.U32(uint64_t(d->cameras[0].record - b.data) + 72) : 0,
        };
        for (uint32_t c : candidates)
            if (c) {
                workBase = c;
                break;
            }
    }
    // An image allocated here holds only the file.
    if (work && arena) {
        // workBase counts from the start of the image, so anything below its size would let the
        // work buffers overwrite the file's own bytes.
        if (workBase < size) {
            Refuse(name, "the work memory overlaps the block");
            FreeNative(d);
            return nullptr;
        }
        const uint64_t nameBytes = (name ? std::strlen(name) : 0) + 4;
        const uint64_t first = uint64_t(reinterpret_cast<uintptr_t>(data)) + workBase;
        const uint64_t a1 = (first + 15) & ~uint64_t(15);
        uint64_t last = a1;
        // Each buffer is workSize + 1024 bytes and starts on a 16-byte boundary. With workSize 100
        // and a1 at 0x1000, the second starts at 0x1470 and the name copy at 0x18D4. With a single
        // buffer, last stays equal to a1.
        if (!cutSceneSingleWorkBuffer)
            last = (a1 + d->workSize + 1024 + 15) & ~uint64_t(15);
        const uint64_t after = last + d->workSize + 1024;
        // Tested before the name is copied and before the cursor moves, so a refusal here leaves
        // the arena position unchanged.
        if (after + nameBytes > uint64_t(reinterpret_cast<uintptr_t>(end))) {
            Refuse(name, "the work memory does not fit the arena");
            FreeNative(d);
            return nullptr;
        }
        d->work1 = reinterpret_cast<uint8_t*>(uintptr_t(a1));
        d->work2 = cutSceneSingleWorkBuffer ? nullptr : reinterpret_cast<uint8_t*>(uintptr_t(last));
        d->nameCopy = reinterpret_cast<uint8_t*>(uintptr_t(after));
        const size_t n = name ? std::strlen(name) : 0;
        if (n)
            std::memcpy(d->nameCopy, name, n);
        d->nameCopy[n] = 0;
        *cursor = d->nameCopy + nameBytes;
    } else if (arena) {
        *cursor = data + size;
    }

    // The indices of the animation events.
    d->eventIndexList = nullptr;
    d->eventIndexCount = 0;
    if (current && (d->version & 0xFF) > 4 && d->soundTable && b.U32(uint64_t(d->soundTable - b.data) + 32) != 0 &&
        d->events.count > 0) {
        // The events are walked twice, first to count and then to fill, so the list gets exactly
        // the room it needs.
        uint32_t n = 0;
        for (uint32_t e = 0; e < d->events.count; ++e)
            if (EventType(&d->events, e).flags & CU2_EVENT_ANIMATION)
                ++n;
        uint16_t* list = nullptr;
        if (n && arena) {
            // The name copy before it can end on an odd address, while the list holds 16-bit
            // values.
            uint8_t* at = AlignUp(*cursor, 2);
            if (at + 2 * n > end) {
                Refuse(name, "the event index list does not fit the arena");
                FreeNative(d);
                return nullptr;
            }
            list = reinterpret_cast<uint16_t*>(at);
            *cursor = at + 2 * n;
        } else if (n) {
            list = static_cast<uint16_t*>(RyMemAlloc(0, 2 * n, 2, "cutscene events"));
            // A failed allocation is not an error here: the data still loads, with a null list and
            // a count of 0.
            d->ownsEventList = list != nullptr;
        }
        if (list) {
            uint32_t k = 0;
            for (uint32_t e = 0; e < d->events.count; ++e)
                if (EventType(&d->events, e).flags & CU2_EVENT_ANIMATION)
                    list[k++] = uint16_t(e);
            d->eventIndexList = list;
            d->eventIndexCount = n;
        }
    }
    return d;
}

} // namespace

// The image stays the caller's and CutScene_ReleaseData does not free it. It must be writable,
// because loading stores the flag byte and binding sets actor bits in it.
CutSceneData* CutScene_FromImage(uint8_t* data, uint32_t size, uint8_t** cursor, uint8_t* end, int32_t noWorkMemory)
{
    return FromImage(data, size, cursor, end, noWorkMemory, nullptr, false);
}

namespace {

// Reads a file into the arena at the 16-aligned cursor, or into memory of its own.
uint8_t* ReadFile(const char* path, uint8_t** cursor, uint8_t* end, uint32_t* size, bool* owned)
{
    *owned = false;
    if (cursor && *cursor && end) {
        uint8_t* at = AlignUp(*cursor, 16);
        if (at >= end)
            return nullptr;
        const int64_t room = end - at;
        // A file the arena cannot hold whole is not read in part.
        const int64_t bytes = RyFilePathSize(path);
        if (bytes > room) {
            CDebugLog::GetInstance()->Log("CutScene", 1, "%s: %lld bytes do not fit the arena", path,
                                          static_cast<long long>(bytes));
            return nullptr;
        }
        // The room is cut to INT32_MAX because the length is passed as a signed 32-bit number.
        const int32_t n = RyFileLoad(path, at, room > INT32_MAX ? INT32_MAX : int32_t(room));
        if (n <= 0)
            return nullptr;
        *size = uint32_t(n);
        // The cursor is not moved yet; FromImage does that after the tables have been accepted, so
        // a rejected file does not use up the arena.
        return at;
    }
    const int64_t bytes = RyFilePathSize(path);
    if (bytes <= 0 || bytes > INT32_MAX)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(bytes), 16, "cutscene"));
    if (!block)
        return nullptr;
    const int32_t n = RyFileLoad(path, block, int32_t(bytes));
    if (n <= 0) {
        RyMemFree(0, block);
        return nullptr;
    }
    *size = uint32_t(n);
    *owned = true;
    return block;
}

} // namespace

CutSceneData* CutScene_LoadData(const char* name, uint8_t** cursor, uint8_t* end, int32_t noWorkMemory)
{
    if (!name)
        return nullptr;
    char path[260];
    // Both tests reject a name that would be cut short; the longest accepted one has 259
    // characters.
    if (RyStrNCpy(path, name, sizeof path) < 0 || std::strlen(name) >= sizeof path)
        return nullptr;
    uint32_t size = 0;
    bool owned = false;
    uint8_t* block = ReadFile(path, cursor, end, &size, &owned);
    // The retry needs room for three more characters and the terminator, so 256 characters is the
    // longest path it takes. It runs only when no file was read, not when the contents were
    // refused.
    if (!block && ryFallbackFlag == 0 && std::strlen(path) + 3 < sizeof path) {
        std::strcat(path, "_lr");
        block = ReadFile(path, cursor, end, &size, &owned);
    }
    if (!block)
        return nullptr;
    CutSceneData* d = FromImage(block, size, cursor, end, noWorkMemory, path, owned);
    // FromImage has freed only its own record, so a block allocated for the file has to be
    // released here.
    if (!d && owned)
        RyMemFree(0, block);
    return d;
}

void CutScene_ReleaseData(CutSceneData* data)
{
    if (!data)
        return;
    // The image pointer is taken first because FreeNative frees the record that holds it.
    uint8_t* image = (data->flags & CU2_OWNS_MEMORY) ? data->image.data : nullptr;
    FreeNative(data);
    if (image)
        RyMemFree(0, image);
}

void CutScene_BindActors(CutSceneData* data, RyGScene* scene)
{
    if (!data || !scene)
        return;
    for (uint32_t i = 0; i < data->actorCount; ++i) {
        CutSceneActor& a = data->actors[i];
        // An actor with the bit already set, by the file or by an earlier bind, is skipped and
        // keeps the handle it has.
        if (ActorFlags(a) & CU2_ACTOR_INITIAL)
            continue;
        RyHSpecial h{};
        if (a.name && RySpecialFind(scene, &h, a.name)) {
            // Set in the image itself; reset and start use this bit to decide whether they may
            // touch the actor's special.
            a.record[88] |= CU2_ACTOR_INITIAL;
            a.handle = h;
        }
    }
    // With fewer than three points on either side no matching is done, and the points keep the
    // scene records they had.
    if (data->pathCount < 3 || !cutSceneScenePaths)
        return;
    const CutSceneScenePaths paths = cutSceneScenePaths(scene);
    if (paths.count < 3 || !paths.records)
        return;
    for (uint32_t i = 0; i < data->pathCount; ++i) {
        CutScenePathPoint& p = data->paths[i];
        // A point whose key the scene lacks points nowhere, not at another scene's record.
        p.sceneRecord = nullptr;
        // A scene record is matched by its first word, and the first match wins if a key occurs
        // twice.
        for (uint32_t r = 0; r < paths.count; ++r) {
            const uint8_t* record = paths.records + uint64_t(r) * CU2_PATH_POINT_BYTES;
            if (Word(record) == p.key) {
                p.sceneRecord = record;
                break;
            }
        }
    }
}

void CutScene_Reset(CutScenePlayer* p)
{
    if (!p)
        return;
    p->speed = p->speedCopy = 1.0f;
    p->state &= ~0x1007u;
    p->cleared[0] = p->cleared[1] = 0;
    p->marker1 = p->marker2 = -1.0f;
    p->mode &= ~0x9040u;
    p->kept = std::fabs(p->kept);
    // This comes before the cue reset below, which takes its cue count from current. A chained
    // cut-scene is dropped and the base one is in force again.
    p->current = p->base;
    p->chained = nullptr;
    p->endCallback = nullptr;
    if (p->cues)
        CutScene_ResetSoundTrack(p, p->speed);
    // The hook is loaded once into a local, so the pointer that was tested is the one that gets
    // called.
    if (p->objectStates)
        if (const CutsceneActorsResetHook reset = cutSceneHooks.actorsReset.load())
            reset(p);
    CutSceneData* d = p->current;
    if (!d)
        return;
    if (p->actors) {
        for (uint32_t i = 0; i < d->actorCount; ++i) {
            CutSceneActorInstance& inst = p->actors[i];
            const CutSceneActor& a = d->actors[i];
            inst.flag = 0;
            const uint8_t f = ActorFlags(a);
            if (!(f & CU2_ACTOR_INITIAL))
                continue;
            InstanceFromActor(inst, a);
            // A keep-state actor only has its visibility noted in the instance; its special in the
            // scene is not switched.
            if (f & CU2_ACTOR_KEEP_STATE) {
                inst.visible = f & CU2_ACTOR_VISIBLE;
            } else {
                // The instance was restored from its record just before; nothing more to reset.
                ShowActor(inst, f & CU2_ACTOR_VISIBLE);
            }
            float m[16];
            ActorMatrix(a, m);
            if (p->state & CUTSCENE_USE_ORIGIN) {
                float placed[16];
                RyMtxMul(placed, m, p->origin);
                std::memcpy(m, placed, sizeof m);
            }
            if (inst.object) {
                if (cutSceneHooks.setActorMatrix)
                    cutSceneHooks.setActorMatrix(inst.object, m);
                // This passes what the special shows now and not the record's bit, so the object
                // of a keep-state actor follows the scene.
                if (cutSceneHooks.setActorVisible)
                    cutSceneHooks.setActorVisible(inst.object, RySpecialIsVisible(&inst.special));
            }
        }
    }
    for (uint32_t e = 0; e < d->events.count; ++e) {
        const CutSceneEventType t = EventType(&d->events, e);
        CutSceneEventState* state = p->events ? &p->events[e] : nullptr;
        // 0xFFFF means that the type has no handler. The state passed on is null when the player
        // has no event array, so an initial handler must accept that.
        if ((t.flags & CU2_EVENT_INITIAL) && t.handler != 0xFFFF && t.handler < s_handlerCount &&
            s_handlers[t.handler].initial)
            s_handlers[t.handler].initial(p, &d->events, state, d->events.entries + e * CU2_EVENT_BYTES);
        // This runs after the initial handler, so an attach event leaves the reset with -1
        // whatever the handler stored.
        if ((t.flags & CU2_EVENT_ATTACH) && t.handler != 0xFFFF && state)
            state->handle = -1;
    }
    if (p->lights) {
        for (uint32_t i = 0; i < d->lightCount; ++i) {
            const RyThresholdTable& table = d->lights[i].table;
            if (!table.count)
                continue;
            uint8_t value = 0;
            p->lights[i][0] = 0;
            // The curve is stepped from index 0 to time 1.0. Only bit 0 of the light's third byte
            // takes the value: 0x06 with value 1 becomes 0x07.
            if (RyThresholdTableStep(&table, &p->lights[i][0], &value, 1.0f))
                p->lights[i][2] = uint8_t((p->lights[i][2] & ~1u) | (value & 1u));
        }
    }
    if (p->hookFlag && cutSceneHooks.playerReset)
        cutSceneHooks.playerReset(p);
    // The signed test checks the top bit of the cue count byte. No sound table, or a count below
    // 128, clears the flag; from 128 up it keeps its value.
    if (!d->soundTable || int8_t(d->soundTable[4]) >= 0)
        cutSceneSoundPending = 0;
}

void CutScene_Start(CutScenePlayer* p, float speed)
{
    if (!p)
        return;
    p->speed = p->speedCopy = speed;
    p->state = (p->state | CUTSCENE_PLAYING) & ~0x1001u;
    p->mode &= ~0x1000u;
    p->marker1 = -1.0f;
    p->kept = std::fabs(p->kept);
    // The three times start out equal, so no stretch of time lies between the previous and the
    // current one.
    p->time = p->evaluatedTime = p->previousTime = 1.0f;
    p->drawnTime = -1.0f;
    CutSceneData* d = p->current;
    const uint8_t cueCount = d && d->soundTable ? d->soundTable[4] : 0;
    if (p->cues) {
        p->cues->current = 0;
        p->cues->remaining = cueCount;
        p->cues->third = 0;
        // A cue takes four elements of the array, which must have room for the whole cue count of
        // the current data.
        if (p->cues->entries)
            for (uint32_t i = 0; i < cueCount; ++i) {
                p->cues->entries[4 * i] &= ~0x2u;
                p->cues->entries[4 * i + 1] = 0;
            }
    }
    if (d && p->actors) {
        for (uint32_t i = 0; i < d->actorCount; ++i) {
            CutSceneActorInstance& inst = p->actors[i];
            const CutSceneActor& a = d->actors[i];
            const uint8_t f = ActorFlags(a);
            inst.flag = 0;
            // Noted for unbound actors too, while the special and the object are touched only
            // after the bind test below.
            inst.visible = f & CU2_ACTOR_VISIBLE;
            inst.alpha = 255;
            if (!(f & CU2_ACTOR_INITIAL))
                continue;
            InstanceFromActor(inst, a);
            ShowActor(inst, inst.visible);
            if (inst.object) {
                // Stored before RefreshSlot, so the refresh runs with the new alpha.
                inst.object->alpha = inst.alpha;
                inst.object->RefreshSlot(0);
            }
        }
    }
    if (d && p->events)
        for (uint32_t e = 0; e < d->events.count; ++e) {
            p->events[e].state = 0;
            if (EventType(&d->events, e).flags & CU2_EVENT_ATTACH)
                p->events[e].handle = -1;
        }
    // Clears the light states completely, whereas CutScene_Reset steps them along their curves.
    if (d && p->lights)
        std::memset(p->lights, 0, d->lightCount * sizeof p->lights[0]);
    if (p->autoAdvance && !p->autoAdvanceSuppress) {
        p->state |= CUTSCENE_AUTO_ADVANCE;
        // Replaces the low four bits and keeps the rest: 0x1F3 becomes 0x1FA.
        p->mode = (p->mode & ~0xFu) | 10u;
    }
}

// Stops one player, starts the other, and pairs their cameras and actors by name. It returns 1 for
// a plain switch or a prepared blend. A 0 means that no blend was set up; unless the arguments
// themselves were refused, the switch from one player to the other has still taken place.
int32_t CutScene_BeginBlend(CutScenePlayer* from, CutScenePlayer* to, float seconds, uint8_t flag)
{
    if (!from || !to || from == to)
        return 0;
    CutScene_Stop(from);
    CutScene_Start(to, 1.0f);
    // Written as a negated test so that NaN also ends here, along with zero and negative times;
    // the division for blendRate below needs a positive value.
    if (!(seconds > 0.0f))
        return 1; // a plain switch
    const CutSceneData* td = to->current;
    const CutSceneData* fd = from->current;
    const uint32_t C = td ? td->cameraCount : 0;
    const uint32_t A = td ? td->actorCount : 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < 8 && slot < 0; ++i)
        if (s_slots[i].size == 0)
            slot = i;
    // The map needs one byte per camera and actor of the target. With 40 bytes in use 24 fit, and
    // 25 are too many.
    if (C + A > sizeof s_mapStore - s_mapUsed || slot < 0) {
        to->blendSlot = 255;
        return 0;
    }
    s_slots[slot] = {uint16_t(s_mapUsed), uint16_t(C + A)};
    uint8_t* map = s_mapStore + s_mapUsed;
    s_mapUsed += C + A;
    to->blendSlot = uint8_t(slot);
    // A slot of size 0 still counts as free, so a target without cameras and actors takes nothing
    // from the pool.
    if (C + A == 0)
        return 0;
    const uint32_t sc = fd ? fd->cameraCount : 0;
    const uint32_t sa = fd ? fd->actorCount : 0;
    // used has one entry for each source index that a map byte can hold.
    if (sc > 256 || sa > 256)
        return 0;
    bool used[256];
    std::memset(used, 0, sizeof used);
    // The first C bytes are for cameras and the next A for actors; 255 marks a target without a
    // partner. A source is used once, so equal names pair in order: sources a, b, a and targets a,
    // a give 0 and 2.
    for (uint32_t t = 0; t < C; ++t) {
        map[t] = 255;
        for (uint32_t s = 0; s < sc; ++s)
            if (!used[s] && RyStrCmp(fd->cameras[s].name, td->cameras[t].name) == 0) {
                used[s] = true;
                map[t] = uint8_t(s);
                break;
            }
    }
    std::memset(used, 0, sizeof used);
    for (uint32_t t = 0; t < A; ++t) {
        map[C + t] = 255;
        // Actors pair only if their keep-state bits agree as well as their names.
        const uint8_t keep = ActorFlags(td->actors[t]) & CU2_ACTOR_KEEP_STATE;
        for (uint32_t s = 0; s < sa; ++s)
            if (!used[s] && (ActorFlags(fd->actors[s]) & CU2_ACTOR_KEEP_STATE) == keep &&
                RyStrCmp(fd->actors[s].name, td->actors[t].name) == 0) {
                used[s] = true;
                map[C + t] = uint8_t(s);
                break;
            }
    }
    // CutScene_Stop changed only the state bits, so the speed and marker copied here are still
    // those the source was playing with.
    to->blendSource = from;
    to->blendSourceSpeed = from->speed;
    to->blendSourceMarker = from->marker1;
    // The share of the whole blend per second: half a second gives a rate of 2, with the weight
    // starting at 1.
    to->blendRate = 1.0f / seconds;
    to->blendWeight = 1.0f;
    to->blendFlag = flag;
    return 1;
}

// Slot 255, set by a blend that found no room, gives null here. The pointer must not be kept
// across CutScene_FreeBlendSlot, which can move the maps.
const uint8_t* CutScene_GetBlendMap(int32_t slot)
{
    if (slot < 0 || slot >= 8 || s_slots[slot].size == 0)
        return nullptr;
    return s_mapStore + s_slots[slot].offset;
}

void CutScene_FreeBlendSlot(int32_t slot)
{
    if (slot < 0 || slot >= 8 || s_slots[slot].size == 0)
        return;
    // The maps above the freed one move down in one block, so the store
    // never holds a hole a later blend could not use.
    const uint16_t offset = s_slots[slot].offset;
    const uint16_t size = s_slots[slot].size;
    s_slots[slot] = {};
    // With maps of 10, 20 and 5 bytes, freeing the second moves 5 bytes from offset 30 to 10 and
    // leaves 15 in use. The two ranges can overlap, hence memmove.
    const uint32_t tail = offset + size;
    if (tail < s_mapUsed)
        std::memmove(s_mapStore + offset, s_mapStore + tail, s_mapUsed - tail);
    // The offsets follow their bytes down. The freed slot was cleared above, so its size of 0
    // keeps it out of this loop.
    for (BlendSlot& s : s_slots)
        if (s.size && s.offset > offset)
            s.offset = uint16_t(s.offset - size);
    s_mapUsed -= size;
}

// Frees all slots at once; a player that still holds a slot number is not told.
void CutScene_ResetBlendPool()
{
    std::memset(s_slots, 0, sizeof s_slots);
    s_mapUsed = 0;
}

// Ends what events started, by type: animation events clear material fields, attach events
// dissolve a level entity group, and sound events release emitters. The states array must have as
// many entries as the table has events.
void CutScene_ReleaseEventStates(CutSceneEventState* states, CutSceneEventTable* table)
{
    if (!states || !table)
        return;
    for (uint32_t e = 0; e < table->count; ++e) {
        CutSceneEventState& s = states[e];
        s.state = 0;
        const CutSceneEventType t = EventType(table, e);
        const uint8_t* record = table->entries + e * CU2_EVENT_BYTES;
        if ((t.flags & CU2_EVENT_ANIMATION) && s.record && s.record->active && s.record->object) {
            RyGScene* scene = s.record->object;
            // Only materials the scene has: looking one up past its set would grow the set.
            const uint32_t have = scene->materials ? scene->materials->materials.count : 0;
            // The stored indices count from one and 0 means none, so 3 asks for material 2.
            for (uint16_t index : s.record->materials)
                if (index != 0 && index <= have)
                    if (RYMTL* m = RySceneGetMtl(scene, int32_t(index) - 1)) {
                        m->desc.texAnimMapTID = 0;
                        m->desc.texAnimCurvesTID = 0;
                    }
        }
        // The handle is a level entity key for attach events but an emitter for sound events, so a
        // type with both flags goes to the sound branch.
        if (!(t.flags & CU2_EVENT_SOUND) && (t.flags & CU2_EVENT_ATTACH)) {
            LevelEntityData* level = LevelData_GetCurrent();
            const int32_t key = s.handle;
            if (key >= 0 && level && level->entries) {
                LevelEntity* parent = nullptr;
                for (int i = 0; i < LEVEL_ENTITY_COUNT && !parent; ++i)
                    if (level->entries[i].key == key)
                        parent = &level->entries[i];
                if (parent) {
                    for (int i = 0; i < LEVEL_ENTITY_COUNT; ++i) {
                        LevelEntity& child = level->entries[i];
                        // The parent is left out even if its own parentKey equals the key, so its
                        // matrix is not multiplied by itself.
                        if (&child == parent || child.parentKey != key)
                            continue;
                        float m[16], pm[16], out[16];
                        std::memcpy(m, child.matrix, sizeof m);
                        std::memcpy(pm, parent->matrix, sizeof pm);
                        // The last column is set to 0, 0, 0, 1 before the product, and again in
                        // the result, so the matrix stored in the child is affine.
                        pm[3] = pm[7] = pm[11] = 0.0f;
                        pm[15] = 1.0f;
                        // The parent's transform is worked into the child, which then holds its
                        // place once the link is cut.
                        RyMtxMul(out, m, pm);
                        out[3] = out[7] = out[11] = 0.0f;
                        out[15] = 1.0f;
                        std::memcpy(child.matrix, out, sizeof out);
                        child.parentKey = -1;
                    }
                    // Called while the parent entry still carries its key; the fields are cleared
                    // only afterwards.
                    LevelEntity_ReleaseAttachments(level, key);
                    parent->state = -1;
                    parent->key = -1;
                    parent->parentKey = -1;
                    std::memcpy(parent->matrix, RyMtxIdentity, sizeof parent->matrix);
                }
            }
            // Cleared even if no entity had the key, so a second release finds nothing to do for
            // this event.
            s.handle = -1;
        } else if (t.flags & CU2_EVENT_SOUND) {
            if ((record[88] & CU2_EVENT_EMITTER) && s.handle != -1) {
                // The emitter call takes a 16-bit handle by pointer and may change it, so the
                // result is copied back. Sign extension keeps -1 as -1.
                int16_t h = int16_t(s.handle);
                Particles_ReleaseEmitter(&h);
                s.handle = h;
            }
        }
    }
}
