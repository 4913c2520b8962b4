#include "game/characters/CharacterMove.h"

#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterTilt.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/actions/CharFacing.h"
#include "game/hud/GameTimers.h"
#include "game/levels/Terrain.h"
#include "game/support/EffectSlots.h"
#include "game/support/GameRandom.h"
#include "game/support/Hints.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameAngles.h"
#include "game/support/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "physics/Agent.h"
#include "physics/Character.h"
#include "physics/Geom.h"
#include "physics/KineCharacterApi.h"
#include "physics/KineScene.h"

#include <cmath>
#include <cstring>

namespace {

Character* PhysicsCharacter(Entity* body)
{
    return body && body->type == ENTITY_CHARACTER ? static_cast<Character*>(body) : nullptr;
}

float FootOffset(const CharacterInstance* c) { return c->capsuleBottom * c->lifeScale; }

bool IsPlayer(const CharacterInstance* c) { return c->playerIndex >= 0 || (c->stateFlags & kCharPlayerControlled); }

// A character rests, and is left out of the ground probe and the terrain
// tests, only while nothing about it can change on its own.
bool ShouldRest(const CharacterInstance* c, float restSpeed)
{
    const int16_t action = c->typeBlock.action.id;
    if ((c->flags4536 & 0x2000) || !(c->sched & kCharSafeThisFrame) || c->ai.keepAwake || IsPlayer(c))
        return false;
    if (c->typeBlock.byte3815 || FixedAction_Is(action, gFixedActions.jump))
        return false;
    if (!c->onGround)
        return false;
    if (c->standingOnBody && !PhysicsBody_IsAsleep(c->standingOnBody))
        return false;
    return c->horizontalSpeed <= restSpeed;
}

bool Floats(const CharacterInstance* c)
{
    return c->hoverHeight > 0.0f || FixedAction_Is(c->typeBlock.action.id, gFixedActions.floatAction);
}

constexpr float kFlatGround = 0.9848152f; // cosine of 10 degrees
constexpr float kEdgeDrop = 0.2f;
constexpr uint32_t kActionStopsAtEdges = 0x1;

// The ground under a point with the character's own body out of the way, so
// the probe cannot take its capsule for ground; the body always goes back.
float ProbeGround(CharacterInstance* c, const float* point, float* normalY)
{
    return Character_ProbeGroundClear(c, point, kEdgeDrop, normalY);
}

// The reach of a ground probe that also reports the terrain layers under it:
// the game's base ground mask with every layer flag.
constexpr uint8_t kLayerProbeMask = 0x3F;

// A probe at a point that reports, besides the ground, the terrain layer over
// it and that layer's surface height (2000000 none).
struct LayerProbe {
    float ground = kNoCoordinate;
    float normalY = 1.0f;
    int32_t terrain = -1;
    float surface = kNoCoordinate;
};

LayerProbe ProbeLayers(CharacterInstance* c, const float* point, float upReach)
{
    const uint8_t flags = Character_HideFromQueries(c);
    LayerProbe p;
    p.ground = Collision_FindGround(point, 0, upReach, upReach, kLayerProbeMask);
    Character_ShowToQueries(c, flags);
    p.normalY = Collision_GetGroundSlot(0)->normal[1];
    p.terrain = Collision_GetGroundSurface3();
    p.surface = Collision_GetGroundSlot(2)->height;
    return p;
}

constexpr float kProtectedHurtTime = 1.25f;
constexpr uint8_t kTerrainMudKill = 6;

// A player still protected after a hurt keeps to the ground it stands on even
// in the air; others only in the actions that must not walk off edges.
bool ProtectedPlayer(const CharacterInstance* c)
{
    return IsPlayer(c) && c->protectionTimer > kProtectedHurtTime && c->typeBlock.action.id == -1 &&
           c->typeBlock.byte3815 != 1;
}

bool KeepsToEdges(const CharacterInstance* c)
{
    const ActionType* action = Character_ActionType(c);
    const int16_t id = c->typeBlock.action.id;
    if (action && (action->flags3 & kActionStopsAtEdges))
        return true;
    if (id == kActionGizItem && (c->typeBlock.action.subState == 2 || c->typeBlock.action.subState == 3))
        return true;
    // Carrying, the stick pointing back more than a quarter turn from the way it goes.
    return FixedAction_Is(id, gFixedActions.superCarry) &&
           Angle_Cos16(uint32_t(c->controlYaw) - uint32_t(c->bodyYaw)) < 0.0f;
}

// Walking off a drop of more than 0.2 (below the feet for a protected player,
// below the ground height otherwise), off any ground at all, or into deep
// mud, stops the horizontal movement at the edge.
void EdgeStop(CharacterInstance* c, float dt)
{
    const bool isProtected = ProtectedPlayer(c);
    if (gVehicleAreaFlag || (c->stateFlags >> 24) || !(c->onGround || isProtected) ||
        c->groundHeight == kNoCoordinate || !(c->groundNormal[1] > kFlatGround))
        return;
    if (!isProtected && !KeepsToEdges(c))
        return;
    if (c->push[0] != 0.0f || c->push[2] != 0.0f || (c->velocity[0] == 0.0f && c->velocity[2] == 0.0f))
        return;
    const float ahead[3] = {c->position[0] + c->velocity[0] * dt, c->position[1], c->position[2] + c->velocity[2] * dt};
    const LayerProbe probe = ProbeLayers(c, ahead, kEdgeDrop);
    bool stop = probe.ground == kNoCoordinate;
    if (!stop) {
        if (!(probe.normalY > kFlatGround))
            return;
        const float reference = isProtected ? c->boxMin[1] : c->groundHeight;
        stop = probe.ground < reference - kEdgeDrop;
    }
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!stop && !(p && (p->flags & kParamsHazardProtection)) && c->terrain != kTerrainMudKill &&
        probe.terrain == kTerrainMudKill) {
        const float bottom = c->position[1] + c->capsuleBottom * c->lifeScale;
        const float top = c->position[1] + c->capsuleTop * c->lifeScale;
        stop = probe.surface > bottom - 0.1f && probe.surface < top;
    }
    if (stop)
        c->velocity[0] = c->velocity[2] = 0.0f;
}

