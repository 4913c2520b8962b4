/*
 * Turns a set list file into loaded level sets and answers lookups across them. A line passes from
 * LevelSets_ReadListFile to LevelSet_Load, which loads the scene first, because animations,
 * effects, specials and gizmos are all made over it, and then links the set into the list. Relink
 * copies the node order into the framework's record chain, and Publish hands that chain over when
 * the list is the current world's. Most lookups run through WorldThenFallback, which stops at the
 * first hit. LevelSet_Unload takes a set apart, even a half-built one.
 */
#include "game/levels/LevelSets.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/progress/LevelProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/transitions/Fade.h"

#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelWords.h"
#include "game/sound/SpecialSfx.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/levels/LevelAnimFile.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Returns null unless both buffer pointers and what they point to are set, and LevelSet_Load then
// gives the set up. The cursor goes in by address, so the loader can move it past the scene.
RyGScene* LoadSetScene(const char* path, uint8_t** cursor, uint8_t** end)
{
    return cursor && *cursor && end && *end ? RySceneLoad(cursor, *end, path) : nullptr;
}

// The special system of the set whose scene is entering the scene table.
SpecialSystem* gAddingSpecials = nullptr;

// The set's scene enters the scene table with the level's load information,
// so the objects its container's managers make become the set's specials.
int32_t AddSetScene(const char* name, const char* basePath, RyGScene* scene, LevelContainer* owner,
                    SpecialSystem* specials)
{
    SceneAddRequest add;
    add.name = name;
    add.path = basePath;
    add.scene = reinterpret_cast<RYSCENE*>(scene);
    add.container = owner;
    // The request only points at this local record, so it has to stay in scope until
    // SceneTable_AddScene returns.
    FrameworkContextRecord load{2, -1, 0};
    add.context = &load;
    // The set's sceneSlot is not assigned until this function returns, so LevelSets_SpecialsOfSlot
    // cannot match it by number yet. It answers with this pointer instead, which must be null
    // again as soon as the call is over.
    gAddingSpecials = specials;
    const int32_t slot = SceneTable_AddScene(&gLevelEditor, &add);
    gAddingSpecials = nullptr;
    return slot;
}

void RemoveSetScene(int32_t slot) { SceneTable_RemoveScene(&gLevelEditor, slot, nullptr); }

// The list's container carries every class manager, a physics manager among
// them, so the sets' scene slots get their objects; it leaves the framework's
// schedule with its things.
LevelContainer* CreateSetContainer(const char* name, WorldInfo* world)
{
    auto* container = new (std::nothrow) LevelContainer(name, world);
    LevelContainer::CreateAllClassManagers(container);
    return container;
}
void DestroySetContainer(LevelContainer* container)
{
    // The address passed is that of the local parameter. The list's own container field is emptied
    // by the reset at the end of LevelSets_Free.
    LevelContainerManager_Destroy(gLevelContainerManager, &container);
}

int32_t LoadSetAnimations(const char* path, RyGScene* scene)
{
    // -1 means no animations, whether the path is null or the file is absent. LevelSet_Unload
    // tests for the same value before freeing.
    return path && RyFilePathExists(path) ? LevelAnimFile_Load(path, scene, nullptr, 0) : -1;
}

// The set's gizmo system over the scratch world, its gizmo file and its flow.
void LoadSetGizmos(LevelSet* set, WorldInfo* scratch, uint8_t** cursor, uint8_t** end)
{
    set->gizmoSys = CreateGizmoSys(scratch, cursor, end);
    if (!set->gizmoSys)
        return;
    // The scratch world must hold the system before the gizmo file and the flow are read, since
    // both loads are given that world.
    scratch->gizmoSys = set->gizmoSys;
    LoadGizmoSys(set->gizmoSys, scratch, set->basePath);
    // A basePath has at most 127 characters, so with ".git" and the terminator it needs 132 of
    // these 136 bytes.
    char path[kLevelSetPathBytes + 8];
    if (std::snprintf(path, sizeof path, "%s.git", set->basePath) < int(sizeof path))
        set->flow = GIZFLOW_Load(scratch, set->gizmoSys, path, 0, 0, nullptr, 0);
}
void ReleaseSetGizmos(LevelSet* set)
{
    GizmoSys_Destroy(set->gizmoSys);
    set->gizmoSys = nullptr;
    delete set->flow;
    set->flow = nullptr;
}

