/*
 * Keeps the array of pad slots, fills them from the engine's pad records, and sends rumble back to
 * the pads. A read first picks a mode from the world, the level and the player, then finds the
 * record of the device feeding the port, and copies sticks and buttons into the slot as far as the
 * mode allows. The slots live in memory handed in from outside, so GamePads_InitFrom must run
 * before reads bring anything and GamePads_Clear merely forgets them. Rumble goes out through the
 * replaceable gPadRumble.
 */
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"

#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/PermBuffer.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rycore/ryctrl.h"

#include <new>

GamePadState* gGamePads = nullptr;
std::array<uint32_t, kPadMaskWords> gPadMasks = kPadMasksAtStart;

bool GamePads_InitFrom(uint8_t** cursor, uint8_t* end)
{
    if (!cursor || !*cursor || !end)
        return false;
    void* slots = Game_BumpAlloc(cursor, &end, sizeof(GamePadState) * kGamePadSlots);
    if (!slots)
        return false;
    gGamePads = static_cast<GamePadState*>(slots);
    // The allocator hands back raw memory, so each slot is constructed in place to get its default
    // values.
    for (int32_t i = 0; i < kGamePadSlots; ++i)
        new (&gGamePads[i]) GamePadState{};
    gGamePads[0].engineRecord = &RyPadRecords[0];
    return true;
}

void GamePads_Init() { GamePads_InitFrom(PermBuffer_Cursor(), *PermBuffer_End()); }

GamePadState* GamePad_AllocSlot()
{
    // Without an array the loop does not start and the result is null, the same as when each slot
    // is taken.
    for (int32_t i = 0; gGamePads && i < kGamePadSlots; ++i) {
        if (!(gGamePads[i].flags & kPadSlotAllocated)) {
            gGamePads[i].flags |= kPadSlotAllocated;
            return &gGamePads[i];
        }
    }
    return nullptr;
}

void GamePad_HandOver(GamePadState* from, GamePadState* to)
{
    // Handing a slot to itself must stop here, or the clearing below would wipe the input it
    // should keep.
    if (!from || !to || from == to)
        return;
    *to = *from;
    // The old slot loses its buttons, stick and hand-over bit but keeps its engine record, so both
    // slots refer to the same pad afterwards.
    from->words[1] = from->requested = 0;
    from->stickMagnitude = from->dirX = from->dirZ = 0.0f;
    from->handOverFloat = 0.0f;
    from->flags &= ~kPadSlotHandOverBit;
}

uint32_t GamePad_StickMask(uint8_t x, uint8_t y)
{
    // The centre of 0 to 255 is 127.5, and a direction counts beyond 85 from it: 42 is left and 43
    // is not, 213 is right and 212 is not. A low y means up.
    const float vx = float(x) - 127.5f;
    const float vy = float(y) - 127.5f;
    uint32_t mask = 0;
    if (vx < -85.0f)
        mask |= kPadLeft;
    else if (vx > 85.0f)
        mask |= kPadRight;
    if (vy < -85.0f)
        mask |= kPadUp;
    else if (vy > 85.0f)
        mask |= kPadDown;
    return mask;
}

// Fresh bits are those not set last time, so the old mask must be used before it is overwritten.
// With left held before and left plus up now, fresh is up alone.
void GamePad_SetDirections(uint32_t mask, uint32_t* directions, uint32_t* fresh, uint32_t* previous)
{
    *directions = mask;
    *fresh = mask & ~*previous;
    *previous = mask;
}

int32_t GamePad_StickChanged(const GamePadState* slot)
{
    if (!slot)
        return 0;
    // A stick at rest counts as changed just once, on the step from moved to rest.
    if (slot->stickMagnitude == 0.0f)
        return slot->previousMagnitude != 0.0f ? 1 : 0;
    const int32_t d = Angle_Diff16(slot->previousAngle & 0xFFFFu, slot->stickAngle);
    // 8192 is an eighth of the 65536-unit turn, so a stick turned by more than 45 degrees either
    // way counts as changed.
    if (d > 8192 || d < -8192)
        return 1;
    return slot->previousMagnitude == 0.0f ? 1 : 0;
}

void PadTimers_Reset(PadTimers* timers)
{
    if (!timers)
        return;
    timers->timer1 = timers->timer2 = 0.0f;
    timers->frames = 0;
}

