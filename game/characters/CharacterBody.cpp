/*
 * Keeps a character's physics body, bounding box, centre point and respawn positions in step with
 * its position and size. The entry's capsule is turned into a height factor, then into scaled
 * sizes, then into box half extents and the body's shape, so the size functions have to run in
 * that order before a body is created. Moving functions write the position first and then place
 * the body from it. The centre point update derives the box, the top and bottom points and the AI
 * target, which the ground and safe position checks read afterwards. Body, flags and positions all
 * live in the shared CharacterInstance.
 */
#include "game/characters/CharacterBody.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/camera/GameCamera.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharRecords.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/rymaths.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "physics/Character.h"
#include "game/vehicles/VehicleCreate.h"
#include "game/vehicles/VehicleManager.h"
#include "physics/KineCharacterApi.h"
#include "physics/KineScene.h"

#include <cmath>

// Both ids stay -1 until Characters_FindBodyTypes has run, and Character_CreatePhysicsBody then
// gives those types the ordinary capsule, so the lookup has to come before their bodies are made.
int32_t gEllipsoidBodyType = -1;
int32_t gPlainBodyType = -1;
// Optional hooks. Their callers test for null first: without this one no respawn point is
// recorded, and without the next the camera zone has no say in the body flag.
int32_t (*gCameraBlendDone)() = nullptr;
int32_t (*gCharInFlaggedCameraZone)(const void*, const CharacterInstance*) = nullptr;

