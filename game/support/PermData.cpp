/*
 * Loads the data that stays resident, either on a posted background job or directly inside
 * LoadPermData. Tables of named steps run in a fixed order, each step inside a scope that samples
 * how far the permanent buffer's cursor has moved. Part 2 runs between the third and last main
 * tables and may lend the top of that buffer to a pak file while its own last table runs. The
 * loaded flag is cleared before the load starts and set after the last step, so a thread that
 * reads it as true also sees the finished data.
 */
#include "game/support/PermData.h"

#include "game/front-end/LegalScreen.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameConfig.h"
#include "game/support/GameFlow.h"
#include "game/support/GameModes.h"
#include "game/support/GameRandom.h"
#include "game/support/GameServices.h"
#include "game/support/KuboGame.h"
#include "game/support/PermBuffer.h"
#include "game/support/PermDataSteps.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryscopetree.h"

uint8_t gPermBackgroundLoad = 1;
uint8_t gPermBackgroundVeto = 0;
uint8_t gEngineDiscLayout = 0;
uint8_t gEngineDemo = 0;
char gAreaListName[64] = {};
uint8_t gEngineLoadingFinished = 0;
PermDataBlocks gPermBlocks;

namespace {

std::atomic<bool> gPermLoaded{false};

// The scope tree counts what each step took of the permanent buffer.
uint32_t gScopeCounter = 0;
// Recomputes the cursor's distance from the buffer start and returns the address of one shared
// variable, so a later call changes what an earlier pointer shows. With the start at 0x1000 and
// the cursor at 0x1400 it reads 1024; with no framework or no cursor it reads 0.
uint32_t* ScopeCounter()
{
    uint8_t** cursor = PermBuffer_Cursor();
    const uint8_t* start = gGameFramework ? gGameFramework->frame.memoryStart : nullptr;
    gScopeCounter = *cursor && start ? static_cast<uint32_t>(*cursor - start) : 0;
    return &gScopeCounter;
}
void ScopeBegin(const char* label) { RyScopeBegin(&RyScopeTree, label, ScopeCounter()); }
void ScopeEnd() { RyScopeEnd(&RyScopeTree, ScopeCounter()); }

// Runs rows, each bracketed by a scope named by its label.
void RunLabelled(GameStep* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        ScopeBegin(rows[i].name);
        // One row is passed at a time so that the scope covers exactly this step.
        GameSteps_Run(&rows[i], 1);
        ScopeEnd();
    }
}
// Takes the row count from the array type, so a table can gain or lose rows with no count to keep
// in step.
template <size_t N> void RunLabelled(GameStep (&rows)[N]) { RunLabelled(rows, N); }

void LevelHackData()
{
    gPermBlocks.levelHackData = static_cast<uint8_t*>(Game_BumpAlloc(PermBuffer_Cursor(), PermBuffer_End(), 128));
}
void OldLevelHackData()
{
    gPermBlocks.oldLevelHackData = static_cast<uint8_t*>(Game_BumpAlloc(PermBuffer_Cursor(), PermBuffer_End(), 128));
    gPermBlocks.thirdHackPointer = nullptr;
}
void FillNoiseTable()
{
    // Keeps bits 8 to 15 of each random number: 0x1234 gives 0x12.
    for (uint8_t& b : gPermBlocks.noise)
        b = static_cast<uint8_t>(Game_Random() >> 8);
}
// Runs after the installed game configuration is in place, so values in the text file win over it.
void GameConfigure() { GameConfig_Load("stuff\\game.txt", PermBuffer_Cursor(), PermBuffer_End(), 48); }

