#include "game/app/PlayModes.h"
#include "game/extras/Extras.h"
#include "game/levels/LevelPlaySteps.h"
#include "game/gizmos/MixerPermLoad.h"
#include "game/app/PermData.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/FrontEndView.h"
#include "game/app/HookTables.h"
#include "game/actions/ActionServicesInstall.h"
#include "game/actions/CharControl.h"

#include "game/characters/Players.h"
#include "game/characters/PermanentCharacters.h"
#include "game/front-end/GameGui.h"
#include "game/front-end/LegalScreen.h"
#include "game/front-end/LevelExtraKeywords.h"
#include "game/levels/FightGroups.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelPaths.h"
#include "game/camera/CameraSteps.h"
#include "game/camera/CameraUtilities.h"
#include "game/progress/Completion.h"
#include "game/shop/SpellShop.h"
#include "game/characters/AbilityRules.h"
#include "game/levels/EffectSlots.h"
#include "game/app/GameConfig.h"
#include "game/app/GameFlow.h"
#include "game/app/GameIdentity.h"
#include "game/sound/GameMusic.h"
#include "game/app/GameModes.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameServices.h"
#include "game/app/KuboGame.h"
#include "game/front-end/LoadingCauldron.h"
#include "game/basics/PermBuffer.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/app/PermDataSteps.h"
#include "game/app/PermResources.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/effects/objects/ParticleMaterialSets.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryscopetree.h"

#include <cstdio>

uint8_t gPermBackgroundLoad = 1;
uint8_t gPermBackgroundVeto = 0;
uint8_t gEngineDiscLayout = 0;
uint8_t gEngineDemo = 0;
char gAreaListName[64] = {};
uint8_t gGameSplitScreenFlag = 0;
ResContext* gPermResContext = nullptr;
PermDataBlocks gPermBlocks;

int32_t PermData_ProjectPaths(int32_t gameId, const char* folder, char (*paths)[kPermProjectPathBytes])
{
    static const char* const kThisGame[] = {"_vehicles", "_creatures", "_faces", "_misc",
                                            "_small",    "_skirt",     "_generic", "_builder"};
    static const char* const kOther[] = {"_all"};
    const char* const* suffixes = gameId == 1 ? kThisGame : kOther;
    const int32_t count = gameId == 1 ? 8 : 1;
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int n = std::snprintf(paths[made], kPermProjectPathBytes, "%s%s%s.apj", folder ? folder : "", "dovan",
                                    suffixes[i]);
        if (n > 0 && n < kPermProjectPathBytes)
            ++made; // a folder too long for the path is skipped, not cut
    }
    return made;
}

namespace {

std::atomic<bool> gPermLoaded{false};

// The scope tree counts what each step took of the permanent buffer.
uint32_t gScopeCounter = 0;
uint32_t* ScopeCounter()
{
    uint8_t** cursor = PermBuffer_Cursor();
    const uint8_t* start = gGameFramework ? gGameFramework->frame.memoryStart : nullptr;
    gScopeCounter = *cursor && start ? static_cast<uint32_t>(*cursor - start) : 0;
    return &gScopeCounter;
}
void ScopeBegin(const char* label) { RyScopeBegin(&RyScopeTree, label, ScopeCounter()); }
void ScopeEnd() { RyScopeEnd(&RyScopeTree, ScopeCounter()); }

// A step of the load: labelled steps are bracketed by a scope of their name,
// unlabelled ones run bare (the name is only for the step observer).
struct PermStep {
    GameStep row;
    bool labelled = true;
    bool thisGameOnly = false; // only for game id 1
};
bool IsThisGame() { return GameId_Index == 1; }
void RunSteps(const PermStep* steps, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (steps[i].thisGameOnly && !IsThisGame())
            continue;
        if (steps[i].labelled)
            ScopeBegin(steps[i].row.name);
        GameSteps_Run(&steps[i].row, 1);
        if (steps[i].labelled)
            ScopeEnd();
    }
}
template <size_t N> void RunSteps(const PermStep (&steps)[N]) { RunSteps(steps, N); }
constexpr bool kBare = false;
constexpr bool kLabelled = true;
constexpr bool kThisGameOnly = true;