namespace {

// Stands for "no ground below". As a large positive height it passes a plain "ground is above"
// comparison, so code that compares heights has to rule it out separately.
constexpr float kNoGround = 2000000.0f;
constexpr uint32_t kUnsafeSurface = 0x18E441;
constexpr const char* kEllipsoidTypeName = "blob";
constexpr const char* kPlainBodyTypeName = "ghostcloud";

float FootOffset(const CharacterInstance* c) { return c->capsuleBottom * c->lifeScale; }

// The body point (the position raised by the capsule bottom) is where the
// physics capsule's own feet go, so the capsule spans the character's bottom
// to top around its centre point; the physics body is placed by its middle.
void PlaceBody(CharacterInstance* c)
{
    if (!c->body)
        return;
    const float p[3] = {c->position[0], c->position[1] + FootOffset(c) - Character_BodyFootOffset(c->body), c->position[2]};
    KineCharacter_SetPosition(c->body, p);
}

void Copy3(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

const CharDefinition* DefinitionOf(const CharacterInstance* c) { return c->record ? c->record->definition : nullptr; }

bool HasLocator(const CharacterInstance* c, int32_t locator) { return Character_HasLocator(c, locator) != 0; }

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// The box locator stands in for the body while it is set up and shown.
bool BoxLocatorInUse(const CharacterInstance* c)
{
    // The shield value must be exactly 1, so a shield that is partly up still leaves the normal
    // body box in use.
    const CharacterParams* p = ParamsOf(c);
    return c->framesAlive && c->typeBlock.shield == 1.0f && p && HasLocator(c, p->boxLocator) && c->boxLocatorOn;
}

// Entries of the two fixed tables: null for "none" bytes.
const TerrainEntry* SurfaceOf(const CharacterInstance* c) { return c->surface < kTerrainCount ? &gTerrain[c->surface] : nullptr; }
const TerrainEntry* TerrainOf(const CharacterInstance* c) { return c->terrain < kLayerCount ? &gLayers[c->terrain] : nullptr; }

} // namespace

float Character_BodyFootOffset(const Entity* body)
{
    // Entities of another type have no feet to measure, so they get 0 and PlaceBody puts their
    // origin at the character's foot height.
    return body && body->type == ENTITY_CHARACTER ? static_cast<const Character*>(body)->GetFootOffset() : 0.0f;
}

void Characters_FindBodyTypes()
{
    gEllipsoidBodyType = CharList_FindByName(kEllipsoidTypeName);
    gPlainBodyType = CharList_FindByName(kPlainBodyTypeName);
}

void Character_SetCapsuleFromEntry(CharacterInstance* c)
{
    if (!c || !c->entry)
        return;
    c->capsuleBottom = c->entry->bottom;
    c->capsuleTop = c->entry->top;
    // Height divided by diameter: bottom -0.5, top 0.7 and base radius 0.3 give 1.2 / 0.6 = 2. A
    // zero radius gives 0 instead of a division by zero.
    c->radiusFactor = c->baseRadius != 0.0f ? (c->capsuleTop - c->capsuleBottom) / (2.0f * c->baseRadius) : 0.0f;
}

void Character_UpdateScaledSizes(CharacterInstance* c)
{
    if (!c || !c->entry)
        return;
    c->scaledMass = c->entry->mass * c->scale;
    c->scaledRadius = c->baseRadius * c->scale;
    // Despite its name this is half the scaled height. With base radius 0.3, factor 2 and scale
    // 1.5 it is 0.45 * 2 = 0.9, half of 1.2 * 1.5. It relies on the factor from
    // Character_SetCapsuleFromEntry.
    c->scaledWidth = c->scaledRadius * c->radiusFactor;
    c->bodyHeight = (c->entry->top - c->entry->bottom) * c->lifeScale;
}

void Character_UpdateCollisionBox(CharacterInstance* c)
{
    if (!c)
        return;
    if (BoxLocatorInUse(c)) {
        // The box locator gives a cube. Without it the half height comes from scaledWidth, so
        // Character_UpdateScaledSizes must have run before this.
        c->halfWidth = c->halfHeight = c->lifeScale * ParamsOf(c)->boxSize;
    } else {
        c->halfWidth = c->scaledRadius;
        c->halfHeight = c->scaledWidth;
    }
    c->ai.avoidanceRadius = c->halfWidth + 0.05f;
}

void Character_CreatePhysicsBody(CharacterInstance* c)
{
    // A character that already has a body keeps it, so a second call changes nothing. The new body
    // is not put into a scene here; Character_ResetPhysicsBody does that.
    if (!c || c->body)
        return;
    Character* body = new Character; // the physics pool's own locked allocation
    c->body = body;
    body->name = c->typeName;
    if (body->layer != 1) {
        body->layer = 1;
        Entity::RefreshBroadPhase(body);
    }
    // "On" here means ignored: the body starts out ignoring layers 5 and 4.
    Character_SetCollisionLayer(c, 5, 1);
    Character_SetCollisionLayer(c, 4, 1);
    // The link is stored inside the character and the body holds only its address, so code that
    // meets the body can find its character. The character must therefore stay at the same address
    // as long as the body is in use.
    c->backLink.kind = 1;
    c->backLink.character = c;
    body->user = &c->backLink;
    // The -1 test keeps a failed or pending lookup from matching a character whose own type id is
    // -1.
    if (gPlainBodyType != -1 && c->typeId == gPlainBodyType)
        body->flags &= ~0x3u;
    if (gEllipsoidBodyType != -1 && c->typeId == gEllipsoidBodyType)
        Entity::SetEllipsoidGeom(body, c->scaledRadius, c->radiusFactor);
    else
        Entity::SetCapsuleGeom(body, c->scaledRadius, std::fmax(0.0f, c->scaledRadius * c->radiusFactor - c->scaledRadius));
    // The shape has to be set before this, because the placing reads the foot offset of the body.
    PlaceBody(c);
}

int32_t Character_SetCollisionLayer(CharacterInstance* c, int32_t layer, int32_t on)
{
    // The ignore mask is handled as a 16-bit word, so only layers 0 to 15 have a bit in it.
    if (!c || layer < 0 || layer > 15)
        return 0;
    if (Entity* body = c->body) {
        const uint16_t bit = static_cast<uint16_t>(1u << layer);
        const uint16_t word = on ? static_cast<uint16_t>(body->ignoreLayers | bit)
                                 : static_cast<uint16_t>(body->ignoreLayers & ~bit);
        // The broad phase is refreshed only when the mask really changed and the body is in a
        // scene, which makes repeated calls with the same value cheap.
        if (word != body->ignoreLayers) {
            body->ignoreLayers = word;
            if (body->scene)
                Entity::RefreshBroadPhase(body);
        }
    }
    // Layer 5 is mirrored in flags5508 with the opposite sense: ignoring it clears the bit. This
    // happens even when the character has no body yet.
    if (layer == 5) {
        if (on)
            c->flags5508 &= ~0x100u;
        else
            c->flags5508 |= 0x100u;
    }
    return 0; // the character's vehicle answers once vehicles carry layers
}

void Character_ResetPhysicsBody(CharacterInstance* c, int32_t active)
{
    if (!c)
        return;
    // Only the lowest bit of active counts, so 2 means inactive. The state bit is written before
    // the body and scene are checked, so it is right for a character without a body too.
    c->stateFlags = (c->stateFlags & ~kCharActive) | ((static_cast<uint32_t>(active) & 1u) << 1);
    KineScene* scene = gCharacterLevel.physics;
    if (!c->body || !scene)
        return;
    if (active & 1) {
        // The scene tests let this be called repeatedly with the same state without adding or
        // removing the body twice.
        if (!c->body->scene)
            scene->AddEntity(c->body);
        c->sideFlags &= ~kCharBodyOutOfScene;
    } else {
        if (c->body->scene)
            c->body->scene->RemoveEntity(c->body);
        c->sideFlags |= kCharBodyOutOfScene;
        CharInst_FlushQueue(c->animation.instance);
    }
}

void Characters_LeavePhysicsScene(CharacterPool* pool, KineScene* scene)
{
    if (!pool || !pool->instances || !scene)
        return;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = pool->instances[i];
        // Bodies held by another scene are left alone. The active state bit is not touched, and a
        // later Character_ResetPhysicsBody with active set puts the body back and clears the mark.
        if (c.body && c.body->scene == scene) {
            scene->RemoveEntity(c.body);
            c.sideFlags |= kCharBodyOutOfScene;
        }
    }
}

