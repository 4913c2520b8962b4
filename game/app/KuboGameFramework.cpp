#include "game/basics/GameRandom.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/progress/BuilderSlotRecords.h"
#include "game/app/KuboGameFramework.h"
#include "game/controls/ControlDefaults.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/LegalScreen.h"
#include "game/front-end/SaveSkinScenes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "game/app/PlayFrame.h"
#include "game/aiscript/AIScriptSteps.h"
#include "game/camera/CameraSteps.h"
#include "game/hud/HudSteps.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/WorldLoad.h"
#include "game/progress/GameData.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameIdentity.h"
#include "game/app/GameModes.h"
#include "game/spells/MagicCharacter.h"
#include "game/app/EngineSteps.h"
#include "game/sound/GameSounds.h"
#include "game/app/KuboGameThingHooks.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PermData.h"
#include "game/app/NeighbourSteps.h"
#include "platform/shell/CMacGame.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysavecore.h"
#include "game/progress/SaveData.h"
#include "game/progress/ProgressCounters.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "ry2api/rycore/rystring.h"
#include "game/front-end/FrontEndEvents.h"
#include "gameapi/framework/GameFrameworkGameThing.h"

uint8_t gLanguagePageFlag = 1;

namespace {

// Zero-terminated by the engine's list end (23) as the framework reads them.
constexpr int32_t kLanguagesTerritory1[] = {2, 23, 3, 5, 6, 7, 4, 10, 23};
constexpr int32_t kLanguagesTerritory2[] = {3, 5, 6, 7, 4, 10, 23};
constexpr int32_t kLanguagesTerritory3[] = {2, 5, 7, 4, 6, 10, 17, 16, 15, 20, 23};
constexpr int32_t kLanguagesOther[] = {2, 5, 7, 4, 6, 10, 3, 23};

// The two product codes, by the region flag.
constexpr const char* kProductCodes[2] = {"KDB1-0001", "KDB1-0002"};

bool ValidPlayer(int32_t index) { return index >= 0 && index < kMaxPlayers; }

struct InitStep {
    const char* label; // profiled under this label, or null
    void (*run)(KuboGameFramework* framework);
};

void RegisterGameThing(KuboGameFramework* f)
{
    KuboGameThing* thing = KuboGameThing_Instance();
    if (!thing)
        return;
    CMListBase::PushBack(&f->listeners, static_cast<IFrameworkEventListener*>(thing));
}


// The one-time start-up's steps, in order.
const InitStep kInitSteps[] = {
    // Every run of the game draws the same numbers from the same start.
    {nullptr, [](KuboGameFramework*) { Game_ResetRandom(); }},
    {nullptr, RegisterGameThing},
    {nullptr,
     [](KuboGameFramework* f) {
         GameFrontend_Register(&f->frontEnd);
         FrontEnd_InstallSkinHooks();
     }},
    {nullptr,
     [](KuboGameFramework* f) {
         RyMemPushContext("Perm");
         gCurrentLevelIndex = -1;
         // Types stream into the game arena while it keeps room.
         CharTypes_FollowRegion(&f->frame.memoryStart, &f->frame.memoryCurrent, &f->frame.memoryEnd);
     }},
    {"WorldInfo_InitOnce", [](KuboGameFramework*) { WorldInfo_InitOnce(); }},
    {"GameCam_InitializePerm", [](KuboGameFramework*) { GameCam_InitializePerm(); }},
    {"InitOnceAllPlatformsAfterRyInitHardware", KuboGameFramework_PlatformStartUp},
    {nullptr, KuboGameFramework_StartSaves},
    {nullptr, KuboGameFramework_StartAlternateFrontEnd},
    // The framework's SetGameThing already scheduled the game thing (updates
    // 11 and 34, six render stages); a second registration would run the
    // mode machine twice a frame.
    {nullptr, [](KuboGameFramework* f) { GameFramework_SetGameThing(f, KuboGameThing_Instance()); }},
    {nullptr, [](KuboGameFramework*) { NetCameraManager_Create(); }},
    {nullptr, [](KuboGameFramework*) { GamePanel_Create(); }},
    {nullptr,
     [](KuboGameFramework*) {
         GameMenus_Register();
         StateRecordTable_Reset();
         AIGame_Register();
     }},
    {"GamePads_Init", [](KuboGameFramework*) { GamePads_Init(); }},
    {nullptr, [](KuboGameFramework* f) { GameSounds_LookUp(f->soundInterface); }},
    {nullptr, [](KuboGameFramework*) { LoadPermData(); }},
    {nullptr, [](KuboGameFramework*) { Hud_ClearPending(); }},
    {nullptr,
     [](KuboGameFramework* f) {
         if (!f->irradianceModifier)
             f->irradianceModifier = new KuboIrradianceModifier(2, 1);
     }},
};

} // namespace

