#include "game/characters/CharacterMove.h"

#include "game/extras/Extras.h"
#include "game/sound/GameSfx.h"
#include "game/actions/CharAction.h"
#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/actions/Puppet.h"
#include "game/actions/TakeOverSteering.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterRelease.h"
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
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderSurface.h"
#include "game/levels/GameWorld.h"
#include "game/characters/GroundContact.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/pickups/StudValues.h"
#include "game/app/GameModes.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/LandingEffects.h"
#include "game/actions/MovementTail.h"
#include "game/characters/CharacterMoveTail.h"
#include "game/levels/EffectSlots.h"
#include "game/basics/GameRandom.h"
#include "game/hud/Hints.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/vehicles/VehicleRider.h"
#include "game/chartypes/CharDefAnims.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "physics/Agent.h"
#include "physics/Character.h"
#include "physics/Geom.h"
#include "physics/KineCast.h"
#include "physics/KineCharacterApi.h"
#include "physics/KineScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A hit from the ground or a fall: no attacker, one heart.
void TerrainHit(CharacterInstance* c) { Character_TakeHit(nullptr, c, 1, 0, 0); }

Character* PhysicsCharacter(Entity* body)
{
    return body && body->type == ENTITY_CHARACTER ? static_cast<Character*>(body) : nullptr;
}

float FootOffset(const CharacterInstance* c) { return c->capsuleBottom * c->lifeScale; }

bool IsPlayer(const CharacterInstance* c) { return c->playerIndex >= 0 || (c->stateFlags & kCharPlayerControlled); }

bool Alive(const CharacterInstance* c) { return (c->stateFlags >> 24) == 0; }

constexpr uint8_t kTerrainSwamp = 9;

constexpr int16_t kActionMagicPushed = 27;
constexpr int16_t kActionZipUp = 69;
constexpr uint32_t kStayAwake = 0x40000000;      // state word A (+3800)
constexpr uint32_t kRestsInTheAir = 0x400000;    // action type's third word
constexpr uint32_t kMovesWithoutCollision = 0x40; // state flags, bit 6
constexpr uint32_t kFrozenState = 0x80000;       // flags4544 bit 19

