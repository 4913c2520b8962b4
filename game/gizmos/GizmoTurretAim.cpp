// Turret target search, aiming, turning and firing, frame by frame.

#include "game/gizmos/GizmoTurret.h"
#include "game/sound/GameSfx.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/pickups/PickupHooks.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Cosine of the half-angle of the cone about the gun's forward axis. A dot product of unit vectors
// above it means inside the cone, so a larger value narrows it.
constexpr float kConeCos = 0.9396926f; // cos 20 degrees
constexpr uint32_t kUntargetable = 0x80000;
constexpr uint32_t kAttackButton = 0x80;

// Squared distance: callers compare it with squared ranges and so avoid a root.
float Dist2(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The character's type flags, from its character list entry.
uint32_t TypeFlags(const CharacterInstance* c) { return c->entry ? c->entry->kindFlags : 0u; }

bool PlayerDriven(const CharacterInstance* c)
{
    return c->controlling && Character_IsPlayerControlled(c) != 0;
}

// Radians to 16-bit angle units, wrapped to -32768..32767.
int32_t ToAngle(float radians) { return RyAngleAdd(static_cast<int32_t>(radians * kAngleUnitsPerRadian), 0); }

// A limit of 0 means no limit on that side, so 0 itself cannot serve as a bound. With max 4096 and
// min 0, 5000 becomes 4096 but -5000 stays -5000.
int32_t Clamp(int32_t a, int32_t max, int32_t min)
{
    if (max != 0 && a > max)
        return max;
    if (min != 0 && a < min)
        return min;
    return a;
}

// The forward axis of a row-vector matrix: (0, 0, -1) turned by it.
void Forward(const float* m, float* out)
{
    const float back[3] = {0.0f, 0.0f, -1.0f};
    RyVecMtxRotate(out, back, m);
}

// A zero vector is left as it is; its dot product with any axis is then 0, which fails the cone
// tests below.
void Normalise(float* v)
{
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= n;
}

// Pitch and yaw of a direction in 16-bit units, as the bolt matrix expects them.
void VecToAngles(const float* d, int32_t* pitch, int32_t* yaw)
{
    *yaw = d[0] == 0.0f ? (-d[2] < 0.0f ? 0x8000 : 0) : ToAngle(std::atan2(-d[0], -d[2]));
    *pitch = ToAngle(std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2])));
}

// Row-vector matrices with the position in elements 12 to 14. The gun and base frames follow the
// current pose; the reference is the rest pose, so angles measured in it do not depend on how far
// the turret has already turned.
struct Frames {
    float gun[16];
    float base[16];
    float reference[16];
};

// Fills all three frames even when parts or their specials are absent, so the code after it can
// read them without checks.
void SetUpFrames(GizmoTurret* t, Frames* f)
{
    TurretObject* gun = t->GunPart();
    TurretObject* base = t->BasePart();
    auto startOf = [](TurretObject* o, float* out) {
        if (!o || !o->special)
            return false;
        std::memcpy(out, o->special->startMatrix, 16 * sizeof(float));
        return true;
    };
    // Without a gun special the pose exists only as numbers, so the frame is built from the
    // placement and the stored pitch and yaw.
    if (gun && gun->special) {
        std::memcpy(f->gun, gun->special->GetMatrix(), sizeof f->gun);
    } else {
        RyMtxSetIdentity(f->gun);
        RyMtxSetTranslation(f->gun, t->position);
        RyMtxPreRotateX(f->gun, static_cast<int32_t>(t->pitch & 0xFFFF));
        RyMtxPreRotateY(f->gun, static_cast<int32_t>(t->yaw & 0xFFFF));
    }
    std::memcpy(f->base, base && base->special ? base->special->GetMatrix() : f->gun, sizeof f->base);
    // The base's start matrix comes first, then the gun's, then the bare placement. The order
    // matters because Aim corrects for the gun's offset from the base when there is a base part.
    if (!startOf(base, f->reference) && !startOf(gun, f->reference)) {
        RyMtxSetIdentity(f->reference);
        RyMtxSetTranslation(f->reference, t->position);
        RyMtxPreRotateY(f->reference, t->angleY);
    }
}

