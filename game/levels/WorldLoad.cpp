#include "game/specials/SpecialHookup.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/WorldLoad.h"
#include "game/characters/CharSlotTable.h"
#include "game/items/ThrownItems.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/app/PlayFrame.h"
#include "game/levels/LevelHelpers.h"
#include "game/hud/GameTimers.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterLocomote.h"
#include "game/basics/GameMaths.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/LevelScriptProcessors.h"

#include "game/front-end/Customiser.h"
#include "game/front-end/LegalScreen.h"
#include "game/front-end/TitleLevels.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/cutscenes/CommonObjects.h"
#include "gameapi/cutscene/SceneAnimEffects.h"
#include "game/cutscenes/CutscenePlay.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/ry3d/ryscenegeometry.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/SpellBolts.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerStart.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/GameAntinode.h"
#include "game/actions/Minecarts.h"
#include "game/actions/RideSeats.h"
#include "game/levels/Zorezir.h"
#include "game/sound/GameSfx.h"
#include "game/sound/LevelSfxPreload.h"
#include "game/controls/GamePads.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryspline.h"
#include "game/characters/PlayersLevel.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/displays/DisplaySteps.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoDoorGame.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoHack.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPortal.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoSys.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderSteps.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelConfig.h"
#include "game/levels/LevelLights.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/Flocks.h"
#include "game/levels/PortalDoors.h"
#include "game/levels/Terrain.h"
#include "game/levels/ZoneVisibility.h"
#include "game/levels/LevelParticles.h"
#include "gameapi/effects/objects/SceneBinding.h"
#include "game/levels/Lightning.h"
#include "game/actions/Freezing.h"
#include "game/levels/LevelLightPool.h"
#include "game/levels/RippleDefs.h"
#include "game/levels/Sparks.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/LevelSets.h"
#include "game/items/ItemTypes.h"
#include "game/shop/Shop.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupSpecials.h"
#include "game/basics/PermBuffer.h"
#include "game/progress/LevelProgress.h"
#include "game/sound/SpecialSfx.h"
#include "game/transitions/Fade.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/kine/LevelKindObjects.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/levels/LevelEditor.h"
#include "game/specials/FloatingBricks.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "gameapi/levels/LevelAnimFile.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/scene/Socks.h"
#include "game/camera/SockRules.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "Pellum/CHSyncObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "game/levels/AreaText.h"
#include "game/vehicles/VehicleManager.h"
#include "gameapi/framework/FrameworkMainThread.h"

#include <cstring>
#include <iterator>
#include <vector>
#include <memory>
#include <new>

std::atomic<int32_t> gRequestedLevel{-1};
std::atomic<int32_t> gLoadingLevel{-1};
std::atomic<int32_t> gLastLoadedLevel{-1};
std::atomic<int32_t> gLoadAbort{0};
std::atomic<int32_t> gEngineLoadAbort{0};
std::atomic<int32_t> gLoadStatus{0};

WorldInfo* gActiveWorld = nullptr;
int32_t gPendingEpisode = -1;
int32_t gSceneNameCounter = 0;
uint8_t gLevelStreaming = 1;
uint8_t gTwoWorlds = 0;
uint8_t gForceReload = 0;
float gPickupRadius = kPickupRadiusStart;
// Three times the radius until the first level sets it to twice.
float gPickupRadiusDouble = kPickupRadiusDoubleStart;
int32_t gPendingStartMenu = -1;
int32_t gPendingStartItem = -1;
int32_t gPreviousAreaIndex = -1;

int32_t gStreamTarget = -1;
int32_t gForcedStreamLevel = -1;
uint8_t gStreamingSuspended = 0;
uint8_t gHubStreamingLock = 0;
uint32_t gDoorQueryTick = 0;
uint8_t gStreamOverlay = 0;

namespace {

int32_t LoadLevelText(WorldInfo* world, char* out, int32_t alternative)
{
    return Level_LoadConfigText(world, out, alternative, gHeldLevelTextPak);
}
constexpr const char* kLevelTextPak = "levels\\LEVELSTXT.pak";
int64_t TextPakSize() { return RyFilePathSize(kLevelTextPak); }
RYPAKFILE* LoadTextPak(uint8_t** cursor, uint8_t* end) { return RyPakLoadStatic(kLevelTextPak, cursor, end, 16, nullptr, 0); }
void RunConfigPass(WorldInfo* world, int32_t pass, const char* text)
{
    switch (pass) {
    case 0: Level_RunBeforeLoadConfig(world, world->level, text, gLevelConfigTables[0], nullptr); break;
    case 1: Level_RunMidLoadConfig(world, world->level, text, nullptr, nullptr); break;
    default: Level_RunAfterLoadConfig(world, world->level, text, gLevelConfigTables[1], nullptr); break;
    }
}
CMListBase* FrameworkListeners() { return gGameFramework ? &gGameFramework->listeners : nullptr; }
CMListBase* ContainerListeners(LevelContainer* container) { return container ? &container->listeners : nullptr; }
bool BackgroundBusy() { return RyBgProcGetState() != nullptr; }
void LoadJobMessage(RyBgProcMessage*) { Level_LoadJob(); }
bool PostLoadJob() { return RyBgProcPost(LoadJobMessage, nullptr, nullptr, 0) != nullptr; }
void SleepFor(uint32_t ms) { Sleep(ms); }
void LoadCutscenes(WorldInfo* world)
{
    CommonObjects_LoadForLevel(world);
    world->cutscenes = LevelCutscenes_Load(&world->bufferCursor, world->bufferEnd, world->levelIndex, world);
}
void ReleaseCutscenes(WorldInfo* world)
{
    LevelCutsceneSet* set = world->cutscenes;
    for (int32_t i = 0; set && i < set->count; ++i)
        if (set->objects[i]->instance && SceneAnim_GetCurrent() == set->objects[i]->instance)
            SceneAnim_ClearCurrent();
    LevelCutscenes_Destroy(set);
    world->cutscenes = nullptr;
    CommonObjects_Free(world);
    if (world->container && gSceneAnimEffectVfx == world->container->vfxThing)
        gSceneAnimEffectVfx = nullptr;
}

// Reads a lighting file into a new scene slot of the world's container; the
// slot, or -1 when the file is missing.
int32_t LoadLightingFile(WorldInfo* world, const char* path)
{
    if (!RyFilePathExists(path))
        return -1;
    LevelEditorDataSource source;
    LevelEditorFiles_LoadPerClass(path, &source);
    source.path = path;
    int32_t slot = -1;
    LevelEditorData_Load(&gLevelEditor, &source, world->container, nullptr, 0, 0, &slot);
    LevelEditorFiles_Free(&source);
    return slot;
}

void LoadLightingData(WorldInfo* world)
{
    char path[300];
    std::snprintf(path, sizeof path, "%s.led", world->levelPath);
    const bool builder = world->level && (world->level->flags2 & kLevel2BuiltByBuilder);
    if (builder && world->usesNullScene) {
        char own[300];
        std::snprintf(own, sizeof own, "%s_LIGHTING.LED", world->levelPath);
        if (!RyFilePathExists(own))
            std::snprintf(path, sizeof path, "levels\\Null\\Null.LED");
    }
    AIManager* ai = world->container ? world->container->aiManager : nullptr;
    const uint32_t graphs = ai ? ai->graphs.count : 0;
    world->sceneSlots[2] = LoadLightingFile(world, path);
    // The level's container joins the framework's containers only when the
    // level starts, so its AI manager misses the editor data's load-end
    // notice: graphs the data brought, whose edges name their ends by save
    // index, are re-linked here.
    if (ai && ai->graphs.count > graphs)
        ConvexGraph_PostLoad(ai);
    if (world->commonPath[0]) {
        std::snprintf(path, sizeof path, "%s.led", world->commonPath);
        world->sceneSlots[4] = LoadLightingFile(world, path);
    }
    if (FrameworkGlobals* globals = FrameworkGlobals_Get())
        globals->globalEffects.levelData = 1;
}

void GizmoTextPass(WorldInfo* world, const char* text)
{
    if (gGizHackType >= 0)
        GizHackManager_LoadHacks(GizmoSys_GetManager(world->gizmoSys, gGizHackType), world, text);
}

} // namespace

