/*
 * Runs the fixed pool of live bolts from firing to impact. Bolt_Fire picks a slot and Bolt_Launch
 * fills it and casts ahead from the muzzle; Bolts_Update then flies each live slot once per call.
 * Terrain is not tested at the bolt but predicted: a cast sets endTime, and the impact is carried
 * out once the bolt's age reaches it. Characters, gizmos and parts are tested at the bolt's points
 * as it flies and again where it ends. Bolt_End frees the slot but leaves its fields, which the
 * impact code goes on reading. The pool must be allocated before anything can be fired.
 */
#include "game/actions/Bolts.h"

#include "game/actions/BoltSupport.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterPredicates.h"
#include "game/extras/Extras.h"
#include "game/actions/TargetRecord.h"
#include "game/actions/Targets.h"
#include "game/levels/Terrain.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "game/actions/ActionHandlers.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterSight.h"
#include "game/combat/Blasts.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"
#include "game/characters/GroundProbe.h"
#include "game/app/GameGroundProbe.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <cmath>
#include <cstring>

BoltHooks gBoltHooks;
Bolt* gBolts = nullptr;
// The slot where the next search begins: the one after the last slot handed out.
int32_t gBoltCursor = 0;
// Silences one launch: Bolt_Launch reads it and clears it at once. Bolt_Ricochet sets it just
// before firing its copy.
uint8_t gBoltNextMute = 0;
// Speed and duration replace the type's own only when both are non-zero. A launch does not clear
// them; they hold until they are set again or Bolts_Reset zeroes them.
float gBoltNextSpeed = 0.0f;
float gBoltNextDuration = 0.0f;
Bolt* gLastCharacterBolt = nullptr;
// Scales the explosion in Bolt_End. Bolts_Update puts it back to 1 when it finishes, so a value
// set by the game lasts until the end of that update.
float gBoltExplosionScale = 1.0f;

namespace {

// A detonating torpedo older than this ends without its explosion.
constexpr float kTorpedoLifetime = 10.0f;

constexpr float kPi = 3.14159265358979f;
// 32768 units make half a turn, so 16384 is a quarter turn and 16-bit sums wrap round the circle
// by themselves.
constexpr float kAngleToRadians = kPi / 32768.0f;

using bolt::PlayerControlled;
using bolt::PlayerIndex;
using bolt::Present;
using bolt::Random16;
using bolt::Rumble;
uint32_t TerrainBoltFlags(int32_t surface);
// Surfaces outside 0 to 31 read as no flags; that covers -1 and the 255 a bolt stores when it has
// hit no known surface.
uint32_t SurfaceFlags(int32_t surface) { return surface >= 0 && surface < 32 ? TerrainBoltFlags(surface) : 0; }

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Normalise(float* v)
{
    const float l = std::sqrt(Dot(v, v));
    // A zero vector is left as it is, which avoids dividing by zero.
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// Pitch and yaw (16-bit) of a direction: yaw faces (sin, 0, cos), positive
// pitch turns the Z axis down.
void AnglesOf(const float* d, uint16_t* pitch, uint16_t* yaw)
{
    *yaw = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(d[0], d[2]) / kAngleToRadians));
    // Measured against the horizontal length, pitch stays within a quarter turn either way: (0,
    // -1, 0) gives 16384. The cast through int32 lets negative angles wrap, so straight up,
    // -16384, becomes 49152.
    const float flat = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    *pitch = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(-d[1], flat) / kAngleToRadians));
}

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}
// out = a x b on the 3x3 rotation parts (rows are axes); translation kept 0.
void Multiply3(const float* a, const float* b, float* out)
{
    // The product is built in a local matrix, so `out` may be the same array as `a` or `b`.
    float r[16];
    Identity(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j];
    std::memcpy(out, r, sizeof r);
}
// The Z row becomes (0, -sin, cos), which is why a positive pitch points the axis down.
void RotX(float* m, uint16_t a)
{
    const float s = std::sin(a * kAngleToRadians), c = std::cos(a * kAngleToRadians);
    Identity(m);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}
// The Z row becomes (sin, 0, cos), the same facing that AnglesOf measures yaw from.
void RotY(float* m, uint16_t a)
{
    const float s = std::sin(a * kAngleToRadians), c = std::cos(a * kAngleToRadians);
    Identity(m);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}
// Rotation about X by pitch, then about Y by yaw.
void PitchYaw(float* m, uint16_t pitch, uint16_t yaw)
{
    // With axes as rows, pitch has to be the left factor. The Z row then is (cos pitch * sin yaw,
    // -sin pitch, cos pitch * cos yaw), so feeding in the angles from AnglesOf gives the direction
    // back.
    float x[16], y[16];
    RotX(x, pitch);
    RotY(y, yaw);
    Multiply3(x, y, m);
}

// Moving debris turned a quarter about X (the other way without an owner's yaw).
void EmitDebris(int32_t effect, int32_t count, const float* at, const float* velocity, float frameTime, int32_t yaw)
{
    float m[16];
    if (yaw < 0)
        RotX(m, static_cast<uint16_t>(49152));
    else
        PitchYaw(m, 16384, static_cast<uint16_t>(yaw));
    Particles_EmitVel(effect, at, velocity, count, frameTime, m, nullptr);
}

// The owner's physics body stays out of the world while its own bolt casts;
// only a body in the world now is taken out and put back.
struct OwnerOut {
    // Null when the constructor had nothing to disable; the destructor then leaves the world
    // alone.
    Entity* body;
    explicit OwnerOut(CharacterInstance* o)
        : body(o && o->body && Collision_GetWorld() && o->body->scene == Collision_GetWorld() ? o->body : nullptr)
    {
        if (body)
            PhysicsBody_SetEnabled(body, 0);
    }
    ~OwnerOut()
    {
        if (body)
            PhysicsBody_SetEnabled(body, 1);
    }
};

// Slots filled by a ricochet during the current Bolts_Update. Without the mark, a copy that landed
// in a later slot would be flown in the same update that fired it.
bool SkipList[kBoltSlots];

int32_t TargetAimPoint(const BoltTarget* t, float* out);
int32_t SceneTargetPosition(const BoltTarget* t, float* out);

int32_t TargetPoint(const BoltTarget* t, float* out) { return TargetAimPoint(t, out); }