// Lets automatic fire through unless the flag is set and there is a gun part; then the gun's
// special has to report the animation flag. Manned fire does not pass through here.
bool AnimationGate(GizmoTurret* t)
{
    TurretObject* gun = t->GunPart();
    if (!(t->turretFlags & kTurretFireWhileAnimating) || !gun)
        return true;
    return gun->special && gun->special->IsAnimFlag24() != 0;
}

float RandomFloat() { return RyRandFloat(); }

void TurnToward(GizmoTurret* t, int32_t pitch, int32_t yaw)
{
    t->pitch = Angle_LerpFrameScaled(t->pitch, static_cast<uint32_t>(pitch), t->pitchSpeed);
    t->yaw = Angle_LerpFrameScaled(t->yaw, static_cast<uint32_t>(yaw), t->yawSpeed);
}

// The automatic aim at the target: target yaw and pitch in the reference frame.
void Aim(GizmoTurret* t, const Frames& f, const BoltType* bolt, int32_t* outPitch, int32_t* outYaw, float* point)
{
    float velocity[3] = {};
    bool moving = false;
    // Mode 2 aims at a stored point, mode 1 at the character's aim point or, failing that, its
    // position. Mode 0 alone fills in the velocity, so it is the only mode in which the shot can
    // be led.
    if (t->targetPointMode == 2) {
        std::memcpy(point, t->targetPoint, 3 * sizeof(float));
    } else if (t->targetPointMode == 1) {
        if (!(GizmoTurret_AimPoint(t->target, point)))
            std::memcpy(point, t->target->position, 3 * sizeof(float));
    } else {
        std::memcpy(point, t->target->position, 3 * sizeof(float));
        std::memcpy(velocity, t->target->velocity, sizeof velocity);
        moving = true;
    }
    const float* reference = f.reference + 12;
    float aim[3];
    if ((t->turretFlags & kTurretAimHelp) && moving && bolt)
        GizmoTurret_LeadTarget(reference, f.gun, point, velocity, bolt->speed, aim, nullptr, 0);
    else
        for (int i = 0; i < 3; ++i)
            aim[i] = point[i] - reference[i];
    float v[3];
    // Brings the direction into the rest pose's own axes, where forward is -Z, so the yaw found
    // next is an absolute angle that can be compared with the limits.
    RyVecMtxRotateAlt(v, aim, f.reference);
    int32_t yaw = 0;
    if (!(t->turretFlags & kTurretNoTurn)) {
        // A target straight ahead gives 0 and one straight behind 0x8000; (-1, 0, -1) gives
        // atan2(1, 1), which is 45 degrees or 8192 units.
        yaw = v[0] == 0.0f ? (-v[2] < 0.0f ? 0x8000 : 0) : ToAngle(std::atan2(-v[0], -v[2]));
        // Wrapping first makes the yaw signed, so 0x8000 becomes -32768 before it meets the signed
        // limits.
        yaw = Clamp(RyAngleAdd(yaw, 0), t->yawMax, t->yawMin);
    }
    int32_t pitch = 0;
    if (!(t->turretFlags & kTurretNoTilt)) {
        float w[3];
        // Takes out the yaw already chosen, limits included, because the gun's relation to the
        // base holds in the turned base's space.
        RyVecRotateY(w, v, -yaw);
        if (t->BasePart()) {
            // Moves the height from the base's origin to the first muzzle. With an unrotated
            // relation, a gun 2 above the base and a muzzle 0.5 above the gun, a target 2.5 above
            // the base gives pitch 0.
            w[1] -= t->partRelation[13];
            float r[3];
            RyVecMtxRotate(r, w, t->partRelation);
            std::memcpy(w, r, sizeof w);
            w[1] -= t->muzzles[0][1];
        }
        pitch = Clamp(ToAngle(std::atan2(w[1], std::sqrt(w[0] * w[0] + w[2] * w[2]))), t->pitchMax, t->pitchMin);
    }
    *outPitch = pitch;
    *outYaw = yaw;
}