constexpr uint32_t kTerrainDeadly = kTerrainKill;
constexpr uint8_t kDoomedKill = 1;
constexpr uint8_t kDoomedMud = 2;
constexpr uint8_t kDoomedUpKill = 3;
constexpr float kMudSinkSpeed = 0.25f;

bool TerrainIs(uint8_t terrain, const char* name)
{
    return terrain < kLayerCount && std::strcmp(gLayers[terrain].name, name) == 0;
}

void StartDoomed(CharacterInstance* c, uint8_t mode)
{
    CharActionBlock& a = c->typeBlock.action;
    a.id = gFixedActions.doomed;
    a.mode = mode;
    a.timer = 0.0f;
    c->typeBlock.byte3815 = 0;
    c->dyingHeight = c->terrainHeight;
    if (mode == kDoomedMud)
        c->velocity[1] = -kMudSinkSpeed;
    if (gCharacterServices.loseAllHearts)
        gCharacterServices.loseAllHearts(c);
}

// Deadly volumes: a deadly terrain whose surface is above the feet, or an
// "upkill" one over the head, starts the Doomed fall. Mud on safe ground
// only hurts while the camera is settled.
void DeadlyTerrain(CharacterInstance* c)
{
    const uint8_t t = c->terrain;
    if (t >= kLayerCount || c->terrainHeight == kNoCoordinate || (c->stateFlags >> 24) ||
        FixedAction_Is(c->typeBlock.action.id, gFixedActions.doomed))
        return;
    const float top = c->position[1] + c->capsuleTop * c->lifeScale;
    bool dies = (gLayers[t].flags & kTerrainDeadly) && c->terrainHeight > c->position[1];
    if (!dies && TerrainIs(t, "upkill"))
        dies = c->terrainHeight > top;
    if (!dies)
        return;
    const bool mud = TerrainIs(t, "mudkill");
    if (mud && c->surface < kTerrainCount && !(gTerrain[c->surface].flags & kTerrainDeadly) &&
        !(gCharacterLevel.levelWord84 & 0x2)) {
        const int32_t blend = gCharacterServices.cameraBlendState ? gCharacterServices.cameraBlendState() : 0;
        if (blend == 0 && c->hurtCooldown <= 0.0f && gCharacterServices.takeHit)
            gCharacterServices.takeHit(c);
        return;
    }
    StartDoomed(c, mud ? kDoomedMud : TerrainIs(t, "upkill") ? kDoomedUpKill : kDoomedKill);
}

