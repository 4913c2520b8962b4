/*
 * Builds a live vehicle from a character's setup and keeps the two in step afterwards.
 * Vehicle_Create finds the setup by the character's type name, makes a rigid body from the
 * manager's physics file, hands it to a new poVehicle and copies tuning, visuals and damage
 * spheres into the instance. Vehicle_GetMatrixForCharacter calls it on first asking, moving an
 * instance from the manager's free list to its active list, and then lets Vehicle_SyncCharacter
 * put the character on the body. The instance's flags word carries the state between these calls:
 * READY, NOT_DRIVABLE and PLACEHOLDER decide who gets a matrix.
 */
#include "game/vehicles/VehicleCreate.h"

#include "game/vehicles/VehicleRequests.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/vehicles/VehicleAttach.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "physics/Entity.h"
#include "physics/KineSceneBuild.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A model part by name, retried with the digit 1 appended.
void* FindPart(void* scene, const char* name)
{
    // Without this test an empty name would go on to the retry and look for a part called "1".
    if (!name || !name[0])
        return nullptr;
    if (void* part = Vehicles_FindSpecial(scene, name))
        return part;
    // Two bytes more than a name, for the digit and the terminator; snprintf cuts anything longer.
    char retry[VEHICLE_NAME_BYTES + 2];
    std::snprintf(retry, sizeof retry, "%s1", name);
    return Vehicles_FindSpecial(scene, retry);
}

KineScene* LevelScene() { return gCurrentWorld ? gCurrentWorld->physicsScene : nullptr; }

void CopySetup(VehicleInstance* vi, const VehicleSetup* s)
{
    vi->type = int32_t(s->type);
    vi->boostPosition = KineVec(s->boostPos[0], s->boostPos[1], s->boostPos[2]);
    vi->throwFwd = KineVec(s->throwFwd[0], s->throwFwd[1], s->throwFwd[2]);
    vi->throwRwd = KineVec(s->throwRwd[0], s->throwRwd[1], s->throwRwd[2]);
    vi->chassisOffset = s->chassisOffset;
    vi->topSpeed = vi->baseTopSpeed = s->handling.maxVelocity;
    vi->jumpPower = s->jumpPower;
    vi->turnRates[0] = s->turnRate1;
    vi->turnRates[1] = s->turnRate2;
    vi->turnRates[2] = s->turnRateScaleAI;
    vi->waterline = s->boatWaterLine;
    vi->waterlineRise = s->boatWaterLineRise;
    vi->buoyancyDepth = s->boatBuoyancyScale;
    vi->fluidDrag[0] = s->fluidLatDrag;
    vi->fluidDrag[1] = s->fluidLongDrag;
    vi->bikeLean[0] = s->bikeLeanScale;
    vi->bikeLean[1] = s->bikeLeanMaxLeft;
    vi->bikeLean[2] = s->bikeLeanMaxRight;
    vi->bikeLean[3] = s->bikeWheelieMax;
    vi->impactAbsorb = s->impactAbsorb;
    vi->impactPunch = s->impactPunch;
    vi->damageClass = int32_t(s->damageClass);
    vi->skidScale = s->skidScale;
    vi->layers[0] = s->layerWheels;
    for (int32_t i = 0; i < 3; ++i)
        vi->layers[i + 1] = s->layerDamage[i];
    // The low byte of flags holds the lean rate and the bits above it are state, so only that byte
    // is replaced: flags 0x1203 with a rate of 5 become 0x1205. The rate is OR-ed in unmasked and
    // has to fit in the byte.
    vi->flags = (vi->flags & ~0xFFu) | s->bikeLeanRate;
    vi->emitterCount = s->emitterCount;
    for (uint32_t i = 0; i < uint32_t(VEHICLE_EMITTER_DEFS); ++i)
        vi->emitters[i] = s->emitters[i];
    // The plain values are the ones for water. They were also copied above as the live speed and
    // turn rates, so an amphibious vehicle starts with its water handling.
    if (s->type == VEHICLE_AMPHIBIOUS) {
        vi->waterHandling[0] = s->handling.maxVelocity;
        vi->waterHandling[1] = s->turnRate1;
        vi->waterHandling[2] = s->turnRate2;
        vi->landHandling[0] = s->maxVelocityLand;
        vi->landHandling[1] = s->turnRate1Land;
        vi->landHandling[2] = s->turnRate2Land;
    }
}