// Fires one bolt per muzzle from the pose in f, which must already hold this frame's matrices. The
// caller checks that bolt is not null.
void Fire(WorldInfo* level, GizmoTurret* t, const Frames& f, const BoltType* bolt)
{
    // The caller has already restarted the cooldown, so a shot held back here is dropped, not
    // postponed.
    if ((GizmoTurret_CameraTransition()) || (t->turretFlags & kTurretNeverFires))
        return;
    const float* reference = f.reference + 12;
    if (t->fireSound >= 0) {
        GameSfx_PlaySoundDefault(t->fireSound, reference, 0xFFFFFFFFu);
        gBoltNextMute = 1;
    }
    const auto s = static_cast<float>(bolt->randomAngle); // the spread angle
    // One pair of jitter values serves the whole volley, so its bolts stray together and keep
    // their pattern.
    int32_t jitterPitch = 0, jitterYaw = 0;
    if (s != 0.0f) {
        const float r1 = RandomFloat(), r2 = RandomFloat();
        GizmoTurret_Jitter(s, r1, r2, &jitterPitch, &jitterYaw);
    }
    // The mask keeps the random value within 0..65535, the range ChooseMuzzle's division relies
    // on.
    const int32_t chosen = GizmoTurret_ChooseMuzzle(Game_Random() & 0xFFFFu, t->muzzleCount);
    // Set once per volley, whether or not a bolt is created, and cleared at the start of the next
    // UpdateOne, so it lasts one frame.
    t->state |= kTurretFired;
    // muzzleCount must not exceed kTurretMuzzles, the size of the offset array.
    for (int32_t i = 0; i < t->muzzleCount; ++i) {
        float muzzle[16];
        std::memcpy(muzzle, f.gun, sizeof muzzle);
        const float* offset = t->muzzles[i];
        // Muzzle offsets are given in a frame turned half round from the gun's. Only the resulting
        // position is used, so a zero offset needs neither step.
        if (offset[0] != 0.0f || offset[1] != 0.0f || offset[2] != 0.0f) {
            RyMtxPreRotateY(muzzle, 0x8000);
            RyMtxPreTranslate(muzzle, offset);
        }
        const float* at = muzzle + 12;
        float shot[16];
        std::memcpy(shot, f.gun, sizeof shot);
        // With this flag the gun's model is not tilted, so the pitch has to be added to the shot
        // itself.
        if (t->turretFlags & kTurretNoTilt)
            RyMtxPreRotateX(shot, static_cast<int32_t>(t->pitch & 0xFFFF));
        RyMtxPreRotateY(shot, 0x8000);
        if (s != 0.0f) {
            RyMtxPreRotateX(shot, jitterPitch);
            RyMtxPreRotateY(shot, jitterYaw);
        }
        // Replaces the rotation, jitter included, with the direction to the crosshair target. If
        // the meeting point lies outside the cone, a manned turret shoots straight along the gun
        // instead.
        if (t->crosshairTarget) {
            float direction[3];
            GizmoTurret_LeadTarget(at, f.gun, t->crosshairTarget->position, t->crosshairTarget->velocity, bolt->speed,
                                   direction, nullptr, t->controller ? 1 : 0);
            int32_t angles[3] = {};
            VecToAngles(direction, &angles[0], &angles[1]);
            float rotation[16];
            RyMtxSetRotationXYZ(rotation, angles);
            std::memcpy(shot, rotation, 12 * sizeof(float));
        }
        // The matrix started as the gun's, so its position is moved to the muzzle last.
        std::memcpy(shot + 12, at, 3 * sizeof(float));
        if (i != chosen)
            gBoltNextMute = 1;
        Bolt* b = Bolt_Fire(nullptr, at, shot, t->boltType, t->controller ? 4u : 2u, 0);
        // Clears the mute flag so that a failed shot does not silence the next bolt.
        if (!b) {
            gBoltNextMute = 0;
            continue;
        }
        if (t->turretFlags & kTurretBoltFlag10)
            b->flags |= 0x10;
        // Counts bolts, not volleys, and stops at 255 because the byte would otherwise wrap to 0.
        if (t->shotsFired < 255)
            ++t->shotsFired;
    }
    (void)level;
}

