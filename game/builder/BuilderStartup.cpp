#include "game/builder/BuilderStartup.h"

#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderMarkers.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderSocketCameras.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderSteps.h"
#include "game/builder/BuilderTutorial.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/builder/BuilderUndo.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/PermBuffer.h"
#include "game/chartypes/CharList.h"
#include "game/progress/SaveData.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "ry2api/rycore/rysavecore.h"
#include "platform/foundation/system/CDebugLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int32_t kLoadWaitSteps = 50; // 5 s: the load's delivery never waits on this thread

void Sleep100() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

void Log(const char* text, const char* name)
{
    CDebugLog::GetInstance()->Log("Builder", kLogError, text, name ? name : "");
}

const char* LevelName(const WorldInfo* world) { return world && world->level ? world->level->name : ""; }

struct Tutorial {
    char digit;
    int32_t kind;
    const char* character;
};
constexpr Tutorial kTutorials[] = {
    {'2', 7, "KUBO_Props"}, {'3', 8, "UFO"}, {'4', 6, "KUBO_Creatures"}, {'5', 5, "KUBO_BasePlates"}};

void SetCharacters(BuilderLevelRecord* record, const char* name)
{
    if (!record)
        return;
    const int32_t index = CharList_FindByName(name);
    for (char* field : {record->player1Name, record->player2Name})
        std::snprintf(field, 32, "%s", name);
    record->player1Character = record->player2Character = static_cast<int16_t>(index);
}

// Carves a block below the arena's top, which moves down past it.
uint8_t* Carve(WorldInfo* world, uint32_t bytes)
{
    if (!bytes)
        return nullptr;
    uint8_t* top = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(world->bufferEnd - bytes) & ~uintptr_t(15));
    world->bufferEnd = top;
    return top;
}

} // namespace

BuilderStartServices gBuilderStartServices = {Sleep100};

void Builder_DefaultLevelName(char* name)
{
    const char* text = Builder_Text("BUILDER_MYLEVEL", nullptr);
    std::snprintf(name, 21, "%s", text && text[0] ? text : "MY LEVEL");
}

void Builder_InitLevelRecord(BuilderEditor*, WorldInfo* world, BuilderLevelRecord* records)
{
    if (!world || world->builderRecord)
        return;
    void* memory = Game_BumpAlloc(&world->bufferCursor, &world->bufferEnd, sizeof(BuilderLevelRecord));
    if (!memory)
        return;
    auto* record = new (memory) BuilderLevelRecord{};
    world->builderRecord = record;
    const int32_t slot = Builder_LevelSlotOf(world->level);
    if (records && slot >= 0 && slot < 26) {
        *record = records[slot];
        record->firstName[31] = record->levelName[20] = 0;
        record->player1Name[31] = record->player2Name[31] = 0;
    }
    if (record->state != 0)
        return;
    // A new level's players: the area's builder defaults, else the game's.
    if (!world->area || !(world->area->flags & kAreaStoredBuilderLevel))
        for (int32_t p = 0; p < 2; ++p) {
            const int16_t area = world->area ? world->area->builderDefaultPlayers[p] : int16_t(-1);
            const int16_t id = area != -1 ? area : gDefaultCharacters[p];
            const bool listed = gCharList && id >= 0 && id < gCharListCount;
            (p == 0 ? record->player1Character : record->player2Character) = listed ? id : int16_t(-1);
            std::snprintf(p == 0 ? record->player1Name : record->player2Name, 32, "%s",
                          listed ? gCharList[id].name : "");
        }
    record->levelOption = 0;
    if (!record->levelName[0])
        Builder_DefaultLevelName(record->levelName);
}