// A set's ".par" file, when there is one, is a timed-effect group over its
// scene (-1 none); the level start suspends the group and the level end clears it.
int32_t LoadSetEffects(const char* path, RyGScene* scene)
{
    if (!path || !RyFilePathExists(path))
        return -1;
    RyGScene* const scenes[1] = {scene};
    return Particles_LoadParFile(path, 1, scenes, 1);
}

// A set's editor data is its ".led" file, a resource of the current context
// loaded at once; its release takes the file's scene slot out.
void* LoadSetEditorData(const char* path)
{
    if (!path || !gResourceLoader || !RyFilePathExists(path))
        return nullptr;
    auto* handle = new (std::nothrow) ResourceRef;
    if (!handle)
        return nullptr;
    const uint32_t parameters[4] = {};
    const LEDResourceInfo info(path, parameters);
    ResourceLoader_RequestNow(handle, gResourceLoader, &info, nullptr);
    // A request that leaves no resource counts as no editor data. The handle is deleted here, so a
    // non-null return always carries a resource.
    if (!handle->resource) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void ReleaseSetEditorData(void* data)
{
    auto* handle = static_cast<ResourceRef*>(data);
    // The reference is given up before the handle's memory goes.
    handle->Release();
    delete handle;
}

// Each set's gizmos as its world's record holds them (without one: as placed).
void LoadSetProgress(LevelSet* set)
{
    if (set && set->gizmoSys)
        GizmoSys_LoadProgress(set->gizmoSys, set->gizmoWorld, LevelProgress_GetGizmoProgress(set->gizmoWorld, 0));
}

} // namespace

LevelSetList* gBuilderSetList = nullptr;
int32_t gLevelSetCounter = 1;

namespace {

constexpr int32_t kWordBytes = 256;
// Deepest nesting of list files, counting the outermost one; a "Collection" met inside the
// sixteenth is skipped.
constexpr int32_t kListDepth = 16;
constexpr int32_t kPrefixedBytes = 128;
constexpr uint32_t kAreaBuilder = 0x8000000u;

// The list files being read, innermost last: a "Collection" that leads back
// to one of them is skipped.
struct ListStack {
    char names[kListDepth][kLevelSetPathBytes];
    int32_t depth = 0;
};
ListStack gReading;

// Compares without regard to case, so a "Collection" that spells an open file's path in other
// letters still counts as leading back to it.
bool OnStack(const char* path)
{
    for (int32_t i = 0; i < gReading.depth; ++i)
        if (RyStrICmp(gReading.names[i], path) == 0)
            return true;
    return false;
}

// Keeps the framework's chain of set records in node order.
void Relink(LevelSetList* list)
{
    // The last record gets a null next, so the chain ends even where it used to lead on to a
    // removed set.
    for (LevelSetNode* n = list->head; n; n = n->next)
        n->set->link.next = n->next ? &n->next->set->link : nullptr;
}

// Gives the framework the first record, or null for an empty list. Lists other than the current
// world's are left out, so loading into the builder's list does not replace the level's chain.
void Publish(LevelSetList* list)
{
    if (gCurrentWorld && gCurrentWorld->setList == list)
        LevelSets_SetList(list->head ? &list->head->set->link : nullptr);
}

// Takes the node out and mends the chain, but frees nothing and does not publish. The framework
// may still start at the removed record, so a caller working on the world's list must hand over
// the new head afterwards.
void Remove(LevelSetList* list, LevelSetNode* node)
{
    (node->previous ? node->previous->next : list->head) = node->next;
    (node->next ? node->next->previous : list->tail) = node->previous;
    --list->count;
    Relink(list);
}

// Visits the newest set first, so where two sets hold the same name the one loaded later wins. The
// visitor returns true to stop the walk.
template <typename Visit> void TailToHead(const LevelSetList* list, Visit visit)
{
    for (LevelSetNode* n = list ? list->tail : nullptr; n; n = n->previous)
        if (visit(n->set))
            return;
}

// The world's set list, then the fallback; each tail to head; true stops.
template <typename Visit> bool WorldThenFallback(LevelSetList* fallback, WorldInfo* world, Visit visit)
{
    // The result of the last visit is kept here, because TailToHead itself does not report whether
    // it was stopped. The fallback is walked only while this is still false, so a visitor that
    // never returns true sees both lists.
    bool found = false;
    auto step = [&](LevelSet* set) { return found = visit(set); };
    if (world && world->setList)
        TailToHead(world->setList, step);
    if (!found)
        TailToHead(fallback, step);
    return found;
}

// Needs a non-null world. A world without a level record counts as having plain names.
bool PlainNames(const WorldInfo* world) { return !world->level || (world->level->flags2 & 1u); }

// The result is at most 127 characters: the four of the prefix and the first 123 of the name. A
// 130-character name therefore loses its last seven.
void Prefixed(char (&out)[kPrefixedBytes], const char* name)
{
    std::strcpy(out, "boo_");
    RyStrNCat(out, name, kPrefixedBytes - 4);
    out[kPrefixedBytes - 1] = 0;
}

KuboSpecial* FindSpecial(SpecialSystem* specials, const char* name)
{
    if (!specials)
        return nullptr;
    // Instanced objects are skipped.
    return SpecialSystem_FindSpecial(specials, name, 1);
}

} // namespace