// Runs after the turn, so it compares the angles reached this frame with those wanted. wasPlaying
// is last frame's state bit, which UpdateOne has already cleared.
void TurnSound(GizmoTurret* t, const Frames& f, WorldInfo* level, int32_t targetPitch, int32_t targetYaw, bool wasPlaying)
{
    if (t->turnSound < 0)
        return;
    CharacterInstance* p1 = PlayerSlots[0];
    if (!p1)
        return;
    const float* reference = f.reference + 12;
    bool audible = Pickups_VehicleArea(level);
    if (!audible) {
        CharacterInstance* p = p1 ? p1 : PlayerSlots[1];
        // Outside a vehicle area the first player must be within 3 units, 9 being the square.
        audible = p && Dist2(p->position, reference) < 9.0f;
    }
    // 1024 of the 65536 units in a full turn is about 5.6 degrees; smaller gaps stay silent.
    const auto differs = [](uint32_t a, int32_t b) {
        return std::abs(static_cast<int32_t>(a & 0xFFFF) - static_cast<int32_t>(static_cast<uint32_t>(b) & 0xFFFF)) >
               1024;
    };
    if (!audible || !(differs(t->pitch, targetPitch) || differs(t->yaw, targetYaw)))
        return;
    // A sample that does not repeat starts only on the first frame of a turn, while a repeating
    // one is requested again each frame.
    if (!wasPlaying || (GizmoTurret_SoundRepeats(t->turnSound)))
        GameSfx_PlaySoundDefault(t->turnSound, reference, 0xFFFFFFFFu);
    t->state |= kTurretTurnSoundPlaying;
}
} // namespace

int32_t GizmoTurret_ChooseMuzzle(uint32_t random, uint8_t count)
{
    // The added 1 keeps the top value in range: for 4 muzzles the divisor is 16384 and 65535 gives
    // 3, the last index. A count of 0 gives 0 and avoids the division.
    return count ? static_cast<int32_t>(random / (65535u / count + 1)) : 0;
}

// Yaw strays up to s either way and pitch half of that. With s = 100, a random value of 0 gives
// pitch 50 and yaw 100, and 0.5 gives 0 for both.
void GizmoTurret_Jitter(float s, float r1, float r2, int32_t* pitch, int32_t* yaw)
{
    *pitch = static_cast<int32_t>(s - 2.0f * r1 * s) / 2;
    *yaw = static_cast<int32_t>(s - 2.0f * r2 * s);
}

void GizmoTurret_LeadTarget(const float* origin, const float* gunMatrix, const float* position, const float* velocity,
                            float speed, float* outDirection, float* outPoint, int32_t fallBack)
{
    float forward[3];
    Forward(gunMatrix, forward);
    float meet[3] = {position[0], position[1], position[2]};
    // Each round takes the flight time to the last estimate and moves the target from its original
    // position by that time. A target 10 away, fleeing at 5 from a bolt of speed 10, gives 15,
    // 17.5, then 18.75, closing on the exact 20.
    for (int32_t k = 0; k < 3; ++k) {
        const float d = std::sqrt(Dist2(meet, origin));
        // A zero speed or distance gives time 0, so the aim stays on the target's present
        // position.
        const float t = d > 0.0f && speed > 0.0f ? d / speed : 0.0f;
        for (int i = 0; i < 3; ++i)
            meet[i] = position[i] + velocity[i] * t;
    }
    float aim[3] = {meet[0] - origin[0], meet[1] - origin[1], meet[2] - origin[2]};
    float unit[3] = {aim[0], aim[1], aim[2]};
    Normalise(unit);
    // Aim passes no fallBack, since an automatic turret must be able to turn toward a target
    // outside its present cone.
    if (fallBack && unit[0] * forward[0] + unit[1] * forward[1] + unit[2] * forward[2] <= kConeCos) {
        std::memcpy(outDirection, forward, sizeof forward);
        if (outPoint)
            std::memcpy(outPoint, origin, 3 * sizeof(float));
        return;
    }
    // The full-length offset goes out, not the unit vector, because Aim subtracts gun and muzzle
    // heights from it.
    std::memcpy(outDirection, aim, sizeof aim);
    if (outPoint)
        std::memcpy(outPoint, meet, sizeof meet);
}

