/*
 * Runs the vehicles' shared frame: it ages the particle emitters, updates the active vehicles,
 * releases those flagged for it, and picks the marked vehicle that gets a floating pointer.
 * Emitters live by refresh: VehicleEmitter_Refresh must be called again for the same effect and
 * owner, or StepEmitterPool ends them. The pool and the active list are both kept packed by moving
 * the last entry into a gap. Vehicle_FollowMatrix links vehicle and character, and for aircraft
 * the direction is reversed: the character places the vehicle.
 */
#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGameFramework.h"
#include "game/vehicles/VehicleAttach.h"
#include "game/pickups/PickupPointers.h"
#include "game/vehicles/VehicleManager.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// Order matters, as effectIds uses the same indices. The _NGT names sit 14 places after their
// counterparts: 9 is VEH_SAND_01 and 23 is VEH_SAND_NGT. Repeated names resolve to the same effect
// but keep separate words in effectIds.
const char* const VehicleEffectNames[VEHICLE_EFFECT_NAMES + 1] = {
    "UNUSED", "GREY_1", "GREY_2", "GREY_3", "EXPLO_DIRT_1A", "EXPLO_ORAN_2B", "BULLET_SPARK", "BULLET_HIT",
    "EXPLO_ORAN_2B", "VEH_SAND_01", "VEH_MUD_01", "VEH_GRASS_01", "VEH_SMOKE_01", "VEH_SNOW_01",
    "VEH_WATER_SMALL", "VEH_LEAVES_01", "J_L_SAND_01", "J_L_MUD_01", "J_L_GRASS_01", "J_L_SMOKE_01",
    "J_L_SNOW_01", "J_L_WATER_SMALL", "J_L_LEAVES_01", "VEH_SAND_NGT", "VEH_MUD_NGT", "VEH_GRASS_NGT",
    "VEH_SMOKE_NGT", "VEH_SNOW_NGT", "VEH_WATER_S_NGT", "VEH_LEAVES_NGT", "J_L_SAND_NGT", "J_L_MUD_NGT",
    "J_L_GRASS_NGT", "J_L_SMOKE_NGT", "J_L_SNOW_NGT", "J_L_WATER_S_NGT", "J_L_LEAVES_NGT", "CHROME_3",
    "EXPLO_ORAN_2B", "EXPLO_ORAN_3A", "EXPLO_ORAN_3B", "EXPLO_ORAN_3C", "VBOOST1", "VBOOST2", "VBOOST3",
    "RACE_SPLASH", "MINI_03", "MINI_03", "MINI_03", "VICONSPARKLEB", "VICONSPARKLEW", "VICONSPARKLEJ",
    "VEHICLE_DUST", "MINI_03", "spark6", nullptr};

namespace {

bool Paused() { return gKuboGameFramework.frame.paused != 0; }

bool InPlay(const CharacterInstance* c) { return (c->stateFlags & kCharActive) != 0; }
// True when any of the top eight state bits is set.
bool Suspended(const CharacterInstance* c) { return (c->stateFlags >> 24) != 0; }
bool Marked(const CharacterInstance* c) { return (c->vehicleFlags & (1u << 5)) != 0; }

void ReleaseHandle(int32_t handle)
{
    if (handle >= 0)
        Vehicles_ReleaseEmitter(handle);
}

// A refresh sets framesLeft to 1. The next step lowers it to 0 and keeps the emitter; one more
// step without a refresh gives -1 and releases it. The signed copy is needed because the unsigned
// field would wrap to 65535.
void StepEmitterPool(VehicleManager* m)
{
    for (int32_t i = 0; i < m->emitterCount;) {
        VehicleEmitter& e = m->emitters[i];
        // Frames left goes below 0 on the second frame without a refresh.
        const int32_t left = int32_t(e.framesLeft) - 1;
        if (left >= 0) {
            e.framesLeft = uint16_t(left);
            ++i;
            continue;
        }
        ReleaseHandle(e.handle);
        e = VehicleEmitter{};
        const int32_t last = --m->emitterCount;
        // The index is not advanced here, so the emitter moved into the gap is aged in this same
        // pass.
        if (i != last) {
            e = m->emitters[last];
            m->emitters[last] = VehicleEmitter{};
        }
    }
}

// Only sets the wrecked flag; ReleasePass does the release later in the frame, when the active
// list is no longer being walked for updates.
void CheckCharacter(VehicleInstance* vi)
{
    const CharacterInstance* c = vi->character;
    if (!c)
        return;
    if (!InPlay(c))
        vi->flags |= VEHICLE_WRECKED;
    // A character turned into another character type leaves its vehicle.
    if (c->typeName && c->typeName[0] && strcasecmp(c->typeName, vi->name) != 0)
        vi->flags |= VEHICLE_WRECKED;
}

void ReleasePass(VehicleManager* m)
{
    constexpr uint32_t kRelease = VEHICLE_WRECKED | 0x10000u;
    for (int32_t i = 0; i < m->activeCount;) {
        VehicleInstance* vi = m->active[i];
        if (!vi || !(vi->flags & kRelease)) {
            ++i;
            continue;
        }
        // Must come before the release, which rebuilds the instance and with it the character
        // pointer compared here.
        if (m->focus && m->focus == vi->character)
            m->focus = nullptr;
        VehicleInstance_Release(vi);
        vi->flags &= ~VEHICLE_READY;
        if (m->freeCount < VEHICLE_INSTANCES)
            m->free[m->freeCount++] = vi;
        // The last takes the freed place, which is looked at again.
        m->active[i] = m->active[m->activeCount - 1];
        m->active[--m->activeCount] = nullptr;
    }
}

void UpdateFocus(VehicleManager* m)
{
    if (!m->focus) {
        // The scan does not stop at a match, so with several candidates the last in list order
        // becomes the focus. Player-driven vehicles and suspended characters are passed over.
        for (int32_t i = 0; i < m->activeCount; ++i) {
            VehicleInstance* vi = m->active[i];
            CharacterInstance* c = vi->character;
            if ((vi->flags & VEHICLE_PLAYER_DRIVEN) || !c || Suspended(c))
                continue;
            if (Marked(c) || (c->controlling && Marked(c->controlling)))
                m->focus = c;
        }
    }
    if (!m->focus)
        return;
    VehicleInstance* vi = Vehicles_FindByCharacter(m, m->focus);
    if (!vi)
        return;
    CharacterInstance* c = vi->character;
    // A focus that has lost its mark, its readiness or its character is dropped here; a new one is
    // looked for on the next frame.
    if (!(vi->flags & VEHICLE_READY) || !c || Suspended(c) || !Marked(c)) {
        m->focus = nullptr;
        return;
    }
    // The floating pointer over the marked vehicle; its own marker is drawn
    // with the vehicle.
    KineMatrix mv;
    float at[3];
    if (vi->flags & VEHICLE_NOT_DRIVABLE) {
        std::memcpy(at, c->position, sizeof at);
    } else if (Vehicle_GetMatrix(vi, mv)) {
        at[0] = mv.row[3].x, at[1] = mv.row[3].y, at[2] = mv.row[3].z;
    } else {
        // Without a matrix no pointer is shown this frame, but the focus is kept.
        return;
    }
    Pickups_ShowVehiclePointers(at);
}

} // namespace