static_assert(kBoltNoHeight == kNoGroundHeight, "the bolts read the game's no-ground height as their own");
// A placed effect of the level's effect set at a point, unturned.
void StartLevelEffect(int32_t effect, const float* at)
{
    const WorldInfo* world = gCurrentWorld;
    VfxThing* effects = world && world->container ? world->container->vfxThing : nullptr;
    if (!effects || !at)
        return;
    // The last row holds the position, the rest is the identity.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1.0f};
    Vfx_Start(effects, effect, m, -1, 0);
}
// The explosion names the bolt's owner as its source, and its player 0 or 1.
void OwnedExplosion(Bolt* b, uint32_t options, float radius)
{
    Blast* blast = Game_Explosion(b->position, options, radius);
    if (!blast)
        return;
    blast->source = b->owner;
    // Owners who are neither player 0 nor 1 leave the index as the explosion set it.
    const int32_t player = PlayerIndex(b->owner);
    if (player == 0 || player == 1)
        blast->playerIndex = uint8_t(player);
}
int32_t LevelGizmosHit(Bolt* b, WorldInfo* level)
{
    return level && GizmoSys_BoltHit(level->gizmoSys, level, b, 0) ? 1 : 0;
}
int32_t LevelGizmosTakeBolt(Bolt* b, WorldInfo* level)
{
    // A single bolt has just its middle point filled in by Bolt_UpdatePoints, so that one point is
    // passed. Other bolts pass the first of their three points, which lie one after another.
    const bool single = (b->type->flags & kBoltSingle) != 0;
    return level && Gizmos_TestBolt(level->gizmoSys, level, b, single ? b->points.p[1] : b->points.p[0],
                                    single ? 1 : 3, b->halfLength, b->box, b->box + 3)
               ? 1
               : 0;
}
// The ground under a flying bolt: its height, normal, surface and the object hit.
float BoltGroundProbe(const float* position, float* normal, int32_t* surface, intptr_t* hitObject)
{
    // The outputs are written only when ground was found. Callers must fill them with defaults
    // beforehand, as Bolts_Update does.
    const float h = Collision_FindGround(position, 0, 0.1f, 0.1f, 0);
    if (const GroundSlot* ground = Collision_GetGroundSlot(0); ground && h != kBoltNoHeight) {
        std::memcpy(normal, ground->normal, sizeof ground->normal);
        *surface = ground->surface;
        *hitObject = Collision_GetLastHitObject();
    }
    return h;
}
// The character it holds (a held partner), and the one it rides or is controlled by.
CharacterInstance* HeldCharacter(const CharacterInstance* c)
{
    // The partner counts as held only while the pairing role is 1; in another role the pointer is
    // not used.
    return c->typeBlock.pairingRole == 1 ? c->typeBlock.partner : nullptr;
}
CharacterInstance* LinkedCharacter(const CharacterInstance* c) { return c->typeBlock.controller; }
CharacterInstance* Carried(const CharacterInstance* c) { return c ? HeldCharacter(c) : nullptr; }
CharacterInstance* Linked(const CharacterInstance* c) { return c ? LinkedCharacter(c) : nullptr; }
// The "sfx_shoot" of its character file, -1 none.
int32_t DefinitionShootSound(const CharacterInstance* c)
{
    constexpr int32_t kShootSoundSlot = 9;
    // 0xFFFF in the sound table means no sound and is returned as -1, like a missing entry,
    // parameter record or sound table.
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && p->sounds && p->sounds[kShootSoundSlot] != 0xFFFF ? p->sounds[kShootSoundSlot] : -1;
}
// Its horizontal velocity along its facing, when positive.
float ForwardSpeed(const CharacterInstance* c)
{
    // Yaw 16384 faces +X: a velocity of (3, 0, 5) then gives 3, the sideways 5 counting for
    // nothing. Moving backwards gives 0, so a bolt is not slowed by its owner's retreat.
    const float a = c->yaw * kAngleToRadians;
    const float v = c->velocity[0] * std::sin(a) + c->velocity[2] * std::cos(a);
    return v > 0.0f ? v : 0.0f;
}
// The bolt's reading of a contact surface: "reflect" mirrors it, "deflecto"
// makes it ricochet and "trampoline" sends it back as an exact reflection.
uint32_t TerrainBoltFlags(int32_t surface)
{
    if (surface < 0 || surface >= kTerrainCount)
        return 0;
    const uint32_t f = gTerrain[surface].flags;
    return (f & 0x2u ? kSurfaceReflective : 0u) | (f & 0x800u ? kSurfaceRicochet : 0u) |
           (f & 0x40000u ? kSurfaceBounce : 0u);
}
TargetRecord AsTargetRecord(const BoltTarget* t)
{
    TargetRecord r;
    r.object = t->object;
    r.word = t->kind;
    return r;
}
// Where a homing bolt steers: the target's aim point, as the targeting code gives it.
int32_t TargetAimPoint(const BoltTarget* t, float* out)
{
    // On 0 `out` is not written, so callers must check the result before steering by it.
    if (!t || !t->object || Target_Kind(t->kind) <= kTargetNone)
        return 0;
    const TargetRecord r = AsTargetRecord(t);
    Target_ComputeAimPoint(out, 0, &r);
    return 1;
}
// A scene-object target's position, unless it has an engine object of its own.
int32_t SceneTargetPosition(const BoltTarget* t, float* out)
{
    if (!t || !t->object)
        return 0;
    const TargetRecord r = AsTargetRecord(t);
    // A target with its own engine object can be struck by the cast, so it reports no position
    // here.
    if (Target_HasCollisionObject(&r))
        return 0;
    Target_GetPosition(out, 0, &r);
    return 1;
}
// Its current action is one bolts pass through.
int32_t ActionShotImmune(const CharacterInstance* c)
{
    const ActionType* type = ActionType_Get(c->typeBlock.action.id);
    return type && (type->flags & 0x8080u) ? 1 : 0;
}
// Debris of the effect-name list: an emitter that runs once and moves with the velocity.
void StartDebris(int32_t effect, const float* at, const float* velocity)
{
    // The handle is dropped, since the emitter runs once and does not have to be stopped later.
    int16_t handle = -1;
    Particles_StartEmitter(&handle, effect, at, velocity, nullptr, 1);
}
void StartTimedEffect(int32_t effect, const float* at) { TimedFx_Start(effect, at, 1); }
void EmitDebris(int32_t effect, int32_t count, const float* at, const float* velocity, float frameTime, int32_t yaw);
int32_t PlacedEffectsLoaded(const WorldInfo* level)
{
    return level && level->container && level->container->vfxThing ? 1 : 0;
}
// The trace instance follows the bolt: started at the new point, then moved there.
int32_t MoveLevelTrace(int32_t effect, int32_t handle, const float*, const float* to)
{
    const WorldInfo* world = gCurrentWorld;
    VfxThing* effects = world && world->container ? world->container->vfxThing : nullptr;
    if (!effects)
        return -1;
    // The handle is passed by address and may change, so the caller has to store the one returned.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, to[0], to[1], to[2], 1.0f};
    Vfx_StartOrMove(effects, &handle, effect, m);
    return handle;
}

int32_t HitterKind(const Bolt* b)
{
    return (b->flags & kBoltFiredByPlayer0) ? 4 : (b->flags & kBoltFiredByPlayer1) ? 5 : 3;
}

void PlayerShot(Bolt* b, const float* at)
{
    if (b->owner && PlayerControlled(b->owner))
        Character_NoteAttackEvent(b->owner, at, 1);
}

void ImpactEffects(Bolt* b, BoltPoints* points, int32_t point, const float* bounce, int32_t surface)
{
    Bolt_ImpactEffects(b, points, point, bounce, surface);
}

// Gizmos, then live parts; 1 when one took the bolt.
int32_t TestGizmosAndParts(Bolt* b, WorldInfo* level)
{
    // Gizmos are asked only when the bolt's mask has this bit. Whichever of the two takes the bolt
    // also ends it, with its effects and hit sound, so callers must not do that again on 1.
    if ((b->collisionMask & 0x800) && LevelGizmosTakeBolt(b, level)) {
        ImpactEffects(b, &b->points, -1, nullptr, 0);
        Rumble(b->owner, 0.6f);
        Bolt_End(b, 1);
        Bolt_PlayHitSound(b);
        return 1;
    }
    return Bolt_TestParts(b, &b->points, b->halfLength, HitterKind(b)) ? 1 : 0;
}

// Moving debris; ramped bolts start at 0.1 s and reach the full rate at 0.3 s.
void EmitMovingDebris(Bolt* b, float dt, const WorldInfo* level, const float* emitter)
{
    float height;
    // A torpedo is put on the water height on every pass, even when its type has no moving debris.
    // The points and box were worked out earlier in the frame and take the new height at the next
    // Bolt_UpdatePoints.
    if ((b->flags2 & kBolt2Torpedo) && b->owner && gBoltWorldServices.torpedoWaterHeight &&
        gBoltWorldServices.torpedoWaterHeight(level, b->owner, &height))
        b->position[1] = height;
    for (int k = 0; k < 2; ++k) {
        const int16_t effect = b->type->movingDebris[k];
        int32_t rate = b->type->movingDebrisRate[k];
        if (effect < 0 || rate == 0)
            continue;
        if (b->flags2 & kBolt2DebrisRamp) {
            if (b->age < 0.1f)
                continue;
            // The rate grows in a straight line and is cut to a whole number: a rate of 10 at age
            // 0.25 is 10 * 0.15 / 0.2 = 7.5, so 7.
            if (b->age < 0.3f)
                rate = static_cast<int32_t>(rate * (b->age - 0.1f) / 0.2f);
        }
        if (rate > 0)
            EmitDebris(effect, rate, emitter ? emitter : b->position, b->velocity, dt, b->owner ? b->owner->yaw : -1);
    }
}

