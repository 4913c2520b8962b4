/*
 * Creates, lists, releases and destroys scene instances built over a template scene. Creation
 * takes the instance and its arrays from one source, the caller's arena or the heap, and links the
 * instance only once all arrays exist; a path then also adds it to the level editor's scene table.
 * Release drops the bone map and the part entries but leaves the instance listed and allocated.
 * Destroy unlinks and frees without doing Release's work, so Release has to come first where both
 * are wanted.
 */
#include "gameapi/scene/SceneInstance.h"

#include "gameapi/charsys/BoneMapPool.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneNodeNames.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

SceneInstance* gSceneInstances[kSceneInstanceLists] = {};
SceneInstancePartRelease gSceneInstancePartRelease = nullptr;
uint8_t gSceneInstanceHookFlag = 0;

namespace {

constexpr uint32_t kArenaAlign = 16;

// Bytes from the caller's arena cursor (16-byte aligned) or the heap.
struct Source {
    // Null selects the heap. Otherwise this is the caller's own cursor, which Take moves forward,
    // so the arena must have room for everything taken.
    uint8_t** cursor;
    // Counts arena bytes including alignment padding, and stays 0 for the heap.
    uint32_t taken = 0;

    void* Take(uint32_t bytes)
    {
        if (bytes == 0)
            return nullptr;
        if (!cursor)
            return RyMemAlloc(0, bytes, kArenaAlign, "SceneInstance");
        // Rounds up to the next multiple of 16. With the cursor at 0x1004 and 32 bytes wanted, the
        // block starts at 0x1010, 44 bytes are used and the cursor ends at 0x1030.
        const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + kArenaAlign - 1) & ~uintptr_t(kArenaAlign - 1);
        const uint32_t used = uint32_t(at - reinterpret_cast<uintptr_t>(*cursor)) + bytes;
        *cursor += used;
        taken += used;
        return reinterpret_cast<void*>(at);
    }
    void Give(void* block) const
    {
        // Arena blocks stay with the caller, and the cursor is not moved back.
        if (!cursor)
            RyMemFree(0, block);
    }
};

void FreeArrays(SceneInstance* instance, const Source& source)
{
    source.Give(instance->nodes);
    source.Give(instance->partEntries);
    source.Give(instance->attachments);
    instance->nodes = nullptr;
    instance->partEntries = nullptr;
    instance->attachments = nullptr;
}

template <typename T>
bool MakeArray(Source& source, T** out, uint32_t count)
{
    *out = nullptr;
    // An empty array is a success with a null pointer, so a null from Take below can only mean
    // failure.
    if (count == 0)
        return true;
    void* at = source.Take(uint32_t(sizeof(T)) * count);
    if (!at)
        return false;
    std::memset(at, 0, sizeof(T) * count);
    *out = static_cast<T*>(at);
    return true;
}

void Link(SceneInstance* instance)
{
    SceneInstance*& head = gSceneInstances[instance->list];
    instance->prev = nullptr;
    instance->next = head;
    if (head)
        head->prev = instance;
    head = instance;
}

void Unlink(SceneInstance* instance)
{
    // No predecessor means either the head of the list or an instance that is not linked. The head
    // is replaced only in the first case, so unlinking twice does no harm.
    if (instance->prev)
        instance->prev->next = instance->next;
    else if (gSceneInstances[instance->list] == instance)
        gSceneInstances[instance->list] = instance->next;
    if (instance->next)
        instance->next->prev = instance->prev;
    instance->next = instance->prev = nullptr;
}

} // namespace

