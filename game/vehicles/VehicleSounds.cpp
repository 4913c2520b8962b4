/*
 * Turns a vehicle's state into voices once per frame: Vehicle_UpdateSounds runs the parts in
 * order, and each works out a sample, volume and pitch. Everything heard goes through Play, which
 * passes the address of a slot in the instance's voice table, and Stop ends and clears such a
 * slot. The engine fraction, the impact cooldown and the horn timers live in the instance and
 * carry over from frame to frame, so the update must run once per frame for their times to hold.
 */
#include "game/vehicles/VehicleSounds.h"

#include "game/characters/CharacterInstance.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleEmitters.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "physics/Entity.h"

#include <algorithm>
#include <cmath>

namespace {

// The pad bit that sounds the horn.
constexpr uint32_t kAttack = 0x80;

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// The translation row of the body's matrix. A vehicle without a controller or body sounds from the
// origin; that array is static, so the pointer stays valid after the return.
const float* Where(const VehicleInstance* vi)
{
    static const float kOrigin[3] = {};
    return vi->controller && vi->controller->body ? &vi->controller->body->matrix.row[3].x : kOrigin;
}

// A negative sound means "none" and is dropped here, so callers can pass a sound set entry without
// checking it.
void Play(VehicleInstance* vi, int32_t sound, int slot, float volume, float pitch = 1.0f, bool engineId = false,
          uint32_t rumble = 0)
{
    if (sound < 0)
        return;
    Vehicles_PlayVoice(sound, engineId ? 1 : 0, Where(vi), &vi->voices[slot], volume, pitch, rumble);
}

// A handle of 0 means no voice. Clearing it makes a second Stop on the same slot do nothing.
void Stop(VehicleInstance* vi, int slot)
{
    if (vi->voices[slot])
        Vehicles_StopVoice(vi->voices[slot]);
    vi->voices[slot] = 0;
}

int16_t SoundSet(const VehicleInstance* vi, int32_t index)
{
    return vi->character ? Vehicles_SoundSetEntry(vi->character, index) : int16_t(-1);
}

// The pad holds values only when this returns true, so callers must test the result before reading
// it.
bool ReadPad(const VehicleInstance* vi, VehiclePad& pad)
{
    return vi->character && Vehicles_ReadPad(vi->character, &pad);
}

} // namespace

void Vehicle_MarkCharacterSounds(VehicleInstance* vi)
{
    for (int32_t entry : {8, 7, 6, 21}) {
        const int16_t id = SoundSet(vi, entry);
        if (id >= 0)
            Vehicles_MarkEngineSound(id);
    }
    // The type's model keeps no sound record: no model sound to mark.
    const int16_t model = -1;
    if (model >= 0)
        Vehicles_MarkEngineSound(model);
}

// Two loops are blended by a smoothed speed fraction: the idle fades out while the rev fades in.
// Nothing is stopped here; a loop at or below volume 0.01 just gets no Play this frame.
void Vehicle_PlayEngineSound(VehicleInstance* vi)
{
    const uint32_t level = Vehicles_LevelFlags();
    int16_t sounds[3] = {-1, -1, -1};
    bool silentSlow = false;
    if ((level & 0x4E0u) || !vi->character || !Vehicles_DefinitionSounds(vi->character, sounds, &silentSlow))
        return;
    const float v = Vehicle_MotionMeasure(vi);
    const float top = vi->baseTopSpeed;
    // A top speed of 0 counts as full fraction, which also avoids the division.
    const float raw = top > 0.0f ? std::min(std::fabs(v) / top, 1.0f) : 1.0f;
    // Leaves before the smoothing, so the engine fraction keeps its last value while the vehicle
    // stands silent.
    if (silentSlow && std::fabs(v) < 0.1f)
        return;
    vi->engineFraction += (raw - vi->engineFraction) * gVehicleSmoothing[VS_0_1];
    const float f = vi->engineFraction;
    if (sounds[0] >= 0) {
        // The idle is gone at a fraction of 0.3. At 0.15, t is 0.5, which gives volume 0.25 and
        // pitch 1.0.
        const float t = Clamp01(f / 0.3f);
        const float volume = (0.5f - 0.5f * t) * vi->engineVolume;
        if (volume > 0.01f)
            Play(vi, sounds[0], VEHICLE_VOICE_IDLE, volume, 0.8f + 0.4f * t, true);
    }
    if (sounds[1] >= 0) {
        float volume, pitch;
        // Below 0.1 the rev fades in under the idle. Without an idle sound it holds 0.5, or a
        // standing vehicle would be silent.
        if (f < 0.1f) {
            pitch = 0.5f;
            volume = sounds[0] >= 0 ? 0.5f * Clamp01(f / 0.1f) : 0.5f;
        } else {
            // Starts at volume 0.5 and pitch 0.5, where the branch above ends, so there is no jump
            // at 0.1. At 0.55, u is 0.5: volume 0.75, pitch 0.875.
            const float u = Clamp01((f - 0.1f) / 0.9f);
            volume = 0.5f + 0.5f * u;
            pitch = 0.5f + 0.75f * u;
        }
        volume *= vi->engineVolume;
        if (vi->type == VEHICLE_BIKE && vi->bikeSpeed > 5.0f)
            pitch *= 1.25f;
        if (volume > 0.01f)
            Play(vi, sounds[1], VEHICLE_VOICE_REV, volume, pitch, true);
    }
}

