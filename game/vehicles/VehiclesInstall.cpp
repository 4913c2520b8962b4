/*
 * Connects the vehicle code to the rest of the game: sound, particles, pads, character
 * definitions, level data and pickups. The functions hold no state of their own; they check their
 * input, then forward to the service or read globals such as the current world and the sound
 * system. When data is missing, the queries answer with a neutral value (false, 0, -1 or null) and
 * leave their output arguments unwritten. Effects and voices are passed around as plain numbers,
 * and scene objects as untyped pointers.
 */
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/specials/FloatingBricks.h"
#include "game/app/EngineSteps.h"
#include "game/extras/Extras.h"
#include "game/characters/Flattening.h"
#include "game/app/GameDrawing.h"
#include "game/hud/WorldText.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/LevelPaths.h"
#include "game/actions/FixedActionIds.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryspecial.h"

#include <algorithm>

namespace {

// This and the next two are positions in a definition's sound table, not sample numbers;
// Vehicles_SoundSetEntry translates them.
constexpr int32_t kSoundIdle = 8;  // "sfx_engine_idle"
constexpr int32_t kSoundRev = 6;   // "sfx_engine"
constexpr int32_t kSoundHorn = 21; // the vehicle's own horn
constexpr uint32_t kSilentWhenSlow = 1u << 5; // flag word D: "move_only" of "sfx_engine"
constexpr uint32_t kNeedsPaddling = 1u << 25; // flag word C

// Null when the character, its list entry or the entry's parameters are missing, so callers need a
// single check.
const CharacterParams* Params(const CharacterInstance* c)
{
    return c && c->entry ? c->entry->params : nullptr;
}

// The character's no-heart-loss bit (the scripts' "take no damage").
} // namespace

// A part was found in the manager's vehicle scene, so the handle is rebuilt from it.
void Vehicles_DrawPart(void* special, const float* matrix16)
{
    if (!gVehicleManager || !gVehicleManager->scene || !special)
        return;
    const RyHSpecial handle{static_cast<RyGScene*>(gVehicleManager->scene), static_cast<RySpecial*>(special)};
    RySpecialDraw(&handle, matrix16, nullptr);
}

void Vehicles_PlayVoice(int32_t sound, uint8_t engineId, const float* point, uint32_t* voice, float volume,
                        float pitch, uint32_t rumble)
{
    // A nonzero engineId means the sound is already a sample number; otherwise it is a game sound
    // id that must be looked up. A negative result plays nothing and leaves the caller's voice as
    // it was.
    const int32_t sample = engineId ? sound : GameSfx_GetSoundId(sound);
    if (sample >= 0)
        Sfx_Play(gSoundSystem, sample, point, voice, volume, pitch, -1, rumble, 8);
}

// The stop call gets the address of a local copy, so the caller's own handle keeps its value and
// has to be reset by the caller.
void Vehicles_StopVoice(uint32_t voice) { Sfx_VoiceStop(gSoundSystem, &voice); }

// A controller's sticks, centred on 128, as -1..1 with forward positive; a pad
// without one gives the sticks and the speed limit its AI control step set.
// The buttons as the pad layer keeps them.
bool Vehicles_ReadPad(const CharacterInstance* c, VehiclePad* out)
{
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    // One source is enough: a real controller, or a record marked valid. The controller wins when
    // both are present.
    if (!pad || (!pad->enginePad && !pad->valid))
        return false;
    if (pad->enginePad) {
        // 128 maps to 0 and 255 to 1; 0 would give about -1.008, which the clamp brings back to
        // -1.
        auto axis = [](uint8_t v) { return std::clamp((float(v) - 128.0f) / 127.0f, -1.0f, 1.0f); };
        out->stickX = axis(pad->enginePad->stickX);
        // Raw values below 128 mean forward, hence the sign change; the other branch takes its
        // values as they are.
        out->stickY = -axis(pad->enginePad->stickY);
    } else {
        out->stickX = pad->stickX;
        out->stickY = pad->stickY;
    }
    out->pressed = pad->requested;
    out->held = pad->words[1];
    out->aiSpeedLimit = pad->aiSpeedLimit;
    return true;
}