void PadTimers_Update(PadTimers* timers)
{
    if (!timers)
        return;
    // The timer stops once it is no longer positive and may end a little below zero: 0.01 less a
    // frame of 0.016 leaves -0.006. Test it with > 0, not against 0.
    if (timers->timer1 > 0.0f)
        timers->timer1 -= Game_FrameTime;
    if (timers->timer2 > 0.0f)
        timers->timer2 -= Game_FrameTime;
    if (timers->frames)
        --timers->frames;
}

void GamePads_Clear() { gGamePads = nullptr; }

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameHooks.h"

GamePadGlobals gGamePadGlobals;

namespace {
constexpr uint32_t kLevelReadFully = 0x400;

// Picks how much of a pad is taken: 1 nothing, 2 everything, 3 just the masked presses for a
// character the player does not control. The full-read tests come before the player tests, so on
// the titles level a port without a player is still read.
int32_t ReadMode(int32_t port)
{
    const WorldInfo* world = gCurrentWorld;
    if (GameHook_IsSpecialLevelA(world))
        return 1;
    const LevelRecord* level = world ? world->level : nullptr;
    if (gGamePadGlobals.fullReadOnce || !level || level == gTitlesLevel || level == gGamePadGlobals.fullReadLevel ||
        (level->flags & kLevelReadFully))
        return 2;
    if (port >= gPlayerCount || port >= kMaxPlayers || !PlayerSlots[port])
        return 1;
    return Character_IsPlayerControlled(PlayerSlots[port]) ? 2 : 3;
}
} // namespace

RyPadRecord* GamePad_EngineRecord(int32_t port)
{
    if (!gGamePads || port < 0 || port >= kGamePadSlots)
        return nullptr;
    RyPadRecord* record = gGamePads[port].engineRecord;
    // A port's own record stands for the port: the engine keeps one record per
    // device, so it is the record of the device that feeds the port now (a
    // keyboard's, say), not the first device's of that number.
    if (port < RY_PAD_PORT_COUNT && record == &RyPadRecords[port]) {
        const int32_t device = RyPadGetSlot(uint32_t(port), 1);
        // With no usable device on the port, the slot's own record is returned below.
        if (device >= 0 && device < RY_PAD_SLOTS)
            return &RyPadRecords[device];
    }
    return record;
}

RyPadRecord* GamePad_SlotRecord(const GamePadState* slot)
{
    if (!slot)
        return nullptr;
    // A slot inside the array is looked up by its index, so it gets the device now feeding its
    // port; a slot stored elsewhere has just its own record.
    if (gGamePads && slot >= gGamePads && slot < gGamePads + kGamePadSlots)
        return GamePad_EngineRecord(int32_t(slot - gGamePads));
    return slot->engineRecord;
}

bool GamePads_PlayerReads(const RyPadRecord* record)
{
    if (!record)
        return false;
    // Compares resolved records, so a player on a keyboard matches the keyboard's record and not
    // the port's.
    for (const CharacterInstance* c : PlayerSlots)
        if (c && Character_IsPlayerControlled(c) && GamePad_SlotRecord(c->typeBlock.control) == record)
            return true;
    return false;
}

namespace {
// Each slot's engine pad: the left stick of the record it read this frame.
EnginePadSticks gSlotSticks[kGamePadSlots];
} // namespace

