// Turret damage: bolt and area hits, and the destruction sequence.

#include "game/gizmos/GizmoTurret.h"
#include "game/sound/GameSfx.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "game/specials/KuboSpecial.h"
#include "game/extras/Extras.h"
#include "game/pickups/StudValues.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"

#include <cmath>
#include <cstring>

namespace {
// Works out which turret a bolt or area attack reaches, what damage it does there, and what
// follows when the turret survives, deflects the hit or is destroyed. The two manager methods
// divide the turrets by kTurretShootableParts: those with it are hit through the body a bolt met,
// the others through overlap with their gun's sphere. Both settle the damage first and pass it to
// GizmoTurret_TakeHit, which lowers health and runs the destruction. A result of 0 from it turns
// the bolt into a ricochet, while 1 leads to the hitter's rumble and camera jolt.
constexpr uint32_t kBoltAimed = 0x20000;
constexpr uint32_t kBoltTargetKindGizmo = 12;

bool PlayerControlled(const CharacterInstance* c)
{
    return c && Character_IsPlayerControlled(c) != 0;
}

// Comparing against both bits demands active and visible together; a plain non-zero test would let
// either one pass.
bool Hittable(const GizmoTurret* t) { return ((t->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible)) && !t->Destroyed(); }

// An aimed bolt at something other than a gizmo reaches no turret; one aimed at a gizmo only that one.
bool BoltAllows(const Bolt* b, const GizmoTurret* t)
{
    if (!b || !(b->flags & kBoltAimed) || !b->target.object)
        return true;
    // Only the low four bits of the kind are compared, so a kind of 0x1C still counts as 12, a
    // gizmo.
    return (b->target.kind & 0xF) == kBoltTargetKindGizmo && b->target.object == static_cast<const GizmoBase*>(t);
}

bool AimedElsewhere(const Bolt* b)
{
    return b && (b->flags & kBoltAimed) && b->target.object && (b->target.kind & 0xF) != kBoltTargetKindGizmo;
}

int32_t BoltDamage(const Bolt* b) { return b && b->type ? b->type->damage : 1; }

// The hitter's pad, whoever drives it.
void RumbleStrength(const CharacterInstance* c, float strength)
{
    if (c && c->typeBlock.control)
        GamePad_RumbleStrength(c->typeBlock.control->engineRecord, strength);
}
} // namespace

// Returns 0 when the hit had no effect and 1 when it was absorbed. A damage of -1 destroys an
// active turret whatever health it has left. The attacker is a player index; one outside the
// player slots only means that no pad shakes when the turret survives.
int32_t GizmoTurret_TakeHit(WorldInfo*, GizmoTurret* t, const float*, int32_t attacker, int32_t damage)
{
    if (!t)
        return 0;
    // This comes before the damage test, so an inactive turret absorbs even a hit of 0 and its
    // health stays as it was.
    if (!(t->flags & kGizmoActive))
        return 1;
    if (damage == 0 || t->health <= 0)
        return 0;
    if (damage != -1) {
        // Damage 3 takes health 4 to 1 and the turret survives; it takes health 3 to 0, which goes
        // on to the destruction below.
        t->health = static_cast<int8_t>(t->health - damage);
        if (t->health > 0) {
            CharacterInstance* p = attacker >= 0 && attacker < kMaxPlayers ? PlayerSlots[attacker] : nullptr;
            if (p && PlayerControlled(p) && p->typeBlock.control)
                GamePad_RumbleSeconds(p->typeBlock.control->engineRecord, 0.1f);
            return 1;
        }
    }
    t->health = 0;
    const uint32_t side = Game_Random() & 0xFFFFu;
    // The low 16 bits of the draw split evenly at 32768, so the jolt goes either way with equal
    // chance.
    GameCam_Jolt(nullptr, side < 32768 ? 0.4f : -0.4f, 2, nullptr);
    GamePad_RumbleAllPlayers(1.0f, 0.0f, 0);
    if (!(t->turretFlags & kTurretKeepModel)) {
        t->state |= kTurretWrecked;
        for (TurretObject& o : t->objects)
            if (o.special)
                o.special->SetVisible(0);
        // Runs after everything has been hidden, so of the turret's objects only those with the
        // wreck role remain in view.
        for (TurretObject& o : t->objects)
            if (o.special && o.role == kTurretRoleWreck)
                o.special->SetVisible(1);
    } else {
        t->state |= kTurretDestroyedKept;
    }
    // The turret's own position serves for the sound and the reward when it has no objects to take
    // a centre from.
    float centre[3] = {t->position[0], t->position[1], t->position[2]};
    if (!t->objects.empty())
        GizmoTurret_BoundsCentre(t, centre);
    if (t->DestroySound() != 0xFFFF)
        GameSfx_PlaySoundDefault(t->DestroySound(), centre, 0xFFFFFFFFu);
    // Repair leaves kTurretRewardSpawned set, so a turret destroyed a second time drops nothing
    // unless kTurretRewardEveryTime is set.
    if (t->studValue && (!(t->state & kTurretRewardSpawned) || (t->turretFlags & kTurretRewardEveryTime))) {
        Gizmo_SpawnValueAt(t, t->studValue, 0, centre, t->rewardOffset, static_cast<uint16_t>(t->rewardAngles[0]),
                           static_cast<uint16_t>(t->rewardAngles[1]));
        t->state |= kTurretRewardSpawned;
    }
    return 1;
}

