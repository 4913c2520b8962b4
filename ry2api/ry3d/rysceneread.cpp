// Scene loading: names and platform suffixes, arena slots, the file container
// and the fixed read sequence of the object stream.
#include "ry2api/ry3d/ryscenestream.h"

#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/ryscenetextures.h"
#include "ry2api/rycore/rysettings.h"

#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstring>
#include <mutex>

RyArena rySceneArenaSlots[RY_SCENE_SLOTS];
// One bit per entry of rySceneArenaSlots, 64 to a word: slot 70 is bit 6 of word 1. RY_SCENE_SLOTS
// has to stay a multiple of 64, or the search for a free slot would index past the last word.
// Changes are made under the loader lock.
static uint64_t rySceneSlotBits[RY_SCENE_SLOTS / 64];
static int rySceneSpecialMarking;

// One load at a time: the slot table and the platform table are shared, and
// loads come from the main thread and from file requests.
static std::mutex& RySceneLoaderLock()
{
    // Built on the first call, so it is ready whenever the first load comes. The mutex is not
    // recursive: nothing that runs inside a load may call RySceneRead, RySceneArenaSlotsInUse or
    // RySceneArenaSlotRelease.
    static std::mutex lock;
    return lock;
}

// Hands back the old setting so that a caller can put it back after its own load. Only
// RySceneLoadLevel acts on it.
int RySceneSetSpecialMarking(int on)
{
    int previous = rySceneSpecialMarking;
    rySceneSpecialMarking = on;
    return previous;
}

uint32_t RySceneArenaSlotsInUse()
{
    std::lock_guard<std::mutex> hold(RySceneLoaderLock());
    uint32_t n = 0;
    for (uint64_t bits : rySceneSlotBits) n += static_cast<uint32_t>(__builtin_popcountll(bits));
    return n;
}

// The caller holds the loader lock. A pointer outside the table, null included, has no bit and is
// ignored.
static void RySceneSlotClear(RyArena* slot)
{
    if (slot < rySceneArenaSlots || slot >= rySceneArenaSlots + RY_SCENE_SLOTS) return;
    size_t i = static_cast<size_t>(slot - rySceneArenaSlots);
    rySceneSlotBits[i / 64] &= ~(uint64_t(1) << (i % 64));
}

void RySceneArenaSlotRelease(RyArena* slot)
{
    // Held over both steps, so no load can claim the slot while scenes that carry its address are
    // still registered. The display-table section is taken inside this lock, here and in a load;
    // code holding that section must not ask for the loader lock.
    std::lock_guard<std::mutex> hold(RySceneLoaderLock());
    // Nothing registered may outlive the slot's memory.
    RySceneUnregisterSlot(slot);
    RySceneSlotClear(slot);
}

void RySceneReleaseHeapBlocks(RyGScene* scene)
{
    // A scene without a block list is left as it is, registrations included. After a release the
    // scene pointer is dead if the record was one of the blocks.
    if (!scene || !scene->heapBlocks) return;
    RySceneUnregister(scene);
    void** blocks = scene->heapBlocks;
    uint32_t count = scene->heapBlockCount;
    // The scene record itself is one of the blocks: read everything first.
    for (uint32_t i = 0; i < count; ++i)
        if (blocks[i] != scene) RyMemFree(0, blocks[i]);
    for (uint32_t i = 0; i < count; ++i)
        if (blocks[i] == scene) RyMemFree(0, scene);
    // The list goes last because both loops above read it.
    RyMemFree(0, blocks);
}

// ---------------------------------------------------------------------------
// Names

static unsigned char RySuffixFold(unsigned char c)
{
    // Both upper-case ranges lie 32 below their lower-case partners: 0x54 becomes 0x74, and 0xC4
    // becomes 0xE4.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return static_cast<unsigned char>(c + 32);
    return c;
}