// A timed effect wins over a particle type of the same name. Timed index 7 is stored as 0x10007,
// particle type 7 as plain 7. Index 0xFFFF is refused because it stands for none.
void Vehicles_ResolveEffects(VehicleManager* m)
{
    for (int32_t i = 0; i < VEHICLE_EFFECT_NAMES; ++i) {
        const char* name = VehicleEffectNames[i];
        uint32_t id = 0xFFFFu;
        const int32_t timed = TimedEffect_FindDefinitionByName(name);
        if (timed >= 0 && timed < 0xFFFF) {
            id = uint32_t(timed) | 0x10000u;
        } else {
            const int32_t part = Particles_FindType(name);
            if (part >= 0 && part < 0xFFFF)
                id = uint32_t(part);
        }
        m->effectIds[i] = id;
    }
    m->flags |= VEHICLE_MANAGER_EFFECTS_RESOLVED;
}

void Vehicles_MarkSoundsUsed()
{
    static const int32_t kSounds[] = {211, 212, 213, 214, 215, 209, 210, 208, 216, 217, 121, 205, 206, 207};
    for (int32_t s : kSounds)
        Vehicles_MarkEngineSound(GameSfx_GetSoundId(s));
}

// A record is found by the address of the effect word, not its value, together with the owner.
// Callers must pass the same lasting word on each refresh; a temporary copy would not reliably
// match and could start a second emitter.
void VehicleEmitter_Refresh(VehicleManager* m, const uint32_t* effectWord, const float* position, const float* dir,
                            uintptr_t ownerKey)
{
    if (!m || !effectWord || !position)
        return;
    const uint32_t id = *effectWord;
    // An unresolved name (0xFFFF, negative as 16 bits) emits nothing.
    if (int16_t(id & 0xFFFFu) < 0)
        return;
    // One-shot bursts ignore dir and are skipped while paused, since nothing would remember to
    // start them later.
    if (ownerKey == 0) {
        if (!Paused())
            Vehicles_StartEmitter(id, position, nullptr, 1);
        return;
    }
    const uintptr_t key = reinterpret_cast<uintptr_t>(effectWord);
    for (int32_t i = 0; i < m->emitterCount; ++i) {
        VehicleEmitter& e = m->emitters[i];
        if (e.effectKey == key && e.ownerKey == ownerKey) {
            if (e.handle >= 0)
                Vehicles_MoveEmitter(e.handle, position, dir);
            // Reached even while paused, so running emitters are kept alive through a pause; only
            // new ones are held back.
            e.framesLeft = 1;
            return;
        }
    }
    if (m->emitterCount >= VEHICLE_EMITTER_POOL || Paused())
        return;
    const int32_t handle = Vehicles_StartEmitter(id, position, dir, 0);
    // A failed start leaves no record, so the next refresh tries again.
    if (handle < 0)
        return;
    VehicleEmitter& e = m->emitters[m->emitterCount++];
    e.kind = uint32_t(VEHICLE_EFFECT_NAMES);
    e.handle = handle;
    e.ownerKey = ownerKey;
    e.effectKey = key;
    e.framesLeft = 1;
}