// Needs vi->controller in place, since the controller's wheel count decides how many wheel, axle
// and shock visuals are filled.
void MakeVisuals(VehicleInstance* vi, const VehicleSetup* s, void* scene, float halfTrack, float halfBase)
{
    for (int32_t i = 0; i < vi->controller->wheelCount; ++i) {
        VehicleVisual& w = vi->wheelVisuals[i];
        std::memcpy(w.matrix, s->wheelModels[i].matrix, sizeof w.matrix);
        w.a = 0.0f;
        w.b = 1.0f;
        w.special = FindPart(scene, s->wheelModels[i].name);
        // For a wheel, bit 0 means that a part was really found; without one the setup's own bit 0
        // chooses between 2 and 0. Axles and shocks below differ: their bit 0 is set by a
        // non-empty name, even when the lookup gave null.
        w.flags = w.special ? 0x3u : ((s->wheelModels[i].flags & 1u) ? 0x2u : 0u);
        struct {
            VehicleVisual& v;
            const VehiclePartSlot& slot;
        } parts[2] = {{vi->axleVisuals[i], s->axleModels[i]}, {vi->shockVisuals[i], s->shockModels[i]}};
        for (auto& p : parts) {
            std::memcpy(p.v.matrix, p.slot.matrix, sizeof p.v.matrix);
            // Elements 12 and 14 are the x and z of the translation, given in units of half the
            // track and half the wheelbase. An x of 1 with a track of 1.6 lands at 0.8; the height
            // is taken as it is.
            p.v.matrix[12] *= halfTrack;
            p.v.matrix[14] *= halfBase;
            p.v.a = p.slot.a;
            p.v.b = p.slot.b;
            p.v.special = FindPart(scene, p.slot.name);
            p.v.flags = p.slot.name[0] ? 1u : 0u;
        }
    }
}

} // namespace