const CharacterParams* Params(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// Below this speed a character may rest; nothing slows a character that
// still means to move (the stick held, a slide, slippery ground, an animation
// that moves it, a type that always slides) to rest.
float RestSpeed(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    if (!p)
        return 0.0f;
    const GamePadState* pad = c->typeBlock.control;
    if ((pad && pad->stickMagnitude > 0.0f) || FixedAction_Is(c->typeBlock.action.id, gFixedActions.slide))
        return 0.0f;
    if (c->onGround) {
        const bool slippery = c->surface < kTerrainCount && gTerrain[c->surface].friction < 1.0f;
        const bool slipperyExtra =
            Extras_MaskFlags(0x40000000u, 0) != 0;
        if (slippery || slipperyExtra)
            return 0.0f;
    }
    float x = 0.0f, z = 0.0f;
    if (c->record && CharDef_GetAnimSpeeds(c->record, c->animation.current, &x, &z) && (x != 0.0f || z != 0.0f))
        return 0.0f;
    if (c->entry->kindFlags & 0x800u) // byte +17 bit 3
        return 0.0f;
    if (gCharInFlaggedCameraZone && gCharInFlaggedCameraZone(nullptr, c))
        return 0.0f;
    return p->restSpeed * c->scale;
}

// A character rests, and is left out of the ground probe and the terrain
// tests, only while nothing about it can change on its own.
bool ShouldRest(const CharacterInstance* c, float restSpeed)
{
    const int16_t action = c->typeBlock.action.id;
    if ((c->flags4536 & 0x2000) || !(c->sched & kCharSafeThisFrame) || c->ai.keepAwake || IsPlayer(c))
        return false;
    if ((c->typeBlock.flags3800 & kStayAwake) || c->typeBlock.byte3815 || FixedAction_Is(action, gFixedActions.jump) ||
        action == kActionMagicPushed)
        return false;
    // Nothing rests in the level's first two frames unless placed to (control bits 0 and 2).
    if (Game_EngineFrame() < 2 && !(c->controlFlags & 0x5u))
        return false;
    if (!c->onGround) {
        // In the air only one that moves without collision, or in an action
        // that may rest there.
        const ActionType* type = Character_ActionType(c);
        const bool freeBody = c->self && (c->self->stateFlags & kMovesWithoutCollision);
        if (!freeBody && (c->playerIndex >= 0 || !(type && (type->flags3 & kRestsInTheAir))))
            return false;
    }
    if (c->standingOnBody && !PhysicsBody_IsAsleep(c->standingOnBody))
        return false;
    if (c->horizontalSpeed > restSpeed)
        return false;
    if (FixedAction_Is(action, gFixedActions.teleport) || action == kActionTeleport ||
        FixedAction_Is(action, gFixedActions.frozen) || (c->flags4544 & kFrozenState))
        return false;
    return true;
}

constexpr uint32_t kActionStopsOnDemand = 0x100; // third flag word
constexpr uint32_t kActionKeepsHeldStill = 0x8000; // second flag word
constexpr uint32_t kCharSkipsGroundProbe = 0x100;  // state flags bit 8
constexpr uint32_t kCharInputSuppressed = 0x400;   // state flags bit 10
constexpr uint32_t kCharNoStopOnDemand = 0x80000;  // state flags bit 19
constexpr uint32_t kSchedHeldStill = 0x4000;       // +4540 bit 14

// A type or action that never moves loses its horizontal velocity; otherwise
// the held-still mark goes, unless a free character with its input held back
// keeps it.
void StopOnDemand(CharacterInstance* c)
{
    const ActionType* type = Character_ActionType(c);
    if (CharText_HasFlag(c->entry, "dontmove") || (type && (type->flags3 & kActionStopsOnDemand))) {
        c->velocity[0] = c->velocity[2] = 0.0f;
        return;
    }
    if ((c->stateFlags & kCharSkipsGroundProbe) || (type && (type->flags2 & kActionKeepsHeldStill)) ||
        (c->riding & 0x4))
        return;
    if (c->stateFlags & kCharInputSuppressed) {
        const CharActionBlock& a = c->typeBlock.action;
        const bool isFree = !c->word4352 && !c->word4468 && a.id != kActionMagicPushed &&
                            !CharText_HasFlag(c->entry, "can_take_over");
        const bool stunnedStart = a.id == kActionStunned && a.subState == 0;
        if (isFree && a.id != kActionTechno && !(c->stateFlags & kCharNoStopOnDemand) && !stunnedStart)
            return;
    }
    c->sched &= ~kSchedHeldStill;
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

// The layers every ground probe reports besides the character's own mask.
constexpr uint8_t kLayerProbeMask = 0x1F;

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
    p.ground = Collision_FindGround(point, 0, upReach, upReach, Character_GroundMask(c) | kLayerProbeMask);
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

constexpr uint32_t kNeverFallsOut = 0x02000000; // bit 1 of byte +4535
constexpr uint32_t kHitOnReturn = 0x80000;      // flags4536 bit 19
constexpr uint32_t kEntryVehicle = 0x2000;      // list flag byte +17 bit 5
constexpr uint32_t kEntryNoSwampDeath = 0x40;   // list flag byte +16 bit 6
constexpr uint8_t kTerrainKillIndex = 3;
constexpr uint8_t kTerrainUpKill = 5;
constexpr int16_t kFallbackDyingAnim = 5;

bool BuilderPlay() { return gBuilderPlayMode != 0; }

bool OnLine(const CharacterInstance* c)
{
    const int16_t id = c->typeBlock.action.id;
    return !IsPlayer(c) && (FixedAction_Is(id, gFixedActions.grapple) || id == kActionZipUp ||
                            FixedAction_Is(id, gFixedActions.grappleCatch));
}

// A non-player with a point to go back to is hurt (when its type asks) and,
// still alive, walks back there instead of dying.
void WalkBack(CharacterInstance* c)
{
    if (c->flags4536 & kHitOnReturn)
        TerrainHit(c);
    if (Alive(c) && c->returnPoint) {
        float to[3] = {c->returnPoint[0], c->returnPoint[1], c->returnPoint[2]};
        Character_StartMoveTo(c, to, 0, 1.0f, 1.0f, 0, 0);
    }
}

// The studs a character loses, scattered as pickups (the game may keep them
// by its stud-drop id).
bool DropStuds(CharacterInstance* c, const float* at, float floor)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    if (gStudDropId != -1)
        return false;
    if (const uint64_t lost = Character_GetStudLoss(c, 1))
        Pickups_SpawnValue(lost, 0, 0, at, kUp, c->playerIndex, 2.0f, floor, nullptr, 1, 0);
    return true;
}

int16_t DyingAnimation(const CharacterInstance* c)
{
    const int16_t choice = c->dyingAnimation;
    if (c->typeBlock.action.id != -1 && choice >= 0 && Character_ModelHasAnim(c, choice))
        return choice;
    return kFallbackDyingAnim;
}

void StartDoomed(CharacterInstance* c, uint8_t mode)
{
    CharActionBlock& a = c->typeBlock.action;
    const int16_t dying = DyingAnimation(c);
    Character_ReleaseFromHolders(c);
    Character_DetachFromGizmos(c, 0);
    const bool hooked = c->terrain == kTerrainKillIndex && gTerrainKillHook && gTerrainKillHook(c);
    if (!hooked) {
        a.id = gFixedActions.doomed;
        a.animation = dying;
        a.mode = mode;
        a.timer = 0.0f;
        c->typeBlock.byte3815 = 0;
        c->dyingHeight = c->terrainHeight;
        if (mode == kDoomedMud) {
            c->velocity[1] = -kMudSinkSpeed;
            if (c->playerIndex >= 0)
                Player_RumbleFrames(c->playerIndex, 1);
        }
    }
    Character_PlayDeathSfx(c);
    Character_LoseHitPoints(c, c->hitPoints);
    // A player's studs scatter where it went down, on the surface of a deadly terrain.
    if (PlayerStudRecord* studs = IsPlayer(c) ? Pickups_StudRecordOf(c) : nullptr) {
        const bool deadly = c->terrain < kLayerCount && (gLayers[c->terrain].flags & kTerrainDeadly);
        if (DropStuds(c, c->centre, deadly ? c->dyingHeight : kNoHeight))
            studs->pulse = 1.5f;
    }
}

// Deadly volumes: a deadly terrain whose surface is above the feet, or an
// "upkill" one over the head, starts the Doomed fall. Mud on safe ground
// only hurts while the camera is settled. Swamp over the head drowns.
void DeadlyTerrain(CharacterInstance* c)
{
    const uint8_t t = c->terrain;
    if (t >= kLayerCount || c->terrainHeight == kNoCoordinate || !Alive(c) || (c->flags4532 & kNeverFallsOut) ||
        FixedAction_Is(c->typeBlock.action.id, gFixedActions.doomed) || Character_TestExemptFlag(c))
        return;
    const CharacterParams* p = Params(c);
    const bool hazardProof = p && (p->flags & kParamsHazardProtection);
    const bool vehicle = c->entry && (c->entry->kindFlags & kEntryVehicle);
    if (t != kTerrainKillIndex && t != kTerrainUpKill) {
        if (vehicle && !c->placingGizmo)
            return;
        if (hazardProof && !(vehicle && c->placingGizmo))
            return;
    }
    if (BuilderPlay() || FixedAction_Is(c->typeBlock.action.id, gFixedActions.ballooning) ||
        (t == kTerrainMudKill && CharText_HasFlag(c->entry, "hover_over_mud")))
        return;
    const float h = c->terrainHeight;
    bool dies = false;
    if (gLayers[t].flags & kTerrainDeadly) {
        const bool below = h <= c->position[1] && !(c->placingGizmo && vehicle && h > c->bottomPoint[1]) &&
                           !Builder_ClaimsCharacter(nullptr, gCurrentWorld, c);
        const bool floatsOver = gVehicleAreaFlag && gBonusAreaFlag && c->hoverHeight > 0.0f;
        dies = !(below || floatsOver || OnLine(c));
    }
    if (!dies) {
        if (t == kTerrainUpKill) {
            if (h <= c->boxMax[1] || OnLine(c))
                return;
            dies = true;
        } else {
            if (t == kTerrainSwamp && !BuilderPlay() && !(c->entry && (c->entry->kindFlags & kEntryNoSwampDeath)) &&
                c->boxMax[1] < h) {
                DropStuds(c, c->topPoint, kNoHeight);
                Character_KillUnlessProtected(c, 4, nullptr, 1, 1, 1, 2.0f);
            }
            return;
        }
    }
    if (!IsPlayer(c) && c->returnPoint) {
        WalkBack(c);
        return;
    }
    const bool mud = t == kTerrainMudKill;
    if (mud && c->surface < kTerrainCount && !(gTerrain[c->surface].flags & kTerrainDeadly) &&
        !(gCharacterLevel.levelWord84 & 0x2)) {
        const int32_t blend = GameCam_TransitionState;
        if (blend == 0) {
            if (c->hurtCooldown <= 0.0f)
                TerrainHit(c);
            return;
        }
    }
    StartDoomed(c, mud ? kDoomedMud : t == kTerrainUpKill ? kDoomedUpKill : kDoomedKill);
}

// Forced, in pieces when it is drawn; a character dying already is left to it.
void FinishDoomed(CharacterInstance* c)
{
    Character_KillUnlessProtected(c, 4, nullptr, 1, c->visible, 1, 0.0f);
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
    if (mode == kDoomedMud && IsPlayer(c))
        GameSfx_Play(kSoundSinking, c->centre, 0);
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
        const uint32_t frame = Game_EngineFrame();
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
    if (GameCam_TransitionState != 0)
        return;
    if (Rand_RateCount(3.0f, Game_FrameTime) <= 0)
        return;
    if (c->playerIndex >= 0)
        Player_RumbleFrames(c->playerIndex, 1);
    if (CharText_HasFlag(c->entry, "can_super_carry"))
        Hint_MarkSeen(gMudHintIds[1]);
}

// The water or mud the character stands in: sinking once the mud is over its
// position, its sounds taking mud while it is over the feet; submerged once
// water or swamp reaches its centre, wading while the surface crosses its body.
void WaterAndMudState(CharacterInstance* c)
{
    // The ground contact's layer rules over the character's terrain layer.
    GroundContact layer;
    layer.layerIndex = c->terrain;
    layer.layerHeight = c->terrainHeight;
    if (Character_IsInMud(layer, c->position[1]))
        c->flags4548 |= kSinkingInMud;
    else
        c->flags4548 &= ~kSinkingInMud;
    const bool mud = c->terrain == kTerrainMudKill && c->terrainHeight != kNoCoordinate;
    c->swimState = mud && c->terrainHeight > c->boxMin[1] ? kCharSwimStateMud : 0;
    c->submerged = Character_IsWading(layer, c->centre[1]) ? 1 : 0;
    c->wading = Character_IsLayerAcrossBody(layer, c->boxMin[1], c->boxMax[1]) ? 1 : 0;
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

namespace {

constexpr uint32_t kContactKinds = 0x3C0000;     // flags4556 bits 18-21, set by this step's contacts
constexpr uint32_t kSurfaceNoticed = 0x18e441;   // surface flags that set bit 18
constexpr uint32_t kSurfaceSlippy = 0x400;
constexpr uint8_t kSurfaceSpinForwards = 30;
constexpr uint8_t kSurfaceSpinBackwards = 31;
constexpr uint32_t kSurfaceDamage = 0x80;
constexpr uint32_t kTestsContacts = 0x04000000; // flags4536 bit 26
constexpr uint32_t kSchedDamaged = 0x400;       // +4540 bit 10
constexpr float kFlatLanding = 0.99619657f;     // cosine of 5 degrees

constexpr uint32_t kGroundFound = 0x2;         // state word A bit 1
constexpr uint32_t kNoMoveTail = 0x20;          // state word A bit 5
constexpr uint32_t kSchedOnGround = 0x2;        // +4540 bit 1
constexpr uint32_t kLeftTheGround = 0x02000000; // flags4548 bit 25

// Ground under the character marks it; none sends it back where it was while
// the game's snap-back switch is on.
void GroundFound(CharacterInstance* c)
{
    if (c->groundHeight != kNoCoordinate) {
        c->typeBlock.flags3800 |= kGroundFound;
    } else {
        c->typeBlock.flags3800 &= ~kGroundFound;
        if (gSnapBack) {
            const float back[3] = {c->previousPosition[0], c->position[1], c->previousPosition[2]};
            Character_SetPosition(c, back);
            c->velocity[0] = c->velocity[2] = 0.0f;
        }
    }
    if (c->onGround) {
        c->sched |= kSchedOnGround;
        c->flags4548 &= ~kLeftTheGround;
    }
}

// How far the capsule's top lies above the position.
float HeadOffset(const CharacterInstance* c) { return c->capsuleTop * c->lifeScale; }

// The roof limit acts within half a unit over the head, so the roof is looked for no higher.
constexpr float kRoofReach = 0.5f;

// The lowest roof over the character up to that reach (2000000 none).
float ProbeRoof(CharacterInstance* c)
{
    const float reach = HeadOffset(c) + kRoofReach;
    const uint8_t flags = Character_HideFromQueries(c);
    Collision_FindGround(c->position, 0, reach, reach, Character_GroundMask(c));
    Character_ShowToQueries(c, flags);
    return Collision_GetGroundSlot(1)->height;
}

constexpr uint32_t kOnKindThirteen = 0x4;  // +5428 bit 2
constexpr uint8_t kObjectKindThirteen = 13;
constexpr uint32_t kSurfaceReflects = 0x2;

// The ground under the position and the terrain layers up to the body top,
// taken into the character's ground state. Sunk into fixed ground after a
// body step (by more than a tenth of its height, the ground not above its
// head) the character is lifted onto it. A character on an object gets the
// reflecting ground below that object as its mirror plane.
void ProbeUnderfoot(CharacterInstance* c, bool stepped)
{
    // The roof first: the probes below leave their own results for what reads them after.
    c->groundProbes[1] = ProbeRoof(c);
    const float ground = ProbeGround(c, c->position, nullptr);
    const FirstPointCollector* hit = Collision_GetResultBlock();
    const Entity* object = ground != kNoCoordinate && hit && hit->fraction < 1.0f ? hit->entity : nullptr;
    c->controlFlags &= ~kOnKindThirteen;
    if (object && object->type == kObjectKindThirteen)
        c->controlFlags |= kOnKindThirteen;
    // The layers up to the head, whichever of the box and the capsule is higher.
    const float head = std::fmax(c->boxMax[1] - c->position[1], c->capsuleTop * c->lifeScale);
    ProbeLayers(c, c->position, std::fmax(head, kEdgeDrop));
    c->groundHeight = ground;
    Character_SetGroundState(c, ground != kNoCoordinate, ground);
    // Pieces with a navigation kind are out of the level's navigation; the
    // builder answers for them at the feet.
    c->builderBlock = kBuilderNoCell;
    if (Builder_IsBuilderLevelRecord(gCurrentWorld))
        c->builderBlock = static_cast<int8_t>(Builder_BlockAtPoint(
            c->position[0], c->position[2], c->position[1] + c->capsuleBottom * c->lifeScale));

    if (object && object->motion == MOTION_FIXED && stepped) {
        const float bottom = c->position[1] + c->capsuleBottom * c->lifeScale;
        const float top = c->position[1] + c->capsuleTop * c->lifeScale;
        const float height = (c->capsuleTop - c->capsuleBottom) * c->lifeScale;
        if (ground > bottom + 0.1f * height && ground <= top + 0.01f) {
            const float raised[3] = {c->position[0], ground - c->capsuleBottom * c->lifeScale, c->position[2]};
            Character_SetPosition(c, raised);
        }
    }

    if (c->groundObject && c->mirrorAxis == 0 && !CharText_HasFlag(c->entry, "ghost")) {
        const float below[3] = {c->position[0], ground - 0.01f, c->position[2]};
        const float plane = Character_ProbeGroundClear(c, below, 0.0f, nullptr);
        const int32_t surface = Collision_GetGroundSurface();
        if (plane != kNoCoordinate && surface >= 0 && surface < kTerrainCount &&
            (gTerrain[surface].flags & kSurfaceReflects)) {
            c->reflectionPlane = plane;
            c->mirrorAxis = 2;
        }
    }
}

constexpr uint32_t kPacedSweep = 0x40000;         // flags4536 bit 18
constexpr float kSweepPace = 2.5f;
constexpr uint32_t kCharBodyFlagChoice = 0x8000;  // state flags bit 15
constexpr uint32_t kBodyStopsAtWalkable = 0x8;    // the physics body's control flag 8
constexpr uint32_t kStepsWhenRiding = 1u << 14;   // flag word D
constexpr uint32_t kNoThrowUp = 0x02000000;       // flags4556 bit 25
constexpr uint32_t kSchedAllAxes = 0x1000;        // +4540 bit 12: updated at full rate
constexpr uint32_t kActionNoStillTime = 0x80;     // third flag word bit 7
constexpr uint32_t kLeavesBlockers = 0x04000000;  // +4540 bit 26
constexpr uint32_t kFreeOfCollision = 0xC0;       // state flags bits 6 and 7
constexpr uint32_t kDontFixToFloor = 1u << 18;    // flag word E
constexpr uint32_t kHoverAlways = 1u << 4;        // flag word F
constexpr int16_t kActionLaunch = 43;

// Time spent against steep contacts grows while it touches one, and runs out otherwise.
// A throttled character on its update frame: the body is sent to the point
// it coasted to (the saved position), over the time since its last update.
bool MovesToPoint(const CharacterInstance* c)
{
    return (c->sched & (kCharUpdatedThisFrame | kCharFullRate)) == kCharUpdatedThisFrame;
}

void MoveToPointVelocity(const CharacterInstance* c, float dt, float* v)
{
    const float base = c->updateTime;
    const float d = std::fmax(base, dt - base);
    if (!(d > 0.0f))
        return;
    v[0] = (c->savedPosition[0] - c->position[0]) / d;
    v[2] = (c->savedPosition[2] - c->position[2]) / d;
    const float h = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    v[1] = std::fmax(-h, std::fmin(h, c->velocity[1] * dt / d));
}

void CountStillTime(CharacterInstance* c, const KineContactList& list, bool stepped, float dt)
{
    const ActionType* type = Character_ActionType(c);
    bool steep = false;
    if (stepped && list.count > 0 && c->contactsFlag && !(c->stateFlags & (kCharResting | kCharPlayerControlled)) &&
        !(type && (type->flags3 & kActionNoStillTime)))
        for (int32_t i = 0; i < list.count && !steep; ++i)
            steep = list.contacts[i].normal.y < kWallContactSteepness;
    c->stillTime = steep ? c->stillTime + dt : std::fmax(c->stillTime - dt, 0.0f);
}

// The moves that ignore the world: free bodies, moves without a tail, held
// or carried characters, types that never touch the floor, and the first
// phases of teleports, launches and zip lines.
bool MovesWithoutCollision(const CharacterInstance* c, bool riding)
{
    if (riding)
        return false;
    const CharActionBlock& a = c->typeBlock.action;
    const CharacterParams* p = Params(c);
    return (c->stateFlags & kFreeOfCollision) || (c->typeBlock.flags3800 & kNoMoveTail) || c->word4352 ||
           c->customUpdate ||
           (p && (p->flagWords[kFlagWordE] & kDontFixToFloor)) ||
           ((a.id == kActionTeleport || FixedAction_Is(a.id, gFixedActions.teleport)) && a.subState < 2) ||
           (a.id == kActionLaunch && a.subState == 0) || (a.id == kActionZipUp && a.mode == 1);
}

void MoveWithoutCollision(CharacterInstance* c, float dt)
{
    c->stillTime = 0.0f;
    c->typeBlock.flags3800 |= kGroundFound;
    const float p[3] = {c->position[0] + c->velocity[0] * dt, c->position[1] + c->velocity[1] * dt,
                        c->position[2] + c->velocity[2] * dt};
    Character_SetPosition(c, p);
    c->onGround = 0;
    c->contactsFlag = 0;
    c->storedContact.surface = 0;
    c->standingOnBody = nullptr;
    c->controlFlags &= ~kOnKindThirteen;
    const CharacterParams* params = Params(c);
    if (params && (params->flagWords[kFlagWordF] & kHoverAlways) && (c->stateFlags & 0x40u) && Collision_GetWorld())
        c->groundHeight = Character_ProbeGroundClear(c, c->centre, 0.2f, nullptr);
}

// The blocker bodies taken out of the physics world for one step: the
// character's own, a jumping character's partner's, and, for the characters
// that must not collide with them, every carried platform's; always put back.
class BlockerBodies {
public:
    void TakeOut(CharacterInstance* c)
    {
        if (!IsPlayer(c) && (c->sched & kLeavesBlockers))
            return;
        Add(c->blockerBody);
        if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.jump) && c->magicPushTarget)
            Add(c->magicPushTarget->blockerBody);
        const int16_t id = c->typeBlock.action.id;
        const bool passes = !IsPlayer(c) ||
                            ((id == kActionFlatten || FixedAction_Is(id, gFixedActions.beenTakenOver)) &&
                             c->typeBlock.controller) ||
                            CharText_HasFlag(c->entry, "ghost") || CharText_HasFlag(c->entry, "can_take_over");
        const CharPlatformTable* t = gCurrentWorld ? gCurrentWorld->charPlatforms : nullptr;
        if (!gVehicleAreaFlag && passes && t)
            for (int32_t i = 0; i < t->count; ++i)
                if (t->entries[i].character)
                    Add(t->entries[i].character->blockerBody);
    }
    void PutBack() { out_.PutBack(); }

private:
    void Add(Entity* body) { out_.Add(body); }
    BlockerBodiesOut out_;
};

constexpr uint32_t kGraphGliding = 0x10000000; // flags4556 bit 28

const LevelRecord* CurrentLevel()
{
    return gLevels && gCurrentLevelIndex >= 0 && gCurrentLevelIndex < gLevelCount ? &gLevels[gCurrentLevelIndex]
                                                                                  : nullptr;
}

// The vertical speed under the roof the last probe found, or the level's: the
// rise eases off and the type's gravity holds the head short of it. A roof not
// above the character is a probe from before it was moved, and no roof.
float RoofLimitedSpeed(const CharacterInstance* c)
{
    GroundContact roof;
    if (c->groundProbes[1] > c->position[1])
        roof.roofHeight = c->groundProbes[1];
    const LevelRecord* level = CurrentLevel();
    return Character_ApplyRoofLimit(roof, level ? level->roofY : kNoHeight, c->position[1], HeadOffset(c),
                                    std::fabs(Character_AirGravity(c)), c->velocity[1]);
}

// A floating character glides along the navigation graph: over the cell
// under it (looked up on the graph-lookup level, else its AI's current cell;
// off a ledge cell, the one below), a tenth above it with a slow bob.
void GlideOnTheGraph(CharacterInstance* c, float dt)
{
    c->onGround = 1;
    const float bodyY = c->position[1] + FootOffset(c);
    const float moved[3] = {c->position[0] + c->velocity[0] * dt, bodyY + 1.0f, c->position[2] + c->velocity[2] * dt};
    Brain* brain = c->brain;
    AIManager* manager = brain ? brain->Manager() : nullptr;
    static const float kDown[3] = {0.0f, -100.0f, 0.0f};
    ConvexNode* node = nullptr;
    const LevelRecord* level = CurrentLevel();
    if (level && level == gGraphLookupLevel) {
        const float at[3] = {c->position[0], bodyY + 0.2f, c->position[2]};
        node = ConvexGraph_FindNodeBelow(manager, at, kDown);
    } else if (brain) {
        node = brain->currentNode;
    }
    float y = c->position[1]; // no cell: it keeps its height
    if (node) {
        const NodeGroup* ledges = manager ? AIManager_FindNodeGroup(manager, "AllLedgeNodes") : nullptr;
        if (ledges && std::find(ledges->nodes.begin(), ledges->nodes.end(), node) != ledges->nodes.end()) {
            float onLedge[3];
            ConvexNode_DistanceSquared(node, moved, onLedge);
            onLedge[1] -= 0.015f;
            if (ConvexNode* below = ConvexGraph_FindNodeBelow(manager, onLedge, kDown))
                node = below;
        }
        float projected[3] = {moved[0], moved[1], moved[2]};
        ConvexNode_DistanceSquared(node, moved, projected);
        const float bob = std::sin(6.2831853f * std::fmod(gGameTimers.play.time, 0.9f) / 0.9f) / 80.0f;
        y = Math_LerpFrameScaled(bodyY, projected[1] + 0.1f + bob, 2.8f);
    }
    // The glide keeps its height as the position itself.
    const float p[3] = {moved[0], y, moved[2]};
    Character_SetPosition(c, p);
}

// The character carrying the platform whose body this is.
CharacterInstance* CarrierOf(const Entity* body)
{
    return body && gCurrentWorld ? CharPlatforms_FindByBody(gCurrentWorld->charPlatforms, body) : nullptr;
}

// Off the ground on purpose: jumps, lunges and slams, and the jumping animations.
bool IsJumping(const CharacterInstance* c)
{
    constexpr int16_t kBigJump = 30, kLandLunge = 12, kLandSlam = 13;
    const int16_t id = c->typeBlock.action.id;
    const ActionType* type = Character_ActionType(c);
    if (FixedAction_Is(id, gFixedActions.jump) || id == kBigJump || id == kLandLunge || id == kLandSlam ||
        (type && (type->flags2 & 0x4u)))
        return true;
    const int32_t anim = c->animation.current;
    return anim == 5 || anim == 41 || anim == 77 || anim == 78;
}

// What this step's contacts touched: noticed surfaces, slippery ones and the
// two spinning ones.
void MarkContactKinds(CharacterInstance* c, const KineContactList& list)
{
    for (int32_t i = 0; i < list.count; ++i) {
        const uint8_t surface = list.contacts[i].surfaceTagB;
        if (surface >= kTerrainCount)
            continue;
        const uint32_t flags = gTerrain[surface].flags;
        if (flags & kSurfaceNoticed)
            c->flags4556 |= 0x40000;
        if (flags & kSurfaceSlippy)
            c->flags4556 |= 0x80000;
        if (surface == kSurfaceSpinForwards)
            c->flags4556 |= 0x100000;
        if (surface == kSurfaceSpinBackwards)
            c->flags4556 |= 0x200000;
    }
}

// Damaging surfaces: the ground under it when nothing was touched (or in mud),
// else each contact until one hurts or has an effect.
void DamagingContacts(CharacterInstance* c, const KineContact* contacts, int32_t count)
{
    const CharActionBlock& a = c->typeBlock.action;
    if (Character_TestExemptFlag(c) || !Alive(c) || (gVehicleAreaFlag && !IsPlayer(c)) ||
        !(c->flags4536 & kTestsContacts) ||
        (c->flags4532 & kNeverFallsOut) || FixedAction_Is(a.id, gFixedActions.ballooning) ||
        (FixedAction_Is(a.id, gFixedActions.doomed) && a.mode != kDoomedMud))
        return;
    if (!c->contactsFlag || c->terrain == kTerrainMudKill) {
        if ((c->onGround & kOnGroundNear) && c->surface < kTerrainCount)
            Character_CheckSurfaceKill(c, c->surface, nullptr);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t surface = contacts[i].surfaceTagB;
        if (surface >= kTerrainCount)
            continue;
        const float point[3] = {contacts[i].pointB.x, contacts[i].pointB.y, contacts[i].pointB.z};
        if (gTerrain[surface].flags & kSurfaceDamage) {
            if (c->playerIndex >= 0 && !CharText_HasFlag(c->entry, "ghost"))
                Player_RumbleFrames(c->playerIndex, 2);
            if (c->typeBlock.shield != 1.0f) {
                TerrainHit(c);
                const LevelRecord* level = gLevels && gCurrentLevelIndex >= 0 && gCurrentLevelIndex < gLevelCount
                                               ? &gLevels[gCurrentLevelIndex]
                                               : nullptr;
                if (!level || level != gNoKnockBackLevel) {
                    const float normal[3] = {contacts[i].normal.x, contacts[i].normal.y, contacts[i].normal.z};
                    Character_KnockBack(c, normal, 0.8f, 0.8f, 0.3f, 0);
                }
            }
            c->sched |= kSchedDamaged;
            return;
        }
        if (Character_CheckSurfaceKill(c, surface, point))
            return;
    }
}

// Landing hard from a fall onto flat ground in a driving area: the camera
// jolts, the landing sounds and the character is pressed down.
void HardLanding(CharacterInstance* c, float startVerticalSpeed)
{
    if (!gCharacterLevel.drivingVehicleArea || !IsPlayer(c) || !c->onGround || c->previousOnGround ||
        !(c->position[1] < c->previousPosition[1]) || !(startVerticalSpeed < 0.0f) ||
        !(c->groundNormal[1] > kFlatLanding))
        return;
    GameCam_Jolt(GameCam_Get(c->playerIndex >= 0 ? c->playerIndex : 0), 0.2f, 0, nullptr);
    Character_PlaySfx(Character_PlayImpactSfxId(c), c, c->centre);
    c->velocity[1] = -10.0f;
}

// Below the level's kill height a character dies, or walks back to its
// return point.
void FallOutOfTheLevel(CharacterInstance* c)
{
    constexpr uint32_t kLevelKeepsFallers = 0xE0; // level word +80 bits 5-7
    if ((c->flags4532 & kNeverFallsOut) || !Collision_GetWorld() || !Alive(c) ||
        (gCharacterLevel.levelWord80 & kLevelKeepsFallers) || !(c->position[1] < float(gCharacterLevel.killHeight)))
        return;
    if (IsPlayer(c) || !c->returnPoint)
        Character_KillUnlessProtected(c, 4, nullptr, 1, c->visible, 0, 0.0f);
    else
        WalkBack(c);
}

} // namespace