void Level_LoadTextBlocks(WorldInfo* world, const char* text)
{
    world->charPlatforms = CharPlatforms_LoadFromText(world->levelScene, text, std::strlen(text),
                                                      &world->bufferCursor, world->bufferEnd);
    Lightning_LoadDefinitions(world, text);
    RippleDefs_Load(world, text);
    world->lightPool = DynamicLights_Create(&world->bufferCursor, &world->bufferEnd, kLevelLightPoolCapacity);
    if (world->lightPool)
        world->lightPool->lightList = world->sceneSlots[2];
    Sparks_Build(world, &world->bufferCursor, world->bufferEnd);
    IceShells_Create(&gFreezeServices.pool, &world->bufferCursor, world->bufferEnd, kIceShellCount);
}

void Level_ReleaseEffects(WorldInfo* world)
{
    LevelParticles_ReleaseLinks(world);
    // Slot 0 is the permanent file; a level's file never lands there.
    if (world->particleGroup > 0) {
        if (Particles_TimedGroup() == world->particleGroup)
            Particles_SetTimedGroup(-1);
        Particles_UnloadTypeSlot(world->particleGroup);
    }
    world->particleGroup = -1;
    if (world->effectGroup >= 0)
        Parts_ClearGroup(world->effectGroup);
    world->effectGroup = -1;
    Parts_ReleaseBodies();
    // The storm goes with the level's other effects.
    Lightning_Release(world->lightning);
    world->lightning = nullptr;
    RippleDefs_Release(world);
    DynamicLights_DestroyAll(world->lightPool);
    world->lightPool = nullptr;
    world->sparkTable = nullptr;
    gFreezeServices.pool = nullptr;
}

namespace {

void LoadSets(WorldInfo* world, const char* listPath)
{
    RyPak* pak = gHeldLevelTextPak ? reinterpret_cast<RyPak*>(&gHeldLevelTextPak) : nullptr;
    world->setList = LevelSets_Load(world, listPath, pak, &world->bufferCursor, &world->bufferEnd);
}
// The started world's sets become the ones the framework's look-up walks.
void SetsStarted(WorldInfo* world)
{
    LevelSetList* list = world->setList;
    LevelSets_SetList(list && list->head ? &list->head->set->link : nullptr);
    LevelSets_OnLevelStarted(list);
}
void ReleaseSets(WorldInfo* world)
{
    if (!world->setList)
        return;
    LevelSets_Free(world->setList);
    delete world->setList;
    world->setList = nullptr;
}

void LoadSplines(WorldInfo* world)
{
    char path[300];
    if (std::snprintf(path, sizeof path, "%s.spl", world->levelPath) < int(sizeof path))
        Paths_LoadSplineFile(world, path, &world->bufferCursor, &world->bufferEnd);
}

// From the common path with the common scene when the level has one.
void LoadSpecialSfx(WorldInfo* world)
{
    const bool common = world->commonPath[0] != 0;
    if (common)
        world->loadFlags |= 1u << 6;
    world->sfxSlot = SpecialSfx_LoadFile(common ? world->commonPath : world->levelPath, world,
                                         common ? world->commonScene : world->levelScene, &world->bufferCursor,
                                         &world->bufferEnd);
}
void ReleaseSpecialSfx(WorldInfo* world)
{
    SpecialSfx_FreeBindings(world);
    SpecialSfx_FreeOwnerSlots(world);
    world->sfxSlot = nullptr;
}

int32_t LoadLevelAnimation(const char* path, RyGScene* levelScene, RyGScene* commonScene, int32_t particleGroup)
{
    return LevelAnimFile_Load(path, levelScene, commonScene, uint32_t(particleGroup));
}

GIZFLOW* LoadFlow(WorldInfo* world, const char* base)
{
    GizmoSys_ResetEntries(world->gizmoSys, nullptr, world);
    char path[300];
    if (std::snprintf(path, sizeof path, "%s.git", base) >= int(sizeof path))
        return nullptr;
    return GIZFLOW_Load(world, world->gizmoSys, path, 0, 0, nullptr, 0);
}
void BindComplexGizmos(WorldInfo* world)
{
    ComplexGizmos_Build(world, false);
    GizmoSys_ResolveLinks(world);
}

void AllocateProgress(WorldInfo* world) { KuboProgressAllocateProgress(world, 0, 0); }
void SaveProgress(WorldInfo* world) { LevelProgress_Save(world, 0); }

void MakeBuilderRecord(WorldInfo* world) { Builder_InitLevelRecord(theBuilderEditor, world, nullptr); }

// The physics scene of the world's level container (null without one).
KineScene* ContainerPhysics(const WorldInfo* world)
{
    auto* kine = world && world->container
                     ? dynamic_cast<KineManager*>(LevelContainer_GetManager(world->container, kManagerKine))
                     : nullptr;
    return kine ? kine->scene : nullptr;
}
void SetLevelSlotState(int32_t slot, uint32_t bits, bool on)
{
    if (SceneSlot* state = SceneTable_GetSlotState(&gLevelEditor, slot))
        state->flags = on ? state->flags | bits : state->flags & ~bits;
}

// The start set-up's menu: the menu stack's push with no opening sound.
void PushStartMenu(int32_t menu, int32_t item) { Menu_Push(uint32_t(menu), item); }

// Streaming: the first player's character, its run speed and facing, the
// door manager's door ahead, and the game's tick and frame time.
bool FirstPlayer(float position[3], float velocity[3], float* runSpeed)
{
    const CharacterInstance* c = Players_GetFirstCharacter(&gPlayerTable);
    if (!c)
        return false;
    std::memcpy(position, c->position, sizeof c->position);
    std::memcpy(velocity, c->velocity, sizeof c->velocity);
    *runSpeed = Character_RunSpeed(c);
    return true;
}
void DefaultFacing(float out[3])
{
    const CharacterInstance* c = Players_GetFirstCharacter(&gPlayerTable);
    if (c)
        std::memcpy(out, c->facing, sizeof c->facing);
}
void FindLevelAhead(WorldInfo* world, const float position[4], const float direction[4], float* best,
                    int32_t* level)
{
    if (GizmoDoorManager* doors = GizmoDoor_Manager(world))
        GizmoDoor_ChooseExit(doors, position, direction, best, level);
}
uint32_t GameTick() { return gGameFramework ? gGameFramework->frame.frameCount : 0u; }
float FrameTime() { return Game_FrameTime; }
// The level timer's frame count: the play timer, restarted by each level's start.
int32_t LevelTimerWord() { return int32_t(gGameTimers.play.frames); }
void PrintOverlay(const char* text, float x, float y, uint8_t r, uint8_t g, uint8_t b)
{
    GUIText_Print(text, x, y, 1.0f, 0.3f, 0.3f, 0.3f, 0, r, g, b);
}

} // namespace

// The level's scenes enter the framework's scene table active, owned by the
// level container: its things (the physics manager among them) make the
// scene's objects and bodies from the slot.
int32_t Level_AddScene(const char* name, const char* path, RyGScene* scene, LevelContainer* container)
{
    SceneAddRequest add;
    add.name = name;
    add.path = path;
    add.scene = reinterpret_cast<RYSCENE*>(scene);
    add.flags = kSceneSlotActive;
    add.container = container;
    FrameworkContextRecord load{2, -1, 0};
    add.context = &load;
    return SceneTable_AddScene(&gLevelEditor, &add);
}

void Level_SetupGizmoTypes(WorldInfo* world)
{
    Doors_SetupLevel(0, world);
    // The hat machines find the level's wardrobe doors once its things are loaded.
    GizmoHatMachine_InitLevel(world);
    Signals_SetupLevel(world);
}

WorldLoadServices gWorldLoad = {SleepFor};
RYPAKFILE* gHeldLevelTextPak = nullptr;