// A bolt that was steered at a scene object ends on it, wherever the
// look-ahead stopped it.
void LandOnTarget(Bolt* b)
{
    float at[3];
    if (!SceneTargetPosition(&b->target, at))
        return;
    // Position, all three points and the box shrink onto the target, so the tests that follow in
    // Bolts_Update measure from there.
    std::memcpy(b->position, at, sizeof at);
    for (int k = 0; k < 3; ++k)
        std::memcpy(b->points.p[k], at, sizeof at);
    for (int i = 0; i < 3; ++i)
        b->box[i] = b->box[3 + i] = at[i];
    // Forgetting the object struck on the way sends Bolts_Update to the gizmo and part tests
    // instead of Bolt_HitObject.
    b->hitObject = -1;
}

// Streak bolts drag a trace of the placed effect "ZapTrace" along their
// flight; the trace's position is where their moving debris comes from.
bool MoveTrace(Bolt* b, const WorldInfo* level, const float* from, float* emitter)
{
    if (!(b->flags2 & kBolt2Streaks) || !PlacedEffectsLoaded(level))
        return false;
    // -2 stands for not yet looked up. The lookup waits for a level whose placed effects are
    // loaded, and its result then serves the later levels too.
    static int32_t effect = -2; // looked up once for the program
    if (effect == -2)
        effect = EffectScript_Find("ZapTrace");
    if (effect < 0)
        return false;
    b->traceHandle = MoveLevelTrace(effect, b->traceHandle, from, b->position);
    return b->traceHandle != -1 && Bolt_TracePosition(b->traceHandle, emitter);
}

// The look-ahead time of impact: m / speed counts 0 for a type of speed 0.
float ImpactTime(float fraction, float backOff, float speed, float span)
{
    // The cast starts backOff behind the muzzle, so that stretch is turned into time and taken off
    // again. With backOff 1, speed 5 and span 0.2 the lead is 0.2 s: fraction 0.75 gives 0.3 - 0.2
    // = 0.1 s of flight, while fraction 0.25 gives -0.1, a hit behind the muzzle.
    const float lead = speed != 0.0f ? backOff / speed : 0.0f;
    return fraction * (lead + span) - lead;
}

} // namespace

uint32_t Bolt_PlaySample(int32_t sample, const float* at)
{
    // Stays 0 when there is no sample to play.
    uint32_t voice = 0;
    if (sample >= 0)
        GameSfx_PlaySound(sample, at, &voice, 0);
    return voice;
}

BoltWorldServices gBoltWorldServices;

void Bolts_AllocatePool(uint8_t** cursor, uint8_t* const* end)
{
    // When the region has no room, gBolts keeps its earlier value.
    if (auto* pool = static_cast<Bolt*>(Game_BumpAlloc(cursor, end, sizeof(Bolt) * kBoltSlots)))
        gBolts = pool;
    gBoltCursor = 0;
}

void Bolts_Reset()
{
    // A zero state is a free slot. Bolts in flight vanish without impact effects, sounds or end
    // callbacks.
    if (gBolts)
        std::memset(static_cast<void*>(gBolts), 0, sizeof(Bolt) * kBoltSlots);
    gBoltCursor = 0;
    gBoltNextSpeed = 0.0f;
    gBoltNextDuration = 0.0f;
}

// Null means there is no pool, no such type, no model for it, or no slot that may be taken. A
// non-null result may already have ended: if the muzzle cast struck something at once, Bolt_Launch
// returns with the live bit cleared.
Bolt* Bolt_Fire(CharacterInstance* owner, const float* start, const float* orientation, int32_t typeId,
                uint32_t collisionMask, int32_t deflected)
{
    const BoltType* type = BoltType_Get(typeId);
    if (!gBolts || !type || !type->model.special)
        return nullptr;
    int32_t slot = gBoltCursor;
    int32_t steps = 0;
    // Takes the first slot from the cursor on that is not both live and protected. A live bolt
    // without kBoltNoSteal may therefore be replaced even while free slots lie further on; only a
    // pool full of protected bolts refuses the shot.
    for (; steps < kBoltSlots; ++steps, slot = (slot + 1) % kBoltSlots) {
        const Bolt& b = gBolts[slot];
        if (!((b.state & kBoltLive) && (b.flags & kBoltNoSteal)))
            break;
    }
    if (steps == kBoltSlots)
        return nullptr;
    // Moving on past the slot makes the bolt just fired the last to be considered for replacement.
    gBoltCursor = (slot + 1) % kBoltSlots;
    if (gBoltHooks.homeAllTargeted || gBoltHooks.ignoreOthersWhenTargeted)
        gBoltHooks.mirror = 1;
    // This bit only carries the deflected state to Bolt_Launch, which turns it into a flag and
    // strips it from the stored mask.
    if (deflected)
        collisionMask |= 0x20000000;
    // Declared outside the block below because `target` may point to it until Bolt_Launch has
    // copied it. Deflected bolts and bolts without an owner are launched with no target.
    BoltTarget record;
    const BoltTarget* target = nullptr;
    // Characters keep no lock-on state: every owner's shot takes its target record.
    if (!deflected && owner) {
        record = BoltTarget{owner->targetRecord.object, owner->targetRecord.word};
        target = &record;
    }
    Bolt* bolt = &gBolts[slot];
    Bolt_Launch(bolt, owner, start, orientation, typeId, collisionMask, target);
    return bolt;
}

