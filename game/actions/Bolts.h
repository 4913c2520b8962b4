#pragma once

// Live bolts: the 32 slots, the game's hook record, firing and launching,
// the per-frame flight with its look-ahead casts, collisions with
// characters, gizmos, parts and objects, and hits on characters.

#include "game/actions/BoltTypes.h"

#include <cstdint>

struct CharacterInstance;
struct EffectPart;
struct WorldInfo;

constexpr int32_t kBoltSlots = 32;

// Target kinds (low four bits) and the kind word's bits.
constexpr uint32_t kBoltTargetNone = 1;
constexpr uint32_t kBoltTargetIsCharacter = 2;
constexpr uint32_t kBoltTargetIsObject = 5;
constexpr uint32_t kBoltTargetSet = 0x200;
constexpr uint32_t kBoltTargetProperty = 0x400;

struct BoltTarget {
    void* object = nullptr;
    uint32_t kind = 0;
};

// Back, middle and front collision points.
struct BoltPoints {
    float p[3][3];
};

// Live-state bits of `Bolt::state`.
constexpr uint32_t kBoltLive = 0x1;
constexpr uint32_t kBoltDrawn = 0x2;
constexpr uint32_t kBoltSeen = 0x4;
constexpr uint32_t kBoltHomingActive = 0x8;
constexpr uint32_t kBoltImpactScheduled = 0x10;

constexpr float kBoltNoHeight = 2000000.0f;

struct Bolt {
    const BoltType* type;
    CharacterInstance* owner;
    BoltTarget target;
    float launchMatrix[16];
    float modelMatrix[16];
    float position[3];
    float previousPosition[3];
    float velocity[3];
    float direction[3];
    float lookAheadDirection[3];
    float lookAheadEnd[3];
    float scale;
    float age;
    float speed;
    float endTime;
    float radius;
    float halfLength;
    float lookAheadTimer;
    float castRadius;
    float shadowHeight;
    float reflectionHeight;
    float gravity;
    float offscreenTime;
    float lookAheadStep;
    uint32_t flags;
    uint32_t flags2;
    uint32_t collisionMask;
    uint16_t shadowAngles[2];
    // The body the last cast hit (-1 none): pointer-sized, as the collision query gives it.
    intptr_t hitObject;
    uint8_t typeId;
    uint8_t slot;
    uint8_t hitSurface;
    uint32_t state;
    float box[6];
    float hitNormal[3];
    float hitPoint[3];
    int32_t trailHandle;
    int32_t traceHandle;
    uint32_t sounds[4]; // launch, hit and two further
    // The collision points of the last move.
    BoltPoints points;
    // Where a charge bolt set out, and its charge bits (kBoltFromCharge...).
    float start[3];
    uint32_t chargeFlags;
    // The sideways weave a level script gives a young bolt.
    float weave;
};

// The live bolts' game settings: the mirror and targeting switches, the
// homing values, and what the last launch chose.
struct BoltHooks {
    uint8_t mirror = 0;
    uint8_t homeAllTargeted = 0;
    uint8_t ignoreOthersWhenTargeted = 0;
    float homingExtraLife = 4.0f;
    float homingTurnRate = 1.0f;
    float homingDelay = 0.0f;
    int32_t lastShootSound = -1;
    float lastFirePosition[3] = {};
};
extern BoltHooks gBoltHooks;

// The pool (null before the permanent load) and the slot tried first.
extern Bolt* gBolts;
extern int32_t gBoltCursor;
// Consumed by the next launch: no launch sound; a speed and a duration that
// replace the type's when both are non-zero.
extern uint8_t gBoltNextMute;
extern float gBoltNextSpeed;
extern float gBoltNextDuration;
// The last bolt that hit a character.
extern Bolt* gLastCharacterBolt;

// What the bolt code asks of characters, the world and the effects. Empty
// entries answer "no" (0, null, -1) and do nothing.
struct BoltWorldServices {
    int32_t (*friendlyFireOff)() = nullptr; // co-operative and not versus
    // Torpedoes keep to the water: 1 with the surface height when the level
    // has water and the owner is not below it.
    int32_t (*torpedoWaterHeight)(const WorldInfo* level, const CharacterInstance* owner, float* height) = nullptr;
};
extern BoltWorldServices gBoltWorldServices;
// Plays the sample (none below 0) at the point for every player; its voice, 0 none.
uint32_t Bolt_PlaySample(int32_t sample, const float* at);