// Overwrites whatever the list held without freeing it, so it is for a new or already freed list.
// Without a world the list gets no container, and its sets' scenes enter the scene table with a
// null one.
void LevelSets_InitList(LevelSetList* list, WorldInfo* world)
{
    if (!list)
        return;
    *list = LevelSetList{};
    if (!world)
        return;
    char name[kLevelSetPathBytes + 16];
    const char* levelName = world->level ? world->level->name : world->levelPath;
    std::snprintf(name, sizeof name, "%s_LSC_TM", levelName);
    list->container = CreateSetContainer(name, world);
}

// Walks head to tail and accepts a null list or name, which lets LevelSet_Load ask the builder's
// list before the builder has made it.
LevelSet* LevelSets_Find(const LevelSetList* list, const char* name)
{
    for (LevelSetNode* n = list && name ? list->head : nullptr; n; n = n->next)
        if (RyStrICmp(n->set->name, name) == 0)
            return n->set;
    return nullptr;
}

// Returns a heap list that the caller frees with LevelSets_Free and then deletes, or null when no
// set was loaded. The list is new, so no world holds it yet and Publish passes nothing on during
// this load; the caller has to store it in the world itself.
LevelSetList* LevelSets_Load(WorldInfo* world, const char* listPath, RyPak* pak, uint8_t** loadCursor,
                             uint8_t** loadEnd)
{
    auto* list = new (std::nothrow) LevelSetList;
    if (!list)
        return nullptr;
    LevelSets_InitList(list, world);
    // The builder keeps no theme table of set lists: builder levels read the level's own list too.
    if (listPath)
        LevelSets_ReadListFile(list, listPath, pak, loadCursor, loadEnd);
    if (list->count == 0) {
        // An empty list can still own a container, which has to be destroyed before the list is
        // deleted.
        LevelSets_Free(list);
        delete list;
        return nullptr;
    }
    return list;
}