void Vehicles_EmitParticles(int32_t effect, const float* point, const float* vel, int32_t count, float dt)
{
    Particles_EmitVel(effect, point, vel, count, dt, nullptr, nullptr);
}

// The character's taken-over partner goes first, then its rider's.
void Vehicles_EjectRiders(CharacterInstance* c)
{
    if (!c)
        return;
    // Read before the first release, so the second step does not depend on what that release does
    // to the field.
    CharacterInstance* rider = c->controlling;
    if (TakeOver_Partner(c))
        TakeOver_Release(c, nullptr);
    // A character that controls itself was already dealt with above.
    if (rider && rider != c && TakeOver_Partner(rider))
        TakeOver_Release(rider, nullptr);
}

void Vehicles_Killed(CharacterInstance* c) { Character_Killed(c, 5, nullptr, 1, 1, 1.0f, 0); }

void Vehicles_StartTimedEffect(int32_t effect, const float* point) { TimedFx_Start(effect, point, 1); }

int32_t Vehicles_StartEmitter(uint32_t effect, const float* point, const float* dir, uint32_t flags)
{
    // Stays -1 if the start call writes no handle. Only the low 16 bits of the effect are its id,
    // and of the flags just bit 0 is used.
    int16_t handle = -1;
    Particles_StartEmitter(&handle, int32_t(effect & 0xFFFFu), point, dir, nullptr, (flags & 1u) ? 1 : 0);
    return handle;
}

void Vehicles_ReleaseEmitter(int32_t handle)
{
    // The release works on a local copy, so the caller must forget its own handle.
    int16_t h = int16_t(handle);
    Particles_ReleaseEmitter(&h);
}

void* Vehicles_FindSpecial(void* scene, const char* name)
{
    RyHSpecial handle{};
    if (!scene || !RySpecialFind(static_cast<RyGScene*>(scene), &handle, name))
        return nullptr;
    // The scene half of the handle is dropped. Vehicles_DrawPart pairs the pointer with the
    // manager's scene again, so a part to be drawn there has to be looked up in that same scene.
    return handle.special;
}

int16_t Vehicles_SoundSetEntry(const CharacterInstance* c, int32_t index)
{
    const CharacterParams* p = Params(c);
    // The table has 24 entries, and 0xFFFF marks an empty one. Both cases and a missing definition
    // give -1, which the play function treats as silence.
    if (!p || !p->sounds || index < 0 || index >= 24 || p->sounds[index] == 0xFFFF)
        return -1;
    return int16_t(p->sounds[index]);
}

bool Vehicles_DefinitionSounds(const CharacterInstance* c, int16_t* sounds3, bool* silentWhenSlow)
{
    const CharacterParams* p = Params(c);
    if (!p)
        return false;
    // Needs room for three entries, in the order idle, rev, horn. A single missing sound is -1 and
    // the function still returns true; false means there is no definition at all.
    sounds3[0] = Vehicles_SoundSetEntry(c, kSoundIdle);
    sounds3[1] = Vehicles_SoundSetEntry(c, kSoundRev);
    sounds3[2] = Vehicles_SoundSetEntry(c, kSoundHorn);
    *silentWhenSlow = (p->flagWords[kFlagWordD] & kSilentWhenSlow) != 0;
    return true;
}

uint32_t Vehicles_LevelFlags()
{
    // The index is checked against the table first; outside a level the answer is no flags.
    if (!gLevels || gCurrentLevelIndex < 0 || gCurrentLevelIndex >= gLevelCount)
        return 0u;
    return gLevels[gCurrentLevelIndex].flags;
}

bool Vehicles_InSpecialMove(const CharacterInstance* c)
{
    const int16_t a = c->typeBlock.action.id;
    // The check for a negative id keeps a character without an action from matching a fixed action
    // that is itself negative. The character must not be null here.
    return a >= 0 && (a == gFixedActions.specialMoveVictim || a == gFixedActions.specialMoveAttacker);
}