void KuboGameFramework_PlatformStartUp(KuboGameFramework* f)
{
    const float rate = 60.0f;
    f->regionFlag = 0;
    f->productCode = kProductCodes[f->regionFlag];
    gGameFixedTimeStep = 1.0f / rate;
    GameData_Setup(f->regionFlag, PermBuffer_Cursor(), *PermBuffer_End());
    if (gAlternateFrontEnd) {
        f->sizeWords[0] = 1024;
        f->sizeWords[1] = 512;
    }
    Game_InitControlsAndOptions();
}

void KuboGameFramework_StartSaves(KuboGameFramework* f)
{
    // The save block is the core's first kind of file, the builder's level
    // blocks its second (one item per builder slot, each a whole block
    // buffer); the framework's save object starts the core and hears its
    // results.
    if (!f || !gSaveData.block.data || RySave.core)
        return;
    RySaveCore* core = RySaveCoreCreate();
    if (!core)
        return;
    RySave.core = core;
    const uint32_t size = static_cast<uint32_t>(gSaveData.block.size);
    const RySaveFileSet progress = {0, 1, "GameSave", 0, size, size, 1};
    const RySaveFileSet builderLevels = {1, kBuilderSlotRecords, "BuilderLevel", 0, kBuilderBlockBytes, kBuilderBlockBytes,
                                         1};
    RySaveCoreSetKinds(core, &progress, &builderLevels);
    f->save.Start(0, 0);
}

void KuboGameFramework_StartAlternateFrontEnd(KuboGameFramework* f)
{
    (void)f;
    if (!gAlternateFrontEnd)
        return;
    RyPadActivatePort(0);
    SystemMenuFlow_Open();
}

KuboGameFramework::KuboGameFramework()
{
    productCode = kProductCodes[0];
    menuFade = 1; // the system menus' pages fade in and out
    KuboGameThingHooks_Install();
}

KuboGameFramework::~KuboGameFramework()
{
    delete irradianceModifier;
    irradianceModifier = nullptr;
    // The streaming region followed this framework's arena words.
    CharTypes_FollowRegion(nullptr, nullptr, nullptr);
}

int32_t KuboGameFramework::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    GameFramework::HandleEvent(type, event);
    if (type == kEventSaveRequestStart) {
        // Before every request: a load then overwrites it, and one that fails leaves the block matching the game.
        Progress_StoreCounters();
        GameData_FillSaveProgress(event, Completion_Percent(gGameData.storyCounter, gGameStoryTotal));
        return 1;
    }
    if (type == kEventSaveResult) {
        const auto* finished = dynamic_cast<const FrameworkSaveFinishedData*>(event);
        if (finished && finished->operation == 2 && finished->fileSet == 0 && !FrameworkSaveCore_HasResults())
            Progress_TakeCounters();
        return 1;
    }
    if (type == kEventStartPressedRequest) {
        GamePads_JoinStep(event);
        return 1;
    }
    return 1;
}