void FinishDoomed(CharacterInstance* c)
{
    if (gCharacterServices.killCharacter)
        gCharacterServices.killCharacter(c, 4);
}

constexpr int32_t kSoundSinking = 219;
constexpr uint32_t kHitRequestLoseHearts = 0x2000; // flags4564
constexpr uint32_t kKeepsPartnerAlive = 0x08000000; // bit 3 of byte +4535

// A Doomed fall ends once nobody sees it or after 5 s; in mud once the body
// sank below the surface, otherwise once it landed (a rising kill volume
// also on touching anything). A character asked to lose its hearts loses
// them instead of dying, and one whose partner keeps it is spared.
void DoomedStep(CharacterInstance* c)
{
    const uint8_t mode = c->typeBlock.action.mode;
    if (mode == kDoomedMud && IsPlayer(c) && gCharacterServices.playSound)
        gCharacterServices.playSound(kSoundSinking, c->centre);
    bool done = !c->visible || c->typeBlock.action.timer >= kDoomedMaxTime;
    if (mode == kDoomedMud)
        done = done || c->dyingHeight > c->boxMax[1];
    else
        done = done || c->onGround || (mode == kDoomedUpKill && c->contactsFlag);
    if (!done)
        return;
    if (c->flags4564 & kHitRequestLoseHearts) {
        Character_LoseHitPoints(c, c->hitPoints);
        return;
    }
    // The pairing partner goes by two names in the record.
    const CharacterInstance* partner = c->pairPartner ? c->pairPartner : c->typeBlock.partner;
    if (partner && (partner->flags4532 & kKeepsPartnerAlive))
        return;
    FinishDoomed(c);
}

constexpr uint8_t kOnGroundContact = 0x1;
constexpr uint8_t kOnGroundNear = 0x2;
constexpr uint32_t kSinkingInMud = 0x10; // flags4548
constexpr float kNearbyTime = 0.75f;
// The list's class flags that keep a type out of the mud look-out: vehicles and non-characters.
constexpr uint32_t kNoMudKinds = 0x2000u | 0x40000000u;
constexpr int32_t kMudParticleSlot = 168; // "CharMud"

float Random01() { return float(Game_Random() & 0xFFFFu) / 65536.0f; }

bool Alive(const CharacterInstance* c) { return (c->stateFlags >> 24) == 0; }

// Mud close by keeps a hazard-proof player's mud timer up (the sounds and the
// particles of wading in it); a player sinking in mud always has it.
void MudTimer(CharacterInstance* c, float dt)
{
    float& timer = c->typeBlock.mudTimer;
    const CharListEntry* e = c->entry;
    const CharacterParams* p = e ? e->params : nullptr;
    const bool looks = IsPlayer(c) && !gVehicleAreaFlag && (c->onGround & kOnGroundNear) && Alive(c) && p &&
                       !(e->kindFlags & kNoMudKinds) && (p->flags & kParamsHazardProtection) &&
                       !(p->traits & kTypeCanFlatten) && !(p->animFlags & kAnimatesByWheels);
    if (!looks) {
        timer = 0.0f;
        return;
    }
    if (timer > 0.0f)
        timer -= dt;
    if (!(c->flags4548 & kSinkingInMud)) {
        // One probe a frame, round the character once a second at a random distance.
        const float distance = (2.0f + 6.0f * Random01()) * c->halfWidth;
        const float turn = gGameTimers.play.fraction * 6.2831853f;
        const float at[3] = {c->position[0] + std::sin(turn) * distance, c->position[1],
                             c->position[2] + std::cos(turn) * distance};
        const LayerProbe probe = ProbeLayers(c, at, c->boxMax[1] - c->position[1]);
        if (probe.ground != kNoCoordinate && probe.terrain == kTerrainMudKill &&
            probe.surface > c->boxMin[1] - 2.0f * c->halfHeight)
            timer = kNearbyTime;
        else if (!(timer > 0.0f))
            return;
    } else {
        timer = kNearbyTime;
        if (c->surface < kTerrainCount && (gTerrain[c->surface].flags & kTerrainKill))
            Hint_MarkSeen(gMudHintIds[0]);
    }
    gMudNearby = 1;
    const EffectRef mud = gEffectSlots[kMudParticleSlot];
    if (mud.index != kEffectNone && !(mud.flags & kEffectRefVfx)) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Particles_Emit(mud.index, c->bottomPoint, nullptr, c->velocity, 25, dt, kIdentity, nullptr, 20000, 0);
    }
}

