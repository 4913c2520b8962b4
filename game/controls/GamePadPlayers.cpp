/*
 * Reads the players' pads and then works through what follows from them in a fixed order: a lost
 * pad drops its player, the controls overlay or the drop-in step may take the rest of the frame,
 * and after that idle times are counted and Start or a key becomes a pause or resume request. The
 * read results kept in gPadPlayers.reads steer the last part, so the reads have to come first.
 * Either early return leaves idle times and Start untouched for that frame.
 */
#include "game/controls/GamePadPlayers.h"

#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayFrame.h"
#include "game/sound/AudioOptions.h"
#include "game/app/GameHooks.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadJoin.h"
#include "game/app/PlayModes.h"
#include "game/app/NeighbourSteps.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryctrl.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

PadPlayerState gPadPlayers;

// The sign test has to come before the cast, which would turn -1 into a huge unsigned key number.
int32_t PadPlayers_KeyPressed(int32_t key) { return key >= 0 && RyKeyPressed(uint32_t(key)) ? 1 : 0; }
int32_t PadPlayers_KeyboardPort()
{
    if (RyPadIsKeyboard(RyPadGetSlot(1, 1)))
        return 1;
    return RyPadIsKeyboard(RyPadGetSlot(0, 1)) ? 0 : -1;
}

namespace {

constexpr uint32_t kStateDroppingOut = 0x40000;
constexpr uint32_t kLevelPlayable = 0x2;
// One of the bits 0x400, 0x80, 0x40 or 0x20 is enough to hold the idle time at zero.
constexpr uint32_t kLevelNoIdle = 0x4E0;
constexpr uint32_t kLevelNoBlock = 0x40000400;
constexpr uint32_t kPadStart = 0x800;

bool Paused() { return gGameFramework && gGameFramework->frame.paused != 0; }
bool MenuActive() { return gAPIMenuFlow && gAPIMenuFlow->IsMenuActive(); }
bool SpecialLevel(const LevelRecord* level)
{
    // The null test comes first so that no level does not match a titles or full-read pointer that
    // is itself null.
    return level && (level == gTitlesLevel || level == gGamePadGlobals.fullReadLevel);
}

bool PadGone(const CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    return !pad || !pad->engineRecord || !(pad->engineRecord->flags & RY_PAD_FLAG_ACTIVE);
}

// A player whose pad went away leaves, while paused or outside the areas.
void DropOutStep(const WorldInfo* world)
{
    CharacterInstance* a = PlayerSlots[0];
    CharacterInstance* b = PlayerSlots[1];
    // Both slots must be player-controlled and neither already leaving, so this step does not drop
    // the last player left.
    if (!a || !b || !Character_IsPlayerControlled(a) || !Character_IsPlayerControlled(b) ||
        (a->stateFlags & kStateDroppingOut) || (b->stateFlags & kStateDroppingOut))
        return;
    const int32_t area = Area_GetCurrentId();
    const bool hub = world && world->area && (world->area->flags & kAreaHub);
    if (!(Paused() || area == -1 || hub))
        return;
    for (int32_t i = 0; i < 2; ++i) {
        CharacterInstance* c = PlayerSlots[i];
        const GamePadState* pad = c->typeBlock.control;
        // The area >= 0 test matters because unused entries hold -1, the same value as being
        // outside the areas; without it the defaults would block each drop out there.
        const bool excluded = area >= 0 && (area == gPadPlayers.excludedAreas[0] || area == gPadPlayers.excludedAreas[1]);
        // A full read in GamePad_Read sets active, so a slot that has not had one is passed over
        // instead of being taken for a lost pad.
        if (!pad || !pad->active || excluded || !PadGone(c))
            continue;
        // The pause passes to the player who stays. If it still named the one leaving, the other's
        // Start could not resume.
        if (Paused())
            gPadPlayers.pausingPlayer = i == 0 ? 1 : 0;
        Player_DropOut(i, 0, 0, 0, 0);
        // Stops after one drop, so if both pads go away in the same frame the second player stays
        // in.
        return;
    }
}

bool Moving(const CharacterInstance* c)
{
    // No time has passed, so there is no speed to work out, and the division below would be by
    // zero.
    if (Game_FrameTime <= 0.0f)
        return false;
    float d[3];
    for (int32_t k = 0; k < 3; ++k)
        d[k] = c->position[k] - c->previousPosition[k];
    const float speed = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / Game_FrameTime;
    const float runSpeed = c->entry && c->entry->params ? c->entry->params->runSpeed : 0.0f;
    // The limit is a twentieth of the run speed: with a run speed of 2.0, anything above 0.1
    // counts as moving. Without character parameters the limit is 0 and the smallest step counts.
    return speed > 0.05f * runSpeed;
}

void IdleStep(int32_t i, const WorldInfo* world, int32_t read)
{
    if (!gPlayerTable.records || i >= gPlayerTable.count)
        return;
    float& idle = gPlayerTable.records[i].idleTime;
    const LevelRecord* level = world ? world->level : nullptr;
    // While paused the area does not matter; unpaused, the time grows only outside the areas.
    if (gCutscenes.current || gPlayState.playStateWord != 0 || SpecialLevel(level) ||
        (level && ((level->flags & kLevelNoIdle) || !(level->flags & kLevelPlayable))) ||
        (!Paused() && Area_GetCurrentId() != -1)) {
        idle = 0.0f;
        return;
    }
    const CharacterInstance* c = PlayerSlots[i];
    if (!c || !Character_IsPlayerControlled(c)) {
        // An empty or computer-driven slot has nobody to wait for, so its time grows whatever the
        // pad does.
        idle += Game_FrameTime;
        return;
    }
    const GamePadState* pad = c->typeBlock.control;
    if (read == 1 || (c->stateFlags >> 24) != 0 || c->idleTimer > 0.0f || c->idleDuration > 0.0f || Moving(c)) {
        idle = 0.0f;
        return;
    }
    // A missing pad (read 0) counts as still, and so does a pad with no button held and the stick
    // at rest.
    const bool still = !pad || (pad->words[1] == 0 && pad->leftDirections == 0 && pad->stickMagnitude == 0.0f);
    idle = read == 0 || still ? idle + Game_FrameTime : 0.0f;
}

int32_t PadSlotIndex(const CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    return pad && gGamePads && pad >= gGamePads && pad < gGamePads + kGamePadSlots ? int32_t(pad - gGamePads) : 0;
}

bool StartPressed(int32_t i, int32_t keyboardPort)
{
    const CharacterInstance* c = PlayerSlots[i];
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    // requested holds fresh presses, so a held Start does not ask again on the next frame.
    if (pad && (pad->requested & kPadStart))
        return true;
    // The area history's entry, not the level's area index: that is set all through play.
    if (Area_GetCurrentId() != -1)
        return false;
    const bool key = keyboardPort < 0 ? PadPlayers_KeyPressed(kKeyEscape) || PadPlayers_KeyPressed(kKeyBackspace) ||
                                            PadPlayers_KeyPressed(kKeyPause)
                                      : PadPlayers_KeyPressed(kKeyEscape) != 0;
    // The key belongs to no player and answers for each i; the caller's blocked flag keeps it from
    // pausing twice.
    if (key)
        gPadPlayers.pauseByKey = 1;
    return key;
}

} // namespace