int32_t KuboGameFramework::ParseCommandLine()
{
    GameFramework::ParseCommandLine();
    // The title is the product name the shell shows: the window carries it.
    if (CMacGame* shell = CMacGame::GetInstance())
        options.titleName = shell->GetStringProperty(FourCharCodeOf("pnam"));
    noSkipFrontEnd = FindArgument("noskipfrontend", 0) == 1 ? 1 : 0;
    gNoSkipFrontEnd = noSkipFrontEnd;
    pathMode = 2;
    GameId_Reset();
    for (int32_t i = 0; i < options.argc && options.argv; ++i) {
        const char* token = options.argv[i];
        if (!token)
            continue;
        if (RyStrStr(token, "PATH"))
            pathMode = 1;
        GameId_Select(token);
    }
    IKuboGame* game = GameId_CreateGame(&gameName);
    game->FillSettingsKeys(&settingsKeys);
    gameOptionByte |= 7;
    ActionTypes_Install(); // the character files name actions: the table comes first
    CharActions_InstallHooks();
    MagicCharacter_InstallHooks();
    CharacterSys_ConfigureForGame();

    MemoryBudgets a;
    MemoryBudgets b;
    game->GetMemoryBudgets(&a, &b);
    gameObjectFigures[0] = a.words[2];
    gameObjectFigures[1] = b.words[2];
    gameObjectFigures[2] = a.words[1];
    gameObjectFigures[3] = a.words[0] + a.words[3] + a.words[4];
    gGameFrameworkStartUpSwitches.gameArenaSize = gameObjectFigures[3] * kPermBufferFactor;
    // The characters and their models load through the framework's resource
    // loader, which the start-up creates only with a budget.
    gGameFrameworkStartUpSwitches.resourceLoaderBudget = options.resourceLoaderEntries;
    // Their definitions, animation sets and projects are the character system's files.
    gGameFrameworkStartUpSwitches.charSys = 1;
    // Its levels' editor data places AI objects (navigation graphs, creature
    // spawners, wander paths): their classes must be registered to be read.
    gGameFrameworkStartUpSwitches.aiClasses = 1;
    frontEndWord = 0;
    return 0;
}

void KuboGameFramework::InitOnce()
{
    ++initOnceRuns;
    for (const InitStep& step : kInitSteps)
        step.run(this);
}

void KuboGameFramework::SelectVariant()
{
    offeredLanguagesFlag = 1;
    gLanguagePageFlag = 1;
    switch (RyLangGetTerritory()) {
    case 1: offeredLanguages = kLanguagesTerritory1; break;
    case 2:
        offeredLanguages = kLanguagesTerritory2;
        gLanguagePageFlag = 0;
        break;
    case 3: offeredLanguages = kLanguagesTerritory3; break;
    default: offeredLanguages = kLanguagesOther; break;
    }
}

LevelContainer* KuboGameFramework::CreateSystemContainer() { return LevelContainer_Create("System", nullptr); }

LevelContainer* KuboGameFramework::CreateGlobalContainer() { return LevelContainer_Create("Global", this); }

void KuboGameFramework::UpdateSceneSlot(int32_t slot, float time)
{
    GameFramework::UpdateSceneSlot(slot, time);
    Level_UpdateSceneSlotFlows(slot);
}

void KuboGameFramework::DrawSceneSlot(int32_t slot, float time)
{
    GameFramework::DrawSceneSlot(slot, time);
    // Only the slot showing the loaded world's level scene draws the world: its sets' texture animations step
    // with the frame, the world's sets and the builder's.
    WorldInfo* world = gCurrentWorld;
    if (slot < 0 || slot >= kSceneSlotCount || !world || !world->loaded || !world->levelScene)
        return;
    if (reinterpret_cast<RyGScene*>(gLevelEditor.slots[slot].scene) != world->levelScene)
        return;
    LevelSets_UpdateTextureAnimations(gBuilderSetList, world, time);
}

uint8_t KuboGameFramework::CanPlayerJoinByte() { return static_cast<uint8_t>(CanPlayerJoin() & 0xFF); }

int32_t KuboGameFramework::QueryGameMode()
{
    const KuboGameThing* thing = KuboGameThing_Instance();
    return thing && thing->mode == kModePlay ? 1 : 0;
}

int32_t KuboGameFramework::QueryPlayerFlag(int32_t player)
{
    if (!ValidPlayer(player) || !PlayerSlots[player])
        return 0;
    return (PlayerSlots[player]->stateFlags & kCharacterPlayerControlled) ? 1 : 0;
}

int32_t KuboGameFramework::IsPlayerPresent(int32_t player) { return ValidPlayer(player) && PlayerSlots[player] ? 1 : 0; }

int32_t KuboGameFramework::CanPlayerJoin()
{
    if (gDropInBlocked)
        return 0;
    const bool titles = IsTitlesLevel() != 0;
    if (gCutscenePlaying && !titles)
        return 0;
    if (titles && !gCurrentWorld->joinedPlayer)
        return 0;
    if (gDropInForbiddenArea >= 0 && gCurrentAreaIndex == gDropInForbiddenArea)
        return 0;
    return GamePads_CanPlayerJoin(nullptr);
}

int32_t KuboGameFramework::IsTitlesLevel()
{
    return gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level->titlesLevel ? 1 : 0;
}

KuboGameFramework gKuboGameFramework;