void Character_SetPosition(CharacterInstance* c, const float* p)
{
    if (!c || !p)
        return;
    Copy3(c->position, p);
    PlaceBody(c);
}

void Character_Teleport(CharacterInstance* c, const float* p)
{
    if (!c || !p)
        return;
    Copy3(c->position, p);
    Copy3(c->savedPosition, p);
    c->doorFromSet = 0; // a jump is no walk through the doors between
    if (Entity* body = c->body) {
        // The scene is remembered before the removal so that the body returns to the same one. A
        // body that was in no scene is just placed and stays out.
        KineScene* scene = body->scene;
        if (scene)
            scene->RemoveEntity(body);
        PlaceBody(c);
        if (scene)
            scene->AddEntity(body);
    }
    if (!Character_InSpecialMove(c) && (c->flags4548 & 0x100000u))
        c->flags5508 |= 0x1u;
}

void Character_PlaceAt(CharacterInstance* c, const float* p, uint16_t yaw, int32_t placeOnGround)
{
    if (!c || !p)
        return;
    Character_SetPosition(c, p);
    c->yaw = c->creationYaw = yaw;
    if (!(c->sideFlags & kCharInert))
        c->bodyYaw = yaw;
    // The whole position history gets the new point, so no later step sees a move from the old
    // place, and a respawn leads here instead of to a spot from before the placement.
    for (float* v : {c->previousCentre, c->centre, c->previousPosition, c->checkpoint, c->safePosition, c->savedPosition})
        Copy3(v, p);
    for (int32_t k = 0; k < 3; ++k)
        c->typeBlock.vehicleVelocity[k] = c->velocity[k] = 0.0f;
    Character_AlignToGround(c);
    if (placeOnGround)
        Character_PlaceOnGround(c, 0, 1);
    // Comes last because the centre and box must follow from the position the ground steps leave.
    Character_UpdateCentrePoint(c);
}