// Main 3-12, labelled.
GameStep gMainFirst[] = {
    {"KuboGameText.LoadFont", KuboGameText_LoadFont},
    {"KuboGameText.Init", KuboGameText_Init},
};
GameStep gMainSecond[] = {
    {"LoadThingsScene", Things_LoadScene},
    {"Debris", Particles_InitPerm},
    {"InitGameDebris", Debris_InitGame},
    {"InitParts", Parts_Init},
};
// 14-50, labelled.
GameStep gMainThird[] = {
    {"LevelHackData", LevelHackData},
    {"OldLevelHackData", OldLevelHackData},
    {"TorpedoPackets_InitPerm", TorpedoPackets_InitPerm},
    {"LevelObjects_InitForGame", LevelObjects_InitForGame},
    {"saveicon_scene", SaveIcon_LoadScene},
    {"RegisterGizmoTypes_GAME", Gizmos_RegisterGameTypes},
    {"RegisterStatusScreen_Game", StatusScreen_Register},
    {"InitGameHintSys", Hints_InitGame},
    {"ConfigureCharacterList", CharacterList_Configure},
    {"CharScenes_Init", CharScenes_Init},
    {"IconScenes_Init", IconScenes_Init},
    {"DoraVavu_Init", DoraVavu_Init},
    {"CharBits_Init", CharBits_Init},
    {"Levels_ConfigureList", Levels_ConfigureList},
    {"Areas_ConfigureList", Areas_ConfigureList},
    {"Episodes_ConfigureList", Episodes_ConfigureList},
    {"Game_InstallHooks", Game_InstallHooks},
    {"CutScenes_ConfigureList", CutScenes_ConfigureList},
    {"CutScenePlayer_Configure", CutScenePlayer_Configure},
    {"APICharacterSysInit", CharacterSys_InitPerm},
    {"CharPivot_Init", CharPivot_Init},
    {"Version_Load", Version_Load},
    {"rtlInitDynamic", DynamicLights_Init},
    {"GameMessages_InitPerm", GameMessages_InitPerm},
    {"InitStreaks", Streaks_Init},
    {"InitRopeMtl", Rope_InitPermMaterial},
    {"InitRipples", Ripples_Init},
    {"InitGrappleMtls", Grapple_InitMaterials},
    {"CharShadows_InitMaterial", CharShadows_InitMaterial},
    {"NoiseTable", FillNoiseTable},
    {"AnimatedTextures", TexAnims_LoadPerm},
    {"DefinedLocators_Init", DefinedLocators_Init},
    {"LoadDefaultBuilderScene", Builder_LoadDefaultScene},
    {"AIScriptLoadAll", AIScript_LoadAll},
    {"BoltSys_Init", BoltSys_Init},
    {"SecurityDoorSys_Init", SecurityDoorSys_Init},
    {"GizBlowup_InitLOS", GizBlowup_InitLOS},
};
// 52-56.
GameStep gMainLast[] = {
    {"Game_Configure", GameConfigure},
    {"GizmoInterfaceMixer::InitFont3D", Mixer_InitFont3D},
    {"Surfaces_SaveOriginals", Surfaces_SaveOriginals},
    {"Game_RunGameObjectHook", Game_RunGameObjectHook},
    {"ControlsOverlay_Configure", ControlsOverlay_Configure},
};
// Part 2, labelled.
GameStep gPart2First[] = {
    {"theInteractiveDisplayManager.InitializePerm", InteractiveDisplays_InitPerm},
    {"theDoorSystem.InitializePerm", DoorSystem_InitPerm},
    {"AnimIndexes_Configure", AnimIndexes_Configure},
    {"CharConfig_ConfigureAll", CharConfig_ConfigureAll},
    {"ExtraModelList_CreateMaster", ExtraModelList_CreateMaster},
    {"Perm:LoadCharacters", Characters_LoadPerm},
    {"Collection_Create***", Collections_Create},
};
// These rows run while the pak may hold the top of the buffer, so the buffer's end can be lower
// here than in the other tables.
GameStep gPart2Last[] = {
    {"Areas_ConfigurePlayersAndResidents", Areas_ConfigurePlayersAndResidents},
    {"Levels_ConfigurePlayersAndResidents", Levels_ConfigurePlayersAndResidents},
    {"SpecialMoves_Configure", SpecialMoves_Configure},
};

// The pak borrows the top of the permanent buffer; null when it is absent or
// does not fit above the cursor.
RYPAKFILE* BorrowLevelsPak(uint8_t** savedEnd)
{
    *savedEnd = nullptr;
    // Every early return leaves savedEnd null, which tells the caller that nothing was borrowed
    // and the end needs no restoring.
    if (!gEngineDiscLayout)
        return nullptr;
    const int64_t size = gGameServices.fileSize("levels\\LEVELSTXT.pak");
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t** end = PermBuffer_End();
    if (size <= 0 || !*cursor || !*end)
        return nullptr;
    const uintptr_t room = reinterpret_cast<uintptr_t>(*end) - reinterpret_cast<uintptr_t>(*cursor);
    // The 32 bytes cover the 16 taken off below and leave at least 16 between the cursor and the
    // pak. A pak of 1000 bytes needs 1032 free.
    if (static_cast<uint64_t>(size) + 32 > room)
        return nullptr;
    *savedEnd = *end;
    // Rounding up to 16 adds at most 15, so the 16 spare bytes keep the pak inside the old end.
    // With the end at 65536 and a size of 1000, the start is 64520, rounded to 64528, and the pak
    // stops at 65528.
    uint8_t* at = *end - (size + 16);
    at += (16 - reinterpret_cast<uintptr_t>(at) % 16) % 16;
    *end = at;
    // The loader gets the address of a copy, so the buffer's end stays on the pak's first byte
    // even if the loader moves its cursor.
    uint8_t* load = at;
    RYPAKFILE* pak = gGameServices.pakLoadStatic("levels\\LEVELSTXT.pak", &load, *savedEnd);
    // A failed load gives the space back at once and clears savedEnd, so the caller neither
    // releases a pak nor restores the end.
    if (!pak) {
        *end = *savedEnd;
        *savedEnd = nullptr;
    }
    return pak;
}

} // namespace