// Copies the name and, where it ends in another platform's suffix, swaps that for the platform 4
// suffix of the same kind. A name with no known suffix comes out as it went in, cut to the buffer
// if too long.
void RyScenePlatformName(char* out, uint32_t outSize, const char* name)
{
    if (!outSize) return;
    size_t n = std::strlen(name);
    // Leaves room for the terminator; outSize is not zero here, so the subtraction cannot wrap.
    if (n > outSize - 1) n = outSize - 1;
    if (n > 1023) n = 1023;
    std::memcpy(out, name, n);
    out[n] = 0;
    if (RyFilePlatformExtCount == 0) RyFileBuildPlatformExtTable();
    const int rows = RyFilePlatformExtCount < RY_FILE_PLATFORM_EXT_ROWS ? RyFilePlatformExtCount : RY_FILE_PLATFORM_EXT_ROWS;
    // The first row that matches decides, so the table's order matters when one suffix is the tail
    // of another.
    for (int r = 0; r < rows; ++r) {
        const RyFilePlatformExt& e = RyFilePlatformExtTable[r];
        size_t length = static_cast<size_t>(e.length);
        // An empty suffix would match every name, and one longer than the name would read before
        // the start of the buffer.
        if (length == 0 || length > 13 || length > n) continue;
        bool match = true;
        // Suffixes are stored back to front, so index 0 is compared with the last character: a row
        // holding "cba." matches a name ending in ".abc".
        for (size_t k = 0; k < length && match; ++k)
            match = RySuffixFold(static_cast<unsigned char>(out[n - 1 - k])) ==
                    RySuffixFold(static_cast<unsigned char>(e.suffix[k]));
        if (!match) continue;
        if (e.platform == 4) return;
        for (int q = 0; q < rows; ++q) {
            const RyFilePlatformExt& own = RyFilePlatformExtTable[q];
            if (own.platform != 4 || own.kind != e.kind) continue;
            size_t ownLength = static_cast<size_t>(own.length);
            size_t stem = n - length;
            // A replacement that does not fit leaves the name unchanged. With outSize 16, a
            // 14-character name, a suffix of 3 and an own suffix of 5, the stem is 11 and 11 + 5
            // exceeds 15.
            if (ownLength > 13 || stem + ownLength > outSize - 1) return;
            for (size_t k = 0; k < ownLength; ++k) out[stem + k] = own.suffix[ownLength - 1 - k];
            out[stem + ownLength] = 0;
            return;
        }
        // The suffix was recognised but its kind has no platform 4 row: the name stays, and later
        // rows are not tried.
        return;
    }
}

// ---------------------------------------------------------------------------
// The read sequence

void RySceneInit(RyGScene* scene) { new (scene) RyGScene(); }

// A chunk of another subsystem at a reference word: its reader, or, while none
// is registered, only a null reference.
template <typename T>
static bool RySceneForeignRead(RyGScene* scene, T** field, RySceneArchive* a,
                               bool (*reader)(RyGScene*, T**, RySceneArchive*))
{
    // A reader that returns true still counts as failed when the archive has recorded an error on
    // the way.
    if (reader) return reader(scene, field, a) && !RySceneFailed(a);
    uint32_t r = RyArchiveReadU32(a);
    *field = nullptr;
    if (r != 0 && !RySceneFailed(a)) RySceneFail(a, "a chunk with no reader");
    return !RySceneFailed(a);
}

// The mesh layer's readers of the two mesh sets.
static bool RySceneMeshSetRead(RyGScene*, RySceneMeshSet** field, RySceneArchive* a)
{
    // The mesh reader sees only the inner archive, so its failure has to be carried over to the
    // scene archive here; otherwise the load would go on. The reader's own message is used when it
    // left one.
    return RySceneObjectRead(field, a, [a](RySceneMeshSet* set) {
        if (RySceneMeshRead(set, &a->archive)) return true;
        RySceneFail(a, ryMeshReadError ? ryMeshReadError : "a mesh block");
        return false;
    });
}

static bool RySceneWeightedMeshSetRead(RyGScene*, RySceneWeightedMeshSet** field, RySceneArchive* a)
{
    return RySceneObjectRead(field, a, [a](RySceneWeightedMeshSet* set) {
        if (RySceneWeightedMeshRead(set, &a->archive)) return true;
        RySceneFail(a, ryMeshReadError ? ryMeshReadError : "a weighted mesh block");
        return false;
    });
}

// Like RySceneForeignRead, but the reader is given the whole scene instead of one field and places
// its results itself.
static bool RySceneForeignArray(RyGScene* scene, RySceneArchive* a, bool (*reader)(RyGScene*, RySceneArchive*))
{
    if (reader) return reader(scene, a) && !RySceneFailed(a);
    uint32_t r = RyArchiveReadU32(a);
    if (r != 0 && !RySceneFailed(a)) RySceneFail(a, "a chunk with no reader");
    return !RySceneFailed(a);
}