void LevelHackData()
{
    gPermBlocks.levelHackData = static_cast<uint8_t*>(Game_BumpAlloc(PermBuffer_Cursor(), PermBuffer_End(), 128));
}
void OldLevelHackData()
{
    gPermBlocks.oldLevelHackData = static_cast<uint8_t*>(Game_BumpAlloc(PermBuffer_Cursor(), PermBuffer_End(), 128));
    gPermBlocks.thirdHackPointer = nullptr;
}
// The run's fight groups and, in this game, its guide.
void FightGroups_InitPerm() { FightGroupManager_Create(); }
void Guide_InitPerm() { GuideManager_Create(); }

// The loading cauldron's two objects come from the builder's default scene.
void LoadBuilderSceneAndCauldron()
{
    Builder_LoadDefaultScene();
    Cauldron_FindSpecials(&gLoadingCauldron, gBuilderDefaultScene);
}

// The footprint ring takes its default kind from the things scene.
void FootPrints_InitPerm() { FootPrint_InitPerm(PermBuffer_Cursor(), *PermBuffer_End(), gThingsScene); }

void FillNoiseTable()
{
    for (uint8_t& b : gPermBlocks.noise)
        b = static_cast<uint8_t>(Game_Random() >> 8);
}
// The still renderer and the 2-D screen drawing keep the screen drawn while the
// load runs.
void InitStillRender()
{
    StillRender_Init(&gStillRenderer, PermBuffer_Cursor(), *PermBuffer_End());
    ScreenDraw_InitPerm();
}
void VersionLabel() { Version_Load("stuff\\version.txt"); }
void RopeMaterial() { Rope_InitMaterial("rope", PermBuffer_Cursor(), PermBuffer_End()); }
void GameConfigure() { GameConfig_Load("stuff\\game.txt", PermBuffer_Cursor(), PermBuffer_End(), 48); }
void CharacterDefaults()
{
    CharIcons_SetCategoryTable();
    Extras_LoadTableForGame(GameId_Index);
}
// The game's own level keywords are known before the levels file is read.
void ConfigureLevels()
{
    LevelExtraKeywords_Install();
    Levels_ConfigureList();
}
void LevelHandlers() { FrontEnd_SetUpLevels(gKuboGame ? gKuboGame->GetLevelHandlers() : nullptr); }
void AreaHandlers() { FrontEnd_SetUpAreas(gKuboGame ? gKuboGame->GetAreaHandlers() : nullptr); }
void MessagesAndPickups()
{
    MessageSystem_Create();
    Game_AlignCursor(PermBuffer_Cursor(), PermBuffer_End(), 16);
    if (IsThisGame())
        Pickups_SelectGameConfig();
}
void PickupsAndVehicles()
{
    if (GameId_Index < 1 || GameId_Index > 3)
        return;
    Pickups_SetConfig();
    Vehicles_CreateManagerPerm();
}
void BeginPart1() { RyLoadStageBegin(); }
void CreaturesAndSplitScreen()
{
    if (IsThisGame())
        Creatures_SetGameTable();
    else
        Creatures_SetDefaultList();
    gGameSplitScreenFlag = IsThisGame() && gPlayerCount > 5 ? 1 : 0;
}
void SplitScreenMode2()
{
    if (VirtualSplitScreen* state = Framework_GetSplitScreen())
        Framework_SetSplitScreenMode2(state);
}
void CharacterHooks()
{
    GameRules_ApplyCharacterDefaults();
    // Every type without a control or animation routine of its own walks,
    // idles and falls through the default ones.
    CharControl_InstallRoutines();
}
void ProjectArchive()
{
    if (gEngineDiscLayout)
        Framework_SetProjectArchive("chars\\ANIMPROJECTS.PAK");
}
void PermResourceContext()
{
    gPermResContext = ResContext_Create(gResourceLoader, "Perm resource context", nullptr, 0, 0);
}
void CharacterProjects()
{
    char paths[kPermProjectsMax][kPermProjectPathBytes];
    const int32_t count = PermData_ProjectPaths(GameId_Index, Paths_GetCharacterFolder(), paths);
    for (int32_t i = 0; i < count; ++i)
        Framework_LoadProjectInto(gPermResContext, paths[i]);
}
void FinishProjects() { Framework_FinishProjects(gPermResContext); }
void AbilityLookups()
{
    AbilityPrompts_ResetTables();
    if (IsThisGame())
        DoorAbilities_Lookup();
    else
        DefaultAbilities_Lookup();
}
void ParticleEffectTypes()
{
    EffectSlots_Load("stuff\\ParticleEffectTypes.txt", int16_t(GameId_Index));
    ActionEffectIds_Install();
}
// Before any level's paths are read: their kind names resolve through this table.
void RegisterPathKinds() { PathKinds_Register(kGamePathKinds); }
void LevelCompleteMusic()
{
    for (int32_t i = 0; gLevels && i < gLevelCount; ++i)
        if (gLevels[i].flags & 0x400)
            GameMusic_FindKinds("Level_Complete", gLevels[i].completeMusic);
}