uint32_t Vehicles_DefinitionFlags(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    return p ? p->flagWords[kFlagWordD] : 0u;
}

bool Vehicles_DefinitionNotDrivable(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    // Without a definition the vehicle counts as drivable; the two queries below likewise answer
    // false.
    return p && p->notDrivable;
}

bool Vehicles_DefinitionNoEject(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    return p && p->noEject;
}

bool Vehicles_Paddles(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    return p && (p->flagWords[kFlagWordC] & kNeedsPaddling);
}

bool Vehicles_PlayerPosition(int32_t player, float* out)
{
    // The range is tested before the slot is read, so any player number may be passed. The output
    // needs room for three floats.
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    if (!c)
        return false;
    std::copy(c->position, c->position + 3, out);
    return true;
}

// The play area's boundary is the character's second path, the keep-out zone its first.
bool Vehicles_OutsideBoundary(CharacterInstance* c, float* a, float* b)
{
    RySceneSpline* keepOut = nullptr;
    RySceneSpline* boundary = nullptr;
    Character_GetPaths(gCurrentWorld, c, &keepOut, &boundary);
    // The last argument separates the two area queries: 0 here for the boundary, 1 in
    // Vehicles_InsideKeepOut.
    return c && Spline_NearestPoint(c->centre, boundary, a, b, 0);
}

// Entry n of the level's global specials, when its object is loaded.
bool Vehicles_GlobalSpecial(int32_t index, WorldTextObject* out)
{
    const WorldInfo* world = gCurrentWorld;
    // Has to come before the handle is read, since it is what vouches for the index and the loaded
    // object.
    if (!out || !Game_ThingLoaded(world, index))
        return false;
    const RyHSpecial& h = world->specialHandles[index].special;
    out->scene = h.scene;
    out->object = h.special;
    return true;
}

uint32_t Vehicles_PlaySound(int32_t sound, const float* point)
{
    // Stays 0 when the sound has no sample, so 0 tells the caller that nothing was started.
    uint32_t voice = 0;
    Vehicles_PlayVoice(sound, 0, point, &voice, 1.0f, 1.0f, 0);
    return voice;
}

void Vehicles_MarkEngineSound(int32_t sample)
{
    if (sample >= 0 && gSoundSystem)
        Sfx_MarkSamplesNeeded(gSoundSystem, &sample, 1);
}

void Vehicles_MoveEmitter(int32_t handle, const float* point, const float* dir)
{
    Particles_SetEmitterPos(handle, point[0], point[1], point[2]);
    // Without a direction only the position changes and the emitter keeps its velocity.
    if (ParticleEmitter* e = dir && handle >= 0 ? Particles_EmitterAt(handle) : nullptr)
        std::copy(dir, dir + 3, e->velocity);
}

bool Vehicles_InsideKeepOut(CharacterInstance* c)
{
    RySceneSpline* keepOut = nullptr;
    Character_GetPaths(gCurrentWorld, c, &keepOut, nullptr);
    return c && Spline_NearestPoint(c->centre, keepOut, nullptr, nullptr, 1);
}

// Pickups that rise from the point, credited to the attacker's player; the hook names each one's value.
void Vehicles_SpawnPickups(CharacterInstance* attacker, const float* at, const float* offset, float scale, float,
                           int32_t count, void (*hook)(float* value))
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    const float from[3] = {at[0] + offset[0], at[1] + offset[1], at[2] + offset[2]};
    for (int32_t i = 0; i < count; ++i) {
        // Without a hook the value stays 0, and nothing is spawned at all.
        float value = 0.0f;
        if (hook)
            hook(&value);
        // The fraction is cut off: 3.7 spawns a pickup worth 3, and 0.9 spawns none. Without an
        // attacker the player index is -1.
        if (value >= 1.0f)
            Pickups_SpawnValue(uint64_t(value), 0, 0, from, kUp, attacker ? attacker->playerIndex : -1, scale,
                               kPickupNoGround, nullptr, 0, 0);
    }
}