static void RyBscbRead(RyBscbRecord* record, RySceneArchive* a)
{
    record->version = RyArchiveChunkBegin(a);
    // The number given to each array read matches the bytes one element takes in the stream, a
    // nested array counting as one four-byte word: an item is 2 + 2 + 1 = 5, a set 4 + 4 = 8, a
    // group 4 + 4 + 4 = 12. Change it together with the fields read in the lambda.
    RySceneArrayRead(&record->groups, a, 12, [a](RyBscbGroup* g) {
        g->nameOffset = RyArchiveReadU32(a);
        g->word = RyArchiveReadU32(a);
        RySceneArrayRead(&g->sets, a, 8, [a](RyBscbSet* s) {
            s->nameOffset = RyArchiveReadU32(a);
            RySceneArrayRead(&s->items, a, 5, [a](RyBscbItem* item) {
                item->a = RyArchiveReadU16(a);
                item->b = RyArchiveReadU16(a);
                item->c = RyArchiveReadU8(a);
            });
        });
    });
    RyArchiveChunkEnd(a);
}

// The order of the calls is the file format: each read starts where the previous one stopped, so
// moving, adding or dropping one shifts everything after it. Most results are not tested one by
// one; a failure is recorded in the archive and the final return reports it.
bool RySceneReadChunks(RyGScene* scene, RySceneArchive* a)
{
    const RySceneChunkReaders& hooks = rySceneChunkReaders;
    scene->version = RyArchiveChunkBegin(a);
    // RySceneUnregisterSlot finds the scenes of a slot by this address.
    scene->arenaSlot = a->arena;
    if (RySceneFailed(a)) return false;
    if (scene->version > 12) {
        RySceneFail(a, "a scene version newer than the reader");
        return false;
    }
    const uint32_t version = scene->version;

    RySceneInfoRead(scene, a);

    RyArchiveChunkBegin(a);
    RyAlignedBufferRead(&scene->names, a);
    RyArchiveChunkEnd(a);

    RySceneObjectRead(&scene->texHeaders, a, [a](RyTexHeaderSet* set) { return RyTexHeaderRead(set, a); });

    // The name offset grew from two to four bytes in version 12, so an element takes 2 + 4 = 6
    // bytes before it and 4 + 4 = 8 from it on.
    RySceneArrayRead(&scene->splines, a, version < 12 ? 6 : 8, [a, version](RySceneSpline* s) {
        s->nameOffset = version < 12 ? RyArchiveReadU16(a) : RyArchiveReadU32(a);
        RySceneArrayRead(&s->points, a, 12, [a](RyPoint3* p) {
            p->x = RyArchiveReadF32(a);
            p->y = RyArchiveReadF32(a);
            p->z = RyArchiveReadF32(a);
        });
    });
    RyArchiveReadU16Array(&scene->shortList, a);

    RyArchiveChunkBegin(a);
    scene->boundsA = RyArchiveReadU32(a);
    scene->boundsB = RyArchiveReadU32(a);
    RySceneWords4ArrayRead(&scene->boundsListA, a);
    RySceneWords4ArrayRead(&scene->boundsListB, a);
    RyArchiveChunkEnd(a);

    // A registered hook takes precedence over the built-in reader, here and for the other chunks
    // that name one.
    RySceneForeignRead(scene, &scene->meshes, a, hooks.mesh ? hooks.mesh : RySceneMeshSetRead);
    RySceneObjectRead(&scene->materials, a, [a](RyMaterialSet* set) { return RyMaterialSetRead(set, a); });
    RySceneObjectRead(&scene->lightmaps, a,
                      [a](RyArenaArray<RyLightmapRecord>* array) { return RyLightmapRead(array, a); });
    RySceneObjectRead(&scene->cpus, a, [a](RyArenaArray<RyArenaArray<RyCpuMesh>>* array) {
        RyArchiveChunkBegin(a);
        RySceneArrayRead(array, a, 4, [a](RyArenaArray<RyCpuMesh>* element) { RyCpuMeshRead(element, a); });
        RyArchiveChunkEnd(a);
        return !RySceneFailed(a);
    });

    RyDisplayRead(&scene->display, a);
    RySceneForeignRead(scene, &scene->lights, a, hooks.lights ? hooks.lights : RySceneLightSetReadHook);

    // One flag byte and four words: 1 + 4 * 4 = 17 bytes an element.
    RySceneArrayRead(&scene->texAnimDescs, a, 17, [a](RyTexAnimDesc* d) {
        d->flags = RyArchiveReadU8(a);
        d->material = RyArchiveReadU32(a);
        d->scriptName = RyArchiveReadU32(a);
        d->firstFrame = RyArchiveReadU32(a);
        d->frameCount = RyArchiveReadU32(a);
    });
    RyArchiveReadU16Array(&scene->texAnimFrames, a);
    RySceneForeignArray(scene, a, hooks.tanb ? hooks.tanb : RyTexAnimBlockRead);
    scene->tanbWord = RyArchiveReadU32(a);
    RySceneForeignRead(scene, &scene->locatorAnims, a, hooks.locators ? hooks.locators : RySceneLocatorsRead);

    RyZoneSetRead(&scene->portals, a);
    RyBscbRead(&scene->bscb, a);
    RySceneObjectRead(&scene->volumes, a, [a](RyVolumeSet* set) { return RyVolumeSetRead(set, a); });
    RySceneForeignArray(scene, a, hooks.skeletons ? hooks.skeletons : RySceneSkeletonsRead);

    // Chunks added by later versions stand at the end. A version 11 file has the weighted meshes
    // but not the blocks below; for an older file the fields keep what RySceneInit gave them.
    if (version >= 11)
        RySceneForeignRead(scene, &scene->wmesh, a, hooks.weightedMesh ? hooks.weightedMesh : RySceneWeightedMeshSetRead);
    if (version >= 12) {
        RyArchiveChunkBegin(a);
        RySceneArrayRead(&scene->meta.blocks, a, 4, [a](RyAlignedBuffer* b) { RyAlignedBufferRead(b, a); });
        scene->meta.blockCount = scene->meta.blocks.count;
        RyArchiveChunkEnd(a);
    }
    // Closes the chunk opened for the scene's version; every begin above needs its end in the same
    // nesting.
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// ---------------------------------------------------------------------------
// Loading

static RyGScene* RySceneReadLocked(RyArena* arena, const char* name, uint32_t fileHandle)
{
    // A handle given by the caller wins and the name is then not used. That handle is closed here
    // whether or not the load succeeds.
    uint32_t handle = fileHandle;
    if (!handle) {
        if (!name) return nullptr;
        char path[1024];
        RyScenePlatformName(path, sizeof path, name);
        RyFile* file = RyFileOpenObj(path, 0);
        if (!file) return nullptr;
        handle = file->m_handle;
        if (!handle) {
            delete file;
            return nullptr;
        }
    }
    // From here the handle is the loader's: every way out closes it.
    RyArena* slot = nullptr;
    // Takes the lowest free slot. The bit is set at once, so each failure below has to clear it
    // again.
    for (uint32_t i = 0; i < RY_SCENE_SLOTS && !slot; ++i)
        if (!(rySceneSlotBits[i / 64] & (uint64_t(1) << (i % 64)))) {
            rySceneSlotBits[i / 64] |= uint64_t(1) << (i % 64);
            slot = &rySceneArenaSlots[i];
        }
    if (!slot) {
        RyFileClose(handle);
        return nullptr;
    }
    *slot = arena ? *arena : ryDefaultArena;
    // A failed load hands the caller's region back untouched.
    uint8_t* const arenaStart = slot->cursor ? *slot->cursor : nullptr;

    auto* a = static_cast<RySceneArchive*>(RyMemAlloc(0, sizeof(RySceneArchive), alignof(RySceneArchive), "RyArchive"));
    if (!a) {
        RySceneSlotClear(slot);
        RyFileClose(handle);
        return nullptr;
    }
    new (a) RySceneArchive();
    a->arena = slot;
    // The inner archive needs the slot too, as the mesh readers are handed nothing else.
    a->archive.arena = slot;

    RyGScene* scene = nullptr;
    uint8_t lengthBytes[4] = {0, 0, 0, 0};
    bool ok = RyFileRead(handle, lengthBytes, 4) == 4;
    // The length is stored high byte first: 00 01 02 03 gives 0x00010203, which is 66051.
    const uint32_t length = (uint32_t(lengthBytes[0]) << 24) | (uint32_t(lengthBytes[1]) << 16) |
                            (uint32_t(lengthBytes[2]) << 8) | lengthBytes[3];
    const int64_t streamStart = RyFileGetPos(handle);
    if (ok) {
        RyArchiveInitFile(&a->archive, handle);
        // Limits the archive to the counted stream, so that the texture data behind it is not
        // taken for scene data.
        if (a->archive.m_fileMaxBytes > length) a->archive.m_fileMaxBytes = length;
        uint32_t root = RyArchiveReadU32(a);
        // The first word must be non-zero with its two top bits clear: 0x00000001 passes, 0 and
        // 0x40000001 are refused.
        if (RySceneFailed(a) || root == 0 || (root & 0xC0000000u)) {
            RySceneFail(a, "the stream does not begin with a new scene");
        } else {
            scene = static_cast<RyGScene*>(RySceneAlloc(a, sizeof(RyGScene), alignof(RyGScene)));
            if (scene) {
                RySceneInit(scene);
                // The scene is entered among the archive's objects before its chunks are read. The
                // shift keeps the two low bits free for the object kind.
                if (RyArchiveAddObject(a, scene, (RySceneTypeTag<RyGScene>() << 2) | RY_SCENE_OBJ_OBJECT, 1))
                    if (RySceneReadChunks(scene, a) && RySceneSetUp(scene, a)) RySceneTexAnimsLink(scene, a);
            }
        }
        // The outcome is taken from the archive's failure state; the return values of the nested
        // steps only stop the sequence.
        ok = !RySceneFailed(a) && scene;
    }
    if (ok) {
        // The texture section starts after the counted stream, whatever the
        // readers left unread; an old scene has one word before it.
        RyFileSeek(handle, streamStart + length, 0);
        if (scene->version < 7) {
            uint8_t skipped[4];
            RyFileRead(handle, skipped, 4);
        }
        RySceneTexturesCreate(handle, scene, RyEngineSettings.textureQuality == 0 ? 2 : 0);
    }
    RyFileClose(handle);
    // Frees the archive's registry only. The record itself stays, since its list of heap blocks is
    // needed on both ways out.
    RyArchiveRegistryFree(&a->archive);

    if (!ok) {
        if (scene) {
            // What the mesh readers took from the slot's arena goes back
            // first; the scene's own blocks follow.
            scene->heapBlocks = a->heapBlocks;
            scene->heapBlockCount = a->heapBlockCount;
            RySceneMeshSetsRelease(scene, slot);
        }
        // The scene record may be among these blocks, so the scene must not be touched after this
        // loop.
        for (uint32_t i = 0; i < a->heapBlockCount; ++i) RyMemFree(0, a->heapBlocks[i]);
        RyMemFree(0, a->heapBlocks);
        RyMemFree(0, a);
        if (slot->cursor) *slot->cursor = arenaStart;
        RySceneSlotClear(slot);
        return nullptr;
    }
    // The block list changes owner from the archive to the scene, which is why the archive can be
    // freed without it. RySceneReleaseHeapBlocks frees it later.
    scene->heapBlocks = a->heapBlocks;
    scene->heapBlockCount = a->heapBlockCount;
    RyMemFree(0, a);

    RySceneBindMaterials(scene);
    RySceneTexAnimFramesBind(scene);
    RySceneRegister(scene);
    // The link is made here and not in RySceneRegister, yet RySceneUnregister undoes it with the
    // rest.
    RySceneLightListLink(scene->lights);
    scene->portals.portalCount = scene->portals.portals.count;
    RySceneBindSpecialRefs(scene);
    RyVolumeSetPrepare(scene);
    RyDisplayFinalise(scene);
    RySetLoadingFlag(0);
    scene->loadMark = 0;
    return scene;
}

RyGScene* RySceneRead(RyArena* arena, const char* name, uint32_t fileHandle)
{
    std::lock_guard<std::mutex> hold(RySceneLoaderLock());
    return RySceneReadLocked(arena, name, fileHandle);
}

RyGScene* RySceneLoad(uint8_t** arenaPosition, uint8_t* arenaLimit, const char* name)
{
    // The slot takes a copy of this record, so it may live on the stack. The cursor that
    // arenaPosition points to is not copied and has to outlive the slot's use. A null position
    // selects the default arena.
    RyArena arena = {arenaPosition, arenaLimit};
    return RySceneRead(arenaPosition ? &arena : nullptr, name, 0);
}

RyGScene* RySceneLoadFile(uint8_t** arenaPosition, uint8_t* arenaLimit, uint32_t fileHandle)
{
    RyArena arena = {arenaPosition, arenaLimit};
    if (!fileHandle) return nullptr;
    return RySceneRead(arenaPosition ? &arena : nullptr, nullptr, fileHandle);
}

RyGScene* RySceneLoadLevel(const char* name, uint8_t** arenaPosition, uint8_t* arenaLimit)
{
    RyGScene* scene = RySceneLoad(arenaPosition, arenaLimit, name);
    // Runs after the load has finished and released the lock. The mark is or-ed in, so other bits
    // survive: 0x01 becomes 0x21.
    if (scene && rySceneSpecialMarking && scene->displayRecord && scene->displayRecord->specialFlags) {
        const RyArenaArray<uint8_t>& flags = scene->display.byteTableB;
        for (uint32_t i = 0; i < flags.count; ++i) flags.data[i] |= 0x20;
    }
    return scene;
}