// No ground a little ahead of a player standing still facing where it wants
// keeps its edge timer up: the idle becomes a teeter.
void EdgeTimer(CharacterInstance* c, float dt)
{
    float& timer = c->typeBlock.edgeTimer;
    const bool looks = IsPlayer(c) && gTeeterAnimation >= 0 && Character_ModelHasAnim(c, gTeeterAnimation) &&
                       !gVehicleAreaFlag && (c->onGround & kOnGroundNear) && Alive(c) && c->yaw == c->targetYaw;
    if (!looks) {
        timer = 0.0f;
        return;
    }
    if (timer > 0.0f)
        timer -= dt;
    if (c->stateFlags & kCharResting)
        return;
    // With the work split, the second player of a pair looks on even frames only.
    if (gMoveWorkSplit[0] && gMoveWorkSplit[1] && (c->playerIndex & 1)) {
        const uint32_t frame = gCharacterServices.frameCounter ? gCharacterServices.frameCounter() : 0;
        if (frame & 1u)
            return;
    }
    const float distance = (0.75f + 0.24f * Random01()) * c->halfWidth;
    // Within 45 degrees either side of the way it goes.
    const float yaw = (float(c->bodyYaw) + (Random01() - 0.5f) * 16384.0f) * (6.2831853f / 65536.0f);
    const float start[3] = {c->position[0] + std::sin(yaw) * distance,
                            c->position[1] + c->capsuleTop * c->lifeScale,
                            c->position[2] + std::cos(yaw) * distance};
    float down[3] = {0.0f, -2.0f * c->bodyHeight, 0.0f};
    const uint8_t flags = Character_HideFromQueries(c);
    const int32_t hit = Collision_CastRay(start, down, 0.0f, 1.0f, 0, 0, 0xFFFF);
    Character_ShowToQueries(c, flags);
    if (!hit)
        timer = kNearbyTime;
}

// A hazard-proof character wading deep in mud feels it in its pad now and
// then; one that can carry the big things is shown the second mud hint.
void MudRumble(CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!(c->flags4548 & kSinkingInMud) || c->terrain != kTerrainMudKill || !p ||
        !(p->flags & kParamsHazardProtection))
        return;
    if (gCharacterServices.cameraBlendState && gCharacterServices.cameraBlendState() != 0)
        return;
    if (!gCharacterServices.rateCount || gCharacterServices.rateCount(3.0f) <= 0)
        return;
    if (c->playerIndex >= 0 && gCharacterServices.rumblePlayer)
        gCharacterServices.rumblePlayer(c->playerIndex, 1);
    if (CharText_HasFlag(c->entry, "can_super_carry"))
        Hint_MarkSeen(gMudHintIds[1]);
}

constexpr uint8_t kTerrainSwamp = 9;
constexpr uint32_t kTerrainWater = 0x8;

// The water or mud the character stands in: sinking once the mud is over its
// position, its sounds taking mud while it is over the feet; submerged once
// water or swamp reaches its centre, wading while the surface crosses its body.
void WaterAndMudState(CharacterInstance* c)
{
    const float h = c->terrainHeight;
    const bool known = c->terrain < kLayerCount && h != kNoCoordinate;
    const bool mud = known && c->terrain == kTerrainMudKill;
    if (mud && h > c->position[1])
        c->flags4548 |= kSinkingInMud;
    else
        c->flags4548 &= ~kSinkingInMud;
    c->swimState = mud && h > c->boxMin[1] ? kCharSwimStateMud : 0;
    const bool water = known && (c->terrain == kTerrainSwamp || (gLayers[c->terrain].flags & kTerrainWater));
    c->submerged = water && h >= c->centre[1] ? 1 : 0;
    c->wading = water && h >= c->boxMin[1] && h <= c->boxMax[1] ? 1 : 0;
    // The same two bytes under the names their readers use.
    c->underWater = c->submerged;
    c->waterSurface = c->wading;
}

} // namespace

int32_t gMudNearby = 0;
int32_t gMudHintIds[2] = {-1, -1};
int32_t gTeeterAnimation = 244;
int32_t gMoveWorkSplit[2] = {0, 0};