CharacterInstance* GizmoTurret_PickCrosshairTarget(GizmoTurret*, const float* gunMatrix)
{
    CharacterInstance* list[64];
    const int32_t n = GizmoTurret_CharactersInPlay(list, 64);
    float forward[3];
    Forward(gunMatrix, forward);
    const float* at = gunMatrix + 12;
    CharacterInstance* best = nullptr;
    float bestD2 = 1e9f;
    for (int32_t i = 0; i < n; ++i) {
        CharacterInstance* c = list[i];
        const float d2 = Dist2(c->position, at);
        // The cheap distance test comes first, so the root in Normalise is taken only for
        // characters that could win.
        if (d2 >= bestD2)
            continue;
        float u[3] = {c->position[0] - at[0], c->position[1] - at[1], c->position[2] - at[2]};
        Normalise(u);
        if (u[0] * forward[0] + u[1] * forward[1] + u[2] * forward[2] > kConeCos) {
            best = c;
            bestD2 = d2;
        }
    }
    return best;
}

// Each call refreshes one turret and the others keep their targets, so with 10 turrets each is
// searched for once in 10 calls.
void GizmoTurret_FindTarget(WorldInfo* level, int32_t count1, CharacterInstance** list1, int32_t count2,
                            CharacterInstance** list2)
{
    GizmoTurretManager* m = GizmoTurret_Manager(level);
    if (!m || m->gizmos.count == 0)
        return;
    // Starts at -1, so the first call serves turret 0; with 3 turrets the order is 0, 1, 2, 0. The
    // test also brings the index back in range if the list has shrunk.
    m->roundRobin = m->roundRobin + 1 >= static_cast<int32_t>(m->gizmos.count) ? 0 : m->roundRobin + 1;
    GizmoBase* g = m->gizmos.First();
    for (int32_t i = 0; g && i < m->roundRobin; ++i)
        g = CSListHeader<GizmoBase>::Next(g);
    auto* t = dynamic_cast<GizmoTurret*>(g);
    // Returns before the target is cleared, so a target set elsewhere survives while the search is
    // off.
    if (!t || (t->state & kTurretTargetingOff))
        return;
    // Cleared before the checks below, so a turret that is off, disabled or destroyed also lets go
    // of its old target.
    t->target = nullptr;
    if (!t->IsOn() || (t->state & (kTurretDisabled | kTurretDestroyedKept | kTurretWrecked)))
        return;
    const bool second = (t->turretFlags & kTurretSecondList) != 0;
    const int32_t count = second ? count2 : count1;
    CharacterInstance** list = second ? list2 : list1;
    if (count <= 0 || !list)
        return;
    // If both preferences are set, the type flag wins; 0 means distance alone decides.
    const uint32_t mark = (t->turretFlags & kTurretPreferType10) ? 1u : (t->turretFlags & kTurretPreferState200) ? 2u : 0u;
    const auto marked = [mark](const CharacterInstance* c) {
        return mark == 1 ? (TypeFlags(c) & 0x10) != 0 : (c->stateFlags & 0x200) != 0;
    };
    CharacterInstance* best = nullptr;
    float bestD2 = 1e9f;
    const float range2 = t->range * t->range;
    for (int32_t i = 0; i < count; ++i) {
        CharacterInstance* c = list[i];
        if (!c)
            continue;
        // A turret that never fires may still follow characters that others must ignore.
        if (!(t->turretFlags & kTurretNeverFires) && (TypeFlags(c) & kUntargetable))
            continue;
        if ((t->turretFlags & kTurretControlledOnly) && !c->controlling)
            continue;
        const float d2 = Dist2(c->position, t->aimOrigin);
        if (!(d2 < range2))
            continue;
        // The box only narrows the choice, since the range test has already been passed. Its X and
        // Z sizes are half-widths but Y runs from the origin upward: 10, 10, 10 is 20 wide, 20
        // deep and 10 high.
        if (t->turretFlags & kTurretBoxTargeting) {
            const float rel[3] = {c->position[0] - t->aimOrigin[0], c->position[1] - t->aimOrigin[1],
                                  c->position[2] - t->aimOrigin[2]};
            float local[3];
            RyVecRotateY(local, rel, -static_cast<int32_t>(t->boxAngle));
            if (local[0] < -t->box[0] || local[0] > t->box[0] || local[1] < 0.0f || local[1] > t->box[1] ||
                local[2] < -t->box[2] || local[2] > t->box[2])
                continue;
        }
        bool take = !best || d2 < bestD2;
        // A marked character beats an unmarked one at any distance, and distance decides only
        // between equals. A marked one 5 away replaces an unmarked one 3 away, and a later
        // unmarked one 2 away does not win it back.
        if (mark && best) {
            const bool mine = marked(c), theirs = marked(best);
            take = mine != theirs ? mine : d2 < bestD2;
        }
        if (take) {
            best = c;
            bestD2 = d2;
        }
    }
    if (best) {
        t->target = best;
        t->targetPointMode = 0;
    }
}