void GamePads_UpdatePlayers(const WorldInfo* world)
{
    if (!world)
        world = gCurrentWorld;
    const int32_t players = gPlayerCount < kMaxPlayers ? gPlayerCount : kMaxPlayers;
    for (int32_t i = 0; i < players; ++i)
        gPadPlayers.reads[i] = GamePad_Read(i);
    DropOutStep(world);
    // While a joining pad is set up in the controls overlay, the overlay takes the pads.
    if (GamePads_ControllerMenuStep())
        return;

    if (Player_UpdateDropIn())
        return;
    const int32_t keyboardPort = PadPlayers_KeyboardPort();
    const LevelRecord* level = world ? world->level : nullptr;
    // Starts as the path control's veto and is raised again below once a pause is requested, which
    // shuts out the players after that one.
    bool blocked = level && (level->flags & 0x4) && !SpecialLevel(level) && !(level->flags & kLevelNoBlock) &&
                   AIPathControl_IsBlocking();
    for (int32_t i = 0; i < players; ++i) {
        const int32_t read = gPadPlayers.reads[i];
        IdleStep(i, world, read);
        CharacterInstance* c = PlayerSlots[i];
        // Read results 0 and 1 bring no buttons, so Start is not looked at, but the idle time
        // above has already been stepped.
        if (GameHook_IsSpecialLevelA(world) || read == 0 || read == 1 || blocked)
            continue;
        // -1 excludes nothing: a character without an action has the same id.
        const bool excluded = gPadPlayers.excludedAction >= 0 && c && c->typeBlock.action.id == gPadPlayers.excludedAction;
        if (c && (!Character_IsPlayerControlled(c) || excluded))
            continue;
        // StartPressed runs first, so a key press is noted in pauseByKey even when a later test,
        // an empty slot included, stops the request.
        if (!StartPressed(i, keyboardPort) || !c || !Level_IsNoChangePending() ||
            ScreenFade_CurrentLevelNonZero() || gPadPlayers.inputLock != 0 || gPlayFrame.runClock <= 0.0f ||
            level == gTitlesLevel)
            continue;
        const bool infoActive = gPlayerTable.records && i < gPlayerTable.count;
        if (!Paused() && !Builder_IsEditorActive(world) && !MenuActive() && Area_GetCurrentId() == -1 &&
            !gCutscenes.current && gPlayState.playStateWord == 0 && infoActive) {
            GameThing_RequestPause(KuboGameThing_Instance(), PadSlotIndex(c), 1);
            blocked = true;
        } else if ((Paused() || gGamePauseScreen) &&
                   (gPadPlayers.pausingPlayer == -1 || gPadPlayers.pausingPlayer == i) && !MenuActive()) {
            // A pausingPlayer of -1 lets either player resume; otherwise the one who paused has to
            // do it.
            GameThing_RequestResume(KuboGameThing_Instance(), 1, 1);
            Audio_ApplyStoredOptions();
        }
    }
}

void GamePads_UpdatePlayers() { GamePads_UpdatePlayers(nullptr); }