// The owner definition's inherit-speed bits (CharacterParams::inheritSpeed).
constexpr uint32_t kBoltInheritSpeed = 0x1;
constexpr uint32_t kBoltInheritSpeedPlayer = 0x2;
// Scales the next explosions' radius; the bolt update puts it back to 1.0.
extern float gBoltExplosionScale;

constexpr uint32_t kSurfaceRicochet = 0x1;
constexpr uint32_t kSurfaceBounce = 0x2;
constexpr uint32_t kSurfaceReflective = 0x4;

// The position of a running instance of the level's placed effects; 0 when none runs.
int32_t Bolt_TracePosition(int32_t handle, float* out);

// The draw passes: the main view's, and a split screen's second view's.
struct BoltDrawServices {
    int32_t firstPass = 0;
    int32_t secondPass = 1;
};
extern BoltDrawServices gBoltDrawServices;
BoltDrawServices BoltDrawServices_Defaults();

// Game samples the bolts play.
constexpr int32_t kSampleBoltHit = 61;
constexpr int32_t kSampleBoltRicochet = 62;
constexpr int32_t kSampleBoltDeflect = 63;

// The pool: 32 zero-filled slots from {cursor, end}.
void Bolts_AllocatePool(uint8_t** cursor, uint8_t* const* end);

Bolt* Bolt_Fire(CharacterInstance* owner, const float* start, const float* orientation, int32_t typeId,
                uint32_t collisionMask, int32_t deflected);
void Bolt_Launch(Bolt* slot, CharacterInstance* owner, const float* start, const float* orientation, int32_t typeId,
                 uint32_t collisionMask, const BoltTarget* target);
void Bolts_Reset();
void Bolts_ClearTarget(const void* object);
Bolt* Bolts_FindLive(int32_t typeId, const float* point, const CharacterInstance* owner, uint32_t maskLow,
                     uint32_t maskHigh);
Bolt* Bolts_FindThreat(CharacterInstance* character, int32_t skipPlayerBolts, int32_t mark);

// Flight.
void Bolts_Update(WorldInfo* level);
int32_t Bolt_CastAhead(Bolt* bolt, const float* start, const float* delta, float castRadius);
int32_t Bolt_Home(Bolt* bolt);
void Bolt_Orientate(Bolt* bolt);
void Bolt_End(Bolt* bolt, int32_t withCallbacks);
void Bolt_UpdatePoints(Bolt* bolt);

// Submits every live bolt's objects, keeps trails attached and ends bolts
// that stay unseen.
void Bolts_Draw();
// The world matrix a bolt is drawn with this frame (stretch and translation).
void Bolt_WorldMatrix(const Bolt* bolt, float* out, float* lengthScale);

// Collisions and impacts.
int32_t Bolt_TestCharacter(Bolt* bolt, CharacterInstance* character, BoltPoints* points, float radius);
int32_t Bolt_TestCharacters(Bolt* bolt, BoltPoints* points, float radius);
int32_t Bolt_HitObject(Bolt* bolt, WorldInfo* level);
// The first live part whose sphere meets a collision point: the bolt's impact
// there, its end and the part's (unless the part hit hook keeps it); null when none.
EffectPart* Bolt_TestParts(Bolt* bolt, BoltPoints* points, float radius, int32_t hitterKind);
void Bolt_Ricochet(Bolt* bolt, const float* direction, const float* normal);
void Bolt_ImpactEffects(Bolt* bolt, BoltPoints* points, int32_t point, const float* bounce, int32_t surface);
void Bolt_PlayHitSound(Bolt* bolt);
// A collision point `point` (0 back, 1 middle, 2 front) overlapped the character.
void Bolt_HitCharacter(Bolt* bolt, CharacterInstance* character, BoltPoints* points, int32_t point);
// Pitch and yaw of a direction, and the rotation by them (pitch about X, then yaw about Y).
void Bolt_AnglesOf(const float* direction, uint16_t* pitch, uint16_t* yaw);
void Bolt_PitchYawMatrix(float* out, uint16_t pitch, uint16_t yaw);