void Character_SetFromMatrix(CharacterInstance* c, const float* m, int32_t fromBox)
{
    if (!c || !m)
        return;
    c->placementByte = 2;
    // Row vectors: a direction d turns to d x R.
    float up[3] = {m[4], m[5], m[6]};
    // The up row is brought to length 1 so that a scaled matrix does not stretch the half height
    // drop below. A zero row is left as it is, since dividing would give invalid numbers.
    const float len = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (len > 0.0f)
        for (float& v : up)
            v /= len;
    const float fx = m[8], fz = m[10];
    // Tilt from the up vector: pitch about x and roll about z.
    c->pitch = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(up[2], up[1]) * kAngleUnitsPerRadian));
    c->roll = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(-up[0], up[1]) * kAngleUnitsPerRadian));
    uint16_t yaw;
    // Yaw 0 faces along +x: fx = 1, fz = 0 gives 16384 - 16384 = 0. Straight along +z it is 0 -
    // 16384, which wraps to 49152. The step through int32_t makes negative angles wrap, as
    // converting a negative float directly to uint16_t is undefined.
    if (fx == 0.0f)
        yaw = fz >= 0.0f ? 49152 : 16384;
    else
        yaw = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(fx, fz) * 65536.0f / 6.28318530718f) - 16384);
    c->yaw = c->creationYaw = c->bodyYaw = yaw;
    // A box matrix has its origin in the middle of the body, so the position lies half a body
    // height down along the up row. Upright with height 1.8 and origin height 5, the feet end at
    // 4.1.
    for (int32_t k = 0; k < 3; ++k)
        c->position[k] = m[12 + k] - (fromBox ? up[k] * c->bodyHeight * 0.5f : 0.0f);
    PlaceBody(c);
    for (uint16_t& r : c->typeBlock.preRotation)
        r = 0;
    Character_UpdateCentrePoint(c);
}