// Adds to the list, so one list can gather several files through "Collection". A null argument, a
// file already being read, or a full stack makes the call do nothing.
void LevelSets_ReadListFile(LevelSetList* list, const char* path, RyPak* pak, uint8_t** loadCursor,
                            uint8_t** loadEnd)
{
    if (!list || !path || OnStack(path) || gReading.depth == kListDepth)
        return;
    // The held text pak serves the list (under its name without the leading
    // "levels\\") unless the file is patched, as it serves the level texts.
    std::vector<char> copy;
    RyParser* parser = nullptr;
    if (pak && !RyDatIsPatched(path)) {
        uint32_t size = 0;
        const char* data =
            LevelWords_FetchText(path, *reinterpret_cast<RYPAKFILE**>(pak), nullptr, nullptr, 0, &size);
        if (data && size) {
            copy.assign(data, data + size);
            parser = RyParOpenMem(path, copy.data(), size);
        }
    } else {
        parser = RyParOpenFile(path);
    }
    // Leaving here is harmless to the stack, since the name is pushed only once a parser exists.
    // From the push on, the function has no early return, so each push meets its pop at the end.
    if (!parser)
        return;
    std::snprintf(gReading.names[gReading.depth++], kLevelSetPathBytes, "%s", path);
    char word[kWordBytes];
    char level[kWordBytes];
    while (RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        if (RyStrICmp(word, "Collection") == 0) {
            if (RyParReadWord(parser, level, sizeof level))
                LevelSets_ReadListFile(list, level, pak, loadCursor, loadEnd);
            continue;
        }
        // Unknown keywords and a "level" without a name are skipped, not treated as errors.
        if (RyStrICmp(word, "level") != 0 || !RyParReadWord(parser, level, sizeof level))
            continue;
        // A level is included by default and the last platform word decides: "Wii_only RUV_only"
        // loads the set, "RUV_only Wii_only" does not. Unknown options are ignored.
        bool included = true, texAnims = false;
        while (RyParReadWord(parser, word, sizeof word)) {
            if (RyStrICmp(word, "RUV_only") == 0)
                included = true;
            else if (RyStrICmp(word, "Wii_only") == 0)
                included = false;
            else if (RyStrICmp(word, "update_tex_anims") == 0)
                texAnims = true;
        }
        if (!included || gGameLoading)
            continue;
        // Only the texture animation bit is replaced, so the kept bit set by the load survives.
        if (LevelSet* set = LevelSet_Load(list, level, pak, loadCursor, loadEnd, 0))
            set->flags = (set->flags & ~kLevelSetTexAnims) | (texAnims ? kLevelSetTexAnims : 0u);
    }
    --gReading.depth;
    RyParCloseFile(parser);
}