void Bolt_Launch(Bolt* b, CharacterInstance* owner, const float* start, const float* orientation, int32_t typeId,
                 uint32_t collisionMask, const BoltTarget* target)
{
    const bool muted = gBoltNextMute != 0;
    // Cleared before the checks, so a launch that is given up does not silence the next shot.
    gBoltNextMute = 0;
    gBoltHooks.lastShootSound = -1;
    const BoltType* type = BoltType_Get(typeId);
    if (!b || !type || !type->model.special)
        return;
    // A live bolt that loses its slot still shows its impact effects, but Bolt_End is not run for
    // it, so there is no callback or explosion. This has to come before the memset, which wipes
    // the type and points it needs.
    if (b->state & kBoltLive)
        ImpactEffects(b, &b->points, -1, nullptr, 0);

    // Whatever is not set below starts at zero, the age, sounds and state bits among them.
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    b->type = type;
    b->typeId = static_cast<uint8_t>(typeId);
    const bool next = gBoltNextSpeed != 0.0f && gBoltNextDuration != 0.0f;
    b->speed = next ? gBoltNextSpeed : type->speed;
    b->endTime = next ? gBoltNextDuration : type->duration;
    // Doubled after the override has been chosen, so a speed given through gBoltNextSpeed doubles
    // as well.
    if (type->flags2 & kBolt2Streaks)
        b->speed *= 2.0f;
    b->gravity = type->gravity;
    b->radius = type->radius;
    b->scale = type->scale;
    b->slot = static_cast<uint8_t>(b - gBolts);
    std::memcpy(gBoltHooks.lastFirePosition, start, sizeof(float) * 3);
    std::memcpy(b->position, start, sizeof(float) * 3);
    b->owner = owner;

    const bool deflected = (collisionMask & 0x20000000) != 0;
    b->collisionMask = collisionMask & ~0x20000000u;
    // A mask of 0 asks for the owner's own target flags. It is tested after the deflected bit is
    // removed, so that bit alone does not count as a mask.
    if (!b->collisionMask && owner)
        b->collisionMask = Character_GetTargetFlags(owner);
    b->collisionMask |= 0x80;
    // Left out only for a character that has a player index but is not under a player's control at
    // the moment.
    if (!owner || PlayerIndex(owner) < 0 || PlayerControlled(owner))
        b->collisionMask |= 0x10000;

    // The flags are copied so that a single bolt can change them, as when homing is dropped below.
    // Code that reads `type->flags` sees the shared record and not those changes.
    b->flags = type->flags | (deflected ? kBoltDeflectedCopy : 0);
    b->flags2 = type->flags2;

    b->target = BoltTarget{nullptr, kBoltTargetNone};
    // Types that need no target drop the one passed in. The set bit is added only for a real
    // object; Bolt_CastAhead looks for it later.
    if (target && !(type->flags & kBoltNeedsNoTarget)) {
        b->target = *target;
        if (target->object)
            b->target.kind |= kBoltTargetSet;
    }

    if (owner && PlayerControlled(owner)) {
        // A player's bolt cannot lose its slot to a later shot while it is live.
        b->flags |= kBoltNoSteal | kBoltNoOffscreenCull;
        const int32_t player = PlayerIndex(owner);
        b->flags |= player == 0 ? kBoltFiredByPlayer0 : player == 1 ? kBoltFiredByPlayer1 : 0;
    }
    if (owner) {
        const CharacterParams* params = owner->entry ? owner->entry->params : nullptr;
        const uint32_t inherit = params ? params->inheritSpeed : 0u;
        // The game installs no inherit-speed hook: the owner's definition alone decides.
        if ((inherit & kBoltInheritSpeed) ||
            ((inherit & kBoltInheritSpeedPlayer) && PlayerControlled(owner))) {
            const float forward = ForwardSpeed(owner);
            // Added before the velocity is formed from the speed further down, so the gain also
            // reaches the muzzle cast.
            if (forward > 0.0f)
                b->speed += forward;
        }
        if (Carried(owner))
            b->flags |= kBoltCarrierFired;
    }

    // The game installs no shoot-sound hook: the owner's own sound, else the type's.
    int32_t sound = owner ? DefinitionShootSound(owner) : -1;
    // A sound of the owner's own comes before the type's. The chosen one is recorded in
    // lastShootSound even when this launch is muted.
    if (!owner || sound == -1)
        sound = type->shootSound;
    gBoltHooks.lastShootSound = sound;
    if (!muted && sound != -1)
        b->sounds[0] = Bolt_PlaySample(sound, start);

    std::memcpy(b->previousPosition, start, sizeof(float) * 3);
    b->flags |= kBoltLaunched;
    b->state = kBoltLive;
    // Zero from the memset will not do here: surface 0 is a real one, so "nothing hit" needs -1
    // for the object and 255 for the surface.
    b->hitObject = -1;
    b->hitSurface = 255;
    b->shadowHeight = kBoltNoHeight;
    b->reflectionHeight = kBoltNoHeight;
    b->trailHandle = b->traceHandle = -1;

    // A long bolt is three balls of this radius set two radii apart. With radius 0.3 and scale 1
    // it is 0.1: the balls sit at -0.2, 0 and 0.2 along the flight and together reach 0.3 each
    // way. A single bolt is one ball of the full radius.
    b->halfLength = ((type->flags & kBoltSingle) ? type->radius : type->radius / 3.0f) * type->scale;
    b->radius = type->radius * type->scale;
    if (type->shootDebris >= 0)
        StartDebris(type->shootDebris, start, owner ? owner->velocity : nullptr);

    // Homing and ignoring others make no sense without an object, so both are dropped even if the
    // type asks for them.
    if (!b->target.object)
        b->flags2 &= ~(kBolt2Homing | kBolt2IgnoreOthers);
    else {
        if (gBoltHooks.homeAllTargeted)
            b->flags2 |= kBolt2Homing;
        // Characters keep no ignore-others state of their own: only the game rule asks it.
        if (gBoltHooks.ignoreOthersWhenTargeted)
            b->flags2 |= kBolt2IgnoreOthers;
    }
    // A bolt that ignores others skips terrain altogether, except when its target is a property
    // object that is not a character: then it keeps casting, and Bolt_CastAhead accepts only that
    // target.
    if ((b->flags2 & kBolt2IgnoreOthers) &&
        !((b->target.kind & kBoltTargetProperty) && (b->target.kind & 0xF) != kBoltTargetIsCharacter))
        b->flags |= kBoltNoTerrain;

    std::memcpy(b->launchMatrix, orientation, sizeof b->launchMatrix);
    // The third row of the orientation is the direction of flight. `direction` keeps it at unit
    // length, so that it can be multiplied by the speed again later.
    for (int i = 0; i < 3; ++i)
        b->velocity[i] = orientation[8 + i] * b->speed;
    std::memcpy(b->direction, b->velocity, sizeof b->direction);
    Normalise(b->direction);
    if (type->flags & kBoltOrientate)
        Bolt_Orientate(b);
    else {
        float x[16];
        // The model gets the same quarter turn about X that Bolt_Orientate adds to the pitch, so
        // both kinds of type hold their models the same way to the flight.
        RotX(x, 16384);
        Multiply3(x, orientation, b->modelMatrix);
    }
    // Needs the half length, radius and launch matrix, so it has to follow them.
    Bolt_UpdatePoints(b);

    // The muzzle look-ahead: 0.2 s, cast from a little behind the start.
    float ahead[3];
    for (int i = 0; i < 3; ++i)
        ahead[i] = b->direction[i] * b->speed * 0.2f;
    // The drop over the step is v*t + g*t*t/2 with t = 0.2: rising at 1 under a gravity of -9.8 it
    // comes to 0.2 - 0.196 = 0.004.
    if (b->gravity != 0.0f)
        ahead[1] = 0.2f * b->velocity[1] + b->gravity * 0.5f * 0.04f;
    // Starting three owner radii back catches a wall the muzzle already pokes into; a cast from
    // the muzzle itself would begin beyond its surface.
    const float backOff = owner ? 3.0f * owner->scaledRadius : 0.01f;
    b->castRadius = b->halfLength;
    // The next cast falls due when the 0.2 s covered here have been flown.
    b->lookAheadTimer = 0.2f;
    b->lookAheadStep = 0.2f;
    std::memcpy(b->lookAheadDirection, b->direction, sizeof b->direction);
    if (!(b->flags & kBoltNoTerrain)) {
        float from[3], delta[3];
        for (int i = 0; i < 3; ++i) {
            from[i] = start[i] - b->direction[i] * backOff;
            delta[i] = ahead[i] + b->direction[i] * backOff;
        }
        if (Bolt_CastAhead(b, from, delta, b->castRadius)) {
            // A hit further out only sets the end time, and Bolts_Update carries out the impact
            // when the age reaches it. A time of 0 or less means the bolt never leaves the muzzle
            // and is dealt with here.
            const float t = ImpactTime(Collision_GetLastCastFraction(), backOff, b->speed, 0.2f);
            b->endTime = t;
            if (t <= 0.0f) {
                for (int16_t debris : type->hitDebris)
                    if (debris >= 0)
                        StartDebris(debris, b->lookAheadEnd, nullptr);
                Bolt_End(b, 1);
                // The claimants are asked in a fixed order, characters, then the object struck,
                // then gizmos and parts, and the first to take the bolt ends the search. The plain
                // hit sound is left for when none does.
                bool taken = !(b->flags & kBoltNoCollide) && Bolt_TestCharacters(b, &b->points, b->halfLength);
                if (!taken && b->hitObject != -1)
                    taken = Bolt_HitObject(b, gCurrentWorld) != 0;
                if (!taken)
                    taken = TestGizmosAndParts(b, gCurrentWorld) != 0;
                if (!taken)
                    Bolt_PlayHitSound(b);
                PlayerShot(b, start);
                // Leaving here skips the launch callback: it runs only for bolts that really set
                // off.
                return;
            }
        }
    }

    if (b->flags2 & kBolt2Homing) {
        // A homing bolt may turn on its first update, so its next cast is made due at once instead
        // of after 0.2 s.
        b->lookAheadTimer = 0.0f;
        std::memcpy(b->lookAheadEnd, b->position, sizeof b->position);
        if (gBoltHooks.homingDelay <= 0.0f)
            b->state |= kBoltHomingActive;
        else if (float to[3]; b->target.object && TargetPoint(&b->target, to)) {
            const float dx = to[0] - b->position[0], dy = to[1] - b->position[1], dz = to[2] - b->position[2];
            const float flat = dx * dx + dz * dz;
            // With a delay set, homing still starts at once for a near target: within 2 units on
            // the flat, and either within 1 unit in all or no more than about 60 degrees of yaw
            // off the flight.
            if (flat <= 4.0f) {
                uint16_t pitch, yaw, flight;
                const float d[3] = {dx, dy, dz};
                AnglesOf(d, &pitch, &yaw);
                AnglesOf(b->direction, &pitch, &flight);
                // The 16-bit difference takes the short way round: target yaw 100 against flight
                // yaw 65500 gives 136, not -65400.
                const int16_t off = static_cast<int16_t>(yaw - flight);
                if (flat + dy * dy <= 1.0f || std::abs(int32_t(off)) <= 10922)
                    b->state |= kBoltHomingActive;
            }
        }
    }
    // Called last, so the callback sees the finished bolt and nothing later in the launch
    // overwrites what it changes.
    if (type->callbacks.launch)
        type->callbacks.launch(b);
}