void Character_UpdateCentrePoint(CharacterInstance* c)
{
    if (!c || !c->entry)
        return;
    // The vertical drift is replaced by the vertical speed for this calculation alone, unless the
    // sched bit forbids it, and is put back at the end. An early return added in between would
    // leave the wrong value behind.
    const float keptY = c->drift[1];
    if (!(c->sched & 0x1000u))
        c->drift[1] = c->verticalSpeed;
    c->sideFlags |= kCharCentreFromLocator;
    const float dt = Game_FrameTime;
    const CharacterParams* params = ParamsOf(c);
    // 255 lies outside the locator range, so a character without params fails the locator test and
    // takes one of the other branches.
    const int32_t centreLocator = params ? params->centreLocator : 255;
    // Lifts a point at the character's origin to the middle of the capsule: bottom -0.5, top 0.7
    // and scale 1.5 give 0.15.
    const float raise = (c->capsuleBottom + c->capsuleTop) * c->scale * 0.5f;
    float* centre = c->centre;
    if (c->framesAlive && HasLocator(c, centreLocator)) {
        if (c->typeBlock.flags3804 & kCharLocatorsCached) {
            const float* l = &c->typeBlock.locators[centreLocator & 63][12];
            for (int32_t k = 0; k < 3; ++k)
                centre[k] = l[k] + 2.0f * c->drift[k] * dt;
            centre[1] += raise;
        } else {
            const float b = -c->capsuleBottom;
            for (int32_t k = 0; k < 3; ++k)
                centre[k] = b * c->model[4 + k] + c->position[k] + c->drift[k] * dt;
        }
    } else if (BoxLocatorInUse(c)) {
        Copy3(centre, &c->typeBlock.locators[params->boxLocator & 63][12]);
    } else {
        c->sideFlags &= ~kCharCentreFromLocator;
        for (int32_t k = 0; k < 3; ++k)
            centre[k] = c->position[k] + c->drift[k] * dt;
        centre[1] += raise;
    }
    // The half extents are taken as Character_UpdateCollisionBox left them, so after a change of
    // size that has to run first.
    c->boxMin[0] = centre[0] - c->halfWidth;
    c->boxMax[0] = centre[0] + c->halfWidth;
    c->boxMin[2] = centre[2] - c->halfWidth;
    c->boxMax[2] = centre[2] + c->halfWidth;
    c->boxMin[1] = centre[1] - c->halfHeight;
    c->boxMax[1] = centre[1] + c->halfHeight;
    // These points lie a further step of drift ahead of the centre. Top and bottom keep the height
    // of the box; only the low target is also moved vertically.
    const float x = centre[0] + c->drift[0] * dt, z = centre[2] + c->drift[2] * dt;
    c->topPoint[0] = c->bottomPoint[0] = c->lowTarget[0] = x;
    c->topPoint[2] = c->bottomPoint[2] = c->lowTarget[2] = z;
    c->topPoint[1] = c->boxMax[1];
    c->bottomPoint[1] = c->boxMin[1];
    c->lowTarget[1] = c->boxMin[1] + c->drift[1] * dt;
    float* target = c->ai.aiPosition;
    Copy3(target, c->lowTarget);

    const CharActionBlock& a = c->typeBlock.action;
    const ActionType* t = ActionType_Get(a.id);
    const uint32_t f1 = t ? t->flags : 0, f2 = t ? t->flags2 : 0;
    // The AI target starts at the low target and the first matching case adjusts it, so the order
    // of the tests decides when an action carries several of these flags.
    if (FixedAction_Is(a.id, gFixedActions.climb) && a.byte1486 == 5) {
        Copy3(target, a.point);
    } else if (f2 & 0x20u) {
        target[1] = a.targetY;
    } else if (f2 & 0x8000u) {
        target[0] = a.velocityX;
        target[1] = a.targetY;
        target[2] = a.velocityZ;
    } else if ((f1 & 0x80000u) && !(a.flags & 0x08000000u)) {
        target[1] += c->topPoint[1] - c->bottomPoint[1];
    } else if (f1 & 0x100000u) {
        Copy3(target, c->position);
    } else if (f2 & 0x10000u) {
        Copy3(target, centre);
    } else if (!(f2 & 0x20000u)) {
        target[1] -= c->typeBlock.dropHeight;
        // The target is lifted to the ground only if that lies less than a body height above the
        // low target. With low target 1.0, drop 0.5, height 1.8 and ground 0.8, the target goes
        // from 0.5 to 0.8. The "no ground" height fails the second test.
        if (c->groundHeight > target[1] && c->lowTarget[1] + c->bodyHeight > c->groundHeight)
            target[1] = c->groundHeight;
    } else {
        target[1] = c->groundProbes[0];
    }
    c->drift[1] = keptY;
}

int32_t Character_HasLocator(const CharacterInstance* c, int32_t locator)
{
    if (!c || locator < 0 || locator > 63)
        return 0;
    return CharDef_HasLocator(DefinitionOf(c), locator) != 0;
}

// Hands out a pointer into the character's own storage, not a copy, so the values change when the
// character is next updated.
int32_t Character_GetLocatorPoint(CharacterInstance* c, int32_t locator, const float** out)
{
    if (!c || !out)
        return 0;
    *out = c->model;
    if (locator < 0 || locator > 63 || !HasLocator(c, locator))
        return 0;
    if (c->typeBlock.flags3804 & kCharLocatorsCached)
        *out = &c->typeBlock.locators[locator][12];
    return 1;
}

void Character_GetSupportPoint(CharacterInstance* c, float* out, float extra)
{
    if (!c || !out)
        return;
    out[0] = c->topPoint[0];
    out[1] = c->position[1] + c->capsuleTop * c->scale + extra;
    out[2] = c->topPoint[2];
    if (!(c->typeBlock.flags3804 & kCharLocatorsCached))
        return;
    // The height starts at the centre, so locators below it cannot pull the result down.
    float sx = 0.0f, sz = 0.0f, high = c->centre[1];
    int32_t n = 0;
    for (int32_t i = 0; i < 16; ++i) {
        if (!HasLocator(c, i))
            continue;
        const float* l = &c->typeBlock.locators[i][12];
        sx += l[0];
        sz += l[2];
        high = std::fmax(high, l[1]);
        ++n;
    }
    if (n) {
        out[0] = (sx / n + out[0]) * 0.5f;
        out[2] = (sz / n + out[2]) * 0.5f;
        // Averages the capsule top and the highest locator, with extra added once in full. Top
        // 2.7, locator 3.0 and extra 0.1 give (0.1 + 3.0 + 2.8) / 2 = 2.95.
        out[1] = (extra + high + out[1]) * 0.5f;
    }
}