namespace {

// Third flag word: the level uses the effect data ("use_vfx").
constexpr uint32_t kLevel3UseVfx = 1u << 27;

// Per-level effect data: the level asks for it and the framework has both
// the placed-effect switch and its per-level switch on (otherwise the data,
// when used at all, is loaded once at start-up).
bool LevelUsesVfx(const LevelRecord* level)
{
    if (!level || !(level->flags3 & kLevel3UseVfx) || !gGameFramework)
        return false;
    const uint8_t* flags = gGameFramework->options.flags12;
    return flags[11] && flags[1];
}

// The engine's two allocation records, one per world.
struct EngineLevelRecord {
    uint8_t* base = nullptr;
    uint8_t** cursor = nullptr;
    uint8_t** end = nullptr;
    uint32_t counters[4] = {};
    bool linked = false;
};
EngineLevelRecord gEngineLevels[2];

void EngineLevelRecord_Reset(EngineLevelRecord* record, WorldInfo* world)
{
    if (!record)
        return;
    record->base = world->bufferCursor;
    record->cursor = &world->bufferCursor;
    record->end = &world->bufferEnd;
    std::memset(record->counters, 0, sizeof record->counters);
    record->linked = true;
}

void Dispatch(CMListBase* list, uint32_t type, FrameworkEventData* event)
{
    if (list)
        FrameworkListenerList_Dispatch(list, type, event);
}
void DispatchFramework(uint32_t type, FrameworkEventData* event)
{
    Dispatch(FrameworkListeners(), type, event);
}
void DispatchContainer(LevelContainer* container, uint32_t type, FrameworkEventData* event)
{
    Dispatch(ContainerListeners(container), type, event);
}

void LevelEvent(ThingLevelData& data, LevelContainer* container, const char* name = nullptr)
{
    data.container = -1;
    data.levelContainer = container;
    data.sceneName = name;
}

AreaRecord* AreaAt(int32_t index) { return index >= 0 && index < gAreaCount && gAreas ? &gAreas[index] : nullptr; }
LevelRecord* LevelAt(int32_t index) { return index >= 0 && index < gLevelCount && gLevels ? &gLevels[index] : nullptr; }

void AlignCursor(WorldInfo* world, size_t alignment)
{
    Game_AlignCursor(&world->bufferCursor, &world->bufferEnd, alignment);
}

RyGScene* LoadScene(WorldInfo* world, const char* path)
{
    return RySceneLoad(&world->bufferCursor, world->bufferEnd, path);
}
int32_t AddScene(WorldInfo* world, const char* name, const char* path, RyGScene* scene)
{
    return Level_AddScene(name, path, scene, world->container);
}

void CallArea(WorldInfo* world, int32_t slot) { Area_CallSlot(world, slot); }
void CallLevel(WorldInfo* world, int32_t slot) { Level_CallSlot(world, slot); }
constexpr int32_t kCallbackInit = 0;
constexpr int32_t kCallbackStart = 1;
constexpr int32_t kCallbackUnload = 9;

bool Aborted() { return gLoadAbort.load() != 0; }

// "folder\\name", cut to the field.
// The world's paths the players may start on are its named level points
// (splines of its scenes); the "start" point is the one chosen.
std::vector<RySpline> gStartPathViews;
std::vector<const RySpline*> gStartPaths;
void UseNamedStartPath(WorldInfo* world)
{
    const int32_t count = world->points ? NamedPoints_Count() : 0;
    gStartPathViews.assign(size_t(count), RySpline{});
    gStartPaths.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const auto* spline = static_cast<const RySceneSpline*>(world->points[i]);
        if (!spline || spline->pointCount <= 0 || !spline->points.data)
            continue;
        RySpline& view = gStartPathViews[size_t(i)];
        view.name = spline->name;
        view.points = const_cast<float*>(&spline->points.data[0].x);
        view.pointCount = spline->pointCount;
        gStartPaths[size_t(i)] = &view;
    }
    gPlayerStartSources.paths = count ? gStartPaths.data() : nullptr;
    gPlayerStartSources.pathCount = count;
    gPlayerStartSources.startPath = count ? NamedPoints_StartIndex() : -1;
}

void JoinPath(char* out, size_t size, const char* folder, const char* name)
{
    if (std::snprintf(out, size, "%s\\%s", folder, name) >= int(size))
        out[size - 1] = 0;
}

} // namespace

WorldInfo* WorldInfo_A() { return gWorldBlock; }
WorldInfo* WorldInfo_B() { return gWorldBlock ? gWorldBlock + 1 : nullptr; }

void WorldInfo_InstallHooks()
{
    Specials_BindClasses();
}

void WorldInfo_InitOnceIn(uint8_t** cursor, uint8_t* end)
{
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    uint8_t* block = reinterpret_cast<uint8_t*>(at);
    if (block > end || size_t(end - block) < 2 * sizeof(WorldInfo)) {
        RyFatalError(nullptr, "WorldInfo_InitOnce: the world records do not fit the permanent arena");
        return;
    }
    *cursor = block + 2 * sizeof(WorldInfo);
    gWorldBlock = new (block) WorldInfo[2]();
    gWorldBlock[0].engineLevel = &gEngineLevels[0];
    gWorldBlock[1].engineLevel = &gEngineLevels[1];
    gActiveWorld = gLoadingWorld = gWorldBlock;
    WorldInfo_InstallHooks();
}

void WorldInfo_InitOnce() { WorldInfo_InitOnceIn(PermBuffer_Cursor(), *PermBuffer_End()); }

void Level_LoadJob()
{
    WorldInfo* a = WorldInfo_A();
    if (!a)
        return;
    const int32_t requested = gRequestedLevel.load();
    const AreaRecord* area = AreaAt(gCurrentAreaIndex);
    const LevelRecord* level = LevelAt(requested);
    if ((area && (area->flags & (kAreaSuperCharBuffer | kAreaSingleBuffer))) ||
        (level && (level == gTitlesLevel || (level->flags & kLevelTitles))))
        gLoadingWorld = a;
    else if (gLoadingWorld == gActiveWorld)
        gLoadingWorld = gActiveWorld == a ? WorldInfo_B() : a;
    if (WorldInfo_Prepare(gLoadingWorld, requested)) {
        gLoadingLevel = requested;
        WorldInfo_Load(gLoadingWorld);
    } else {
        gLoadingLevel = -1;
    }
}

int32_t WorldInfo_Prepare(WorldInfo* world, int32_t levelIndex)
{
    if (levelIndex != -1 && world->loaded && world->levelIndex == levelIndex && !gForceReload)
        return 0;
    WorldInfo_Unload(world);
    WorldInfo* other = world == WorldInfo_A() ? WorldInfo_B() : WorldInfo_A();
    if ((gTwoWorlds || gForceReload) && other && other->loaded && other->levelIndex == levelIndex)
        WorldInfo_Unload(other);
    uint8_t* start = world->bufferStart;
    uint8_t* end = world->bufferEnd;
    void* engine = world->engineLevel;
    *world = WorldInfo{};
    world->bufferStart = start;
    world->bufferEnd = end;
    world->engineLevel = engine;
    world->bufferCursor = start;
    if (start && end > start)
        std::memset(start, 0, size_t(end - start));
    EngineLevelRecord_Reset(static_cast<EngineLevelRecord*>(engine), world);
    world->levelIndex = levelIndex;
    if (levelIndex == -1)
        return 1;
    LevelRecord* level = LevelAt(levelIndex);
    world->level = level;
    if (!level)
        return 1;
    world->areaIndex = level->areaIndex == 255 ? -1 : int8_t(level->areaIndex);
    if (world->areaIndex != -1) {
        world->area = AreaAt(world->areaIndex);
        if (world->area)
            world->areaEpisode = int8_t(world->area->episodeNumber);
    }
    world->areaAtPreparation = AreaAt(gCurrentAreaIndex);
    std::snprintf(world->levelFolderPath, sizeof world->levelFolderPath, "levels\\%s",
                  level->folder ? level->folder : "");
    JoinPath(world->levelPath, sizeof world->levelPath, world->levelFolderPath, level->name);
    if (level->commonFolder && level->commonFolder[0] && level->commonFile[0]) {
        std::snprintf(world->commonFolderPath, sizeof world->commonFolderPath, "levels\\%s", level->commonFolder);
        JoinPath(world->commonPath, sizeof world->commonPath, world->commonFolderPath, level->commonFile);
    }
    return 1;
}