// NOT_DRIVABLE goes on before the work starts and comes off only near the end, so a creation that
// stops halfway leaves an instance nobody can drive. A missing body sets no PLACEHOLDER, and by
// that Vehicle_GetMatrixForCharacter knows to take the instance back.
int32_t Vehicle_Create(VehicleInstance* vi, VehicleManager* m, CharacterInstance* ch, uint8_t placeholder)
{
    if (!vi || !ch)
        return 0;
    // Must come before the body is placed, because the placement matrix further down is built from
    // ch->position.
    if (ch->hitPoints == 0) {
        ch->hitPoints = int8_t(ch->maxHitPoints);
        std::memcpy(ch->position, ch->typeBlock.respawnPoint, sizeof ch->position);
    }
    if ((vi->flags & VEHICLE_PLACEHOLDER) == VEHICLE_PLACEHOLDER)
        return 0;
    vi->flags |= VEHICLE_NOT_DRIVABLE;
    ch->vehicleHook = Vehicle_OnCharacterRemoved;
    const VehicleSetup* setup = m ? VehicleSetupTable_Find(&m->setups, ch->typeName) : nullptr;
    // A placeholder keeps the character and its name but gets no controller. Later calls on it
    // return at the test above and don't search the setups again.
    if (placeholder || !setup) {
        vi->flags |= VEHICLE_PLACEHOLDER;
        vi->secondFlags |= 0x40u;
        vi->character = ch;
        RyStrNCpy(vi->name, ch->typeName ? ch->typeName : "", VEHICLE_NAME_BYTES);
        ch->typeBlock.flags3800 &= ~(1u << 20);
        return 0;
    }
    vi->manager = m;
    VehicleInstance_Reset(vi);
    // Set again after the reset, so that the early returns below leave it on whatever the reset
    // does to the flags.
    vi->flags |= VEHICLE_NOT_DRIVABLE;
    RigidBody* body = nullptr;
    if (m->physicsFile) {
        auto build = std::make_unique<KineSceneBuild>(m->physicsFile);
        Entity* e = KineSceneFileCreateEntity(build.get(), setup->kineObject);
        // Only a rigid body will do. An entity of another type is deleted here, and creation then
        // fails just as it does with no entity.
        body = e && e->type == ENTITY_BODY ? static_cast<RigidBody*>(e) : nullptr;
        if (e && !body)
            delete e;
    }
    if (!body)
        return 0;
    poVehicle* pv = new poVehicle;
    if (!pv) {
        delete body;
        return 0;
    }
    const KineMatrix at = Vehicle_YawMatrix(ch->yaw, ch->position);
    // Worked on as a copy, because the setup in the manager's table is shared and must stay as it
    // was parsed.
    VehicleSetup local = *setup;
    local.handling.wheelbase = setup->wheelbase;
    local.handling.track = setup->track;
    local.handling.comOffset = setup->comOffset;
    // A type not listed here keeps the drive kind that its setup gave.
    if (setup->type == VEHICLE_BIKE)
        local.handling.driveKind = 1;
    else if (setup->type == VEHICLE_BOAT || setup->type == VEHICLE_AMPHIBIOUS)
        local.handling.driveKind = 2;
    else if (setup->type == VEHICLE_AIRCRAFT)
        local.handling.driveKind = 3;
    const uint32_t defFlags = Vehicles_DefinitionFlags(ch);
    pv->collisionLayer = Vehicle_CollisionLayer(setup->type, defFlags);
    poVehicle_Setup(pv, LevelScene(), body, &local, &at);
    CopySetup(vi, setup);
    vi->flags |= VEHICLE_CREATED;
    vi->manager = m;
    vi->character = ch;
    RyStrNCpy(vi->name, ch->typeName ? ch->typeName : "", VEHICLE_NAME_BYTES);
    vi->controller = pv;
    MakeVisuals(vi, setup, m->scene, setup->track * 0.5f, setup->wheelbase * 0.5f);
    pv->ownerCharacter = ch;
    // WAS_READY takes the READY bit as it stood before this statement: an instance not yet ready
    // ends with READY alone, one still marked ready ends with both.
    vi->flags = (vi->flags & ~(VEHICLE_WAS_READY | VEHICLE_NOT_DRIVABLE)) |
                ((vi->flags & VEHICLE_READY) ? VEHICLE_WAS_READY : 0u) | VEHICLE_READY;
    vi->sphereCount = setup->sphereCount;
    for (uint32_t i = 0; i < setup->sphereCount && i < uint32_t(VEHICLE_DAMAGE_SPHERES); ++i) {
        vi->spheres[i] = setup->spheres[i];
        vi->sphereFlags[i] = setup->sphereFlags[i];
    }
    // A setup without spheres gets one at the centre, sized by the character's half width, so a
    // finished vehicle has a sphere count of at least 1.
    if (vi->sphereCount == 0) {
        vi->sphereCount = 1;
        vi->spheres[0] = VehicleDamageSphere{{0, 0, 0}, ch->halfWidth};
        vi->sphereFlags[0] = 0;
    }
    Vehicle_AttachCharacter(vi);
    vi->settle = 0.5f;
    Vehicles_ConfigureCollisionLayers();
    vi->startPosition = body->matrix.row[3];
    // A definition that is never driven: the vehicle follows its character,
    // whose own body is frozen.
    if (Vehicles_DefinitionNotDrivable(ch)) {
        // Set after the clearing above, so READY and NOT_DRIVABLE stand together: the vehicle
        // exists, but Vehicle_GetMatrixForCharacter returns 0 for it and doesn't move the
        // character onto it.
        vi->flags |= VEHICLE_NOT_DRIVABLE;
        if (Entity* own = ch->body) {
            ch->stateFlags &= ~0x80u;
            if (own->type == ENTITY_BODY)
                static_cast<RigidBody*>(own)->flags |= BODY_CONTINUOUS;
            ch->flags4536 = (ch->flags4536 & ~(1u << 8)) | (1u << 30);
        }
    }
    return 1;
}