int32_t Builder_StartLevel(BuilderEditor* b, WorldInfo* world)
{
    if (!b || !world)
        return 0;
    BuilderLevelRecord* record = world->builderRecord;
    const BuilderLevelRecord kept = record ? *record : BuilderLevelRecord{};
    b->premadeLoaded = 0;
    for (BuilderObstacleGroup& group : b->obstacleGroups)
        group = BuilderObstacleGroup{};

    // The work buffers, carved below the top of the level's arena.
    const uint64_t free = world->bufferEnd > world->bufferCursor ? uint64_t(world->bufferEnd - world->bufferCursor) : 0;
    if (free < kBuilderMinimumFree) {
        Log("too little memory for the builder level %s", LevelName(world));
        gBuilderMode = 0;
        return 0;
    }
    uint32_t edit = 0;
    if (gBuilderMode != 0)
        edit = free >= kBuilderFullFree ? kBuilderEditBytes : uint32_t(free - kBuilderMinimumFree);
    b->editStart = Carve(world, edit);
    b->editEnd = b->editStart ? b->editStart + edit : nullptr;
    b->editWrite = b->editStart ? b->editStart + kBuilderBlockBytes : nullptr;
    b->blockBuffer = Carve(world, kBuilderBlockBytes);
    b->imageBuffer = Carve(world, kBuilderWorkBytes);
    b->undoCount = b->undoStep = 0;
    b->shownLength = -1;
    if (record)
        record->flags &= static_cast<uint8_t>(~kBuilderCustomWalls);
    std::memset(b->imageBuffer, 0, 8);

    // Save-slot levels: "BuilderMagic" and the slot's number.
    const char* name = LevelName(world);
    b->saveBlock = nullptr;
    b->saveSlot = -1;
    b->isPremadeLevel = 0;
    // A slot that holds a level which does not load or build is refused whole.
    bool slotRefused = false;
    // The front end keeps no sequence word that would hold the slot load back.
    if (std::strstr(name, "BuilderMagic")) {
        b->isPremadeLevel = 1;
        const bool digits = std::strlen(name) >= 14 && name[12] >= '0' && name[12] <= '9' && name[13] >= '0' &&
                            name[13] <= '9';
        b->saveSlot = digits ? (name[12] - '0') * 10 + (name[13] - '0') - 1 : -1;
        // Builder levels are the save system's second file set, one item per slot.
        if (b->saveSlot != -1 && Builder_SaveSystemReady() && RySaveIsFilePresent(RySave.core, 1, b->saveSlot)) {
            // The level's load holds the main thread, where the framework's
            // save pages would hand a load to the save core: the core is asked
            // directly, and its thread awaited.
            b->loadError = 0;
            b->saveBlock = b->blockBuffer;
            RySaveClearErrors();
            if (!FrameworkSaveCore_Queue(2, b->blockBuffer, 1, b->saveSlot))
                b->loadError = 1;
            int32_t steps = 0;
            const auto working = [] {
                return RySaveCoreBusy() || RySave.readIndex.load(std::memory_order_acquire) !=
                                               RySave.writeIndex.load(std::memory_order_acquire);
            };
            while (!b->loadError && working() && steps++ < kLoadWaitSteps)
                gBuilderStartServices.waitStep();
            if (!b->loadError && working()) {
                Log("the save slot of %s did not load in time", name);
                b->loadError = 1;
            }
            // A slot's item that does not read whole is the core's error.
            if (RySave.error.load() != 0) {
                b->loadError = 1;
                RySaveClearErrors();
            }
            if (!b->loadError && Builder_BuildLevelFromBlock(b, world, b->blockBuffer, b->imageBuffer))
                b->premadeLoaded = 1;
            slotRefused = !b->premadeLoaded;
        }
    }
    b->loadPending.store(0, std::memory_order_release);

    if (!b->premadeLoaded) {
        char path[256];
        std::snprintf(path, sizeof path, "%s.sav", world->levelPath);
        Builder_GetStoredLevelRecord(b, world, path);
        bool built = false;
        if (std::strstr(path, ".sav")) {
            b->loadError = 0;
            Builder_LoadLevelBlock(b, b->blockBuffer, path, -1);
            built = !b->loadError && Builder_BuildLevelFromBlock(b, world, b->blockBuffer, b->imageBuffer);
        }
        if (!built)
            Builder_CreateDefaultObjects(b, world);
        if ((record = world->builderRecord))
            Builder_DefaultLevelName(record->levelName);
    }
    if ((record = world->builderRecord)) {
        record->saveSlot = kept.saveSlot;
        if (world->area && (world->area->flags & kAreaStoredBuilderLevel)) {
            record->setTheme = kept.setTheme;
            record->sceneTheme = kept.sceneTheme;
        }
    }

    // The tutorial is chosen by the digit after "Tutorial".
    b->tutorialActive = 0;
    if (const char* t = std::strstr(name, "Tutorial")) {
        b->tutorialActive = 1;
        b->tutorialComplete = 0;
        b->tutorialStep = 0;
        b->tutorialStepTime = 0.0f;
        const char digit = std::strlen(name) > 15 ? name[15] : t[8];
        b->tutorialActive = 0;
        for (const Tutorial& k : kTutorials)
            if (digit == k.digit) {
                b->tutorialActive = 1;
                b->tutorialNumber = k.kind;
                SetCharacters(world->builderRecord, k.character);
                if (k.kind == 5)
                    std::fill(std::begin(gBuilderTutorialTallies.roadSlots), std::end(gBuilderTutorialTallies.roadSlots), 0);
            }
    }
    b->levelRunning = 1;
    // The builder's hint box says so; the slot's file stays as it was.
    if (slotRefused) {
        Log("the save slot of %s is damaged: a new level starts", name);
        b->hintMessage = Builder_Text("BUILDER_HINT_SLOTDAMAGED", kSlotDamagedText);
        b->hintTime = kSlotDamagedSeconds;
    }
    return 1;
}

void Builder_FinishLevelLoad(WorldInfo* world)
{
    BuilderEditor* b = theBuilderEditor;
    if (!b || !world)
        return;
    // A builder level reached to be built (the builder door's play word 0, in an area where the builder may be
    // used) starts in build mode: the players' builder characters are chosen and build mode requested before the
    // work buffers are reserved, so that the level's start puts the players into them.
    const bool toBuild = gBuilderMode == 0 && gBuilderPendingMode == 0 && gBuilderPlayMode == 0 && world->area &&
                         (world->area->flags & kAreaCanUseBuilder);
    if (toBuild) {
        Builder_Enter(b, world, nullptr, 1);
        if (gBuilderPendingMode == 1)
            gBuilderMode = 1;
    }
    Builder_StartLevel(b, world);
    Builder_SetSocketCameras(b, world);
    ConfigurePieces(b, world, gHeldLevelTextPak);
    Builder_PrepareItemTable(b, world);
    Builder_FindStudMarkers(gBuilderDefaultScene);
    Builder_SetUpWalls(b, world);
    Builder_SetUpLayers(b, world);
    if (world->builderTerrain)
        BuilderTerrain_UpdateAreaCentre(world->builderTerrain, world);
    Builder_LoadCharacterTable(b, world);
}