// Returns the new set, or null with the list unchanged when the name is not in the level table,
// the set is already held by this list or the builder's, or an allocation or the scene load fails.
// A set may lack any of its other files. The level buffer is used in a fixed order: scene, gizmos,
// item types, sounds.
LevelSet* LevelSet_Load(LevelSetList* list, const char* levelName, RyPak*, uint8_t** loadCursor, uint8_t** loadEnd,
                        int32_t kept)
{
    if (!list || !levelName)
        return nullptr;
    LevelRecord* entry = Level_FindByName(levelName, nullptr);
    if (!entry || LevelSets_Find(list, levelName) ||
        (list != gBuilderSetList && LevelSets_Find(gBuilderSetList, levelName)))
        return nullptr;
    auto* set = new (std::nothrow) LevelSet;
    auto* specials = new (std::nothrow) SpecialSystem;
    if (!set || !specials) {
        delete set;
        delete specials;
        return nullptr;
    }
    std::snprintf(set->name, sizeof set->name, "%s", levelName);
    // The record points into the set itself, so a set must stay at its address and cannot be
    // copied while it is in a list.
    set->link.name = set->name;
    const char* folder = entry->folder ? entry->folder : "";
    std::snprintf(set->basePath, sizeof set->basePath, "levels\\%s\\%s", folder, entry->name);
    SpecialSystem_Init(specials);
    specials->owner = set;
    specials->ownerKind = 1;
    set->specials = specials;

    char path[kLevelSetPathBytes + 16];
    std::snprintf(path, sizeof path, "%s.gsc", set->basePath);
    set->scene = LoadSetScene(path, loadCursor, loadEnd);
    if (!set->scene) {
        // At this point the set holds little more than its specials. LevelSet_Unload can run
        // because the remaining fields still have their "none" values.
        LevelSet_Unload(set);
        delete set;
        return nullptr;
    }
    set->sceneCopy = set->scene;
    std::snprintf(path, sizeof path, "%s.anm", set->basePath);
    set->animHandle = LoadSetAnimations(path, set->scene);
    std::snprintf(path, sizeof path, "%s.par", set->basePath);
    set->effectGroup = LoadSetEffects(path, set->scene);

    char slotName[kLevelSetNameBytes + 24];
    std::snprintf(slotName, sizeof slotName, "%s_kuboset_%d", set->name, gLevelSetCounter++);
    set->sceneSlot = AddSetScene(slotName, set->basePath, set->scene, list->container, specials);
    // The slot number is known only after the scene has entered the table.
    specials->systemId = set->sceneSlot;
    std::snprintf(path, sizeof path, "levels\\%s\\%s.led", folder, entry->name);
    std::snprintf(slotName, sizeof slotName, "%s_kuboset_%d", set->name, gLevelSetCounter++);
    set->editorData = LoadSetEditorData(path);

    set->gizmoWorld = new (std::nothrow) WorldInfo();
    if (!set->gizmoWorld) {
        LevelSet_Unload(set);
        delete set;
        return nullptr;
    }
    WorldInfo& scratch = *set->gizmoWorld;
    // The builder's list is not repeated here, so a lookup with this world and the builder's list
    // as fallback walks that list once.
    scratch.setList = list == gBuilderSetList ? nullptr : list;
    scratch.levelScene = set->scene;
    scratch.specialSystem = specials;
    // Scene slots keep no world: the set's gizmos are made for its scratch world directly.
    LoadSetGizmos(set, &scratch, loadCursor, loadEnd);

    if (kept)
        set->flags |= kLevelSetKept;
    auto* node = new (std::nothrow) LevelSetNode{nullptr, list->tail, set};
    // From here the set can be found by name, before its item types and sounds are loaded. If the
    // node could not be allocated, the set never enters the list and is unloaded below.
    if (node) {
        (list->tail ? list->tail->next : list->head) = node;
        list->tail = node;
        ++list->count;
        Relink(list);
        Publish(list);
    }
    std::snprintf(path, sizeof path, "levels\\%s\\PlayerItemTypes.txt", folder);
    set->itemTypes = ItemTypes_LoadContainer(path, &scratch, loadCursor, loadEnd);
    if (loadCursor && loadEnd)
        set->sfx = SpecialSfx_LoadFile(set->basePath, nullptr, set->scene, loadCursor, loadEnd);
    if (!node) {
        LevelSet_Unload(set);
        delete set;
        return nullptr;
    }
    return set;
}

// Releases what the set holds but not the set object, which the caller deletes. Handles go back to
// null or -1 as they are released, and the scene goes last because the other parts were made over
// it. The set must already be out of its list, or about to be.
void LevelSet_Unload(LevelSet* set)
{
    if (!set)
        return;
    SpecialSfx_FreeSlotOf(&set->sfx);
    ReleaseSetGizmos(set);
    delete set->gizmoWorld;
    set->gizmoWorld = nullptr;
    if (set->specials) {
        SpecialSystem_DeleteAll(set->specials);
        delete set->specials;
        set->specials = nullptr;
    }
    if (set->sceneSlot != -1)
        RemoveSetScene(set->sceneSlot);
    set->sceneSlot = -1;
    if (set->editorData)
        ReleaseSetEditorData(set->editorData);
    set->editorData = nullptr;
    if (set->animHandle != -1)
        LevelAnimFile_Free(set->animHandle);
    set->animHandle = -1;
    if (set->effectGroup != -1)
        Parts_ClearGroup(set->effectGroup);
    set->effectGroup = -1;
    // A set's scene lives in the level buffer the next level reuses.
    if (set->scene)
        RySceneDestroy(set->scene);
    // Both fields name the same scene, so it is destroyed once and both are cleared.
    set->scene = set->sceneCopy = nullptr;
}