void Vehicle_PlaySkidSound(VehicleInstance* vi)
{
    if (vi->type == VEHICLE_AIRCRAFT || (vi->secondFlags & 0x1u))
        return;
    // A new surface stops the old skid before its own starts.
    if (vi->previousSurfaceKind != vi->surfaceKind)
        Stop(vi, VEHICLE_VOICE_SKID);
    // The stronger of the two skid measures decides; they are not added.
    const float s = std::max(vi->skidAmount, vi->wheelSkid);
    if (s < 0.2f)
        return;
    const float volume = s * s;
    if (volume <= 0.001f)
        return;
    // At s = 0.8 the volume is 0.64 and the pitch 1.2, or 1.6 for a bike.
    const float pitch = 1.0f + 0.25f * s + (vi->type == VEHICLE_BIKE ? 0.4f : 0.0f);
    const uint32_t k = vi->surfaceKind;
    // The masks hold one bit per surface kind: 9, 10, 25, 26, 30 and 31 give 207; 4, 11, 27 and 28
    // give 206; the rest 205. The test k < 32 must come first, as a shift by 32 or more is
    // undefined.
    int32_t sound = 205;
    if (k < 32 && ((0xC6000600u >> k) & 1u))
        sound = 207;
    else if (k < 32 && ((0x18000810u >> k) & 1u))
        sound = 206;
    // Reached for s from 0.2 to about 0.223, where the square is still under 0.05: a skid dying
    // away is cut instead of played very quietly.
    if (volume < 0.05f)
        Stop(vi, VEHICLE_VOICE_SKID);
    else
        Play(vi, sound, VEHICLE_VOICE_SKID, volume, pitch);
}

void Vehicle_PlayWadingSounds(VehicleInstance* vi)
{
    if (!vi->character || !vi->character->waterSurface)
        return;
    // Bits 0x4 and 0x8 each pick a splash only when the other is clear; with both or neither set,
    // none plays.
    const uint32_t w = vi->secondFlags;
    if ((w & 0xCu) == 0x4u)
        Play(vi, 211, VEHICLE_VOICE_WADE, 1.0f);
    else if ((w & 0xCu) == 0x8u)
        Play(vi, 212, VEHICLE_VOICE_WADE, 1.0f);
    if (w & 0x1u) {
        // A fraction of 0.5 gives volume 0.65 and pitch 1.05, halved to 0.325 while bit 0x4 is
        // clear. A negative fraction keeps the starting values.
        const float f = vi->engineFraction;
        float volume = 0.3f, pitch = 1.0f;
        if (f >= 1.0f) {
            volume = 1.0f;
            pitch = 1.1f;
        } else if (f >= 0.0f) {
            volume = 0.3f + 0.7f * f;
            pitch = 1.0f + 0.1f * f;
        }
        if (!(w & 0x4u))
            volume *= 0.5f;
        Play(vi, 213, VEHICLE_VOICE_WADE_LOOP, volume, pitch);
    }
    // Bit 0x2 without bit 0x1 ends the loop; with both set it goes on.
    if ((w & 0x3u) == 0x2u)
        Stop(vi, VEHICLE_VOICE_WADE_LOOP);
}

void Vehicle_PlayEngineStateSounds(VehicleInstance* vi)
{
    // Bit 23 alone plays 209 and bit 24 alone plays 210. With both set neither plays, though the
    // running sound below still may.
    const uint32_t state = vi->flags & ((1u << 23) | (1u << 24));
    if (state == (1u << 23))
        Play(vi, 209, VEHICLE_VOICE_ENGINE_STATE, 1.0f);
    else if (state == (1u << 24))
        Play(vi, 210, VEHICLE_VOICE_ENGINE_STATE, 1.0f);
    if ((vi->flags & (1u << 23)) && vi->driverPresence > 0.95f)
        Play(vi, 208, VEHICLE_VOICE_RUNNING, 1.0f);
    if (state == (1u << 24))
        Stop(vi, VEHICLE_VOICE_RUNNING);
}