// The game's font and text.
const PermStep gMainFirst[] = {
    {{"KuboGameText.LoadFont", KuboGameText_LoadFont}},
    {{"KuboGameText.Init", KuboGameText_Init}},
};
// The things scene, debris and particles, their materials and effect types, and the effect parts.
const PermStep gMainSecond[] = {
    {{"LoadThingsScene", Things_LoadScene}},
    {{"Debris", Particles_InitPerm}},
    {{"ParticleMaterialSets", ParticleMaterials_BuildPermSets}, kBare},
    {{"ParticleEffectTypes", ParticleEffectTypes}, kBare},
    {{"InitGameDebris", Debris_InitGame}},
    {{"InitParts", Parts_Init}},
};
// The first part proper: level data, gizmo types, the character, level, area, episode and
// cutscene lists, the game's hooks, then the materials and systems the levels rely on.
const PermStep gMainThird[] = {
    {{"LevelHackData", LevelHackData}},
    {{"OldLevelHackData", OldLevelHackData}},
    {{"TorpedoPackets_InitPerm", TorpedoPackets_InitPerm}},
    {{"LevelObjects_InitForGame", LevelObjects_InitForGame}},
    {{"saveicon_scene", SaveIcon_LoadScene}},
    {{"RegisterGizmoTypes_GAME", Gizmos_RegisterGameTypes}},
    {{"RegisterStatusScreen_Game", StatusScreen_Register}},
    {{"Flocks_SetDefinitionTable", Flocks_SetDefinitionTable}, kBare},
    {{"PathKinds_Register", RegisterPathKinds}, kBare},
    {{"InitGameHintSys", Hints_InitGame}},
    {{"ConfigureCharacterList", CharacterList_Configure}},
    {{"CharScenes_Init", CharScenes_Init}},
    {{"IconScenes_Init", IconScenes_Init}},
    {{"DoraVavu_Init", DoraVavu_Init}},
    {{"CharBits_Init", CharBits_Init}},
    {{"CharacterDefaults", CharacterDefaults}, kBare},
    {{"Levels_ConfigureList", ConfigureLevels}},
    {{"LevelHandlers", LevelHandlers}, kBare},
    {{"Areas_ConfigureList", Areas_ConfigureList}},
    {{"AreaHandlers", AreaHandlers}, kBare},
    {{"Areas_SetFirstLevelName", Areas_SetFirstLevelName}, kBare},
    {{"Episodes_ConfigureList", Episodes_ConfigureList}},
    {{"Game_InstallHooks", Game_InstallHooks}, kBare},
    {{"CutScenes_ConfigureList", CutScenes_ConfigureList}},
    {{"CutScenePlayer_Configure", CutScenePlayer_Configure}},
    {{"APICharacterSysInit", CharacterSys_InitPerm}},
    {{"CharPivot_Init", CharPivot_Init}},
    {{"MessagesAndPickups", MessagesAndPickups}, kBare},
    {{"PickupsAndVehicles", PickupsAndVehicles}, kBare},
    {{"Version_Load", VersionLabel}, kBare},
    {{"LoadPermData_Part1", BeginPart1}, kBare},
    {{"rtlInitDynamic", DynamicLights_Init}},
    {{"GameMessages_InitPerm", GameMessages_InitPerm}},
    {{"SkyEffects_InitAdditiveMaterial", SkyEffects_InitAdditiveMaterial}, kBare},
    {{"InitStreaks", Streaks_Init}},
    {{"InitRopeMtl", RopeMaterial}},
    {{"InitRipples", Ripples_Init}},
    {{"InitGrappleMtls", Grapple_InitMaterials}},
    {{"CharShadows_InitMaterial", CharShadows_InitMaterial}},
    {{"NoiseTable", FillNoiseTable}, kBare},
    {{"AnimatedTextures", TexAnims_LoadPerm}, kBare},
    {{"DefinedLocators_Init", DefinedLocators_Init}},
    {{"LoadDefaultBuilderScene", LoadBuilderSceneAndCauldron}},
    {{"FootPrintManager::InitializePerm", FootPrints_InitPerm}},
    {{"FightGroupManager::InitializePerm", FightGroups_InitPerm}},
    {{"GuideManager", Guide_InitPerm}, kBare, kThisGameOnly},
    {{"AIScriptLoadAll", AIScript_LoadAll}},
    {{"BoltSys_Init", BoltSys_Init}},
    {{"SecurityDoorSys_Init", SecurityDoorSys_Init}},
    {{"CreaturesAndSplitScreen", CreaturesAndSplitScreen}, kBare},
    {{"SplitScreenMode2", SplitScreenMode2}, kBare},
    {{"GizBlowup_InitLOS", GizBlowup_InitLOS}},
};
// After the second part: the game's configuration, the mixer's font and potions, the spell
// shop, the surfaces' originals, the game object's hook and the controls overlay.
const PermStep gMainLast[] = {
    {{"Game_Configure", GameConfigure}},
    {{"GizmoInterfaceMixer::InitFont3D", Mixer_InitFont3D}, kLabelled, kThisGameOnly},
    {{"GizmoInterfaceMixer::InitPotionTable", Mixer_InitPotionTable}, kLabelled, kThisGameOnly},
    {{"SpellShop_Load", SpellShop_LoadPerm}, kBare, kThisGameOnly},
    // Every table the completion counts over is loaded: its maximum and item total.
    {{"Completion_ComputeMaxima", Completion_ComputeMaxima}, kBare},
    {{"Surfaces_SaveOriginals", Surfaces_SaveOriginals}},
    {{"Game_RunGameObjectHook", Game_RunGameObjectHook}, kBare},
    {{"ControlsOverlay_Configure", ControlsOverlay_Configure}, kBare},
};
// The second part: the displays, icons and doors, the animation indexes and character
// configuration, the character projects, then the permanent characters and collections.
const PermStep gPart2First[] = {
    {{"theInteractiveDisplayManager.InitializePerm", InteractiveDisplays_InitPerm}},
    {{"IconTemplate_LoadMask", IconTemplate_LoadMask}, kBare},
    {{"theDoorSystem.InitializePerm", DoorSystem_InitPerm}, kLabelled, kThisGameOnly},
    {{"AnimIndexes_Configure", AnimIndexes_Configure}},
    {{"CharConfig_ConfigureAll", CharConfig_ConfigureAll}},
    {{"CharacterHooks", CharacterHooks}, kBare},
    {{"CharSys_RegisterGameClasses", CharSys_RegisterGameClasses}, kBare},
    {{"ProjectArchive", ProjectArchive}, kBare},
    {{"ExtraModelList_CreateMaster", ExtraModelList_CreateMaster}},
    {{"PermResourceContext", PermResourceContext}, kBare},
    {{"CharacterProjects", CharacterProjects}, kBare},
    {{"FinishProjects", FinishProjects}, kBare},
    {{"Perm:LoadCharacters", Characters_LoadPerm}},
    {{"Collection_Create***", Collections_Create}},
};
// The areas' and levels' players and residents, read while the levels pak is borrowed.
const PermStep gPart2Lists[] = {
    {{"Areas_ConfigurePlayersAndResidents", Areas_ConfigurePlayersAndResidents}},
    {{"Levels_ConfigurePlayersAndResidents", Levels_ConfigurePlayersAndResidents}},
};
// Special moves, ability lookups and each level's completion music.
const PermStep gPart2Last[] = {
    {{"SpecialMoves_Configure", SpecialMoves_Configure}},
    {{"AbilityLookups", AbilityLookups}, kBare},
    {{"LevelCompleteMusic", LevelCompleteMusic}, kBare},
};