void LevelSets_UnloadTemporary(LevelSetList* list)
{
    for (LevelSetNode* n = list ? list->head : nullptr; n;) {
        // Read before the node may be deleted.
        LevelSetNode* next = n->next;
        if (!(n->set->flags & kLevelSetKept)) {
            Remove(list, n);
            LevelSet_Unload(n->set);
            delete n->set;
            delete n;
        }
        n = next;
    }
    // One publication after the loop is enough: the kept sets are linked by now, and the head may
    // have changed.
    if (list)
        Publish(list);
}

// Frees kept sets too. The list object itself stays, emptied and ready for use again, so a list on
// the stack works as well as one from the heap.
void LevelSets_Free(LevelSetList* list)
{
    if (!list)
        return;
    const bool published = gCurrentWorld && gCurrentWorld->setList == list;
    while (LevelSetNode* n = list->head) {
        Remove(list, n);
        LevelSet_Unload(n->set);
        delete n->set;
        delete n;
    }
    if (published)
        LevelSets_SetList(nullptr);
    // The container goes after the sets, because their scene slots were added with it as their
    // owner.
    if (list->container)
        DestroySetContainer(list->container);
    *list = LevelSetList{};
}

void LevelSets_OnLevelStarted(LevelSetList* list)
{
    for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
        if (n->set->effectGroup != -1)
            TimedFx_SuspendGroup(n->set->effectGroup);
}

void LevelSets_OnLevelEnding(LevelSetList* list)
{
    for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
        if (n->set->effectGroup != -1) {
            Parts_ClearGroup(n->set->effectGroup);
            // With the group forgotten, a later LevelSet_Unload does not clear the same number a
            // second time.
            n->set->effectGroup = -1;
        }
}

namespace {
// A scene's texture animations step at its own rate (scenes after version 5
// that give one), else at the engine's.
float TexAnimStep(const RyGScene* scene)
{
    // The word holds the bits of a float, so they are copied, not converted. All bits zero means
    // the scene gives no rate.
    if (scene->version > 5 && scene->tanbWord != 0) {
        float rate;
        std::memcpy(&rate, &scene->tanbWord, sizeof rate);
        return rate;
    }
    return ryGlobalSceneRate;
}
} // namespace

void LevelSets_UpdateTextureAnimations(LevelSetList* list, WorldInfo* world, float timeScale)
{
    // Only the sets whose list line asked for it step their scene's texture animations.
    WorldThenFallback(list, world, [&](LevelSet* set) {
        RyGScene* scene = set ? set->scene : nullptr;
        if (scene && (set->flags & kLevelSetTexAnims) && scene->animTexSet)
            RyTexAnimUpdate(static_cast<RyTexAnimSet*>(scene->animTexSet), nullptr, TexAnimStep(scene) * timeScale,
                            false);
        // Never stops the walk, so both lists are stepped. They should be different lists, as a
        // set reached through both would step twice.
        return false;
    });
}

namespace {
// Unlike WorldThenFallback, this starts with the given list, walks head to tail and cannot be
// stopped.
template <typename Visit> void GivenThenWorld(LevelSetList* list, WorldInfo* world, Visit visit)
{
    for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
        visit(n->set);
    for (LevelSetNode* n = world && world->setList ? world->setList->head : nullptr; n; n = n->next)
        visit(n->set);
}
} // namespace

void LevelSets_RegisterWithBuilder(LevelSetList*, WorldInfo*)
{
    // The builder has no set registration: sets play without it.
}

void LevelSets_LoadProgress(LevelSetList* list, WorldInfo* world)
{
    GivenThenWorld(list, world, LoadSetProgress);
}