// The steps depend on their order: read the old pose, choose angles and whether to fire, turn,
// write the new matrices, then play the sound and fire from the new pose.
void GizmoTurret_UpdateOne(WorldInfo* level, GizmoTurret* t, float dt)
{
    // Read before the next line clears it, as TurnSound needs last frame's value.
    const bool wasPlaying = (t->state & kTurretTurnSoundPlaying) != 0;
    t->state &= ~(kTurretFired | kTurretTurnSoundPlaying);
    if (!t->IsOn() || (t->state & kTurretWrecked))
        return;
    const BoltType* bolt = t->boltType >= 0 ? BoltType_Get(t->boltType, level) : nullptr;
    Frames f;
    SetUpFrames(t, &f);
    // Stops at exactly 0, which the equality tests on the cooldown below rely on.
    t->cooldown = t->cooldown - dt > 0.0f ? t->cooldown - dt : 0.0f;
    int32_t targetPitch = 0, targetYaw = 0;
    bool fire = false;
    t->crosshairTarget = nullptr;
    // With a gun part, yaw is relative to its start matrix and rests at 0; without one it is a
    // world angle and rests at the placement's.
    const auto idleYaw = [t] { return t->GunPart() ? 0 : static_cast<int32_t>(t->angleY); };
    bool automatic = !t->controller;
    if (t->controller) {
        CharacterInstance* c = t->controller;
        if (!PlayerDriven(c)) {
            targetYaw = idleYaw();
            TurnToward(t, 0, targetYaw);
            // Reporting the reached angles as the wanted ones leaves TurnSound no gap, so it stays
            // silent. The player's branch does the same.
            targetPitch = static_cast<int32_t>(t->pitch);
            targetYaw = static_cast<int32_t>(t->yaw);
            t->state &= ~kTurretShotQueued;
        } else {
            float axes[4] = {};
            uint32_t held = 0, pressed = 0;
            GizmoTurret_ReadPad(c, axes, &held, &pressed);
            // The limits are the destinations and the stick's deflection scales the speed, so its
            // sign picks the limit to turn to.
            const float v = -axes[2] * t->pitchSpeed;
            if (v < 0.0f)
                t->pitch = Angle_LerpFrameScaled(t->pitch, static_cast<uint32_t>(t->pitchMax), -v);
            else if (v > 0.0f)
                t->pitch = Angle_LerpFrameScaled(t->pitch, static_cast<uint32_t>(t->pitchMin), v);
            const float w = -axes[3] * t->yawSpeed;
            if (w < 0.0f)
                t->yaw = Angle_LerpFrameScaled(t->yaw, static_cast<uint32_t>(t->yawMax), -w);
            else if (w > 0.0f)
                t->yaw = Angle_LerpFrameScaled(t->yaw, static_cast<uint32_t>(t->yawMin), w);
            targetPitch = static_cast<int32_t>(t->pitch);
            targetYaw = static_cast<int32_t>(t->yaw);
            if (t->cooldown > 0.0f) {
                // A press during the cooldown is remembered and shortens the wait. With an
                // interval of 1, a press with 0.8 left cuts it to 0.2 and the shot follows then,
                // even if the button has been released.
                if (pressed & kAttackButton) {
                    if (t->cooldown > 0.2f * t->fireInterval)
                        t->cooldown = 0.2f * t->fireInterval;
                    t->state |= kTurretShotQueued;
                }
            } else if (held & kAttackButton) {
                fire = true;
                // Holding the button gives one shot per full interval; a queued press earns the
                // short one, so tapping fires faster than holding.
                t->cooldown = (t->state & kTurretShotQueued) ? 0.2f * t->fireInterval : t->fireInterval;
            } else if (t->state & kTurretShotQueued) {
                fire = true;
                t->cooldown = 0.2f * t->fireInterval;
            }
            if (fire)
                t->state &= ~kTurretShotQueued;
            // f.gun still holds the pose read at the start of this update, before this frame's
            // turn is applied.
            if (fire && (t->turretFlags & kTurretAimHelp))
                t->crosshairTarget = GizmoTurret_PickCrosshairTarget(t, f.gun);
        }
    } else if (t->state & kTurretDisabled) {
        // Turns to rest at angle 0 and holds fire.
    } else if (t->state & kTurretDestroyedKept) {
        targetPitch = t->restPitch;
        targetYaw = t->restYaw;
    } else if ((t->turretFlags & (kTurretNoTilt | kTurretNoTurn)) == (kTurretNoTilt | kTurretNoTurn)) {
        // A gun that can neither turn nor tilt needs no target and fires on its timer alone.
        if (AnimationGate(t) && t->cooldown == 0.0f) {
            fire = true;
            t->cooldown = (RandomFloat() + 0.5f) * t->fireInterval;
        }
    } else if (!t->target) {
        TurnToward(t, 0, idleYaw());
        t->state &= ~kTurretShotQueued;
    } else {
        float point[3];
        Aim(t, f, bolt, &targetPitch, &targetYaw, point);
        // Fire range is measured from the pivot to the aimed point, unlike the search range, which
        // starts at aimOrigin. Nothing here waits for the gun to finish turning.
        if (AnimationGate(t) && Dist2(point, t->pivot) < t->fireRange * t->fireRange && t->cooldown == 0.0f) {
            fire = true;
            // Varies the wait from half to one and a half intervals: an interval of 2 gives 1 to
            // 3.
            t->cooldown = (RandomFloat() + 0.5f) * t->fireInterval;
        }
    }
    // Manned turrets have already turned in their own branch and must not be turned again here.
    if (automatic) {
        if (!t->GunPart())
            targetYaw = RyAngleAdd(targetYaw, t->angleY);
        if (t->turretFlags & kTurretSnap) {
            t->pitch = static_cast<uint32_t>(targetPitch) & 0xFFFF;
            t->yaw = static_cast<uint32_t>(targetYaw) & 0xFFFF;
        } else {
            TurnToward(t, targetPitch, targetYaw);
        }
    }
    TurretObject* gun = t->GunPart();
    if (gun && gun->special) {
        TurretObject* base = t->BasePart();
        float baseStart[16], gunStart[16];
        if (base && base->special) {
            // Each frame starts again from the start matrix, so yaw and pitch are absolute and
            // rotations do not pile up.
            std::memcpy(baseStart, base->special->startMatrix, sizeof baseStart);
            std::memcpy(f.base, baseStart, sizeof f.base);
            if (t->yaw & 0xFFFF)
                RyMtxPreRotateY(f.base, static_cast<int32_t>(t->yaw & 0xFFFF));
            // The gun takes its place from the turned base, so the yaw reaches it through the base
            // and only the pitch is left to add.
            RyMtxMul(f.gun, t->partRelation, f.base);
        } else {
            std::memcpy(gunStart, gun->special->startMatrix, sizeof gunStart);
            std::memcpy(f.gun, gunStart, sizeof f.gun);
            if (t->yaw & 0xFFFF)
                RyMtxPreRotateY(f.gun, static_cast<int32_t>(t->yaw & 0xFFFF));
        }
        if (!(t->turretFlags & kTurretNoTilt) && (t->pitch & 0xFFFF))
            RyMtxPreRotateX(f.gun, static_cast<int32_t>(t->pitch & 0xFFFF));
        gun->special->SetMatrix(f.gun);
        if (base && base->special)
            base->special->SetMatrix(f.base);
    }
    TurnSound(t, f, level, targetPitch, targetYaw, wasPlaying);
    // A turret without a bolt type still turns but never reaches Fire.
    if (fire && bolt)
        Fire(level, t, f, bolt);
}

// Turns and fires every turret on each call, whereas FindTarget serves one at a time, so most
// turrets act on a target found in an earlier search.
void GizmoTurretManager::PostUpdate(WorldInfo* level, float dt)
{
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoTurret*>(g))
            GizmoTurret_UpdateOne(level, t, dt);
}