// The pak borrows the top of the permanent buffer; null when it is absent or
// does not fit above the cursor.
RYPAKFILE* BorrowLevelsPak(uint8_t** savedEnd)
{
    *savedEnd = nullptr;
    if (!gEngineDiscLayout)
        return nullptr;
    const int64_t size = RyFilePathSize("levels\\LEVELSTXT.pak");
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t** end = PermBuffer_End();
    if (size <= 0 || !*cursor || !*end)
        return nullptr;
    const uintptr_t room = reinterpret_cast<uintptr_t>(*end) - reinterpret_cast<uintptr_t>(*cursor);
    if (static_cast<uint64_t>(size) + 32 > room)
        return nullptr;
    *savedEnd = *end;
    uint8_t* at = *end - (size + 16);
    at += (16 - reinterpret_cast<uintptr_t>(at) % 16) % 16;
    *end = at;
    uint8_t* load = at;
    RYPAKFILE* pak = RyPakLoadStatic("levels\\LEVELSTXT.pak", &load, *savedEnd, 16, nullptr, 0);
    if (!pak) {
        *end = *savedEnd;
        *savedEnd = nullptr;
    }
    return pak;
}

} // namespace

bool PermData_IsLoaded() { return gPermLoaded.load(std::memory_order_acquire); }
void PermData_SetLoaded(bool loaded) { gPermLoaded.store(loaded, std::memory_order_release); }

