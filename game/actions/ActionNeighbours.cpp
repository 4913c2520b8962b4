// The actions' questions answered by their neighbours: the barrel's and the
// phobia's speeds from the character records, the ride seat's animation
// state from its obstacle, and the super carry's items, sockets, hits,
// sounds, rumble, camera jolts, rays and ground from the items, plugs,
// characters, pads, camera and collision world.

#include "game/actions/ActionAsks.h"
#include "game/actions/Barrel.h"
#include "game/actions/Phobias.h"
#include "game/actions/RideSeats.h"
#include "game/actions/SuperCarry.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameRandom.h"
#include "game/camera/GameCamera.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterFacing.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharText.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hud/GameTimers.h"
#include "game/items/GizItem.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemSlots.h"
#include "game/levels/EffectSlots.h"
#include "game/levels/GamePart.h"
#include "game/levels/GameWorld.h"
#include "game/characters/GroundProbe.h"
#include "game/levels/Terrain.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

float Barrel_WalkSpeed(const CharacterInstance* c)
{
    return c->entry && c->entry->params ? c->entry->params->walkSpeed : 0.0f;
}

uint16_t Barrel_ControlYaw(const CharacterInstance* c) { return Character_GetControlYaw(c, c->typeBlock.control); }

// The animation's own forward speed comes first. Without the animation, the two named walks use
// the walk speed and everything else, a nameless animation included, the tiptoe speed; without
// params the result is 0.
float Phobia_MoveSpeed(CharacterInstance* c, int32_t anim)
{
    if (ActionAsk_HasAnim(c, anim))
        return ActionAsk_AnimZSpeed(c, anim);
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!p)
        return 0.0f;
    const char* name = AnimationNames_Name(anim);
    const bool walk = name && (std::strcmp(name, "phobia_walk") == 0 || std::strcmp(name, "phobia_walk2") == 0);
    return walk ? p->walkSpeed : p->tiptoeSpeed;
}

int32_t RideSeat_AnimState(GizmoObstacle* o) { return o->PlayState(); }

// -1 says there is no turning circle; a rate is given only for a character type with that text
// flag and with params.
float SuperCarry_TurnRate(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && CharText_HasFlag(c->entry, "turning_circle") ? p->turnRate : -1.0f;
}

void SuperCarry_ResetAnim(CharacterInstance* c) { CharAnim_SetNow(&c->animation, -1); }

// Packs three text flags into bits 0 to 2: a type with no_jump and beast gives 1 + 4 = 5. No entry
// gives 0.
uint32_t SuperCarry_TypeFlags(const CharacterInstance* c)
{
    if (!c->entry)
        return 0u;
    return (CharText_HasFlag(c->entry, "no_jump") ? 1u : 0u) |
           (CharText_HasFlag(c->entry, "super_strength") ? 2u : 0u) |
           (CharText_HasFlag(c->entry, "beast") ? 4u : 0u);
}

void SuperCarry_SelectBestItem(CharacterInstance* c, uint32_t ability)
{
    Character_SelectBestItem(c, ability, 0, 0, 0, 0, 1);
}

bool SuperCarry_FreeHands(CharacterInstance* c, void* item)
{
    // Items reach these functions as void pointers and must be GizItem objects, since the cast
    // checks nothing.
    const GizItem* g = static_cast<GizItem*>(item);
    return Character_PutAwayConflictingItems(c, g->type, nullptr, 0) != 0;
}

void SuperCarry_SetSpecialMatrix(void* item, const float m[16])
{
    if (KuboSpecial* special = static_cast<GizItem*>(item)->special)
        special->SetMatrix(m);
}

void SuperCarry_PlayTypeEffects(void* item, const float at[3])
{
    // An identity matrix with the point in elements 12 to 14, so the effects are placed at the
    // point without any turn.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
    GizItem_PlayTypeEffects(static_cast<GizItem*>(item), nullptr, m);
}

void SuperCarry_SetActive(void* item, int32_t on) { static_cast<GizItem*>(item)->SetActive(on); }

float SuperCarry_Clock() { return gGameTimers.play.time; }

bool SuperCarry_SocketPoint(void* socket, float at[3], float* reach)
{
    // The pointer is first taken back to GizmoBase, the type SuperCarry_FindSocket gave out, and
    // only then tested as a plug. When it is not one, at and reach stay unwritten.
    auto* p = dynamic_cast<GizmoPlug*>(static_cast<GizmoBase*>(socket));
    if (!p)
        return false;
    *reach = p->reach;
    std::memcpy(at, p->position, 3 * sizeof(float));
    return true;
}

void SuperCarry_SpawnEffect(int32_t type, const float at[3]) { Effect_Spawn(type, at, 1); }

// Waiting in NetWait for the action, the wait state in the word after it.
bool SuperCarry_WaitingFor(const CharacterInstance* c, int16_t action, int32_t* state)
{
    if (!Character_IsUsingObject(c, action))
        return false;
    *state = static_cast<int32_t>(c->typeBlock.action.word1);
    return true;
}

bool SuperCarry_InReach(CharacterInstance* c, CharacterInstance* target, float range)
{
    return Character_CanReachTarget(c, target, range) != 0;
}

void SuperCarry_TakeHit(CharacterInstance* attacker, CharacterInstance* victim, int32_t strength, uint32_t kind)
{
    Character_TakeHit(attacker, victim, strength, kind, 0);
}

void SuperCarry_SetControlMode(CharacterInstance* c, int32_t mode, float value)
{
    // The mode is cut to eight bits, so only 0 to 255 arrive unchanged.
    Character_SetControlMode(c, nullptr, static_cast<uint8_t>(mode), 0, value);
}