// Works one way, from body to character. The chassis offset runs along the body's own up axis,
// while the 0.05 drop is along world Y: a level body at height 2.0 with an offset of 0.3 puts the
// character at 2.25.
void Vehicle_SyncCharacter(VehicleInstance* vi)
{
    KineMatrix m;
    CharacterInstance* ch = vi ? vi->character : nullptr;
    if (!ch || !Vehicle_GetMatrix(vi, m))
        return;
    const KineVec4& up = m.row[1];
    for (int k = 0; k < 3; ++k)
        ch->position[k] = m.row[3][k] + vi->chassisOffset * up[k];
    ch->position[1] -= 0.05f;
    // The centre height of the character's type, from its list entry.
    const float h = ch->entry ? (ch->entry->top + ch->entry->bottom) * 0.5f : 0.0f;
    // Both centres get the same value, so the ride shows no movement between previous and current
    // centre.
    for (int k = 0; k < 3; ++k)
        ch->centre[k] = ch->previousCentre[k] = ch->position[k] + h * up[k];
}

// More than a getter: the first call may create the vehicle, and each successful call also moves
// the character. A null out skips only the copy.
int32_t Vehicle_GetMatrixForCharacter(CharacterInstance* ch, float* out)
{
    VehicleManager* m = gVehicleManager;
    if (!m || !(m->flags & VEHICLE_MANAGER_LOADED) || !ch)
        return 0;
    VehicleInstance* vi = Vehicles_FindByCharacter(m, ch);
    if (!vi && m->freeCount > 0 && m->activeCount < VEHICLE_INSTANCES) {
        // Takes the last free entry and makes it the last active one before creation runs, so a
        // failure has to undo both moves.
        vi = m->free[--m->freeCount];
        m->free[m->freeCount] = nullptr;
        m->active[m->activeCount++] = vi;
        vi->manager = m;
        if (Vehicle_Create(vi, m, ch, 0)) {
            const uint32_t def = Vehicles_DefinitionFlags(ch);
            const bool player = (ch->stateFlags & kCharPlayerControlled) != 0;
            if (player && Vehicle_PlayerMayDrive(ch, def))
                vi->flags |= VEHICLE_PLAYER_CHARACTER;
        } else if ((vi->flags & VEHICLE_PLACEHOLDER) != VEHICLE_PLACEHOLDER) {
            // A failed creation gives the instance back.
            vi->flags &= ~VEHICLE_READY;
            // The plain decrement removes the right active entry only because this instance is
            // still the last one; Vehicle_Create must leave both lists alone.
            m->free[m->freeCount++] = vi;
            m->active[--m->activeCount] = nullptr;
            return 0;
        }
    }
    // A placeholder stays active and is turned away here by its NOT_DRIVABLE flag.
    if (!vi || (vi->flags & VEHICLE_NOT_DRIVABLE) || !(vi->flags & VEHICLE_READY) || !vi->controller ||
        !vi->controller->body)
        return 0;
    if (out)
        std::memcpy(out, vi->controller->body->matrix.Data(), 16 * sizeof(float));
    Vehicle_SyncCharacter(vi);
    return 1;
}

// The rows are right, up, forward and position. With cosine 1 and sine 0 forward is +z; a quarter
// turn, cosine 0 and sine 1, brings it to +x.
KineMatrix Vehicle_YawMatrix(uint16_t yaw, const float* position)
{
    const float c = Angle_Cos16(yaw), s = Angle_Sin16(yaw);
    KineMatrix m;
    m.row[0] = KineVec(c, 0, -s, 0);
    m.row[1] = KineVec(0, 1.0f, 0, 0);
    m.row[2] = KineVec(s, 0, c, 0);
    m.row[3] = KineVec(position[0], position[1], position[2], 1.0f);
    return m;
}

void Vehicle_PlaceForCharacter(CharacterInstance* ch, const KineMatrix& at)
{
    VehicleInstance* vi = Vehicles_FindByCharacter(gVehicleManager, ch);
    if (!vi || !vi->controller)
        return;
    poVehicle_Place(vi->controller, at);
    vi->settle = 0.5f;
}