bool PermData_IsLoaded() { return gPermLoaded.load(std::memory_order_acquire); }
void PermData_SetLoaded(bool loaded) { gPermLoaded.store(loaded, std::memory_order_release); }

// On the background path this returns with the flag still to be set by the job and the current
// world null. On the direct path it returns with the load complete and the world restored.
void LoadPermData()
{
    if (gKuboGame)
        gKuboGame->InstallGameConfig();
    ScreenDraw_InitMaterial();
    // The check keeps a repeated load from setting the object system up twice.
    if (!GameObject_IsSetUp()) {
        ScopeBegin("GameObject_SysInit");
        GameObject_SysInit();
        ScopeEnd();
    }
    // Must come before the job is posted: cleared later, it could wipe out the true that a quick
    // job had already stored.
    PermData_SetLoaded(false);
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = nullptr;
    KuboGameThing* thing = KuboGameThing_Instance();

    if (gPermBackgroundLoad && !gPermBackgroundVeto) {
        Camera_SetDefaultPerm();
        FrontEnd_ApplyDisplayByte();
        QuickFont_SetCoordinateMode3();
        ScopeBegin("InitStillRender");
        StillRender_InitPerm();
        ScopeEnd();
        // The main thread takes nothing from the buffer until the flag is set.
        PermBuffer_SetLoaderOwns(true);
        // Ownership is handed over before this post. In the other order the job could finish and
        // give the buffer back first, and the late call would leave it marked as the loader's.
        gGameServices.bgProcPost(LoadPermData_Job);
        Game_SetMode(thing, kModeLegal);
        gGameServices.requestResidentSamples();
        return; // the world stays null: no level is loaded during the front end
    }
    // Only a vetoed background load clears this flag; with the background load switched off it
    // keeps its value.
    if (gPermBackgroundLoad && gPermBackgroundVeto)
        gStillRenderFlag = 0;
    Game_SetMode(thing, kModeStartGame);
    gLegalScreenState = 5;
    StillRender_InitPerm();
    LoadPermData_Main(0);
    // Restored only after the load, so the steps run with no current world on this path too.
    gCurrentWorld = savedWorld;
    gGameServices.requestResidentSamples();
}

void LoadPermData_Job(RyBgProcMessage* message)
{
    (void)message;
    LoadPermData_Main(1);
}

// A nonzero argument adds the legal page, the optional startup cutscene and the return of the
// buffer to the main thread; the step tables are the same either way.
void LoadPermData_Main(int32_t background)
{
    RyLoadStageBegin();
    ScopeBegin("PermBuff");
    GameOptions_SetLowBits();
    RunLabelled(gMainFirst);
    ButtonName_InstallHook();
    Cutscene_RegisterHandlers();
    if (background) {
        // Loaded straight after the font and text steps and published by an atomic store, so
        // another thread can pick the page up while the rest still loads.
        if (KuboGameThing* thing = KuboGameThing_Instance())
            thing->legalPage.store(gGameServices.guiLoadPageCollection("gui\\legal.gix"), std::memory_order_release);
    }
    RunLabelled(gMainSecond);
    Effects_LoadGeneralPar();
    if (background && gStartupCutsceneFlag)
        gStartupCutscene.store(gGameServices.createStartupCutscene("cut\\startcutscene.txt"), std::memory_order_release);
    RunLabelled(gMainThird);
    LoadPermData_Part2();
    RunLabelled(gMainLast);

    uint8_t** cursor = PermBuffer_Cursor();
    // Aligned while the loader still owns the buffer, so the next user starts on a 16-byte
    // boundary: 0x1009 becomes 0x1010.
    Game_AlignCursor(cursor, PermBuffer_End(), 16);
    ScopeEnd();
    if (background)
        PermBuffer_SetLoaderOwns(false);
    // Set after ownership is given back, so whoever sees true on the background path also finds
    // the buffer free to use.
    PermData_SetLoaded(true);
    RyLoadStageEnd();
    gEngineLoadingFinished = 1;
}

void LoadPermData_Part2()
{
    RyLoadStageBegin();
    InteractiveDisplays_RegisterLevelSelectMap();
    RunLabelled(gPart2First);
    uint8_t* savedEnd = nullptr;
    RYPAKFILE* pak = BorrowLevelsPak(&savedEnd);
    RunLabelled(gPart2Last);
    // Tests the saved end, not the pak, since it is set only when space was really borrowed. The
    // pak is released before its memory returns to the buffer.
    if (savedEnd) {
        gGameServices.pakRelease(&pak);
        *PermBuffer_End() = savedEnd;
    }
    Levels_LinkEpisodes();
    RyLoadStageEnd();
}