void WorldInfo_ComputeSceneBounds(WorldInfo* world)
{
    if (!world || !world->levelScene)
        return;
    const RyGScene* scene = world->levelScene;
    uint32_t pairs = scene->boundsA & 0x7FFFFFFFu;
    if (pairs > scene->boundsListA.count / 2)
        pairs = scene->boundsListA.count / 2;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (uint32_t i = 0; i < pairs; ++i) {
        float c[4], h[4];
        std::memcpy(c, scene->boundsListA.data[2 * i].w, sizeof c);
        std::memcpy(h, scene->boundsListA.data[2 * i + 1].w, sizeof h);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], c[k] - h[k]);
            hi[k] = std::fmax(hi[k], c[k] + h[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        world->sceneBounds[k] = lo[k];
        world->sceneBounds[3 + k] = hi[k];
    }
}

void WorldInfo_ResetSetActivity(WorldInfo* world, int32_t allInactive)
{
    world->setActivityValid = 1;
    world->setActivityPointer = world->setActivity;
    std::memset(world->setActivity, 0, sizeof world->setActivity);
    if (allInactive || !world->levelScene)
        return;
    uint32_t sets = world->levelScene->skeletonCount; // one instance set per skeleton record
    if (sets > sizeof world->setActivity)
        sets = sizeof world->setActivity;
    std::memset(world->setActivity, 1, sets);
}

void WorldInfo_RefreshSetActivity(WorldInfo* world)
{
    if (world && world->levelScene)
        WorldInfo_ResetSetActivity(world, 0);
}