// Emitters are aged before the vehicles run, so a refresh made during the vehicle pass holds over
// the next frame's step. The release pass follows the updates, so a vehicle flagged in this pass
// is gone before the focus is chosen.
void Vehicles_UpdateManager(VehicleManager* m)
{
    if (!m || !(m->flags & VEHICLE_MANAGER_LOADED))
        return;
    m->clock += Game_FrameTime;
    // Wraps by subtracting, which keeps the remainder: 10.02 becomes 0.02.
    if (m->clock > 10.0f)
        m->clock -= 10.0f;
    if (!(m->flags & VEHICLE_MANAGER_EFFECTS_RESOLVED))
        Vehicles_ResolveEffects(m);
    StepEmitterPool(m);
    Vehicles_MarkSoundsUsed();
    for (int32_t i = 0; i < m->activeCount; ++i) {
        VehicleInstance* vi = m->active[i];
        if (!vi)
            continue;
        Vehicle_Update(vi);
        CheckCharacter(vi);
    }
    ReleasePass(m);
    // Contacts are cleared only after all updates, so one vehicle's update still sees the values
    // gathered for it.
    for (int32_t i = 0; i < m->activeCount; ++i) {
        m->active[i]->contactCount = 0;
        m->active[i]->strongestContact = 0;
    }
    UpdateFocus(m);
}

// For an aircraft it returns 1 without writing out16 or moving the character. Otherwise it fills
// out16, if given, and also moves the character to the vehicle. On 0 nothing has been changed.
int32_t Vehicle_FollowMatrix(CharacterInstance* character, float* out16)
{
    VehicleManager* m = gVehicleManager;
    if (!m || !(m->flags & VEHICLE_MANAGER_LOADED) || m->activeCount == 0 || !character)
        return 0;
    VehicleInstance* vi = Vehicles_FindByCharacter(m, character);
    if (!vi)
        return 0;
    // The character faces opposite to its vehicle: a half turn about y.
    auto halfTurn = [](const KineMatrix& in) {
        KineMatrix r = in;
        // Negating rows 0 and 2 turns the facing around while up and position stay as they were.
        r.row[0] = KineVec(-in.row[0].x, -in.row[0].y, -in.row[0].z, -in.row[0].w);
        r.row[2] = KineVec(-in.row[2].x, -in.row[2].y, -in.row[2].z, -in.row[2].w);
        return r;
    };
    if (vi->type == VEHICLE_AIRCRAFT) {
        KineMatrix cm = KineIdentity();
        // A full turn is 65536 yaw units: 16384 gives a quarter turn, cosine about 0 and sine
        // about 1.
        const float yaw = float(character->yaw) * (6.2831853f / 65536.0f);
        const float cs = std::cos(yaw), sn = std::sin(yaw);
        cm.row[0] = KineVec(cs, 0, -sn, 0);
        cm.row[2] = KineVec(sn, 0, cs, 0);
        cm.row[3] = KineVec(character->position[0], character->position[1], character->position[2], 1.0f);
        vi->displayMatrix = halfTurn(cm);
        return 1;
    }
    KineMatrix mv;
    if ((vi->flags & VEHICLE_NOT_DRIVABLE) || !Vehicle_GetMatrix(vi, mv))
        return 0;
    KineMatrix out = halfTurn(mv);
    const KineVec4& up = mv.row[1];
    // The offset runs along the vehicle's own up axis, so it tilts with the vehicle on a slope.
    out.row[3] = KineVec(mv.row[3].x + up.x * vi->chassisOffset, mv.row[3].y + up.y * vi->chassisOffset,
                         mv.row[3].z + up.z * vi->chassisOffset, 1.0f);
    if (out16)
        for (int32_t r = 0; r < 4; ++r) {
            out16[r * 4 + 0] = out.row[r].x;
            out16[r * 4 + 1] = out.row[r].y;
            out16[r * 4 + 2] = out.row[r].z;
            out16[r * 4 + 3] = out.row[r].w;
        }
    character->position[0] = out.row[3].x;
    // The character stands 0.05 below the matrix position. With the vehicle level at height 2.0
    // and an offset of 0.4, the matrix gets 2.4 and the character 2.35.
    character->position[1] = out.row[3].y - 0.05f;
    character->position[2] = out.row[3].z;
    return 1;
}

int32_t Vehicle_ApplyRiderMatrix(CharacterInstance* character, float* matrix16)
{
    float out[16];
    if (!matrix16)
        return 0;
    // The copy starts as the caller's matrix because the aircraft case succeeds without writing
    // it; the caller then gets its own values back instead of uninitialised ones.
    std::memcpy(out, matrix16, sizeof out);
    if (!Vehicle_FollowMatrix(character, out))
        return 0;
    std::memcpy(matrix16, out, sizeof out);
    return 1;
}