void LoadPermData()
{
    if (gKuboGame)
        gKuboGame->InstallGameConfig();
    ScreenDraw_InitMaterial();
    if (!GameObject_IsSetUp()) {
        ScopeBegin("GameObject_SysInit");
        GameObject_SysInit();
        ScopeEnd();
    }
    PermData_SetLoaded(false);
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = nullptr;
    KuboGameThing* thing = KuboGameThing_Instance();

    if (gPermBackgroundLoad && !gPermBackgroundVeto) {
        Camera_SetDefaultPerm();
        FrontEnd_ApplyDisplayByte();
        QuickFont_SetCoordinateMode3();
        ScopeBegin("InitStillRender");
        InitStillRender();
        ScopeEnd();
        // The main thread takes nothing from the buffer until the flag is set.
        PermBuffer_SetLoaderOwns(true);
        RyBgProcPost(LoadPermData_Job, nullptr, nullptr, 0);
        Game_SetMode(thing, kModeLegal);
        RySoundRequestResidentSamples(gSoundSystem);
        return; // the world stays null: no level is loaded during the front end
    }
    if (gPermBackgroundLoad && gPermBackgroundVeto)
        gStillRenderFlag = 0;
    Game_SetMode(thing, kModeStartGame);
    gLegalScreenState = 5;
    InitStillRender();
    LoadPermData_Main(0);
    gCurrentWorld = savedWorld;
    RySoundRequestResidentSamples(gSoundSystem);
}

void LoadPermData_Job(RyBgProcMessage* message)
{
    (void)message;
    LoadPermData_Main(1);
}

void LoadPermData_Main(int32_t background)
{
    RyLoadStageBegin();
    ScopeBegin("PermBuff");
    GameOptions_SetLowBits();
    RunSteps(gMainFirst);
    Framework_SetButtonNameHook(ButtonName_MapAlias);
    Cutscene_RegisterHandlers();
    if (background) {
        if (KuboGameThing* thing = KuboGameThing_Instance())
            thing->legalPage.store(GameGui_LoadPageCollection("gui\\legal.gix"), std::memory_order_release);
    }
    RunSteps(gMainSecond);
    Effects_LoadGeneralPar();
    if (background && gStartupCutsceneFlag)
        gStartupCutscene.store(StartUpCutscene_Create("cut\\startcutscene.txt"), std::memory_order_release);
    RunSteps(gMainThird);
    RyLoadStageEnd(); // LoadPermData_Part1
    LoadPermData_Part2();
    RunSteps(gMainLast);

    uint8_t** cursor = PermBuffer_Cursor();
    Game_AlignCursor(cursor, PermBuffer_End(), 16);
    ScopeEnd();
    if (background)
        PermBuffer_SetLoaderOwns(false);
    // The start-up is over: a debug build names any table entry still empty.
    HookTables_LogNullEntries();
    PermData_SetLoaded(true);
    RyLoadStageEnd();
    RySetLoadingFinished(1);
}

void LoadPermData_Part2()
{
    RyLoadStageBegin();
    InteractiveDisplays_RegisterLevelSelectMap();
    RunSteps(gPart2First);
    uint8_t* savedEnd = nullptr;
    RYPAKFILE* pak = BorrowLevelsPak(&savedEnd);
    RunSteps(gPart2Lists);
    if (savedEnd) {
        RyPakRelease(&pak);
        *PermBuffer_End() = savedEnd;
    }
    RunSteps(gPart2Last);
    Levels_LinkEpisodes();
    RyLoadStageEnd();
}