void WorldInfo_Load(WorldInfo* world)
{
    LevelRecord* level = world->level;
    std::unique_ptr<char[]> text(new char[kLevelConfigTextBytes]());
    std::unique_ptr<char[]> commonText(new char[kLevelConfigTextBytes]());
    uint8_t* const savedEnd = world->bufferEnd;
    bool pakHeld = false;
    auto releasePak = [&] {
        if (gHeldLevelTextPak)
            RyPakRelease(&gHeldLevelTextPak);
        gHeldLevelTextPak = nullptr;
        if (pakHeld)
            world->bufferEnd = savedEnd;
        pakHeld = false;
    };

    auto abort = [&] {
        releasePak();
        world->loaded = 0;
        world->levelIndex = -1;
        gLastLoadedLevel = -1;
        gLoadingLevel = -1;
    };

    // Set-up: the world in use, its sound list cleared, its episode chosen and the
    // text pak held at the top of the buffer.
    world->inUse = 1;
    LevelSfxList_Clear(&world->levelSfx);
    world->episode = gPendingEpisode >= 0 ? gPendingEpisode : world->areaEpisode;
    gPendingEpisode = -1;
    Level_OnAreaEntered(world);
    if (!level) {
        abort();
        return;
    }
    const bool builderLevel = (level->flags2 & kLevel2BuiltByBuilder) != 0;
    if (builderLevel)
        MakeBuilderRecord(world);
    // The text pak sits at the top of the buffer only when it and its
    // alignment fit above the cursor; otherwise the texts come from files.
    const int64_t pakSize = TextPakSize();
    if (pakSize > 0 && world->bufferCursor && world->bufferEnd &&
        pakSize + 16 <= world->bufferEnd - world->bufferCursor) {
        world->bufferEnd -= pakSize + 16;
        uint8_t* at = world->bufferEnd;
        pakHeld = true;
        gHeldLevelTextPak = LoadTextPak(&at, savedEnd);
    }
    if (Aborted())
        return abort();

    // The level's text and the common one.
    int32_t textLength = LoadLevelText(world, text.get(), 0);
    if (world->commonPath[0])
        LoadLevelText(world, commonText.get(), 1);
    const bool hasText = textLength > 0;
    if (Aborted())
        return abort();

    // The level container.
    world->container = new LevelContainer(world->levelPath, world);
    world->frameworkObjects = world->container;
    // The container's own things (physics, AI, placed effects, decals,
    // post effects, instance objects) exist before any level event.
    LevelContainer::CreateSystems(nullptr, world->container);
    if (Aborted())
        return abort();

    // The level's sets, from the common folder when the level names one.
    {
        char listPath[160];
        if (level->commonFolder && level->commonFolder[0])
            std::snprintf(listPath, sizeof listPath, "levels\\%s\\KuboSets.txt", level->commonFolder);
        else
            std::snprintf(listPath, sizeof listPath, "%s\\KuboSets.txt", world->levelFolderPath);
        LoadSets(world, listPath);
    }
    if (Aborted())
        return abort();

    // The physics contacts go to the game; the level's physics scene is
    // the container's, under the game's gravity. Things inactive until level
    // start; no scene slots yet.
    KineSetCallBacks(&gCollisionCallBack);
    world->physicsScene = ContainerPhysics(world);
    if (world->physicsScene)
        world->physicsScene->SetGravity(-5.0f);
    if (world->container) {
        LevelContainer::SetThingsBit1(world->container, 0);
        LevelContainer::SetThingsBit2(world->container, 0);
    }
    for (int32_t& slot : world->sceneSlots)
        slot = -1;

    // The level's special system; every object the level's scenes make
    // (announced with the level's load information, kind 2) becomes one of
    // its specials.
    world->specialSystem = new (std::nothrow) SpecialSystem;
    if (world->specialSystem) {
        SpecialSystem_Init(world->specialSystem);
        world->specialSystem->owner = world;
        world->specialSystem->ownerKind = 0;
    }

    // The level text's before-load pass.
    if (hasText)
        RunConfigPass(world, 0, text.get());
    if (Aborted())
        return abort();

    // The setups of the level's vehicle characters, so that each vehicle is
    // made with its tuning the first time its character asks for it.
    {
        std::vector<uint32_t> ids;
        for (int32_t l = 0; l < 3; ++l)
            for (const CharIdEntry* e = level->charLists[l]; e && e->character != kCharIdEnd; ++e)
                ids.push_back(e->character);
        Vehicles_PreloadLevelSetups(ids.data(), int32_t(ids.size()), nullptr);
    }

    // The scenes: the common textures, the level's own (the null scene for a
    // built level without one) and the camera scene.
    const uint32_t flags = level->flags;
    const bool cameras = (flags & (1u << 1)) && !(flags & (kLevelIntro | kLevelMidtro | kLevelOutro));
    const bool builder = (level->flags2 & kLevel2BuiltByBuilder) != 0;
    char path[160];
    const char* sceneName = world->levelPath;
    uint8_t* sceneStart = world->bufferCursor;
    if (flags & kLevelScene) {
        if (world->commonPath[0]) {
            std::snprintf(path, sizeof path, "%s_TEX.gsc", world->commonPath);
            world->commonTextureScene = LoadScene(world, path);
        }
        AlignCursor(world, 4);
        std::snprintf(path, sizeof path, "%s.gsc", sceneName);
        world->levelScene = LoadScene(world, path);
        if (!world->levelScene && builder) {
            world->levelScene = LoadScene(world, "levels\\Null\\NULL.GSC");
            world->usesNullScene = 1;
        }
        if (world->levelScene)
            WorldInfo_ComputeSceneBounds(world);
        if (cameras) {
            AlignCursor(world, 4);
            std::snprintf(path, sizeof path, "%s_cam.gsc", sceneName);
            world->cameraScene = LoadScene(world, path);
            if (!world->cameraScene && world->commonPath[0]) {
                std::snprintf(path, sizeof path, "%s_cam.gsc", world->commonPath);
                world->cameraScene = LoadScene(world, path);
                world->loadFlags |= 1u << 4;
            }
        }
        world->sceneBytes = uint32_t(world->bufferCursor - sceneStart);
    }
    if (Aborted())
        return abort();

    // The terrain is the level scene's.
    uint8_t* terrainStart = world->bufferCursor;
    if (flags & kLevelTerrainBit) {
        AlignCursor(world, 4);
        world->terrainScene = world->levelScene;
    }
    world->terrainBytes = uint32_t(world->bufferCursor - terrainStart);

    // The scene table.
    char name[96];
    if (!(flags & kLevelScene) || world->usesNullScene) {
        std::snprintf(name, sizeof name, "%s_scene_%d_%d", "NULL", world->levelIndex, gSceneNameCounter++);
        std::snprintf(path, sizeof path, "levels\\Null\\NULL.GSC");
    } else {
        std::snprintf(name, sizeof name, "%s_scene", level->name);
        std::snprintf(path, sizeof path, "%s.gsc", sceneName);
    }
    // A scene that should have loaded and did not is registered as a placeholder.
    const bool placeholder = !world->levelScene && (flags & kLevelScene) && !world->usesNullScene;
    world->sceneSlots[0] = AddScene(world, name, placeholder ? "temp_scene" : path, world->levelScene);
    // The class registry's entry of the scene's name refers to it from now on.
    SceneBinding_SetByName(0, name, world->levelScene);
    if (world->commonPath[0]) {
        std::snprintf(path, sizeof path, "%s.gsc", world->commonPath);
        world->commonScene = LoadScene(world, path);
        if (world->commonScene) {
            std::snprintf(name, sizeof name, "%s_scene", level->commonFile);
            world->sceneSlots[3] = AddScene(world, name, path, world->commonScene);
            SceneBinding_SetByName(0, name, world->commonScene);
        }
    }
    if (world->cameraScene) {
        std::snprintf(name, sizeof name, "%s_cam", level->name);
        std::snprintf(path, sizeof path, "%s_cam.gsc", world->loadFlags & (1u << 4) ? world->commonPath : sceneName);
        world->sceneSlots[1] = AddScene(world, name, path, world->cameraScene);
    }
    if (Aborted())
        return abort();

    // The level's game animation system, over the level's specials.
    delete world->animSys;
    world->animSys = new (std::nothrow) GameAnimSys(world->specialSystem);

    // The level's timed effects, once its scenes are registered.
    LevelParticles_Load(world);
    Level_OnEffectsLoaded();
    if (Aborted())
        return abort();

    // The level's world is loaded under its scene name (its zone
    // visibility table first, from the level scene's zones).
    ZoneVisibility_PrepareLevel(world);
    {
        ThingLevelData data;
        LevelEvent(data, world->container, sceneName);
        DispatchFramework(kEventLevelWorldLoaded, &data);
    }
    if (Aborted())
        return abort();

    // The level's lighting data, then the common one.
    LoadLightingData(world);
    if (Aborted())
        return abort();

    // The level's antinode pool.
    {
        uint8_t* end = world->bufferEnd;
        world->antinodes = GameAntinode_CreateSys(world, &world->bufferCursor, &end,
                                                  world->level ? world->level->maxGameAntinodes : 0);
    }

    // The gizmo system, then the mid-load pass of the text.
    {
        uint8_t* end = world->bufferEnd;
        world->gizmoSys = CreateGizmoSys(world, &world->bufferCursor, &end);
    }
    const char* midText = world->commonPath[0] ? commonText.get() : text.get();
    if (midText[0])
        RunConfigPass(world, 1, midText);
    if (Aborted())
        return abort();

    // The editor splines.
    LoadSplines(world);
    if (Aborted())
        return abort();

    // The level's named scene objects and named level points, then the
    // flock extras of the level text.
    SpecialNames_ResolveForWorld(world);
    NamedPoints_ResolveForWorld(world);
    if (hasText && world->flocks)
        Flock_LoadExtras(world->flocks, text.get(), false, &world->bufferCursor, world->bufferEnd);

    // The item types of the level's own containers, the level first, then
    // its sets; numbered after the permanent ones, with their scenes and bolts.
    // Before the gizmo file: the items placed in it are read by their type's name.
    AlignCursor(world, 8);
    std::snprintf(path, sizeof path, "%s\\PlayerItemTypes.txt", world->levelFolderPath);
    ItemTypes_AddContainer(world, ItemTypes_LoadContainer(path, world, &world->bufferCursor, &world->bufferEnd));
    for (LevelSetNode* n = world->setList ? world->setList->head : nullptr; n; n = n->next)
        ItemTypes_AddContainer(world, static_cast<ItemTypeTable*>(n->set->itemTypes));
    ItemTypes_ResolveAll(world, 1);
    ItemTypes_ResolveBoltTypes(world);

    // The gizmo file, or the common one.
    AlignCursor(world, 4);
    if (world->bufferCursor + 32 <= world->bufferEnd)
        world->bufferCursor += 32;
    if (world->gizmoSys && !LoadGizmoSys(world->gizmoSys, world, world->levelPath) && world->commonPath[0]) {
        LoadGizmoSys(world->gizmoSys, world, world->commonPath);
        world->loadFlags |= 1u << 5;
    }
    GizmoMagic_LevelHook(world);
    // The hack puzzles of the level text watch the gizmos just read.
    if (hasText && world->gizmoSys)
        GizmoTextPass(world, text.get());
    // The pickups' scale and gravity for this level.
    Pickups_ApplyLevelSettings(world);
    if (Aborted())
        return abort();

    // The cutscenes, once the gizmos that name some of them are read.
    LoadCutscenes(world);
    if (Aborted())
        return abort();

    // The camera sock set, from the camera scene or else the level scene.
    if (cameras)
        world->cameraSocks = Socks_Create(&world->bufferCursor, world->bufferEnd,
                                          world->cameraScene ? world->cameraScene : world->levelScene);

    // The after-load pass and the text's blocks; without a level text only the builder terrain block.
    if (hasText) {
        RunConfigPass(world, 2, text.get());
        Level_LoadTextBlocks(world, text.get());
    }
    // The character slot table comes with every level; its groups are the text's.
    CharSlots_Destroy(world->charSlots);
    CharSlots_FreeGroups(world->charSlotGroups);
    world->charSlots = CharSlots_Create(nullptr);
    world->charSlotGroups = hasText ? CharSlots_LoadGroups(text.get(), std::strlen(text.get())) : nullptr;
    BuilderTerrain_LevelLoad(world, hasText ? text.get() : "");
    // The effect data and scene, for levels that ask for them.
    if (LevelUsesVfx(level))
        world->loadedVfxData = VfxData_Startup() ? 1 : 0;
    // The text pak's space goes back to the buffer.
    releasePak();
    if (Aborted())
        return abort();

    // The sock blocks of the text that goes with the camera scene, then
    // the set's geometry.
    if (world->cameraSocks) {
        const char* sockText = world->loadFlags & (1u << 4) ? commonText.get() : text.get();
        if (sockText[0])
            Socks_Load(world->cameraSocks->table, sockText, 0, &world->bufferCursor, world->bufferEnd,
                       world->levelScene);
        AlignCursor(world, 4);
        Socks_BuildGeometry(world->cameraSocks->table, &world->bufferCursor, world->bufferEnd);
    }

    // The screen scene, after the level's own scene.
    FrontEnd_LoadLevelScene(world);
    if (Aborted())
        return abort();

    // The level animation, for levels that play.
    if (world->levelAnimation == -1 &&
        !(flags & (kLevelIntro | kLevelMidtro | kLevelOutro))) {
        std::snprintf(path, sizeof path, "%s.anm", world->commonScene ? world->commonPath : world->levelPath);
        if (RyFilePathExists(path))
            world->levelAnimation =
                LoadLevelAnimation(path, world->levelScene, world->commonScene, world->particleGroup);
    }
    if (Aborted())
        return abort();

    // The AI data and path control, for levels that play.
    world->noAI = (!(flags & (1u << 1)) || (flags & (kLevelIntro | kLevelMidtro | kLevelOutro))) ? 1 : 0;
    if (!world->noAI) {
        AlignCursor(world, 4);
        world->aiData = AILevelData_LoadForLevel(world->levelScene, level->folder ? level->folder : "", level->name,
                                                 "ai", world->container, nullptr);
        if (world->aiData)
            world->aiData->levelFlag = (level->flags2 & (1u << 1)) ? 1 : 0;
        world->pathControl = AIPathControlSys_Create();
    }
    // The pickup radius: wider in a vehicle area.
    gPickupRadius = world->area && (world->area->flags & kAreaVehicle) ? 23.04f : 5.76f;
    gPickupRadiusDouble = 2.0f * gPickupRadius;
    if (Aborted())
        return abort();

    // The level's lights, when it has a scene.
    if (flags & kLevelScene)
        Level_LoadLights(world);

    // The text's portal doors and terrain and surface blocks.
    if (hasText) {
        PortalDoors_LoadFromText(world, text.get());
        Terrain_ReadLevelOverrides(world, text.get(), uint32_t(textLength));
    }
    if (Aborted())
        return abort();

    // The gizmo entries made again, then the flow graph from where the gizmo file came.
    if (world->gizmoSys)
        world->flow = LoadFlow(world, (world->loadFlags & (1u << 5)) ? world->commonPath : world->levelPath);
    // A shop level's counters.
    Shop_CreateForLevel(world, nullptr, 0);
    // The pickups the level text set riding objects and gizmos find them.
    Pickups_ResolveSpecialDoravavu(world);
    if (Aborted())
        return abort();

    // The special sounds.
    LoadSpecialSfx(world);
    if (Aborted())
        return abort();

    // The area's and the level's initialisation, on an empty seat table.
    Seats_Clear();
    CallArea(world, kCallbackInit);
    CallLevel(world, kCallbackInit);
    if (Aborted())
        return abort();

    // The level's minecarts and its kit, in the level buffer, once the level is set up.
    Minecart_CreateTable(world, gMinecartRiderType);
    Zorezir_LevelLoad(world);

    // The interactive displays, the complex gizmos, then the flow boxes'
    // action targets of the level's flow and its complex gizmos.
    InteractiveDisplays_LevelLoad(world);
    if (world->gizmoSys)
        BindComplexGizmos(world);
    Level_PrepareFlowActionTargets(world);
    // The cauldrons' level objects, once the level is set up.
    if (world->gizmoSys)
        GizmoMixerManager_CreateLevelObjects(GizmoMixer_Manager(world));

    // The progress records, restored from or stored into the progress store.
    AllocateProgress(world);

    // The builder's level start-up.
    if (builderLevel)
        Builder_FinishLevelLoad(world);
    // The special sounds bound to their objects.
    SpecialSfx_BindAndPrime(world);

    // The level is loaded.
    world->loaded = 1;
    gLastLoadedLevel = gRequestedLevel.load();
    gLoadingLevel = -1;
}