void Character_GetTopPoint(CharacterInstance* c, float* out, float extra) { Character_GetSupportPoint(c, out, extra); }

int32_t Character_IsNearGround(CharacterInstance* c, float speed, float* outDistance, const float* ground)
{
    if (!c)
        return 0;
    const float g = ground ? *ground : c->groundHeight;
    // Ground above the character's head is no ground to land on. This test uses the character's
    // own ground height even when the caller passes another one.
    if (g == kNoGround || c->groundHeight > c->position[1] + c->capsuleTop * c->scale) {
        if (outDistance)
            *outDistance = kNoGround;
        return 0;
    }
    // The reach grows with speed and, beyond a radius of 0.225, with size: speed 4 gives 0.1, and
    // radius 0.45 doubles it to 0.2. At speed 0 it is normally 0, so only feet already below the
    // ground count as near.
    float allowance = speed > 0.0f ? 0.025f * speed : 0.0f;
    float second = c->scaledRadius / 0.225f * allowance;
    if ((c->flags4548 & 0x100000u) && !Character_InSpecialMove(c))
        second += c->position[1] - c->boxMin[1];
    allowance = std::fmax(allowance, second);
    const float distance = (c->position[1] + c->capsuleBottom * c->scale) - g;
    if (outDistance)
        *outDistance = distance;
    return distance < allowance ? 1 : 0;
}

namespace {

void ForgetStandOn(CharacterInstance* c)
{
    // The object stood on is kept while getting in or being taken over, or while the flag is set.
    const int16_t id = c->typeBlock.action.id;
    if (!(c->flags4760 & 0x4u) && !FixedAction_Is(id, gFixedActions.getIn) &&
        !FixedAction_Is(id, gFixedActions.beenTakenOver))
        c->typeBlock.standOn = nullptr;
}

bool UnsafeGround(const CharacterInstance* j)
{
    const TerrainEntry* s = SurfaceOf(j);
    const TerrainEntry* t = TerrainOf(j);
    if (s && (s->flags & kUnsafeSurface))
        return true;
    if (t && ((t->flags & 0x1u) || j->terrain == 9 || t->phobiaBits))
        return true;
    return ((j->flags4556 >> 16) & 0x4u) != 0;
}

} // namespace