SpecialSystem* LevelSets_SpecialsOfSlot(int32_t slot)
{
    if (gAddingSpecials)
        return gAddingSpecials;
    // Sets without a scene slot carry -1, so a negative number must not reach the comparison.
    if (slot < 0)
        return nullptr;
    SpecialSystem* found = nullptr;
    auto match = [&](LevelSet* set) { return set->sceneSlot == slot && (found = set->specials) != nullptr; };
    // The world being loaded comes before the current one, and the builder's list is asked last. A
    // set whose slot matches but which has no specials does not end the search.
    for (WorldInfo* world : {gLoadingWorld, gCurrentWorld})
        if (!found && world)
            WorldThenFallback(nullptr, world, match);
    if (!found)
        WorldThenFallback(gBuilderSetList, nullptr, match);
    return found;
}

// The level's own specials come first, under the prefixed name unless plain names are on. Sets are
// searched with the name as given: "Door" means "boo_Door" in the level but "Door" in a set.
KuboSpecial* KuboSpecial_FindByName(LevelSetList* fallback, WorldInfo* world, const char* name)
{
    if (!name)
        return nullptr;
    if (world && world->specialSystem) {
        char prefixed[kPrefixedBytes];
        Prefixed(prefixed, name);
        if (KuboSpecial* s = FindSpecial(world->specialSystem, PlainNames(world) ? name : prefixed))
            return s;
    }
    KuboSpecial* found = nullptr;
    WorldThenFallback(fallback, world, [&](LevelSet* set) { return (found = FindSpecial(set->specials, name)); });
    return found;
}

// Same order and name rule as KuboSpecial_FindByName, but looks in the scenes themselves. Returns
// 1 with the handle filled in, or 0.
int32_t Level_FindNamedPosition(LevelSetList* fallback, WorldInfo* world, RyHSpecial* out, const char* name, int32_t)
{
    if (!out || !name)
        return 0;
    if (world && world->levelScene) {
        char prefixed[kPrefixedBytes];
        Prefixed(prefixed, name);
        if (RySpecialFind(world->levelScene, out, PlainNames(world) ? name : prefixed))
            return 1;
    }
    return WorldThenFallback(fallback, world,
                             [&](LevelSet* set) { return set->scene && RySpecialFind(set->scene, out, name) != 0; })
               ? 1
               : 0;
}

// Searches the sets only, not the world's own gizmo system. With flaggedOnly, an unflagged match
// counts as no match, so the search moves on to the next set.
GizmoBase* Gizmo_FindByName(LevelSetList* fallback, WorldInfo* world, const char* name, int32_t type,
                            int32_t flaggedOnly)
{
    GizmoBase* found = nullptr;
    WorldThenFallback(fallback, world, [&](LevelSet* set) {
        GizmoBase* g = set->gizmoSys ? GizmoSys_FindManagedGizmo(set->gizmoSys, type, name) : nullptr;
        if (g && flaggedOnly && !(g->flags & kGizmoReferenceable))
            g = nullptr;
        return (found = g) != nullptr;
    });
    return found;
}

// Start with a state of 0 and call until it returns 0. A world list is yielded first and the
// fallback second; without a world list the first call goes straight to the fallback. The fallback
// is yielded even when it is null, so the caller has to test it.
int32_t SetLists_Next(LevelSetList* fallback, WorldInfo* world, LevelSetList** out, int32_t* state)
{
    if (!out || !state || *state > 1)
        return 0;
    if (*state == 0) {
        *state = 1;
        if (world && world->setList) {
            *out = world->setList;
            return 1;
        }
    }
    *state = 2;
    *out = fallback;
    return 1;
}

// The same protocol in the other order. Without a world list the state stays at 1, and further
// calls keep returning 0.
int32_t SetLists_NextFallbackFirst(LevelSetList* fallback, WorldInfo* world, LevelSetList** out, int32_t* state)
{
    if (!out || !state)
        return 0;
    if (*state == 0) {
        *state = 1;
        *out = fallback;
        return 1;
    }
    if (*state == 1 && world && world->setList) {
        *state = 2;
        *out = world->setList;
        return 1;
    }
    return 0;
}

void SetLists_BindItemTypes(LevelSetList*, WorldInfo*, void*)
{
    // No id binding is built for a set's item types: they keep the ids they were read with.
}