void Game_SetLoading(int32_t on)
{
    gGameLoading = on ? 1 : 0;
    if (!on) {
        gLoadAbort = 0;
        gEngineLoadAbort = 0;
        return;
    }
    gLoadAbort = 1;
    gEngineLoadAbort = 1;
    ThingEventData data;
    data.container = -1;
    DispatchFramework(kEventGameLoading, &data);
}

void Level_PostLevelStarted()
{
    WorldInfo* world = gLoadingWorld;
    if (!world)
        return;
    gActiveWorld = world;
    gCurrentWorld = world;
    // A world kept loaded while another level played had its named objects
    // released by that level's change.
    SpecialNames_ResolveReleased(world);
    GameSocks_Attach(world);
    SetsStarted(world);
    gCharacterLevel.physics = world->physicsScene;
    ThingLevelData data;
    LevelEvent(data, world->container);
    Level_StartSetUp(world);
    Customiser_Create(world);
    // The framework's lighting captures the level's lights from now on, and
    // the framework runs and shows the level container's things and scenes.
    Framework_SetLevelLightSet(&gKuboGameFramework, world->lightSet);
    LevelContainerManager_Activate(gLevelContainerManager, world->container);
    Framework_SetActiveLevelObject(gGameFramework, world->container);
    DispatchFramework(kEventLevelStarted, &data);
    DispatchContainer(world->container, kEventLevelStarted, &data);
    Cutscene_StartLevelOpening(world);
    Lighting_EnsureGlobalShadowLights();
    Particles_FlushAllEmitters();
    if (gGuideManager)
        gGuideManager->OnLevelStarted(world);
    Level_OnStarted(world);
}

void Level_UpdateSceneSlotFlows(int32_t slot)
{
    WorldInfo* world = gCurrentWorld;
    if (!world || !world->loaded || slot < 0 || world->sceneSlots[0] != slot)
        return;
    if (world->flow)
        GIZFLOW_Update(world->flow);
    if (world->gizmoSys)
        ComplexGizmos_UpdateFlows(world->gizmoSys);
}

void Level_StartSetUp(WorldInfo* world)
{
    LevelScriptProcessors_ClearRunning();
    gPlayFrame.levelPlayTime = 0.0f;
    GameTimer_Set(&gGameTimers.play, 0.0f);
    gLevelSelection.titleTimer = kLevelTitleSeconds;
    if (world->container) {
        LevelContainer::SetThingsBit1(world->container, 1);
        LevelContainer::SetThingsBit2(world->container, 1);
    }
    // The level's characters live in the game's shared game object system.
    if (!world->characterPool)
        world->characterPool = gGameObjectSystem;
    gCharacterLevel.pool = world->characterPool;
    gCharacterLevel.levelWord80 = world->level ? world->level->flags : 0u;
    // The characters' distance fade (their blob shadows) is the level's.
    gCharacterLevel.fadeNear = world->level ? world->level->blobShadowFade[0] : 0;
    gCharacterLevel.fadeFar = world->level ? world->level->blobShadowFade[1] : 0;
    // The samples the level's gizmos, special objects, bolts and cutscenes play.
    LevelSfx_Preload(world);
    // The framework's level draw draws the world's level scene.
    Framework_SetLevelScene(RySceneRecordOf(world->levelScene));
    for (int32_t slot : world->sceneSlots)
        if (slot != -1)
            SetLevelSlotState(slot, 1u | 8u, true);
    // The collision queries ask the level's terrain and physics scene.
    Collision_SetWorld(world->terrainScene, world->physicsScene);
    RySetCollisionScene(world->physicsScene, -1, 3);
    // The names the game and the character files give bolt types resolve for this level.
    BoltTypes_LinkLevel(world);
    SpellBolts_LevelStart(world);
    // The players' start points (on the level's "start" path when no door
    // decides), then an empty character list.
    UseNamedStartPath(world);
    Players_PlaceAtLevelStart(world, nullptr, nullptr, nullptr, nullptr, 0);
    CharacterPool_Clear(world->characterPool);
    if (world->characterPool)
        gCharacterInstances = world->characterPool->instances;
    // The last level's characters held the pad slots: the players made for
    // this one take them again, the first on port 0's pad.
    GamePads_Reset();
    InteractiveDisplays_LevelStart(world);
    if (world->gizmoSys)
        GizmoSys_LevelStarted(world->gizmoSys, 1);
    Characters_LevelStart();
    if (world->gizmoSys)
        Level_SetupGizmoTypes(world);
    WorldInfo_ResetSetActivity(world, 1);
    // The level's own surface and layer rules, over the defaults.
    Terrain_RestoreForWorld(world);
    CallArea(world, kCallbackStart);
    CallLevel(world, kCallbackStart);
    int32_t menu = -1, item = -1;
    Level_StartMenuHook(world, &menu, &item);
    if (gPendingStartMenu != -1) {
        menu = gPendingStartMenu;
        item = gPendingStartItem;
        gPendingStartMenu = gPendingStartItem = -1;
    }
    Menu_ResetStack();
    PushStartMenu(menu, item);
    CharacterLights_Reset();
    CharacterLighting_ClearSwitches();
    world->started = 1;
}

void Level_PostFinished(WorldInfo* world)
{
    ThingLevelData data;
    LevelEvent(data, world ? world->container : nullptr);
    data.words[0] = world ? world->progressWord : 0;
    DispatchFramework(kEventInGameFrame, &data);
}

