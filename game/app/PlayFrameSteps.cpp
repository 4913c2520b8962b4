// The play frame's and the level start's small steps: each runs the
// per-frame, reset or level-start routine of the gameplay module it stands
// for, in the place the world update, the level change or the level start
// gives it.

#include "game/app/PlayFrameSteps.h"

#include "game/characters/AttackOrder.h"
#include "game/characters/Players.h"
#include "game/hud/GameTimers.h"
#include "game/levels/FightGroups.h"
#include "game/front-end/LevelEnd.h"
#include "game/levels/GameWorld.h"
#include "game/actions/Phobias.h"
#include "game/spells/SpellSelect.h"
#include "game/extras/Extras.h"
#include "game/levels/LevelTable.h"
#include "game/sound/AudioOptions.h"
#include "game/combat/Blasts.h"
#include "game/combat/Detonators.h"
#include "game/app/EngineSteps.h"
#include "game/actions/Freezing.h"
#include "game/app/GameIdTables.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameMusic.h"
#include "game/sound/GameSfx.h"
#include "game/app/KuboGame.h"
#include "game/actions/Minecarts.h"
#include "game/app/PermResources.h"
#include "game/app/PlayModes.h"
#include "game/hud/Portraits.h"
#include "game/characters/PushSpheres.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "game/app/GameModes.h"
#include "game/progress/SaveData.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

namespace {

WorldInfo* World() { return gCurrentWorld; }

// The flow's save operation while it saves.
constexpr int32_t kSaveOperationSave = 3;

} // namespace

// World update, play branch.

// The push spheres start afresh each frame, before the characters move against them: the gizmo managers
// register the objects that move (a level's still specials push nobody).
void Characters_InteractionStep() { PushSpheres_Clear(); }

// The world's fight and spawn groups.
void GameLogic_Step() { FightGroupManager_Update(gFightGroupManager); }

void Utility_Step() { TargetMarkers_Update(); }
// The placed detonators' fuses, then the blasts they and every other attack left.
void Support_WorldStep()
{
    Detonators_Update(World());
    Blasts_Update();
}
// The fears the characters meet this frame, then the ice shells.
void Support_Step()
{
    Phobia_GatherSources();
    IceShells_Update(gFreezeServices.pool, Game_FrameTime);
}
void Rails_Step()
{
    if (WorldInfo* world = World())
        Minecart_UpdateAnims(world->cartTable);
}
// The frame phases and the game timers run in the text system's frame step,
// at the world update's start, before the characters read them; the four
// support steps name no other routine.
void Support_FourSteps() {}
void Support_TimeStep() { Portraits_Update(Game_FrameTime); }

// Level start and area preparation.

void GameLogic_Reset()
{
    GameTimers_Reset();
    FramePhases_Reset();
}
// A new area starts with no detonators and no blasts of the last one, the
// extras' mask worked out again and the spell wheels shut.
void GameLogic_AreaStep()
{
    Detonators_Clear();
    Blasts_Clear();
    Extras_RecomputeMask();
    SpellWheel_ResetDisplay();
}
void GameLogic_LevelStarts()
{
    AttackOrder_LevelStart();
    IceShells_Reset(gFreezeServices.pool);
    // The level's counters start again; the world takes the level's progress
    // record, its effect switches follow that record and the items it held go back.
    Scoring_ResetForLevel();
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    LevelProgress_Select(gCurrentWorld, level ? level->index : -1);
    Switches_Apply(gLevelEnd.worldProgress);
    LevelProgress_ReleaseHeld(gLevelEnd.worldProgress);
}

// Level change.

void LevelMusic_End() { GameMusic_Reset(); }

// Game-thing events and services.

void GameSound_Play(int32_t id) { GameSfx_Play(id, nullptr, 0); }

// The pause menu is the first of the menu id table's entries.
void Menu_PushPause() { Menu_Push(static_cast<uint32_t>(MenuIdTable[kMenuIdPauseEntry]), 0); }
// The pause's menu state goes back with the menu stack cleared.
void MenuState_Restore() { StateRecordTable_Reset(); }

// The engine's own parts of the frame: the pad update of
// GameFramework::RunFrame hands the engine every pad record, the sound
// streams refill on their own thread, and the paused frame reaches the scene
// slots and the particles through the framework's paused word. Running any
// of them here as well would run it twice.
void Engine_SetPlayerPads() {}
void Engine_StreamStep() {}
void Engine_PausedFlags() {}

// The save system asks what to store: the game's kind (file 0) takes the
// save data block, with the completion figure while the flow is saving.
void GameData_FillSaveProgress(FrameworkEventData* event, float percent)
{
    auto* request = dynamic_cast<FrameworkEventSaveLoadData*>(event);
    if (!request || request->file != 0 || !gSaveData.block.data)
        return;
    request->buffer = gSaveData.block.data;
    request->size = static_cast<int32_t>(gSaveData.block.size);
    const FrameworkAPIMenu::APIMenuFlow* flow = gGameFramework ? &gGameFramework->apiMenuFlow : gAPIMenuFlow;
    if (flow && flow->saveOperation == kSaveOperationSave)
        request->progress = percent;
}

// The autosave's request: a save of the running game.
int32_t FrameworkSave_RequestKind3() { return gFrameworkSave ? gFrameworkSave->RequestKind3(0) : 0; }

// Level start: the split-screen state takes the players present, in order.
void Game_SetupSplitScreen()
{
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    if (!split)
        return;
    VirtualSplitScreen_Reset(split);
    for (int32_t p = 0; p < gPlayerCount && p < kMaxPlayers; ++p)
        if (PlayerSlots[p])
            VirtualSplitScreen_AddPlayer(split, p, static_cast<uint8_t>(p), 1);
}

// The game object's own level start (its level data's set-up).
void Game_LevelStartHook()
{
    if (gKuboGame)
        gKuboGame->InitLevelData(World());
}

// The loaded level's music starts from its own lists with the stored options.
void GameSound_LevelStep()
{
    const WorldInfo* world = World();
    const AudioOptions* options =
        gSaveData.options ? reinterpret_cast<const AudioOptions*>(gSaveData.options + kAudioOptionsOffset) : nullptr;
    GameMusic_Start(world ? world->level : nullptr, 0, options);
}
