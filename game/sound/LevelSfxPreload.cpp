/*
 * Gathers the sample indices a level will need into one preload list and has the sound system mark
 * them as needed. Some sources write straight into the list, while the special objects, bolt types
 * and cutscenes first fill a scratch array that is then copied over. The marking comes last, in a
 * single call, once every source has been added.
 */
#include "game/sound/LevelSfxPreload.h"

#include "game/actions/BoltTypes.h"
#include "game/app/GameFlow.h"
#include "game/cutscenes/CutsceneLookups.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/sound/GameSfx.h"
#include "game/sound/SpecialSfx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"

namespace {

constexpr int32_t kPreloadCapacity = SfxPreloadList::kCapacity;
// The game sound every level preloads.
constexpr int32_t kAlwaysPreloaded = 88;

// Widens each id to int32_t, so the 32-bit samples and the 16-bit cutscene ids share one path into
// the list.
template <typename T>
void AddAll(SfxPreloadList* list, const T* ids, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        SfxPreloadList_Add(list, int32_t(ids[i]));
}

void AddNamed(SfxPreloadList* list, const char* name)
{
    SfxPreloadList_Add(list, Sfx_FindSampleIndex(gSoundSystem, name));
}

// A world without a gizmo system, a type without a manager and a manager with no gizmos all count
// as having none.
bool HasGizmos(WorldInfo* world, int32_t type)
{
    GizmoManager* manager = world->gizmoSys ? GizmoSys_GetManager(world->gizmoSys, type) : nullptr;
    return manager && manager->gizmos.count > 0;
}

} // namespace

void LevelSfx_Preload(WorldInfo* world)
{
    if (!world || !world->level || !gSoundSystem || world->level == gTitlesLevel || world->level == gCreditsLevel)
        return;
    SfxPreloadList list;
    SfxPreloadList_Clear(&list);
    // The gizmo types name their sounds into the level's own list, which then runs in.
    if (world->gizmoSys)
        GizmoSys_PreloadSounds(world->gizmoSys, world, 0, 0, 0);
    for (const LevelSfxEntry& e : world->levelSfx.entries)
        if (e.sample != kLevelSfxFree)
            SfxPreloadList_Add(&list, e.sample);
    SfxPreloadList_Add(&list, GameSfx_GetSoundId(kAlwaysPreloaded));
    const bool vehicleArea = world->area && (world->area->flags & kAreaVehicle);
    if (!vehicleArea && HasGizmos(world, gGizmoPushblockType)) {
        AddNamed(&list, "Block_Shove");
        AddNamed(&list, "Block_Push_Lp");
    }
    // The special objects' sound triggers, the bolt types' shoot sounds, the cutscenes' samples.
    int32_t samples[kPreloadCapacity];
    int32_t count = 0;
    // This collects samples of bound trigger entries only, so SpecialSfx_Bind must have run for
    // the level before the preload.
    SpecialSfx_CollectSamples(world, samples, &count);
    AddAll(&list, samples, count);
    // The scratch array is reused from its start; its earlier contents are already in the list.
    count = 0;
    BoltTypes_CollectSounds(world, samples, &count, kPreloadCapacity);
    AddAll(&list, samples, count);
    uint16_t cutscene[kPreloadCapacity];
    count = 0;
    Cutscenes_CollectSounds(world->cutscenes, cutscene, &count, kPreloadCapacity);
    AddAll(&list, cutscene, count);
    const int32_t listed = SfxPreloadList_End(&list);
    if (listed > 0)
        Sfx_MarkSamplesNeeded(gSoundSystem, list.ids, listed);
}