CharacterInstance* Characters_FindByBody(const void* body)
{
    if (!body || !gCharacterInstances)
        return nullptr;
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if (gCharacterInstances[i].body == body && (gCharacterInstances[i].stateFlags & kCharStateMask) == 3)
            return &gCharacterInstances[i];
    return nullptr;
}

uint8_t Character_HideFromQueries(CharacterInstance* c)
{
    Geom* own = c && c->body ? c->body->geom : nullptr;
    const uint8_t flags = own ? own->flags : 0;
    if (own)
        own->ClearFlags(GEOMF_QUERYABLE);
    return flags;
}

void Character_ShowToQueries(CharacterInstance* c, uint8_t flags)
{
    if (Geom* own = c && c->body ? c->body->geom : nullptr)
        own->flags = flags;
}

float Character_ProbeGroundClear(CharacterInstance* c, const float* point, float reach, float* normalY)
{
    // The probe must not find the character's own capsule.
    const uint8_t flags = Character_HideFromQueries(c);
    const float height = Collision_FindGround(point, 0, reach, reach, 0);
    Character_ShowToQueries(c, flags);
    if (normalY)
        *normalY = Collision_GetGroundSlot(0)->normal[1];
    return height;
}

void Character_AlignToGround(CharacterInstance* c)
{
    if (!c)
        return;
    // A placed character may stand a little above or below the ground it is
    // put on, its feet the capsule's bottom below its position.
    constexpr float kPlaceReach = 0.5f;
    c->groundHeight = Character_ProbeGroundClear(c, c->position, kPlaceReach + std::fabs(FootOffset(c)), nullptr);
    const GroundSlot* slot = Collision_GetGroundSlot(0);
    if (c->groundHeight != kNoCoordinate && slot)
        std::memcpy(c->groundNormal, slot->normal, sizeof c->groundNormal);
    Character_UpdateTilt(c, 1);
}

void Character_PlaceOnGround(CharacterInstance* c, int32_t mode, int32_t)
{
    // No level of this game forbids the placing.
    if (!c || c->groundHeight == kNoCoordinate)
        return;
    // The body's bottom on the ground.
    const float y = c->groundHeight - FootOffset(c);
    if (mode == 1 || mode == 2) {
        const float p[3] = {c->position[0], y + 0.02f, c->position[2]};
        Character_SetPosition(c, p);
    } else {
        c->position[1] = y;
    }
}

namespace {

constexpr float kWallContactSteepness = 0.7071f;

// Keeps the contact facing the velocity most (the smallest dot product), the
// last one when none is below 1.0e9.
void StoreContact(CharacterInstance* c, const KineContactList& list)
{
    c->contactsFlag = list.count > 0 ? 1 : 0;
    // A wall is any contact steeper than 45 degrees, floor and ceiling aside.
    c->wallContact = 0;
    if (list.count <= 0)
        return;
    const KineContact* best = &list.contacts[list.count - 1];
    float lowest = 1.0e9f;
    for (int32_t i = 0; i < list.count; ++i) {
        const KineContact& k = list.contacts[i];
        if (std::fabs(k.normal.y) < kWallContactSteepness)
            c->wallContact = 1;
        const float dot = k.normal.x * c->velocity[0] + k.normal.y * c->velocity[1] + k.normal.z * c->velocity[2];
        if (dot < lowest) {
            lowest = dot;
            best = &k;
        }
    }
    CharacterInstance::StoredContact& s = c->storedContact;
    s = {};
    s.point[0] = best->pointB.x;
    s.point[1] = best->pointB.y;
    s.point[2] = best->pointB.z;
    s.normal[0] = best->normal.x;
    s.normal[1] = best->normal.y;
    s.normal[2] = best->normal.z;
    s.surface = best->surfaceTagB;
}

} // namespace