// For an object that is going away: bolts that held it fly on without a target, and no stale
// pointer is left to steer by. The object is only compared by address, not read.
void Bolts_ClearTarget(const void* object)
{
    if (!gBolts || !object)
        return;
    for (int32_t i = 0; i < kBoltSlots; ++i) {
        Bolt& b = gBolts[i];
        if ((b.state & kBoltLive) && b.target.object == object) {
            b.target = BoltTarget{};
            b.flags2 &= ~(kBolt2Homing | kBolt2IgnoreOthers);
        }
    }
}

Bolt* Bolts_FindLive(int32_t typeId, const float* point, const CharacterInstance* owner, uint32_t maskLow,
                     uint32_t maskHigh)
{
    if (!gBolts)
        return nullptr;
    Bolt* best = nullptr;
    // The squared distance limit: nothing 1000 units away or more is returned when a point is
    // given.
    float bestSq = 1000000.0f;
    for (int32_t i = 0; i < kBoltSlots; ++i) {
        Bolt& b = gBolts[i];
        if (!(b.state & kBoltLive) || (typeId != -1 && b.typeId != typeId) || (owner && b.owner != owner))
            continue;
        // Either mask may match. A type with no flags at all passes whatever the masks ask for.
        if (maskLow || maskHigh) {
            const BoltType* t = b.type;
            if (!((t->flags & maskLow) || (t->flags2 & maskHigh) || (!t->flags && !t->flags2)))
                continue;
        }
        // Without a point the first match in slot order is returned, not the newest bolt.
        if (!point)
            return &b;
        float d[3] = {b.position[0] - point[0], b.position[1] - point[1], b.position[2] - point[2]};
        const float sq = Dot(d, d);
        if (sq < bestSq) {
            bestSq = sq;
            best = &b;
        }
    }
    return best;
}

Bolt* Bolts_FindThreat(CharacterInstance* c, int32_t skipPlayerBolts, int32_t mark)
{
    if (!gBolts || !c)
        return nullptr;
    Bolt* best = nullptr;
    float bestSq = 0.0f;
    // The wider of the two half sizes serves as the radius of a ball around the character.
    const float r = std::max(c->halfWidth, c->halfHeight);
    for (int32_t i = 0; i < kBoltSlots; ++i) {
        Bolt& b = gBolts[i];
        if (!(b.state & kBoltLive))
            continue;
        if (skipPlayerBolts && b.owner && Present(b.owner) && PlayerIndex(b.owner) >= 0)
            continue;
        float d[3] = {c->position[0] - b.position[0], c->position[1] - b.position[1], c->position[2] - b.position[2]};
        const float sq = Dot(d, d);
        // Half a second of flight: a bolt of speed 20 is a threat only within 10 units.
        const float reach = 0.5f * b.speed;
        if (sq >= reach * reach)
            continue;
        // The squared distance of the character from the bolt's path.
        const float along = Dot(d, b.direction);
        // By Pythagoras, the square of the distance less the square of the part along the path.
        // For d = (3, 0, 4) and a bolt flying along Z it is 25 - 16 = 9, so the bolt passes 3
        // units off and counts only if r is larger. A negative `along` means it is already flying
        // away.
        const float off = sq - (along > 0.0f ? along * along : 0.0f);
        if (along < 0.0f || off >= r * r)
            continue;
        // 0.5625 is 0.75 squared: the mark needs a path within three quarters of the half width.
        // It may be set by a bolt other than the nearest one, which is what is returned.
        if (mark && off < 0.5625f * c->halfWidth * c->halfWidth)
            c->stateFlags |= 0x8000;
        if (!best || sq < bestSq) {
            best = &b;
            bestSq = sq;
        }
    }
    return best;
}

// ---- flight ----------------------------------------------------------------

void Bolt_UpdatePoints(Bolt* b)
{
    // The points run from tail to nose: p[0] behind, p[1] at the position, p[2] in front.
    float* mid = b->points.p[1];
    std::memcpy(mid, b->position, sizeof(float) * 3);
    // A single bolt leaves its outer points unset, and each hit test has to skip them for such a
    // type.
    if (!(b->type && (b->type->flags & kBoltSingle)))
        for (int i = 0; i < 3; ++i) {
            // Two half lengths apart, so the balls around neighbouring points just touch.
            const float along = b->launchMatrix[8 + i] * 2.0f * b->halfLength;
            b->points.p[0][i] = b->position[i] - along;
            b->points.p[2][i] = b->position[i] + along;
        }
    for (int i = 0; i < 3; ++i) {
        // The box is an axis-aligned cube of the full radius, used to rule out far objects before
        // the finer tests.
        b->box[i] = b->position[i] - b->radius;
        b->box[3 + i] = b->position[i] + b->radius;
    }
}

int32_t Bolt_CastAhead(Bolt* b, const float* start, const float* delta, float castRadius)
{
    // The cast gets its own copy because it shortens the vector to the point of contact; start
    // plus the shortened vector is the hit point. lookAheadEnd keeps the full, uncut end.
    float shortened[3] = {delta[0], delta[1], delta[2]};
    for (int i = 0; i < 3; ++i)
        b->lookAheadEnd[i] = start[i] + delta[i];
    int32_t hit;
    {
        // The inner block puts the owner's body back into the world as soon as the cast is done,
        // before the result is looked at.
        OwnerOut out(b->owner);
        hit = Collision_CastRay(start, shortened, castRadius, 1.0f, 0, 0xFF1F, uint32_t(-5)) != 0;
    }
    if (hit) {
        const intptr_t object = Collision_GetLastHitObject();
        // A bolt that ignores others and has a property object as target treats a hit on anything
        // else as no hit at all. The cast is not repeated beyond the obstacle; the next one starts
        // from wherever the bolt is by then.
        const bool throughTo = (b->flags2 & kBolt2IgnoreOthers) && b->target.object &&
                               (b->target.kind & (kBoltTargetSet | kBoltTargetProperty)) ==
                                   (kBoltTargetSet | kBoltTargetProperty) &&
                               reinterpret_cast<void*>(object) != b->target.object;
        if (!throughTo) {
            b->hitObject = object;
            const int32_t surface = Collision_GetLastHitSurface();
            // Only surfaces 0 to 31 have bolt flags, so any other is stored as 255 and handled
            // like no surface.
            b->hitSurface = static_cast<uint8_t>(surface >= 0 && surface < 32 ? surface : 255);
            for (int i = 0; i < 3; ++i)
                b->hitPoint[i] = start[i] + shortened[i];
            Collision_GetLastHitNormal(b->hitNormal);
            return 1;
        }
    }
    // A miss also clears the result of an earlier cast, so an old contact cannot be taken for the
    // end of this flight.
    b->hitObject = -1;
    b->hitSurface = 255;
    return 0;
}