uint32_t gTakeOverButtonMask = 0;
uint8_t gGroundMaskBase = 0x20;
const LevelRecord* gGraphLookupLevel = nullptr;
uint8_t gGroundMaskOptions[3] = {0, 0, 0};
int32_t gStudDropId = -1;
const LevelRecord* gNoKnockBackLevel = nullptr;

uint8_t Character_GroundMask(const CharacterInstance* c)
{
    uint8_t mask = gGroundMaskBase;
    if (!c)
        return mask;
    const CharacterParams* p = Params(c);
    const bool ghost = CharText_HasFlag(c->entry, "ghost");
    if (c->entry && !(c->entry->kindFlags & 0x10u) && !ghost) // list flag byte +16 bit 4
        mask |= gGroundMaskOptions[0];
    if (!(p && (p->flags & kParamsHazardProtection)))
        mask |= gGroundMaskOptions[1];
    if (!c->typeBlock.variation || !(c->typeBlock.variation->named & 0x1u))
        mask |= gGroundMaskOptions[2];
    constexpr uint8_t kDragBombLayer = 0x40;
    if ((c->stateFlags & kCharInputSuppressed) && CharText_HasFlag(c->entry, "dragbomb"))
        mask |= kDragBombLayer;
    return mask;
}
int32_t gSnapBack = 0;
int32_t gMoveInputLock = 0;
int32_t (*gTerrainKillHook)(CharacterInstance*) = nullptr;