void Character_UpdateSafePosition(CharacterInstance* c, WorldInfo* world)
{
    if (!c)
        return;
    const LevelRecord* level = world ? world->level : nullptr;
    const bool hasRegion = false; // the level's region object is not kept by the world yet
    c->sched &= ~kCharSafeThisFrame;
    const int16_t id = c->typeBlock.action.id;
    if ((c->stateFlags >> 24) != 0 || FixedAction_Is(id, gFixedActions.doomed)) {
        if (c->stateFlags & kCharResting)
            c->sched |= kCharSafeThisFrame;
    } else if (c->stateFlags & kCharResting) {
        c->sched |= kCharSafeThisFrame;
    } else {
        Copy3(c->lastPosition, c->position);
        const CharacterInstance* j = c;
        // When the controller is the one that has been taken over, the ground is judged by its
        // surface and terrain, though the positions recorded remain those of c.
        if (c->typeBlock.controller && FixedAction_Is(c->typeBlock.controller->typeBlock.action.id, gFixedActions.beenTakenOver))
            j = c->typeBlock.controller;
        bool unsafe = UnsafeGround(j);
        if (unsafe && gVehicleAreaFlag && gBonusAreaFlag)
            unsafe = !(j->hoverHeight > 0.0f);
        const uint32_t levelFlags2 = level ? level->flags2 : 0;
        // Rules out a record for this frame only, as the mark is cleared again at the end of the
        // function.
        if (!Character_InSpecialMove(c) && (c->flags4548 & 0x100000u) && (levelFlags2 & 0x2u))
            c->sched |= kCharSafeScratch;
        const ActionType* t = ActionType_Get(id);
        const uint32_t f2 = t ? t->flags2 : 0;
        if (!(c->sched & kCharSafeScratch) && !unsafe) {
            // Ground counts down to 0.1 below the box: with the bottom at 1.0, ground at 0.95
            // passes and 0.85 does not. "No ground" is tested on its own because its large value
            // would pass.
            const bool stand = !(f2 & 0x8u) && !(FixedAction_Is(id, gFixedActions.floatAction) && c->typeBlock.action.subState == 2) &&
                               !(c->typeBlock.edgeTimer > 0.0f) && c->groundHeight != kNoGround &&
                               c->groundHeight > c->boxMin[1] - 0.1f;
            const uint32_t ef = c->entry ? c->entry->kindFlags : 0;
            const bool aiFlag = c->self && (c->self->ai.creature.flags & 0x40u);
            const bool further = c->onGround || (f2 & 0x200000u) || gVehicleAreaFlag || aiFlag ||
                                 ((ef & 0x2000u) && c->hoverHeight > 0.0f) || ((ef & 0x8000u) && c->typeBlock.byte3815 == 1);
            const bool levelOk = !level || !(levelFlags2 & 0x2u) || (c->controlFlags & 0x4u);
            bool record = false, dangerStep = true;
            if (stand && further && levelOk) {
                if (aiFlag) {
                    record = true;
                } else {
                    // A spot on a physics object is not recorded as the safe position. If the
                    // object is asleep, and both are when there are two, the frame is merely
                    // marked safe.
                    Entity* o1 = c->groundObject;
                    Entity* o2 = c->standingOnBody;
                    if (!o1 && !o2) {
                        record = true;
                    } else if (o1) {
                        if (PhysicsBody_IsAsleep(o1) && (!o2 || PhysicsBody_IsAsleep(o2)))
                            c->sched |= kCharSafeThisFrame;
                    } else if (PhysicsBody_IsAsleep(o2)) {
                        c->sched |= kCharSafeThisFrame;
                    }
                }
            } else if (stand) {
                if (static_cast<uint8_t>(c->playerIndex) == 255 && (f2 & 0x400000u))
                    c->sched |= kCharSafeThisFrame;
            }
            if (record) {
                dangerStep = false;
                c->sched |= kCharSafeThisFrame;
                Copy3(c->safePosition, c->position);
                c->safeYaw = c->yaw;
                c->flags4556 |= kCharSafeRecorded;
                c->typeBlock.dangerTime = 0.0f;
                if (hasRegion) {
                    ForgetStandOn(c);
                    Copy3(c->checkpoint, c->position);
                    c->stateFlags |= kCharHasCheckpoint;
                }
                // Only the first two players get a respawn point, and only once the camera blend
                // has finished, in a known zone and with no push under way.
                if ((c->playerIndex == 0 || c->playerIndex == 1) && !(c->typeBlock.pushTimer > 0.0f) &&
                    gCameraBlendDone && gCameraBlendDone() && c->zone.zone != 255) {
                    ForgetStandOn(c);
                    Copy3(c->typeBlock.respawnPoint, c->safePosition);
                }
            }
            if (dangerStep) {
                const TerrainEntry* s = SurfaceOf(c);
                const CharacterParams* p = ParamsOf(c);
                const bool immune = gBuilderMode == 1 || (p && (p->flags & kParamsHazardProtection) && c->surface == 6);
                if ((c->stateFlags & kCharPlayerControlled) && s && (s->flags & 0x1u) && !immune) {
                    // A zero time marks the start of the count, so the height stays the one at
                    // which the danger began while the time adds up.
                    if (c->typeBlock.dangerTime == 0.0f)
                        c->typeBlock.dangerHeight = c->position[1];
                    c->typeBlock.dangerTime += Game_FrameTime;
                } else {
                    c->typeBlock.dangerTime = 0.0f;
                }
                if (level && (level->flags & 0x40000u))
                    Copy3(c->safePosition, c->position);
            }
        }
    }
    // Runs after the recording above, so for a character no player controls the checkpoint
    // replaces a position recorded in this same call.
    if (!(c->sched & kCharKeepSafe) && !(c->stateFlags & kCharPlayerControlled) &&
        !FixedAction_Is(id, gFixedActions.eaten) && (c->stateFlags & kCharHasCheckpoint)) {
        if (hasRegion)
            ForgetStandOn(c);
        Copy3(c->safePosition, c->checkpoint);
    }
    c->sched &= ~kCharSafeScratch;
}