int32_t Bolt_Home(Bolt* b)
{
    if (!b->target.object)
        return 0;
    if (!(b->state & kBoltHomingActive)) {
        // Streak bolts wait only 0.4 of the delay: with a delay of 0.5 s they begin to steer at
        // 0.2 s. Until then the bolt keeps its course.
        const float delay = gBoltHooks.homingDelay * ((b->flags2 & kBolt2Streaks) ? 0.4f : 1.0f);
        if (b->age < delay)
            return 1;
        b->state |= kBoltHomingActive;
    }
    float to[3] = {};
    if (!TargetPoint(&b->target, to))
        return 1;
    for (int i = 0; i < 3; ++i)
        to[i] -= b->position[i];
    // Taken before the vector is normalised, which loses the distance.
    const float d = std::sqrt(Dot(to, to));
    Normalise(to);
    float rate = gBoltHooks.homingTurnRate;
    // Inside one unit the turn sharpens steadily towards double: at 0.25 units the factor is 1.75,
    // and at exactly 1 it is 1, so there is no jump on the way in.
    if (d <= 1.0f)
        rate *= 2.0f - d;
    if (b->flags2 & kBolt2Streaks)
        rate *= 1.7f;
    for (int i = 0; i < 3; ++i) {
        // Closes part of the gap to the target direction on each call: a rate of 0.25 takes off a
        // quarter of the difference.
        b->direction[i] += (to[i] - b->direction[i]) * rate;
        b->velocity[i] = b->direction[i] * b->speed;
    }
    uint16_t pitch, yaw;
    AnglesOf(b->direction, &pitch, &yaw);
    PitchYaw(b->modelMatrix, pitch, static_cast<uint16_t>(yaw + 16384));
    return 1;
}

void Bolt_Orientate(Bolt* b)
{
    uint16_t pitch, yaw;
    AnglesOf(b->direction, &pitch, &yaw);
    PitchYaw(b->modelMatrix, static_cast<uint16_t>(pitch + 16384), yaw);
    // The launch matrix is renewed as well, because Bolt_UpdatePoints lays the tail and nose along
    // its third row; a falling bolt's points would otherwise keep the line of the launch.
    PitchYaw(b->launchMatrix, pitch, yaw);
}

void Bolt_End(Bolt* b, int32_t withCallbacks)
{
    // The slot counts as free from here, so the callbacks and the explosion below do not find this
    // bolt among the live ones. Its other fields stay valid until the slot is launched again.
    b->state &= ~kBoltLive;
    // The game's end of a bolt: a spell bolt's impact where it ended.
    SpellBoltRecord record;
    record.type = b->typeId;
    record.source = b->owner;
    std::memcpy(record.impact, b->position, sizeof record.impact);
    Bolt_OnImpact(&record);
    if (withCallbacks && b->type && b->type->callbacks.end)
        b->type->callbacks.end(b);
    // A torpedo whose age has passed kTorpedoLifetime fizzles out; other detonating types explode
    // however old they are.
    if (b->type && (b->type->flags2 & kBolt2ImpactDetonate) &&
        !((b->type->flags2 & kBolt2Torpedo) && b->age > kTorpedoLifetime)) {
        uint32_t options = 0x227;
        if (b->owner && PlayerControlled(b->owner) && Extras_IsOn("CHEAT_SUPERDETONATORS"))
            options |= 0x1000;
        OwnedExplosion(b, options, 0.75f * gBoltExplosionScale);
    }
}

void Bolts_Update(WorldInfo* level)
{
    if (!gBolts)
        return;
    // Cleared once per update, before the first slot, and filled by Bolt_Ricochet as bolts end
    // along the way.
    std::memset(SkipList, 0, sizeof SkipList);
    const float dt = Game_FrameTime;
    for (int32_t slot = 0; slot < kBoltSlots; ++slot) {
        Bolt* b = &gBolts[slot];
        if (!(b->state & kBoltLive) || SkipList[slot])
            continue;
        const BoltType* type = b->type;
        // An owner who is no longer present is forgotten before anything this frame reads from it.
        if (b->owner && !Present(b->owner))
            b->owner = nullptr;
        // Steering comes before the cast, so the look-ahead follows the new direction.
        if (b->flags2 & kBolt2Homing)
            Bolt_Home(b);

        bool hitThisFrame = false;
        // Bolts that pass through terrain never cast here: they run to the end time of the launch
        // and get no shadow or reflection height from this step.
        if (!(b->flags & kBoltNoTerrain)) {
            b->lookAheadTimer -= dt;
            if (b->lookAheadTimer <= 0.0f) {
                float step = 0.2f;
                if (b->flags2 & kBolt2Homing) {
                    const float dot = Dot(b->lookAheadDirection, b->direction);
                    step = dot <= 0.0f ? 0.001f : dot > 9.9925f ? 0.2f : 0.05f * dot;
                }
                // The timer equals the length of the cast, so the next one is due just as the
                // stretch checked here has been flown.
                b->lookAheadTimer = b->lookAheadStep = step;
                std::memcpy(b->lookAheadDirection, b->direction, sizeof b->direction);
                float ahead[3];
                for (int i = 0; i < 3; ++i)
                    ahead[i] = b->direction[i] * step * b->speed;
                if (b->gravity != 0.0f)
                    ahead[1] = step * b->velocity[1] + b->gravity * 0.5f * step * step;
                if (Bolt_CastAhead(b, b->position, ahead, b->castRadius)) {
                    // The age has not been advanced yet, so it is the time at the start of the
                    // cast: age 1.0, fraction 0.5 and step 0.2 give an end at 1.1. A miss leaves
                    // the end time alone.
                    b->endTime = b->age + Collision_GetLastCastFraction() * step;
                    hitThisFrame = true;
                    if (type->callbacks.lookAheadHit)
                        type->callbacks.lookAheadHit(b);
                }
                b->reflectionHeight = kBoltNoHeight;
                {
                    // Defaults for the probe, which writes them only when it finds ground.
                    float normal[3] = {0, 1, 0};
                    int32_t surface = -1;
                    intptr_t object = -1;
                    const float h = BoltGroundProbe(b->position, normal, &surface, &object);
                    if (h != kBoltNoHeight) {
                        if (type->shadowModel.special) {
                            b->shadowHeight = h;
                            AnglesOf(normal, &b->shadowAngles[0], &b->shadowAngles[1]);
                        }
                        // On a reflective surface the reflection lies at the ground height itself;
                        // on some other object the walkable ground is asked for instead. Elsewhere
                        // there is no reflection.
                        if (SurfaceFlags(surface) & kSurfaceReflective)
                            b->reflectionHeight = h;
                        else if (object != -1)
                            b->reflectionHeight = Game_GetWalkableGroundHeight(b->position);
                    }
                }
            }
        }

        b->age += dt;
        // Called after the cast and before the move, so a change the callback makes to the
        // velocity counts in this frame's step.
        if (type->callbacks.frame)
            type->callbacks.frame(b);
        // Here the velocity leads, and speed and direction are worked out from it again. Torpedo
        // types take this path even without gravity.
        if (b->gravity != 0.0f || (type->flags2 & kBolt2Torpedo)) {
            b->velocity[1] += b->gravity * dt;
            b->speed = std::sqrt(Dot(b->velocity, b->velocity));
            std::memcpy(b->direction, b->velocity, sizeof b->direction);
            Normalise(b->direction);
            if (type->flags & kBoltOrientate)
                Bolt_Orientate(b);
        }
        float from[3];
        std::memcpy(from, b->position, sizeof from);
        for (int i = 0; i < 3; ++i)
            b->position[i] += b->velocity[i] * dt;
        float emitter[3];
        const bool traced = MoveTrace(b, level, from, emitter);
        // The hit tests below use the points and box, so these must be moved along with the
        // position first.
        Bolt_UpdatePoints(b);

        float limit = b->endTime;
        if (b->flags2 & kBolt2Homing) {
            // A homing bolt may outlive its end time by homingExtraLife while it chases its
            // target. Once a cast has found something to hit, the state bit cancels the extra time
            // for good, or the bolt would fly on through the obstacle.
            if (hitThisFrame)
                b->state |= kBoltImpactScheduled;
            if (!(b->state & kBoltImpactScheduled))
                limit += gBoltHooks.homingExtraLife;
        }

        if (b->age < limit) {
            EmitMovingDebris(b, dt, level, traced ? emitter : nullptr);
            if (!(b->flags & kBoltNoCollide)) {
                bool hit = false;
                // The character list is walked by index until it returns null. After a hit the
                // gizmo and part tests are skipped for this frame.
                for (int32_t i = 0; !hit; ++i) {
                    CharacterInstance* c = ActionAsk_Character(i);
                    if (!c)
                        break;
                    hit = Bolt_TestCharacter(b, c, &b->points, b->halfLength) != 0;
                }
                if (hit)
                    continue;
            }
            TestGizmosAndParts(b, level);
            continue;
        }

        // 255 covers both a bolt that simply ran out of time and one that met something without a
        // known surface.
        if (b->hitSurface == 255)
            ImpactEffects(b, &b->points, -1, nullptr, 0);
        else {
            const float vn = Dot(b->velocity, b->hitNormal);
            float bounce[3];
            for (int i = 0; i < 3; ++i)
                bounce[i] = (b->velocity[i] - 2.0f * vn * b->hitNormal[i]) * 0.2f;
            const int32_t flag = b->hitObject != -1 && (SurfaceFlags(b->hitSurface) & kSurfaceRicochet) ? 1 : 0;
            ImpactEffects(b, &b->points, -1, bounce, flag);
        }
        // The bolt is ended before its last tests, so from here on its slot is no longer live. A
        // character at the end point takes it ahead of objects, gizmos and parts.
        Bolt_End(b, 1);
        if (!(b->flags & kBoltNoCollide) && Bolt_TestCharacters(b, &b->points, b->halfLength))
            continue;
        // Applies only to a target of the object kind, and only to bolts that home, ignore others
        // or pass through terrain.
        if ((b->target.kind & 0xF) == kBoltTargetIsObject &&
            ((b->flags2 & (kBolt2Homing | kBolt2IgnoreOthers)) || (b->flags & kBoltNoTerrain)))
            LandOnTarget(b);
        if (b->hitObject == -1) {
            if (!TestGizmosAndParts(b, level)) {
                // With nothing to take the bolt, a bounce surface sends it back, unless the type
                // refuses to bounce. The bounce has its own sound, so the hit sound is played only
                // in the other case, and not at all for trooper types.
                if ((SurfaceFlags(b->hitSurface) & kSurfaceBounce) && !(type->flags & kBoltNoBounce) &&
                    b->hitSurface != 255) {
                    Bolt_PlaySample(bolt::GameSample(kSampleBoltRicochet), b->position);
                    Bolt_Ricochet(b, b->velocity, b->hitNormal);
                } else if (!(type->flags & kBoltTrooper) && type->hitSound != -2)
                    Bolt_PlayHitSound(b);
            }
        } else {
            // The game installs no object-hit hook: the bolt code's own hit.
            Bolt_HitObject(b, level);
        }
        PlayerShot(b, b->position);
    }
    gBoltExplosionScale = 1.0f;
}