void SuperCarry_DetachFromGizmos(CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }

// frames counts only from a strength of 1.0 up: 0.5 goes to the pattern and frames is ignored. The
// full rumble needs a pad with an engine record and otherwise does nothing.
void SuperCarry_Rumble(CharacterInstance* c, float strength, int32_t frames)
{
    // A full-strength rumble lasts its frames; a weaker one is the strength's pattern.
    if (strength < 1.0f)
        ActionAsk_Rumble(c, strength);
    else if (c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleFrames(c->typeBlock.control->engineRecord, frames);
}

// 0 is the action sound and 1 the landing; any other kind, not only 2, plays the jump.
void SuperCarry_CharacterSfx(CharacterInstance* c, int32_t kind)
{
    if (kind == 0)
        Character_PlayActionSfx(c);
    else if (kind == 1)
        Character_PlayLandingSfx(c, 0);
    else
        Character_PlayJumpSfx(c, 0);
}

void SuperCarry_Jolt(float amplitude, int32_t type, const float at[3])
{
    GameCam_Jolt(gGameCamDefault, amplitude, type, at);
}

// The mask leaves 0 to 65535, so the result is never negative.
int32_t SuperCarry_Random() { return static_cast<int32_t>(Game_Random() & 0xFFFF); }

bool SuperCarry_PartShown(EffectPart* p) { return Part_IsShown(p) != 0; }

// The held object in the hands: by the hand locators' translations with the
// offset in world axes, or at the first hand locator with it in the locator's axes.
void SuperCarry_DrawMirrored(CharacterInstance* c, void* item, int32_t loc1, int32_t loc2, const float m[16],
                             const float offset[3], bool inLocatorAxes, bool byPosition)
{
    const KuboSpecial* special = static_cast<GizItem*>(item)->special;
    if (!special || !special->object)
        return;
    const RyHSpecial* object = &special->object->drawn.special;
    // Address of the first locator's first float, so the locators are handed on as one run of
    // matrices.
    const float* joints = &c->typeBlock.locators[0][0];
    float extra[16];
    // m is the caller's, so the translation is changed in a copy; the rest of the matrix is kept.
    std::memcpy(extra, m, sizeof extra);
    // The hand translations are used only when byPosition is set and inLocatorAxes is not.
    // Otherwise loc1 itself goes to the draw call and the offset alone is the translation, loc2
    // being ignored.
    if (inLocatorAxes || !byPosition) {
        extra[12] = offset[0], extra[13] = offset[1], extra[14] = offset[2];
        Game_DrawObjectMirrored(gCurrentWorld, c, -1, object, loc1, joints, c->mirrorValid, extra, 1.0f);
        return;
    }
    const float* a = c->typeBlock.locators[loc1] + 12;
    float at[3] = {a[0], a[1], a[2]};
    // A negative loc2 means one hand. With two, the point is midway: 1 and 3 give 2.
    if (loc2 >= 0) {
        const float* b = c->typeBlock.locators[loc2] + 12;
        for (int k = 0; k < 3; ++k)
            at[k] = (at[k] + b[k]) * 0.5f;
    }
    for (int k = 0; k < 3; ++k)
        extra[12 + k] = at[k] + offset[k];
    Game_DrawSpecialMirrored(c, object, extra);
}

// Sockets are the level's plugs.
void* SuperCarry_FindSocket(const float point[3], uint16_t flags, float* distance2, float* reach, float at[3])
{
    // The plug manager is looked up only with a world, its gizmo system and a registered plug
    // type; short of one, null is passed to the search.
    GizmoManager* plugs = gCurrentWorld && gCurrentWorld->gizmoSys && gGizmoPlugType >= 0
                              ? GizmoSys_GetManager(gCurrentWorld->gizmoSys, gGizmoPlugType)
                              : nullptr;
    GizmoPlug* p = GizmoPlug_FindNearest(plugs, point, distance2, true, true, flags, true, false, nullptr);
    if (!p)
        return nullptr;
    *reach = p->reach;
    std::memcpy(at, p->position, 3 * sizeof(float));
    // Converted to GizmoBase before it becomes void, because SuperCarry_SocketPoint casts it back
    // to that type and the address could differ from the plug's.
    return static_cast<GizmoBase*>(p);
}

bool SuperCarry_CastRay(const float from[3], const float to[3], uint32_t mask, intptr_t* hitObject,
                        uint32_t* surfaceFlags)
{
    // The query takes a direction with length, not an end point: from X 1 to X 4 gives 3.
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const bool hit = Collision_CastRay(from, d, 0.0f, 0.0f, 0, mask, 0xFFFFu) != 0;
    *hitObject = hit ? Collision_GetLastHitObject() : -1;
    // A miss, or a surface outside gTerrain, gives flags of 0, and a miss also gives a hit object
    // of -1. The getters describe the latest query, so no other cast may come between.
    const int32_t surface = hit ? Collision_GetLastHitSurface() : -1;
    *surfaceFlags = surface >= 0 && surface < kTerrainCount ? gTerrain[surface].flags : 0u;
    return hit;
}

bool SuperCarry_GroundHeight(const float at[3], float range, float* height, int32_t* surface, int32_t* terrain)
{
    // Every terrain bit: the flight splashes into water and swamp volumes, which a
    // mask of none would pass through unseen.
    const float g = Character_GetGroundHeight(nullptr, at, range, 0xFF);
    // This marker value means no ground, and the three outputs then stay as they were. Otherwise
    // the surface and terrain belong to the query just made, so they are read before any other.
    if (g == kNoGroundHeight)
        return false;
    *height = g;
    *surface = Collision_GetGroundSurface();
    *terrain = Collision_GetGroundSurface3();
    return true;
}