void Level_PostLevelEnding()
{
    WorldInfo* world = gActiveWorld;
    if (!world || !world->started)
        return;
    // The state at departure goes into the level's and the area's blocks while the objects still hold it.
    SaveProgress(world);
    if (world->setList)
        LevelSets_OnLevelEnding(world->setList);
    if (world->gizmoSys)
        GizmoSys_LevelEnded(world->gizmoSys, 0);
    for (int32_t slot : world->sceneSlots)
        if (slot != -1)
            SetLevelSlotState(slot, 1u | 8u, false);
    Framework_ClearLevelLightSet(&gKuboGameFramework, world->lightSet);
    ThingLevelData data;
    LevelEvent(data, world->container);
    DispatchFramework(kEventLevelEnding, &data);
    LevelContainerManager_Retire(gLevelContainerManager, world->container);
    Framework_ClearActiveLevelObject(gGameFramework, world->container);
    if (world->container) {
        LevelContainer::SetThingsBit1(world->container, 0);
        LevelContainer::SetThingsBit2(world->container, 0);
    }
    if (!(world->level && (world->level->flags2 & kLevel2KeepProgress)))
        LevelProgress_Reset(world, 0);
    if (gGuideManager)
        gGuideManager->OnLevelEnding(world);
    Customiser_Destroy(world);
    Level_OnEnding(nullptr, world);
    gCharacterLevel = CharacterLevel{};
}

namespace {
bool DrawsLevelScene(const WorldInfo* world)
{
    return world->levelScene && Framework_GetLevelScene() == RySceneRecordOf(world->levelScene);
}
// The main thread's frame walks the process and render lists, draws the level
// scene and lights with the level's light set without a lock: it lets go of
// the world's before they are freed.
void LeaveMainThreadFrame(void* arg)
{
    WorldInfo* world = static_cast<WorldInfo*>(arg);
    if (DrawsLevelScene(world))
        Framework_SetLevelScene(nullptr);
    Framework_ClearLevelLightSet(&gKuboGameFramework, world->lightSet);
    // A level unloaded without its ending: the frame walks the active
    // containers; the others still hear the unload's events.
    if (gLevelContainerManager && gLevelContainerManager->IsActive(world->container))
        LevelContainerManager_Deactivate(gLevelContainerManager, world->container);
    if (world->container)
        for (BaseThing* thing = world->container->things.First(); thing; thing = CSListHeader<BaseThing>::Next(thing))
            LevelContainerManager_RemoveThing(gLevelContainerManager, thing);
}
} // namespace

void WorldInfo_LeaveFrame(WorldInfo* world)
{
    // Handed over before the listener section is held: the main thread may
    // wait for that section inside its frame. The frame it has already handed
    // to the render thread is drawn before the scenes' materials go.
    if (world && world->inUse && RyBgProcIsThread() &&
        (DrawsLevelScene(world) || world->lightSet ||
         (gLevelContainerManager && gLevelContainerManager->IsActive(world->container)) ||
         LevelContainerManager_Schedules(gLevelContainerManager, world->container))) {
        Framework_RunOnMainThread(LeaveMainThreadFrame, world);
        RyWaitRenderHandle();
    }
}

void WorldInfo_Unload(WorldInfo* world)
{
    WorldInfo_LeaveFrame(world);
    KDBMac::ScopedGameFrameworkListenerCS lock;
    if (!world || !world->inUse)
        return;
    // No trigger plays during the unload: its bindings go first, so the gizmos
    // and specials going after them are not looked for among them one by one.
    SpecialSfx_FreeBindings(world);
    // The carts' animation states leave their definitions while those stand.
    Minecart_ReleaseTable(world->cartTable);
    // The level draw lets go of the scene before it goes.
    if (world->levelScene && Framework_GetLevelScene() == RySceneRecordOf(world->levelScene))
        Framework_SetLevelScene(nullptr);
    // Nor may the lighting capture a light set the unload frees.
    Framework_ClearLevelLightSet(&gKuboGameFramework, world->lightSet);
    world->lightSet = nullptr;
    world->lightChannels = nullptr; // they lived in the level's memory
    // The builder lets go of the level's pieces while their sets still stand.
    Builder_LevelUnload(world);
    // The level's item types lived in its buffer and its sets.
    ItemTypes_RemoveLevel(world);
    // Thrown items are the level's gizmos: no flight may run on one once they go.
    ThrownItems_EndFlights();
    Shop_Destroy(world);
    Pickups_ForgetSpecialDoravavu(world);
    ReleaseSets(world);
    if (world->container) {
        ThingEventData data;
        data.container = -1;
        data.levelContainer = world->container;
        DispatchFramework(kEventContainerUnloading, &data);
        DispatchContainer(world->container, kEventContainerUnloading, &data);
    }
    if (world->loadedVfxData) {
        VfxData_Shutdown();
        world->loadedVfxData = 0;
    }
    LevelProgress_Free(world);
    KineScene* const physics = world->physicsScene;
    if (physics && RyGetCollisionScene() == physics)
        RySetCollisionScene(nullptr, -1, 3);
    InteractiveDisplays_LevelUnload(world);
    AIPathControlSys_Delete(world->pathControl);
    world->pathControl = nullptr;
    CharSlots_Destroy(world->charSlots);
    world->charSlots = nullptr;
    CharSlots_FreeGroups(world->charSlotGroups);
    world->charSlotGroups = nullptr;
    if (world->aiData) {
        AIGame_ForgetLevelData(world->aiData);
        AILevelData_Free(world->aiData);
        world->aiData = nullptr;
    }
    delete world->flow;
    world->flow = nullptr;
    // The flock extras' scenes go with the level.
    Flock_ReleaseExtras(world->flocks);
    world->flocks = nullptr;
    world->antinodes = nullptr; // went with the level buffer
    world->cartTable = nullptr;
    Zorezir_LevelUnload(world);
    if (world->gizmoSys) {
        GizmoSys_LevelEnded(world->gizmoSys, 0);
        GizmoSys_Destroy(world->gizmoSys);
        world->gizmoSys = nullptr;
    }
    // The gizmos let go of the sets they embed first; the system deletes the rest.
    delete world->animSys;
    world->animSys = nullptr;
    // The gizmos have let go of their instances; the specials go before their objects.
    if (world->specialSystem) {
        SpecialSystem_DeleteAll(world->specialSystem);
        delete world->specialSystem;
        world->specialSystem = nullptr;
    }
    CallArea(world, kCallbackUnload);
    CallLevel(world, kCallbackUnload);
    Level_OnUnloadHook();
    Level_ReleaseEffects(world);
    if (world->levelAnimation != -1)
        LevelAnimFile_Free(world->levelAnimation);
    world->levelAnimation = -1;
    if (world->cutscenes || world->commonObjects)
        ReleaseCutscenes(world);
    if (ZoneVisibilityTable && ZoneVisibilityTable == world->zoneVisibility) {
        ZoneVisibilityTable = nullptr;
        ZoneVisibilityCount = 0;
    }
    world->zoneVisibility = nullptr;
    world->zoneVisibilityCount = 0;
    // A builder level's terrain leaves the physics scene before its region goes.
    if (world->builderTerrain)
        BuilderTerrain_Shutdown(world->builderTerrain);
    // The characters' bodies leave the physics scene before it goes with the container.
    if (physics) {
        Characters_LeavePhysicsScene(world->characterPool ? world->characterPool : gCharacterLevel.pool, physics);
        if (gCharacterLevel.physics == physics)
            gCharacterLevel.physics = nullptr;
    }
    for (int32_t& slot : world->sceneSlots) {
        if (slot != -1)
            SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
        slot = -1;
    }
    if (world->container) {
        // Off the manager's lists first: a started level unloaded without its
        // ending is still on the active list.
        LevelContainerManager_Detach(gLevelContainerManager, world->container);
        // Its things leave the framework's schedule and go with it, so no
        // frame runs a thing whose container is gone.
        LevelContainerManager_Destroy(gLevelContainerManager, &world->container);
        world->container = nullptr;
        world->frameworkObjects = nullptr;
    }
    // The scenes live in the world's buffer, which the next level reuses: their
    // textures, shaders and draw registration go now, once each.
    RyGScene* const scenes[] = {world->levelScene, world->screenScene, world->cameraScene, world->commonScene,
                                world->commonTextureScene};
    for (size_t i = 0; i < std::size(scenes); ++i)
        if (scenes[i] && std::find(scenes, scenes + i, scenes[i]) == scenes + i)
            RySceneDestroy(scenes[i]);
    world->levelScene = world->screenScene = world->cameraScene = nullptr;
    world->commonScene = world->commonTextureScene = world->terrainScene = nullptr;
    ReleaseSpecialSfx(world);
    world->inUse = 0;
    if (physics && Collision_GetWorld() == physics)
        Collision_SetWorld(nullptr, nullptr);
    world->physicsScene = nullptr;
    // The sock table lies in the buffer the next level reuses.
    GameSocks_Detach(world);
    if (gActiveWorld == world && gCurrentWorld == world)
        gCurrentWorld = nullptr;
}