// ---- collisions and impacts -------------------------------------------------

namespace {

bool BoxesMeet(const Bolt* b, const CharacterInstance* c, bool withY)
{
    for (int i = 0; i < 3; ++i) {
        if (i == 1 && !withY)
            continue;
        // Boxes that only touch count as meeting. Without Y, a character at any height passes.
        if (b->box[3 + i] < c->boxMin[i] || b->box[i] > c->boxMax[i])
            return false;
    }
    return true;
}

// True means the character is to be skipped. One who holds a player character counts as a player
// here.
bool OnlyPlayersRule(const Bolt* b, const CharacterInstance* c)
{
    if (!(b->type->flags & kBoltOnlyHitsPlayers) || PlayerIndex(c) >= 0)
        return false;
    const CharacterInstance* carried = Carried(c);
    return !carried || PlayerIndex(carried) < 0;
}

bool FriendlyRule(const Bolt* b, const CharacterInstance* c)
{
    return gBoltWorldServices.friendlyFireOff && gBoltWorldServices.friendlyFireOff() && PlayerIndex(b->owner) >= 0 &&
           PlayerIndex(c) >= 0;
}

// The character's vertical ellipsoid against the points, front first; a
// "2DCollision" bolt past its scale time ignores heights. The ellipsoid
// stands about the middle of the character's box: its position is at its
// feet, and one about the feet would leave the upper body, where bolts fly,
// out of reach.
int32_t HitByPoints(Bolt* b, CharacterInstance* c, BoltPoints* points, float radius)
{
    const BoltType* type = b->type;
    // Flat makes both heights 0, so only the distance on the ground decides. Before the scale time
    // has passed the heights still count, even for such a type.
    const bool flat = (type->flags & kBolt2DCollision) && b->age >= type->scaleTime;
    const float middle = 0.5f * (c->boxMin[1] + c->boxMax[1]);
    for (int i : {2, 1, 0}) {
        if ((type->flags & kBoltSingle) && i != 1)
            continue;
        const float at[3] = {points->p[i][0], flat ? 0.0f : points->p[i][1], points->p[i][2]};
        const float centre[3] = {c->position[0], flat ? 0.0f : middle, c->position[2]};
        if (Math_EllipsoidsOverlap(centre, c->halfWidth, c->halfHeight, at, radius, radius)) {
            // The point is passed on with the hit. Nose first means that the foremost point
            // touching is the one reported when several overlap.
            Bolt_HitCharacter(b, c, points, i);
            return 1;
        }
    }
    return 0;
}

} // namespace

int32_t Bolt_TestCharacter(Bolt* b, CharacterInstance* c, BoltPoints* points, float radius)
{
    const BoltType* type = b->type;
    // Characters carry no always-hittable, untouchable or never-hit state: every one takes these rules.
    if (!Present(c))
        return 0;
    // The owner can be struck only by a bolt of a player-deflect type, and then only after 0.25 s,
    // so that the shot does not hit the one who fires it at the muzzle.
    if (c == b->owner && !((type->flags2 & kBolt2PlayerDeflect) && b->age >= 0.25f))
        return 0;
    if ((b->owner && c == Carried(b->owner)) || OnlyPlayersRule(b, c) || ActionShotImmune(c) ||
        SpecialMove_IsActive(c) || FriendlyRule(b, c))
        return 0;
    // The cheap box test comes first; the ellipsoids are worked out only for characters it lets
    // through.
    if (!BoxesMeet(b, c, !(type->flags & kBolt2DCollision)))
        return 0;
    return HitByPoints(b, c, points, radius);
}

int32_t Bolt_TestCharacters(Bolt* b, BoltPoints* points, float radius)
{
    const BoltType* type = b->type;
    for (int32_t i = 0;; ++i) {
        CharacterInstance* c = ActionAsk_Character(i);
        // The list ends at the first null; characters that are not present are stepped over and do
        // not end it.
        if (!c)
            return 0;
        if (!Present(c))
            continue;
        if ((c == b->owner && !(type->flags2 & kBolt2PlayerDeflect)) || (b->owner && c == Carried(b->owner)) ||
            OnlyPlayersRule(b, c) || ActionShotImmune(c) || FriendlyRule(b, c) ||
            !BoxesMeet(b, c, !(type->flags & kBolt2DCollision)))
            continue;
        // A character controlled by the bolt's owner is spared here. Bolt_TestCharacter, used in
        // flight, has no such rule.
        if (b->owner && b->owner == Linked(c))
            continue;
        if ((c == b->owner && !((type->flags2 & kBolt2PlayerDeflect) && b->age >= 0.25f)) || SpecialMove_IsActive(c))
            continue;
        if (HitByPoints(b, c, points, radius))
            return 1;
    }
}