int32_t GamePad_Read(int32_t port)
{
    if (!gGamePads || port < 0 || port >= kGamePadSlots)
        return 0;
    const int32_t mode = ReadMode(port);
    GamePadState& s = gGamePads[port];
    // Cleared before any return, so a lost pad or a mode without input leaves no buttons from the
    // last frame behind.
    s.words[1] = s.requested = 0;
    s.leftDirections = s.leftNew = s.rightDirections = s.rightNew = 0;
    RyPadRecord* pad = GamePad_EngineRecord(port);
    const bool present = RyPadRefresh(pad, 0) != 0;
    // The control code steers by the engine pad's left stick: without a
    // present pad there is none, so a released or lost pad stands still.
    s.enginePad = nullptr;
    // A missing pad gives 0 unless the mode was 1, so callers can tell a lost pad from one that
    // was not to be read.
    if (!present)
        return mode == 1 ? 1 : 0;
    if (mode == 1)
        return 1;
    if (mode == 3) {
        // Held buttons and directions stay zero in this mode; only fresh presses allowed by the
        // mask get through.
        s.requested = pad->pressed & gPadMasks[1];
        return 3;
    }
    GamePad_SetDirections(GamePad_StickMask(pad->sticks[0], pad->sticks[1]), &s.leftDirections, &s.leftNew,
                          &s.leftPrevious);
    GamePad_SetDirections(GamePad_StickMask(pad->sticks[2], pad->sticks[3]), &s.rightDirections, &s.rightNew,
                          &s.rightPrevious);
    // Stays set when the pad later disappears, which is how DropOutStep knows there was a pad to
    // lose.
    s.active = 1;
    // The stick is copied to storage of its own, so enginePad stays valid after this call and
    // keeps its values until the port's next full read.
    gSlotSticks[port] = {pad->sticks[0], pad->sticks[1]};
    s.enginePad = &gSlotSticks[port];
    s.words[1] = pad->buttons;
    s.requested = pad->pressed;
    gGamePadGlobals.lastActive = pad;
    return 2;
}

void GamePads_Reset()
{
    if (!gGamePads)
        return;
    for (int32_t port = 0; port < RY_PAD_PORT_COUNT && port < kGamePadSlots; ++port) {
        gGamePads[port].engineRecord = nullptr;
        // An inactive slot is skipped by GamePads_RefreshActivePlayers until a full read marks it
        // again.
        gGamePads[port].active = 0;
        gGamePads[port].flags &= ~kPadSlotAllocated;
    }
    // Has to follow the loop, which has just cleared slot 0 along with the others.
    gGamePads[0].engineRecord = &RyPadRecords[0];
}

void GamePads_ReadAll()
{
    for (int32_t port = 0; port < RY_PAD_PORT_COUNT; ++port)
        GamePad_Read(port);
    // Cleared after the last port, so the request for a full read holds for all ports of this
    // pass.
    gGamePadGlobals.fullReadOnce = 0;
}

// While a cutscene plays only the pads already in use are read again.
void GamePads_RefreshActivePlayers()
{
    if (!gGamePads)
        return;
    for (int32_t port = 0; port < RY_PAD_PORT_COUNT && port < kGamePadSlots; ++port)
        if (gGamePads[port].active)
            GamePad_Read(port);
}

#include "game/characters/CharacterInstance.h"

#include <algorithm>

namespace {
void EngineRumble(RyPadRecord*, float, int32_t, int32_t, float) {}
} // namespace
// Callers pass the pad, seconds, a level of 0 to 255, a pattern and the plain strength. The
// default does nothing, so rumble is silent until another function is put here.
PadRumbleEntry gPadRumble = EngineRumble;

void GamePad_RumbleFrames(RyPadRecord* pad, int32_t frames)
{
    if (pad)
        gPadRumble(pad, float(frames) / Game_FrameRate, 0, 0, 0.0f);
}

void GamePad_RumbleSeconds(RyPadRecord* pad, float seconds)
{
    if (pad)
        gPadRumble(pad, seconds, 0, 0, 0.0f);
}

void GamePad_RumbleStrength(RyPadRecord* pad, float strength)
{
    // The level is cut to a whole number and capped: 0.5 gives 127, and 1.2 gives 306, which
    // becomes 255.
    if (pad)
        gPadRumble(pad, 0.0f, std::min(int32_t(strength * 255.0f), 255), 0, strength);
}

void GamePad_RumbleAllPlayers(float strength, float seconds, int32_t frames)
{
    // The longer time wins: 30 frames at 60 a second are 0.5 seconds, which replaces 0.2 but not
    // 1.0.
    if (frames > 0)
        seconds = std::max(float(frames) / Game_FrameRate, seconds);
    const int32_t level = int32_t(strength * 255.0f);
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !Character_IsPlayerControlled(c))
            continue;
        const GamePadState* slot = c->typeBlock.control;
        if (slot && slot->engineRecord)
            gPadRumble(slot->engineRecord, seconds, level, 0, strength);
    }
}

PadStickHistory gPadStickHistory[2];