void Character_MoveStep(CharacterInstance* c)
{
    const float dt = Game_FrameTime;
    const float startVerticalSpeed = c->verticalSpeed;
    Entity* const standingBefore = c->standingOnBody;
    const int16_t action = c->typeBlock.action.id;
    const bool dying = (c->stateFlags >> 24) != 0;
    c->contactCount = -1;

    if (!dying && !c->mover && !(c->typeBlock.controller && FixedAction_Is(action, gFixedActions.beenTakenOver))) {
        if (ShouldRest(c, 0.0f))
            c->stateFlags |= kCharResting;
        else
            c->stateFlags &= ~kCharResting;

        // The body stays awake while its hold runs; its snap to the ground
        // follows the character's hovering.
        if (c->holdTimer > 0.0f)
            c->holdTimer -= dt;
        Character_HoldBody(c);
        Character_UpdateBodyZoneFlag(nullptr, c);

        Character* body = PhysicsCharacter(c->body);
        if (body && Collision_GetWorld())
            EdgeStop(c, dt);
        MudTimer(c, dt);
        EdgeTimer(c, dt);
        if (body && body->scene) {
            const float v[3] = {c->velocity[0], c->velocity[1], c->velocity[2]};
            KineCharacter_SetVelocity(body, v);
            // The step's contacts, at most kMoveContacts of them.
            KineContact contacts[kMoveContacts];
            KineContactList list{0, kMoveContacts, contacts};
            CharacterContacts_Set(&list, contacts, kMoveContacts);
            const bool moved = body->Move(dt, &list);
            CharacterContacts_Set(nullptr, nullptr, 0);
            c->contactCount = list.count;
            StoreContact(c, list);
            if (moved) {
                float point[3];
                KineCharacter_GetPosition(body, point);
                c->position[0] = point[0];
                c->position[1] = point[1] + Character_BodyFootOffset(body) - FootOffset(c);
                c->position[2] = point[2];
            }
            // The vertical speed is the body's as its step left it (a fall
            // stopped by the ground, a jump by a ceiling), never more than
            // the character asked for: being pushed out of the ground or
            // carried by the body it stands on is no speed of its own, or
            // a rising platform would throw it into the air. A body at rest
            // skips its step and has no speed: the gravity of the frames it
            // rests must not pile up in the character's own.
            c->velocity[1] = dt != 0.0f ? std::fmin(body->velocity.y, std::fmax(v[1], 0.0f)) : 0.0f;
            if (!(c->stateFlags & kCharResting)) {
                // The ground the sweep ended on.
                c->onGround = body->ground ? 1 : 0;
                // Fixed world geometry is no body to stand on.
                c->standingOnBody = body->ground && !body->ground->IsFixed() ? body->ground : nullptr;
                c->groundHeight = Collision_GetWorld() ? ProbeGround(c, c->position, nullptr)
                                                       : body->ground ? c->position[1] : kNoCoordinate;
                c->groundNormal[0] = body->groundNormal.x;
                c->groundNormal[1] = body->groundNormal.y;
                c->groundNormal[2] = body->groundNormal.z;
                if (Character_IsNearGround(c, 1.0f, nullptr, nullptr))
                    c->onGround |= kOnGroundNear;
            }
        } else if (!c->body) {
            for (int32_t i = 0; i < 3; ++i)
                c->position[i] += c->velocity[i] * dt;
        }

        // A character landing on a floating carrier presses it down; one
        // leaving it lifts it again.
        if (c->onGround && !standingBefore && c->standingOnBody && startVerticalSpeed < 0.0f) {
            if (CharacterInstance* carrier = Characters_FindByBody(c->standingOnBody); carrier && Floats(carrier))
                carrier->verticalSpeed += 0.5f * startVerticalSpeed;
        } else if (!c->onGround && standingBefore && !c->standingOnBody) {
            if (CharacterInstance* carrier = Characters_FindByBody(standingBefore); carrier && Floats(carrier))
                carrier->verticalSpeed -= 0.5f * startVerticalSpeed;
        }

        if (FixedAction_Is(action, gFixedActions.doomed)) {
            DoomedStep(c);
        } else if (!(c->stateFlags & kCharResting)) {
            MudRumble(c);
            DeadlyTerrain(c);
            WaterAndMudState(c);
        }
    }

    if (c->visible)
        Character_UpdateTilt(c, 2);

    if (GamePadState* pad = c->typeBlock.control) {
        pad->previousAngle &= ~(0x20000u | 0x40000u | 0x100000u);
        pad->mirror = 0;
    }
    c->typeBlock.word3156 = 0;
    const float radians = c->yaw * (6.2831853f / 65536.0f);
    c->facing[0] = std::sin(radians);
    c->facing[1] = 0.0f;
    c->facing[2] = std::cos(radians);
}