void WorldInfo_UnloadAll(int32_t force)
{
    const LevelRecord* current = gActiveWorld ? gActiveWorld->level : nullptr;
    const bool builder = current && (current->flags2 & kLevel2BuiltByBuilder);
    if (!force && !builder && gCurrentAreaIndex == gPreviousAreaIndex && gCurrentAreaIndex != -1 &&
        gLevelStreaming && !gForceReload)
        return;
    if (BackgroundBusy()) {
        Game_SetLoading(1);
        // The job may wait for the main thread to let go of what it unloads.
        while (BackgroundBusy()) {
            Framework_RunHandedOverSteps();
            if (gWorldLoad.sleepMs)
                gWorldLoad.sleepMs(10);
        }
    }
    if (WorldInfo_A())
        WorldInfo_Prepare(WorldInfo_A(), -1);
    if (WorldInfo_B())
        WorldInfo_Prepare(WorldInfo_B(), -1);
    gLastLoadedLevel = -1;
}

// Streaming.

int32_t Level_ChooseStreamLevel(WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    if (!level || (level->flags2 & kLevel2BuiltByBuilder))
        return -1;
    if (level->flags & kLevelStatus)
        return level->continueLevel;
    if (gForcedStreamLevel != -1)
        return gForcedStreamLevel;
    if (level->flags & (kLevelIntro | kLevelMidtro | kLevelOutro))
        return -1;
    float position[3], velocity[3], runSpeed = 1.0f;
    if (!FirstPlayer(position, velocity, &runSpeed))
        return -1;
    const float pos[4] = {position[0], position[1], position[2], 1.0f};
    const float speed = runSpeed != 0.0f ? runSpeed : 1.0f;
    float dir[4] = {velocity[0] / speed, 0.0f, velocity[2] / speed, 1.0f};
    const uint32_t tick = GameTick();
    const float frameTime = FrameTime();
    float facing[3] = {0.0f, 0.0f, 1.0f};
    DefaultFacing(facing);
    bool useFacing = false;
    if (dir[0] * dir[0] + dir[2] * dir[2] < 0.01f) {
        gDoorQueryTick = tick;
        useFacing = true;
    } else if (frameTime > 0.0f && float(tick - gDoorQueryTick) < 0.5f / frameTime) {
        useFacing = true;
    }
    if (useFacing) {
        dir[0] = facing[0];
        dir[1] = facing[1];
        dir[2] = facing[2];
    }
    float best = 1000000000.0f;
    int32_t out = -1;
    FindLevelAhead(world, pos, dir, &best, &out);
    return out;
}

namespace {
const AreaRecord* HomeArea(const WorldInfo* world, int32_t target)
{
    const LevelRecord* level = LevelAt(target);
    if (!level)
        return nullptr;
    const AreaRecord* home = level->areaIndex == 255 ? nullptr : AreaAt(int8_t(level->areaIndex));
    if (home != world->areaAtPreparation && world->area && Area_HasGuestLevel(level, world->area))
        home = world->areaAtPreparation;
    return home;
}
} // namespace

void Level_UpdateStreaming(WorldInfo* world)
{
    if (!world || gStreamingSuspended || !gLevelStreaming || gForceReload || !world->area ||
        (world->area->flags & (kAreaSingleBuffer | kAreaSuperCharBuffer)))
        return;
    if (Menu_GetCurrentId() != -1)
        return;
    if (gCurrentLevelIndex >= 0)
        return;
    if (world->level && (world->level->flags & kLevelHub) && gHubStreamingLock)
        return;
    gStreamTarget = -1;
    if (!gLevelChangePending)
        gStreamTarget = Level_ChooseStreamLevel(world);
    if (gStreamTarget < 0)
        return;
    const bool sameArea = HomeArea(world, gStreamTarget) == world->areaAtPreparation;
    const bool busy = BackgroundBusy();
    const WorldInfo* other = world == WorldInfo_A() ? WorldInfo_B() : WorldInfo_A();
    const bool otherHolds = other && other->loaded && other->levelIndex == gStreamTarget;
    const int32_t timer = LevelTimerWord();
    if (timer > 2 && gLoadingLevel == -1 && !busy && !otherHolds && sameArea) {
        const int32_t keptRequested = gRequestedLevel.load();
        const int32_t keptStatus = gLoadStatus.load();
        const uint8_t keptLoading = gGameLoading;
        const int32_t keptAbort = gLoadAbort.load();
        const int32_t keptEngineAbort = gEngineLoadAbort.load();
        gLoadingLevel = gStreamTarget;
        gRequestedLevel = gStreamTarget;
        Game_SetLoading(0);
        gLoadStatus = 0;
        if (!PostLoadJob()) {
            // No job will ever clear the loading level: put everything back so a later frame can try again.
            gLoadingLevel = -1;
            gRequestedLevel = keptRequested;
            gLoadStatus = keptStatus;
            gGameLoading = keptLoading;
            gLoadAbort = keptAbort;
            gEngineLoadAbort = keptEngineAbort;
            std::fprintf(stderr, "streaming: the load of level %d could not be posted\n", int(gStreamTarget));
        }
        return;
    }
    if (gLoadingLevel != -1 && busy && gStreamTarget != gLoadingLevel && sameArea && !gLoadAbort)
        Game_SetLoading(1);
}

namespace {
void OverlayPosition(float t, float* x, float* y)
{
    constexpr float kTwoPi = 6.28318530718f;
    *x = 0.035f * std::sin(kTwoPi * std::fmod(t, 0.479f) / 0.479f);
    *y = 0.035f * std::sin(kTwoPi * std::fmod(t, 0.43f) / 0.43f) - 0.745f;
}
} // namespace

void Level_DrawStreamCandidate(WorldInfo* world, float time)
{
    if (!gStreamOverlay || gCurrentLevelIndex >= 0 || !world || !world->level || !world->area)
        return;
    if ((world->level->flags2 & kLevel2BuiltByBuilder) || (world->area->flags & kAreaSingleBuffer) ||
        !Area_IsNormalCharacterBuffer(world->areaIndex))
        return;
    if ((world->level->flags & kLevelHub) && gHubStreamingLock)
        return;
    const LevelRecord* target = LevelAt(Level_ChooseStreamLevel(world));
    if (!target)
        return;
    char line[64];
    std::snprintf(line, sizeof line, "''%s''", target->name);
    float x, y;
    OverlayPosition(time, &x, &y);
    PrintOverlay(line, x, y, 255, 255, 255);
}

void Level_DrawLoadStatus(int32_t levelIndex, float time)
{
    const LevelRecord* level = LevelAt(levelIndex);
    if (!gStreamOverlay || !level || !BackgroundBusy())
        return;
    const bool aborting = gLoadAbort != 0;
    char line[64];
    std::snprintf(line, sizeof line, aborting ? "Aborting ''%s''" : "Loading ''%s''", level->name);
    float x, y;
    OverlayPosition(time, &x, &y);
    PrintOverlay(line, x, y, aborting ? 255 : 0, aborting ? 0 : 255, 0);
}