SceneInstance* SceneInstance_Create(RYSCENE* templateScene, uint32_t ownerA, uint32_t ownerB, const char* baseName,
                                    uint8_t** arenaCursor, int32_t list, uint32_t parameterA, uint32_t parameterB,
                                    const char* path)
{
    Source source{arenaCursor};
    void* memory = source.Take(sizeof(SceneInstance));
    if (!memory)
        return nullptr;
    auto* instance = new (memory) SceneInstance();
    instance->heapOwned = arenaCursor ? 0 : 1;
    // Anything but 1 goes to list 0, which keeps the index used by Link and Unlink to these two
    // values.
    instance->list = list == 1 ? 1 : 0;
    if (baseName) {
        const size_t n = std::strlen(baseName);
        // A name that is too long keeps its end: in a 32-byte array, 40 characters lose their
        // first 9. The last byte is left unwritten for the terminator.
        const char* tail = n > sizeof instance->name - 1 ? baseName + n - (sizeof instance->name - 1) : baseName;
        std::strncpy(instance->name, tail, sizeof instance->name - 1);
    }
    instance->templateScene = templateScene;
    instance->scene = templateScene;
    instance->ownerA = ownerA;
    instance->ownerB = ownerB;
    instance->parameters[0] = parameterA;
    instance->parameters[1] = parameterB;

    if (const auto* scene = reinterpret_cast<const RyGScene*>(templateScene)) {
        instance->nodeCount = scene->display.specials.count;
        const uint32_t joints = scene->skeleton.jointCount;
        // The count has 16 bits. 70000 joints are held at 65535 instead of wrapping to 4464.
        instance->partCount = uint16_t(joints > 0xFFFF ? 0xFFFF : joints);
        instance->partRecords = scene->skeleton.joints;
        instance->partRecordSize = sizeof(RySkeletonJoint);
        instance->attachmentCount = scene->skeleton.markerCount;
    }
    // The first failure stops the chain. The instance is not in a list yet, so freeing its memory
    // is enough to undo the call.
    if (!MakeArray(source, &instance->nodes, instance->nodeCount) ||
        !MakeArray(source, &instance->partEntries, instance->partCount) ||
        !MakeArray(source, &instance->attachments, instance->attachmentCount)) {
        FreeArrays(instance, source);
        source.Give(instance);
        return nullptr;
    }
    instance->arenaBytes = source.taken;
    Link(instance);

    if (path) {
        char name[kSceneNameBytes];
        // When no name can be cut, the instance is still returned, but without an entry in the
        // scene table.
        if (SceneInstance_CutSceneName(&gLevelEditor, baseName ? baseName : "", name, sizeof name) > 0) {
            SceneAddRequest request;
            request.name = name;
            request.path = path;
            request.instance = instance;
            request.flags = kSceneSlotActive | kSceneSlotVisible;
            instance->sceneSlot = SceneTable_AddScene(&gLevelEditor, &request);
        }
    }
    return instance;
}

void SceneInstance_Destroy(SceneInstance* instance)
{
    if (!instance)
        return;
    // Arena instances are unlinked too, since the caller may reuse that memory, but nothing of
    // theirs is freed here.
    Unlink(instance);
    if (!instance->heapOwned)
        return;
    const Source heap{nullptr};
    FreeArrays(instance, heap);
    // The instance was built by placement new, so its destructor is called by hand before the raw
    // block is freed.
    instance->~SceneInstance();
    RyMemFree(0, instance);
}

void SceneInstance_Release(SceneInstance* instance)
{
    if (!instance)
        return;
    instance->flags &= ~kSceneInstanceReleasedFlags;
    if (instance->followed) {
        const int32_t k = instance->boneMapSlot;
        if (k >= 0) {
            BoneMapPool_Release(&gBoneMapPool, k);
            // Marking the slot empty keeps a later Release from giving the same bone map back
            // twice.
            instance->boneMapSlot = kSceneInstanceNoBoneMap;
        }
        instance->followed = nullptr;
    }
    if (instance->partEntries && gSceneInstancePartRelease)
        for (uint16_t i = 0; i < instance->partCount; ++i)
            if (instance->partEntries[i].word != 0) {
                // The records are untyped, so entry i is found by bytes, at i times the record
                // size. Entries whose word is 0 are passed over.
                const auto* records = static_cast<const uint8_t*>(instance->partRecords);
                gSceneInstancePartRelease(&instance->partEntries[i],
                                          records ? records + size_t(i) * instance->partRecordSize : nullptr);
            }
    if (instance->description && instance->description->mode >= 0)
        gSceneInstanceHookFlag = 0;
}