void Vehicle_PlayHorn(VehicleInstance* vi)
{
    if (!(vi->flags & VEHICLE_PLAYER_DRIVEN))
        return;
    const bool allowed =
        (vi->secondFlags & 0x20u) || Extras_IsOn("CHEAT_BEEPBEEP") != 0;
    VehiclePad pad;
    int16_t sounds[3] = {-1, -1, -1};
    bool silent = false;
    // Sets sounds[2] as a side effect; a non-negative entry there counts as a horn of the
    // vehicle's own.
    const bool ownHorn = Vehicles_DefinitionSounds(vi->character, sounds, &silent) && sounds[2] >= 0;
    if (allowed && ReadPad(vi, pad) && !ownHorn) {
        // The type's model keeps no sound record: a vehicle without its own horn sounds none.
        const int16_t sound = -1;
        if ((pad.pressed & kAttack) && vi->hornCooldown <= 0.0f && sound >= 0) {
            vi->hornCooldown = 0.5f;
            const int8_t player = vi->character->playerIndex;
            Play(vi, sound, VEHICLE_VOICE_HORN, 1.0f, 1.0f, true,
                 player == 0 || player == 1 ? 1u << player : 0u);
        }
    }
    if (vi->hornCooldown > 0.0f)
        vi->hornCooldown -= Game_FrameTime;
}

void Vehicle_UpdateSounds(VehicleInstance* vi)
{
    if (!vi)
        return;
    Vehicle_MarkCharacterSounds(vi);
    Vehicle_PlayEngineSound(vi);
    Vehicle_PlaySkidSound(vi);
    // While the cooldown runs, contacts are not looked at, so a vehicle scraping along something
    // does not retrigger the sound each frame.
    if (vi->impactCooldown <= 0.0f) {
        if (vi->contactCount > 0 && vi->strongestContact < VEHICLE_CONTACTS) {
            const float s = vi->contacts[vi->strongestContact].impactSpeed;
            if (s >= 0.2f) {
                // Speeds from 0.2 up are heard and 4.2 reaches full volume: 2.2 gives (2.2 - 0.2)
                // x 0.25 = 0.5.
                Play(vi, 196, VEHICLE_VOICE_IMPACT, Clamp01((s - 0.2f) * 0.25f));
                vi->impactCooldown = 0.2f;
                vi->lastImpact = s - 0.2f;
            }
        }
    } else {
        vi->impactCooldown -= Game_FrameTime;
    }
    Vehicle_PlayWadingSounds(vi);
    Vehicle_PlayEngineStateSounds(vi);
    if (vi->secondFlags & 0x10u) {
        // The bit is a request for one play; left set, the event sound would start again each
        // frame.
        vi->secondFlags &= ~0x10u;
        Play(vi, 215, VEHICLE_VOICE_EVENT, 1.0f);
    }
    // True only on the change to a player driver. The "was driven" flag is only read here, so
    // until it is set elsewhere the start sound repeats.
    const bool takenOver = (vi->flags & VEHICLE_PLAYER_DRIVEN) && !(vi->flags & VEHICLE_WAS_PLAYER_DRIVEN);
    if (takenOver)
        Play(vi, SoundSet(vi, 7), VEHICLE_VOICE_START, 1.0f, 1.0f, true);
    VehiclePad pad;
    if ((vi->flags & VEHICLE_PLAYER_DRIVEN) && ReadPad(vi, pad)) {
        const int16_t horn = SoundSet(vi, 21);
        if (horn >= 0) {
            constexpr int16_t kDeactivated = 22;
            // Holding the button keeps the timer at 1.5. After release the horn stays at full
            // volume for about half a second, then fades over the last second, as the volume is
            // the timer capped at 1.
            if (vi->character->typeBlock.action.id != kDeactivated && (pad.held & kAttack)) {
                vi->hornTimer = 1.5f;
                Play(vi, horn, VEHICLE_VOICE_OWN_HORN, 1.0f, 1.0f, true);
            } else if (vi->hornTimer > 0.0f) {
                Play(vi, horn, VEHICLE_VOICE_OWN_HORN, std::min(vi->hornTimer, 1.0f), 1.0f, true);
            }
            vi->hornTimer = std::max(vi->hornTimer - Game_FrameTime, 0.0f);
        }
    }
    Vehicle_PlayHorn(vi);
}