void Character_UpdateSafeGround(CharacterInstance* c, WorldInfo* world) { Character_UpdateSafePosition(c, world); }

void Character_RespawnAtSafePosition(CharacterInstance* c)
{
    if (!c)
        return;
    float p[3];
    Copy3(p, c->safePosition);
    const uint16_t yaw = ((c->flags4556 >> 16) & 0x40u) ? c->safeYaw : c->yaw;
    // The previous position is set as well, so the jump does not look like movement.
    Copy3(c->previousPosition, p);
    Copy3(c->position, p);
    Copy3(c->savedPosition, p);
    c->creationYaw = c->yaw = yaw;
    if (!(c->sideFlags & kCharInert))
        c->bodyYaw = yaw;
    // The body is not moved, but a vehicle character's vehicle goes with it.
    if (Character_IsVehicle(c))
        Vehicle_PlaceForCharacter(c, Vehicle_YawMatrix(yaw, p));
}

void Characters_UpdateCameraDistance()
{
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    const bool isSplit = split && VirtualSplitScreen_IsSplit(split);
    float camera[3] = {};
    const bool haveCamera = !isSplit && GameCam_DefaultEye(camera);
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        float d2;
        if (isSplit) {
            // Takes the nearer of the two views. Squared distances are enough for comparing, so
            // one root at the end will do; if neither slot has a view, the large start value
            // leaves the character far away.
            d2 = 1.0e9f;
            for (int32_t slot = 0; slot < 2; ++slot)
                if (const SplitScreenView* v = VirtualSplitScreen_GetSlotView(split, slot))
                    d2 = std::fmin(d2, RyVecDistSqr(&v->camera.world[12], c.position, nullptr));
        } else {
            d2 = haveCamera ? RyVecDistSqr(camera, c.position, nullptr) : 0.0f;
        }
        c.cameraDistance = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
    }
}

void Character_UpdateBodyZoneFlag(const void* camera, CharacterInstance* c)
{
    if (!c || !c->body || c->body->type != ENTITY_CHARACTER)
        return;
    Character* body = static_cast<Character*>(c->body);
    const CharActionBlock& a = c->typeBlock.action;
    const ActionType* t = ActionType_Get(a.id);
    const bool loose = (t && (t->flags2 & 0x40000u)) || c->hoverHeight > 0.0f ||
                       (FixedAction_Is(a.id, gFixedActions.superCarry) && a.subState == 6) ||
                       (gCharInFlaggedCameraZone && gCharInFlaggedCameraZone(camera, c));
    // The bit is written on every call that reaches this point, so it comes back as soon as none
    // of the reasons holds.
    if (loose)
        body->flags &= ~0x4u;
    else
        body->flags |= 0x4u;
}

void Character_UpdateSurfaceTimer(CharacterInstance* c, float dt)
{
    if (!c)
        return;
    if (c->surfaceTimer > 0.0f)
        c->surfaceTimer -= dt;
    // Resetting after the countdown holds the timer at exactly 1 on these terrains. After leaving
    // them it runs out in about a second: with steps of 0.3 it goes 0.7, 0.4, 0.1, -0.2 and then
    // stops.
    if (c->terrain == 1 || c->terrain == 4 || c->terrain == 9)
        c->surfaceTimer = 1.0f;
}