uint32_t GizmoTurretManager::BoltHit(WorldInfo* level, void* boltPointer, int32_t)
{
    auto* b = static_cast<Bolt*>(boltPointer);
    if (!b || AimedElsewhere(b))
        return 0;
    GizmoTurret* hit = nullptr;
    for (GizmoBase* g = gizmos.First(); g && !hit; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* t = dynamic_cast<GizmoTurret*>(g);
        if (!t || !Hittable(t) || !(t->state & kTurretShootableParts) || !BoltAllows(b, t))
            continue;
        // A hitId of -1 marks an object without a body, so it must not match a bolt whose
        // hitObject is also -1.
        for (const TurretObject& o : t->objects)
            if (o.hitId != -1 && o.hitId == b->hitObject)
                hit = t;
    }
    if (!hit)
        return 0;
    int32_t damage = BoltDamage(b);
    // Zero damage makes GizmoTurret_TakeHit return 0 for an active turret, which is how these
    // restrictions become a ricochet. The two owner rules apply only when the bolt has an owner.
    if (hit->turretFlags & kTurretInvulnerable)
        damage = 0;
    else if ((hit->turretFlags & kTurretOnlyFlag4Bolts) && !(b->flags & 0x4))
        damage = 0;
    else if (b->owner && (((hit->turretFlags & kTurretNeedsControlledOwner) && !b->owner->controlling) ||
                          ((hit->turretFlags & kTurretNeedsPlayerOwner) && !PlayerControlled(b->owner))))
        damage = 0;
    const int32_t attacker = b->owner ? b->owner->playerIndex : -1;
    if (!GizmoTurret_TakeHit(level, hit, b->position, attacker, damage)) {
        Bolt_Ricochet(b, b->direction, b->direction);
        return 1;
    }
    if (PlayerControlled(b->owner)) {
        RumbleStrength(b->owner, 0.4f);
        GameCam_JoltSmall(nullptr);
    }
    return 1;
}

uint32_t GizmoTurretManager::TestBoltOverlap(WorldInfo* level, void* attackerPointer, const float* points,
                                             int32_t count, float pointRadius, const float* boxMin,
                                             const float* boxMax, void* boltPointer, int32_t hitKind, void*)
{
    auto* b = static_cast<Bolt*>(boltPointer);
    auto* attacker = static_cast<CharacterInstance*>(attackerPointer);
    if (AimedElsewhere(b) || !points || count <= 0 || !boxMin || !boxMax)
        return 0;
    GizmoTurret* best = nullptr;
    // Squared distances are compared, so no root is needed. From an attacker at the origin, guns
    // at z 2 and 4 give 4 and 16, and the first wins whatever the list order.
    float bestD2 = 1e9f;
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* t = dynamic_cast<GizmoTurret*>(g);
        if (!t || !Hittable(t) || (t->state & kTurretShootableParts) || !BoltAllows(b, t))
            continue;
        TurretObject* gun = t->GunPart();
        float centre[3], radius = 0.0f;
        if (!gun || !gun->special || !GizmoTurret_SpecialSphere(gun->special, centre, &radius))
            continue;
        bool inBox = true;
        for (int i = 0; i < 3; ++i)
            inBox = inBox && centre[i] - radius <= boxMax[i] && centre[i] + radius >= boxMin[i];
        if (!inBox)
            continue;
        const float* reached = nullptr;
        // The points are packed x, y, z triples, tried from last to first.
        for (int32_t k = count - 1; k >= 0 && !reached; --k)
            if (Math_SpheresOverlap(centre, radius, points + 3 * k, pointRadius))
                reached = points + 3 * k;
        if (!reached)
            continue;
        const float* from = attacker ? attacker->position : reached;
        const float d2 = (from[0] - centre[0]) * (from[0] - centre[0]) + (from[1] - centre[1]) * (from[1] - centre[1]) +
                         (from[2] - centre[2]) * (from[2] - centre[2]);
        if (d2 < bestD2) {
            best = t;
            bestD2 = d2;
        }
    }
    if (!best)
        return 0;
    int32_t damage = 1;
    // The protective flags are tested before hit kinds 2 and 6, so an invulnerable turret
    // withstands even those destroying hits.
    if (best->turretFlags & kTurretInvulnerable)
        damage = 0;
    else if ((best->turretFlags & kTurretOnlyFlag4Bolts) && (!b || !(b->flags & 0x4)))
        damage = 0;
    else if (hitKind == 2 || hitKind == 6)
        damage = -1;
    else if (b) {
        damage = BoltDamage(b);
        if ((Extras_MaskFlags(0x2, 0) & 0x2) && (b->flags & 0x3))
            damage *= 2;
    }
    // Without a bolt the index stays -1 even if there is an attacker, whose pad then gets only the
    // rumble further down.
    const int32_t attackerIndex = b && b->owner ? b->owner->playerIndex : -1;
    const float* at = b ? b->position : points + 3 * (count - 1);
    if (!GizmoTurret_TakeHit(level, best, at, attackerIndex, damage)) {
        if (b) {
            float d[3] = {best->position[0] - b->position[0], best->position[1] - b->position[1],
                          best->position[2] - b->position[2]};
            const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A bolt exactly at the turret's position has no direction to normalise; the check
            // avoids dividing by zero and leaves the vector at zero.
            if (n > 0.0f)
                for (float& x : d)
                    x /= n;
            Bolt_Ricochet(b, b->direction, d);
        }
    } else if (attacker) {
        RumbleStrength(attacker, 0.4f);
        if (PlayerControlled(attacker))
            GameCam_JoltSmall(nullptr);
    }
    // The bolt settings' hit callback, which the bolts call with the same (attacker, point, 1).
    Character_NoteAttackEvent(attacker, points, 1);
    return 1;
}
