/*
 * Fires a vehicle's weapon by turning a request bit into a launched item. Each call passes through
 * the cooldown, the upright check, the request, the aim and the item's creation, and can stop at
 * any of them. The request lives in the character's vehicle flags: the attack button raises it for
 * a player, while for other vehicles it has to be set already. It is cleared by a launch or when a
 * forward weapon's target is not ahead; other exits keep it.
 */
#include "game/vehicles/VehicleWeapons.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kHasWeapon = 1u << 9, kFire = 1u << 10;
constexpr uint32_t kAttack = 0x80;

// A negative speed sends the item against the aim direction. The inherit factor is the share of
// the vehicle's own velocity added to the throw, and cooldown is in seconds.
struct WeaponKind {
    const char* item;
    bool forward;
    float speed;
    float inherit;
    float cooldown;
};

WeaponKind KindOf(uint32_t kind)
{
    switch (kind) {
    case 1: return {"Banana", false, -1.0f, 0.1f, 0.5f};
    case 2: return {"Grenade", true, 5.0f, 1.0f, 2.0f};
    case 3: return {"Landmine", false, -1.0f, 0.1f, 2.0f};
    case 4: return {"LandmineBad", false, -1.0f, 0.1f, 2.0f};
    // Kind 0 and everything above 4 end up here.
    default: return {"Dynamite", true, 5.0f, 1.0f, 2.0f};
    }
}

float Random() { return RyRandFloat(); }

} // namespace

void Vehicle_UpdateWeapon(VehicleInstance* vi)
{
    CharacterInstance* c = vi ? vi->character : nullptr;
    KineMatrix m;
    if (!c || !(c->vehicleFlags & kHasWeapon) || !Vehicle_GetMatrix(vi, m))
        return;
    if (vi->weaponCooldown > 0.0f) {
        // The call that uses up the cooldown still returns, so firing resumes one call later, and
        // the pad is not read meanwhile.
        vi->weaponCooldown -= Game_FrameTime;
        return;
    }
    // No firing upside down; a pending request waits.
    if (m.row[1].y < 0.0f)
        return;
    const bool player = (vi->flags & VEHICLE_PLAYER_DRIVEN) != 0;
    VehiclePad pad;
    if (player && Vehicles_ReadPad(c, &pad) && (pad.pressed & kAttack))
        c->vehicleFlags |= kFire;
    if (!(c->vehicleFlags & kFire))
        return;
    const WeaponKind w = KindOf((c->vehicleFlags >> 11) & 0xFu);
    const KineVec4& fwd = m.row[2];
    float d[3] = {fwd.x, fwd.y, fwd.z};
    float speed = w.speed;
    if (!player) {
        CharacterInstance* target = PlayerSlots[0];
        if (!target)
            return;
        // A draw of 0.61 shifts the aim by 0.22 units; x is drawn before z.
        const float rx = (Random() - 0.5f) * 2.0f, rz = (Random() - 0.5f) * 2.0f;
        d[0] = target->position[0] + rx - m.row[3].x;
        d[1] = 0.0f;
        d[2] = target->position[2] + rz - m.row[3].z;
        const float dist = std::sqrt(d[0] * d[0] + d[2] * d[2]);
        if (dist > 0.0f) {
            d[0] /= dist;
            d[2] /= dist;
        }
        // For a level, unscaled vehicle this is a cone of about 73 degrees to either side.
        if (w.forward && d[0] * fwd.x + d[2] * fwd.z < 0.3f) {
            c->vehicleFlags &= ~kFire; // the target is not ahead
            return;
        }
        // A target 2.5 units away halves the speed; within 1 unit it is a fifth, from 5 units on
        // it is full.
        speed *= std::min(std::max(dist / 5.0f, 0.2f), 1.0f);
    }
    // The upward part also keeps the length above zero when the horizontal direction is zero.
    d[1] = 0.5f;
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& x : d)
        x /= l;
    const KineVec4* bodyV = vi->controller && vi->controller->body && vi->controller->body->state
                                ? &vi->controller->body->state->velocity
                                : nullptr;
    float vel[3];
    for (int k = 0; k < 3; ++k)
        vel[k] = d[k] * speed + w.inherit * (bodyV ? (*bodyV)[k] : 0.0f);
    const KineVec4& local = w.forward ? vi->throwFwd : vi->throwRwd;
    float matrix[16];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            matrix[r * 4 + k] = m.row[r][k];
    for (int k = 0; k < 3; ++k)
        matrix[12 + k] = local.x * m.row[0][k] + local.y * m.row[1][k] + local.z * m.row[2][k] + m.row[3][k];
    matrix[15] = 1.0f;
    // An unknown type or a full pool: the request stays and is tried next frame.
    WorldInfo* world = gCurrentWorld;
    ItemType* type = world ? ItemType_FindByName(world, w.item) : nullptr;
    GizItem* item = type ? GizItem_CreateFromType(world, type, 0, 0, nullptr) : nullptr;
    if (!item)
        return;
    item->owner = c;
    GizItem_Launch(item, 1, nullptr, matrix, vel, nullptr, type->lifetime);
    // Set only after a launch, so a failed attempt costs no waiting time.
    vi->weaponCooldown = w.cooldown;
    c->vehicleFlags &= ~kFire;
}