void Character_MoveStep(CharacterInstance* c)
{
    const float dt = Game_FrameTime;
    // As the character was before the step.
    const float startVerticalSpeed = c->verticalSpeed;
    const bool wasSinking = (c->flags4548 & kSinkingInMud) != 0;
    const bool wasWading = c->wading != 0, wasSubmerged = c->submerged != 0;
    Entity* const standingBefore = c->standingOnBody;
    c->flags4556 &= ~kContactKinds;
    const int16_t action = c->typeBlock.action.id;
    const bool dying = !Alive(c);
    const bool riding = Character_TestStateBit20(c) != 0;
    c->contactCount = -1;
    KineContact contacts[kMoveContacts];
    int32_t contactCount = 0;

    bool moves = !dying && !c->mover;
    if (moves && c->typeBlock.controller && FixedAction_Is(action, gFixedActions.beenTakenOver)) {
        // The rider steers it.
        const GamePadState* pad = c->typeBlock.control;
        TakeOver_ControlPartner(c, (pad ? pad->requested : 0u) & gTakeOverButtonMask);
        moves = false;
    }
    if (moves && action == kActionPuppet) {
        Puppet_Tick(c);
        moves = c->typeBlock.action.bytes2[1] != 0; // +1490: the puppet moves itself
    }

    if (moves) {
        if (riding)
            Vehicle_UpdateRider(c, 0);
        // The body stays awake while its hold runs; its snap to the ground
        // follows the character's hovering.
        if (c->holdTimer > 0.0f)
            c->holdTimer -= dt;
        Character_HoldBody(c);
        // The snap to the ground is for a character on it: one in the air flies on.
        if (c->onGround & 1)
            Character_UpdateBodyZoneFlag(nullptr, c);
        StopOnDemand(c);

        Character* body = PhysicsCharacter(c->body);
        if (body && Collision_GetWorld())
            EdgeStop(c, dt);
        MudTimer(c, dt);
        EdgeTimer(c, dt);
        if (ShouldRest(c, RestSpeed(c)))
            c->stateFlags |= kCharResting;
        else
            c->stateFlags &= ~kCharResting;

        bool bodyStepped = false;
        if (MovesWithoutCollision(c, riding)) {
            MoveWithoutCollision(c, dt);
        } else if (body && body->scene) {
            // The bodies of other characters' platforms stay out of this step's way.
            BlockerBodies blockers;
            blockers.TakeOut(c);
            const bool doomedFall = FixedAction_Is(action, gFixedActions.doomed) && c->typeBlock.action.mode == kDoomedMud &&
                                    c->dyingHeight != kNoCoordinate;
            // A type that runs fast sweeps as if at the common pace.
            const CharacterParams* params = Params(c);
            const float pace = (c->flags4536 & kPacedSweep) && params && params->runSpeed > 0.0f
                                   ? kSweepPace / params->runSpeed
                                   : 1.0f;
            if (!FixedAction_Is(action, gFixedActions.doomed))
                c->velocity[1] = RoofLimitedSpeed(c);
            float v[3] = {c->velocity[0] * pace, c->velocity[1], c->velocity[2] * pace};
            if (MovesToPoint(c))
                MoveToPointVelocity(c, dt, v);
            // The body stops only at walkable ground unless the character asks otherwise.
            if (c->stateFlags & kCharBodyFlagChoice)
                body->flags &= ~kBodyStopsAtWalkable;
            else
                body->flags |= kBodyStopsAtWalkable;
            KineCharacter_SetVelocity(body, v);
            // The step's contacts, at most kMoveContacts of them.
            KineContactList list{0, kMoveContacts, contacts};
            CharacterContacts_Set(&list, contacts, kMoveContacts);
            const bool ridesStill = riding && !(params && (params->flagWords[kFlagWordD] & kStepsWhenRiding));
            const bool glides = !doomedFall && (c->flags4556 & kGraphGliding);
            const bool stepsBody = !doomedFall && !ridesStill && !glides;
            const bool moved = stepsBody && body->Move(dt, &list);
            CharacterContacts_Set(nullptr, nullptr, 0);
            if (doomedFall) {
                // Sinking: straight through whatever lies below.
                const float p[3] = {c->position[0] + v[0] * dt, c->position[1] + v[1] * dt, c->position[2] + v[2] * dt};
                Character_SetPosition(c, p);
                c->onGround = 0;
                c->contactsFlag = 0;
                c->storedContact.surface = 0;
                c->storedContact.extra = 0;
            }
            if (glides)
                GlideOnTheGraph(c, dt);
            c->contactCount = list.count;
            contactCount = list.count;
            if (!doomedFall && !glides) {
                StoreContact(c, list);
                MarkContactKinds(c, list);
            }
            bodyStepped = moved;
            const float before[3] = {c->position[0], c->position[1], c->position[2]};
            if (moved) {
                float point[3];
                KineCharacter_GetPosition(body, point);
                c->position[0] = point[0];
                c->position[1] = point[1] + Character_BodyFootOffset(body) - FootOffset(c);
                c->position[2] = point[2];
                // A body thrown up by more than a unit goes back to its height.
                if ((c->flags4556 & kNoThrowUp) && c->position[1] > before[1] + 1.0f) {
                    c->position[1] = before[1];
                    Character_SetPosition(c, c->position);
                }
                if ((c->sched & kSchedAllAxes) && dt != 0.0f) {
                    c->velocity[0] = (c->position[0] - before[0]) / (dt * pace);
                    c->velocity[2] = (c->position[2] - before[2]) / (dt * pace);
                }
            }
            if (Alive(c))
                CountStillTime(c, list, moved, dt);
            // The vertical speed is the body's as its step left it (a fall
            // stopped by the ground, a jump by a ceiling), never more than
            // the character asked for: being pushed out of the ground or
            // carried by the body it stands on is no speed of its own, or
            // a rising platform would throw it into the air. A body at rest
            // skips its step and has no speed: the gravity of the frames it
            // rests must not pile up in the character's own.
            c->velocity[1] = dt != 0.0f ? std::fmin(body->velocity.y, std::fmax(v[1], 0.0f)) : 0.0f;
            if (!(c->stateFlags & (kCharResting | kCharSkipsGroundProbe))) {
                // The ground the sweep ended on.
                c->onGround = body->ground ? 1 : 0;
                // Fixed world geometry is no body to stand on.
                c->standingOnBody = body->ground && !body->ground->IsFixed() ? body->ground : nullptr;
                if (Collision_GetWorld()) {
                    ProbeUnderfoot(c, moved);
                } else {
                    c->groundHeight = body->ground ? c->position[1] : kNoCoordinate;
                    c->groundNormal[0] = body->groundNormal.x;
                    c->groundNormal[1] = body->groundNormal.y;
                    c->groundNormal[2] = body->groundNormal.z;
                }
                if (Character_IsNearGround(c, 1.0f, nullptr, nullptr))
                    c->onGround |= kOnGroundNear;
                GroundFound(c);
            }
            blockers.PutBack();
        } else if (!c->body) {
            for (int32_t i = 0; i < 3; ++i)
                c->position[i] += c->velocity[i] * dt;
        }

        // A character landing on a floating carrier presses it down; one
        // leaving it lifts it again.
        if (c->onGround && !standingBefore && c->standingOnBody && startVerticalSpeed < 0.0f) {
            if (CharacterInstance* carrier = CarrierOf(c->standingOnBody); carrier && Floats(carrier))
                carrier->verticalSpeed += 0.5f * startVerticalSpeed;
        } else if (!c->onGround && standingBefore && !c->standingOnBody) {
            if (CharacterInstance* carrier = CarrierOf(standingBefore); carrier && Floats(carrier))
                carrier->verticalSpeed -= 0.5f * startVerticalSpeed;
        }
        HardLanding(c, startVerticalSpeed);

        if (!Alive(c)) {
            // Killed during the step: it comes to rest where it lies.
            if (c->onGround) {
                c->velocity[1] = 0.0f;
                c->stateFlags |= kCharResting;
            }
            if (!(c->stateFlags & kCharResting))
                CharAction_Update(c);
        } else if (FixedAction_Is(action, gFixedActions.doomed)) {
            DoomedStep(c);
        } else if (!(c->stateFlags & kCharResting)) {
            MudRumble(c);
            DeadlyTerrain(c);
            // Without a body step, the contact it keeps from the last one.
            KineContact kept{};
            if (!bodyStepped) {
                const CharacterInstance::StoredContact& k = c->storedContact;
                kept.pointB = {k.point[0], k.point[1], k.point[2]};
                kept.normal = {k.normal[0], k.normal[1], k.normal[2]};
                kept.surfaceTagB = k.surface;
            }
            DamagingContacts(c, bodyStepped ? contacts : &kept, bodyStepped ? contactCount : 1);
            WaterAndMudState(c);
        }
        FallOutOfTheLevel(c);
    }

    // The tail of a moving step: ground following, and the end of the move,
    // which a player whose input is locked makes without its buttons.
    if (moves && !(c->typeBlock.flags3800 & kNoMoveTail) && !BuilderPlay()) {
        const bool startsSinking = (c->flags4548 & kSinkingInMud) && !wasSinking;
        if (c->wading && !wasWading && !wasSubmerged && !startsSinking && IsJumping(c))
            Character_Splash(c, c->centre, 0, -1, 1);
        if (startsSinking)
            Character_PlayMudSound(c, 0);
        constexpr int16_t kActionDisorientate = 63;
        if (c->visible && c->typeBlock.action.id != kActionDisorientate)
            Character_UpdateTilt(c, 2);
        GamePadState* pad = c->typeBlock.control;
        const bool locked = pad && IsPlayer(c) && !(c->stateFlags & kCharInputSuppressed) &&
                            (gMoveInputLock || GameCam_TransitionState == 2);
        const uint32_t held = pad ? pad->words[1] : 0, pressed = pad ? pad->requested : 0;
        if (locked)
            pad->words[1] = pad->requested = 0;
        Character_UpdateRunAway(c);
        CharAction_UpdateCharacter(c);
        Character_EndMovementUpdate(c);
        if (!(c->entry && (c->entry->kindFlags & 0x200000u))) // list flag byte +18 bit 5
            Character_UpdateLandingEffects(c);
        if (locked) {
            pad->words[1] = held;
            pad->requested = pressed;
        }
    }

    if (GamePadState* pad = c->typeBlock.control) {
        pad->previousAngle &= ~(0x20000u | 0x40000u | 0x100000u);
        pad->mirror = 0;
    }
    c->typeBlock.word3156 = 0;
    const float radians = c->yaw * (6.2831853f / 65536.0f);
    c->facing[0] = std::sin(radians);
    c->facing[1] = 0.0f;
    c->facing[2] = std::cos(radians);
    if (riding)
        Vehicle_UpdateRider(c, 1);
}