float GamePad_StickSpinRate(const CharacterInstance* character)
{
    if (!character)
        return 0.0f;
    int32_t player = -1;
    for (int32_t i = 0; i < 2; ++i)
        if (PlayerSlots[i] == character)
            player = i;
    const GamePadState* slot = character->typeBlock.control;
    if (player < 0 || !slot)
        return 0.0f;
    const PadStickHistory& h = gPadStickHistory[player];
    // The rate needs three moved samples in a row; one at rest has no useful angle.
    if (slot->stickMagnitude == 0.0f || h.lastMagnitude == 0.0f || h.previousMagnitude == 0.0f)
        return 0.0f;
    const int32_t d1 = Angle_Diff16(h.lastAngle, slot->stickAngle);
    const int32_t d2 = Angle_Diff16(h.previousAngle, h.lastAngle);
    // 27306 is about 150 degrees and 8192 is 45. A larger step could as well be a turn the other
    // way round, so it does not count.
    const int32_t limit = slot->stickMode == 1 ? 27306 : 8192;
    const bool forward = d1 > 0 && d2 > 0 && d1 < limit && d2 < limit;
    const bool backward = d1 < 0 && d2 < 0 && d1 > -limit && d2 > -limit;
    if (!forward && !backward)
        return 0.0f;
    // The factor is 1/65536, which makes the result turns per second, signed by direction: a step
    // of 4096 in 1/60 second is 0.0625 x 60 = 3.75.
    return float(d1) * 1.5258789e-5f / Game_FrameTime;
}

#include "game/app/PlayFrame.h"

#include <cmath>

namespace {
float RunClock() { return gPlayFrame.runClock; }

// The engine pad of a player-controlled character, else null.
RyPadRecord* PlayerPad(const CharacterInstance* c)
{
    if (!c || !Character_IsPlayerControlled(c) || !c->typeBlock.control)
        return nullptr;
    return c->typeBlock.control->engineRecord;
}

void Preset(const CharacterInstance* c, int32_t level, float strength, float seconds)
{
    RyPadRecord* pad = PlayerPad(c);
    if (!pad)
        return;
    // Strength and time go out as two calls: the first carries the level with no time, the second
    // the time with no level.
    gPadRumble(pad, 0.0f, level, 0, strength);
    GamePad_RumbleSeconds(pad, seconds);
}
} // namespace

float (*gPadPulseClock)() = RunClock;

void GamePad_RumblePulse(const CharacterInstance* character, float strength, float timeOffset)
{
    const float clock = gPadPulseClock ? gPadPulseClock() : 0.0f;
    // The pulse repeats every 1.25 seconds, one second of swell and a quarter of silence.
    // timeOffset shifts where in it a caller starts.
    const float phase = std::fmod(timeOffset + clock, 1.25f);
    // Phase 0 gives a sine of 1 and so no rumble, phase 0.5 gives 0 and full strength, and near 1
    // the sine is close to -1 and the rumble has faded again.
    float s = strength;
    if (phase < 1.0f)
        s *= 1.0f - std::fabs(Angle_Sin16(uint32_t(16384 + int32_t(phase * 32768.0f))));
    else
        s = 0.0f;
    const int32_t level = std::min(int32_t(s * 255.0f), 255);
    if (character) {
        if (RyPadRecord* pad = PlayerPad(character))
            gPadRumble(pad, 0.0f, level, 0, s);
        // A given character without a pad rumbles nobody; the loop below is for a null character,
        // which means all players.
        return;
    }
    for (CharacterInstance* c : PlayerSlots)
        if (RyPadRecord* pad = PlayerPad(c))
            gPadRumble(pad, 0.0f, level, 0, s);
}

void Character_RumbleTap(const CharacterInstance* c) { Preset(c, 25, 0.1f, 1.0f); }
void Character_RumblePattern(const CharacterInstance* c, float strength, int32_t pattern)
{
    if (RyPadRecord* pad = PlayerPad(c))
        gPadRumble(pad, 0.0f, std::min(int32_t(strength * 255.0f), 255), pattern, strength);
}
// One divided by the frame rate is one frame. The level matches the strength, 0.25 x 255 cut to
// 63.
void Character_RumbleHit(const CharacterInstance* c) { Preset(c, 63, 0.25f, 1.0f / Game_FrameRate); }
void Character_RumbleHeavy(const CharacterInstance* c) { Preset(c, 127, 0.5f, 2.0f / Game_FrameRate); }
void Character_RumbleMedium(const CharacterInstance* c) { Preset(c, 127, 0.5f, 1.0f / Game_FrameRate); }