EffectPart* Bolt_TestParts(Bolt* b, BoltPoints* points, float radius, int32_t hitterKind)
{
    const bool single = (b->type->flags & kBoltSingle) != 0;
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        EffectPart* part = &effectParts.parts[i];
        // A part can be hit when it is live and has either bit 27 or both bits of 0xA; one of
        // those two alone is not enough.
        if (!(part->flags & PART_STATE_LIVE) ||
            !((part->partFlags & (1u << 27)) || (part->partFlags & 0xAu) == 0xAu))
            continue;
        bool apart = false;
        for (int k = 0; k < 3; ++k)
            apart = apart || b->box[3 + k] < part->boundsMin[k] || b->box[k] > part->boundsMax[k];
        if (apart)
            continue;
        for (int point : {2, 1, 0}) {
            if (single && point != 1)
                continue;
            if (!Math_EllipsoidsOverlap(part->position, part->radius, part->radius, points->p[point], radius, radius))
                continue;
            // The effects are shown at the point that touched, before the bolt is ended.
            ImpactEffects(b, points, point, part->contactNormal, 0);
            Bolt_PlayHitSound(b);
            if (PlayerIndex(b->owner) >= 0)
                Rumble(b->owner, 0.7f);
            Bolt_End(b, 1);
            // The game installs no part-hit hook: the part is killed.
            Part_Kill(part, hitterKind);
            // The returned part has already been killed; callers here use it only as a yes or no.
            return part;
        }
    }
    return nullptr;
}

namespace {
// A bolt on a piece of a locomote construction knocks the piece loose and pushes it.
void HitLocomotePiece(const Bolt* b, WorldInfo* level)
{
    GizmoManager* m = level && b->hitObject != -1 && gGizmoLocomoteType >= 0
                          ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoLocomoteType)
                          : nullptr;
    // The hit object is read as the address of a physics body and is only compared with the
    // pieces' bodies, not followed.
    const auto* body = reinterpret_cast<const Entity*>(b->hitObject);
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* locomote = dynamic_cast<GizmoLocomote*>(g);
        for (int32_t i = 0; locomote && i < locomote->PieceCount(); ++i) {
            LocomotePiece* piece = locomote->Piece(i);
            if (LocomotePart_Body(piece) != body)
                continue;
            LocomoteBoltHit hit;
            hit.gizmo = locomote;
            hit.part = i;
            std::memcpy(hit.point, b->hitPoint, sizeof hit.point);
            std::memcpy(hit.direction, b->direction, sizeof hit.direction);
            GizmoLocomote_OnBoltHitAll(piece->special, level, &hit);
            // A body belongs to one piece, so the search stops at the first match.
            return;
        }
    }
}
} // namespace

int32_t Bolt_HitObject(Bolt* b, WorldInfo* level)
{
    // The hit sound comes first, whatever the outcome; a ricochet adds its own sound to it.
    Bolt_PlayHitSound(b);
    if ((b->collisionMask & 0x800) && LevelGizmosHit(b, level))
        return 1;
    HitLocomotePiece(b, level);
    // Which other owners push the object and its hit notice are not given: a bolt on one only ends.
    if (b->hitSurface != 255 && (SurfaceFlags(b->hitSurface) & (kSurfaceRicochet | kSurfaceBounce)) &&
        !(b->type->flags2 & kBolt2CanDestroyShiny) && !(b->type->flags & kBoltNoDeflect)) {
        Bolt_PlaySample(bolt::GameSample(kSampleBoltRicochet), b->position);
        Bolt_Ricochet(b, b->direction, b->hitNormal);
        if (b->owner && PlayerControlled(b->owner))
            Rumble(b->owner, 0.4f);
    }
    // 0 even after a ricochet: 1 means only that a gizmo took the bolt. Bolt_Launch goes on to
    // test gizmos and parts on 0, while Bolts_Update does not use the result.
    return 0;
}

void Bolt_Ricochet(Bolt* b, const float* d, const float* n)
{
    if (b->type->flags & kBoltNoDeflectedBolt)
        return;
    const float dn = Dot(d, n);
    float r[3];
    // Mirrors the direction in the surface: (0, -1, 1) on a floor with normal (0, 1, 0) has dn =
    // -1 and becomes (0, 1, 1).
    for (int i = 0; i < 3; ++i)
        r[i] = d[i] - 2.0f * dn * n[i];
    Normalise(r);
    uint16_t pitch, yaw;
    AnglesOf(r, &pitch, &yaw);
    // A bounce surface gives the exact reflection. On others pitch and yaw each get a random turn:
    // Random16 from 0 to 65535 maps to -5461 to 5461, about 30 degrees either way.
    if (!(SurfaceFlags(b->hitSurface) & kSurfaceBounce)) {
        pitch = static_cast<uint16_t>(pitch + static_cast<int32_t>(Random16() * (1.0f / 65535.0f) * 10922.0f - 5461.0f));
        yaw = static_cast<uint16_t>(yaw + static_cast<int32_t>(Random16() * (1.0f / 65535.0f) * 10922.0f - 5461.0f));
    }
    float m[16];
    PitchYaw(m, pitch, yaw);
    const int32_t ricochet = b->type->ricochetType;
    // Only a game-wide id is accepted as the ricochet type; otherwise the copy is of the same type
    // as the bolt.
    const int32_t type = ricochet >= 0 && ricochet < gBoltTypeTable->count ? ricochet : b->typeId;
    float start[3];
    for (int i = 0; i < 3; ++i)
        start[i] = b->position[i] + 1.01f * b->castRadius * r[i];
    // The callers have already played the ricochet sound, so the copy is launched without its
    // shoot sound.
    gBoltNextMute = 1;
    // The copy has no owner, so the rule that spares the shooter no longer protects the one who
    // fired the first bolt. With no slot free there is simply no copy.
    if (Bolt* copy = Bolt_Fire(nullptr, start, m, type, b->collisionMask, 1)) {
        copy->flags |= kBoltDeflectedCopy;
        SkipList[copy->slot] = true;
    }
}

void Bolt_ImpactEffects(Bolt* b, BoltPoints* points, int32_t point, const float* bounce, int32_t surface)
{
    (void)bounce;
    (void)surface;
    const BoltType* type = b->type;
    float* mid = points->p[1];
    float saved[3];
    // The middle point is moved to the contact for the effects and put back at the end, because
    // callers go on to test characters and parts with the same points.
    std::memcpy(saved, mid, sizeof saved);
    if ((type->flags & (kBoltSingleDebris | kBoltSingle)) && b->hitObject != -1 && b->hitSurface != 255)
        std::memcpy(mid, b->hitPoint, sizeof saved);
    if (type->hitEffect >= 0) {
        // Ground-impact types take only the height from the end of the look-ahead; the other two
        // coordinates stay at the middle point.
        float at[3] = {mid[0], (type->flags2 & kBolt2VfxGroundImpact) ? b->lookAheadEnd[1] : mid[1], mid[2]};
        StartLevelEffect(type->hitEffect, at);
    }
    // Debris appears at the point named by the caller; -1, or any index outside 0 to 2, means the
    // middle one.
    const float* at = points->p[point >= 0 && point < 3 ? point : 1];
    for (int16_t debris : type->hitDebris)
        if (debris >= 0)
            StartDebris(debris, at, nullptr);
    if (type->partHitEffect >= 0)
        StartTimedEffect(type->partHitEffect, mid);
    std::memcpy(mid, saved, sizeof saved);
}

void Bolt_PlayHitSound(Bolt* b)
{
    const int32_t sample = b->type->hitSound;
    if (sample == -2)
        return;
    // -1 asks for the game's default hit sample. The voice goes into sounds[1]; sounds[0] holds
    // that of the shot.
    b->sounds[1] = Bolt_PlaySample(sample == -1 ? bolt::GameSample(kSampleBoltHit) : sample, b->position);
}

// These two give other code the same angle conventions that the flight code uses internally.
void Bolt_AnglesOf(const float* direction, uint16_t* pitch, uint16_t* yaw) { AnglesOf(direction, pitch, yaw); }
void Bolt_PitchYawMatrix(float* out, uint16_t pitch, uint16_t yaw) { PitchYaw(out, pitch, yaw); }
