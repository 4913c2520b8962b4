#pragma once

// The character instance: one record per character in a level, shared by every
// system that reads or moves characters. Fields follow the record's documented
// order; blocks that are cleared or copied as one are sub-structs so each clear
// or copy is one assignment. Later systems add their fields here.

#include "game/actions/ActionStates.h"
#include "game/items/ItemSlot.h"
#include "game/controls/GamePads.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoUse.h"
#include "game/levels/CharacterLighting.h"
#include "game/actions/TargetRecord.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

class Entity;
class GizmoBase;
class GizmoObstacle;
struct CharInst;
struct CharacterInstance;
struct Brain;

// ---- flag bits -----------------------------------------------------------

// State flags (+4).
constexpr uint32_t kCharInUse = 0x1;
constexpr uint32_t kCharActive = 0x2;
constexpr uint32_t kCharStateMask = 0x3;
// The vehicle flag word's armour bit: set by the scripts, knocked off by hits,
// read by the vehicle damage rules, the damage poses and the AI conditions.
constexpr uint32_t kCharVehicleArmoured = 1u << 2;
// The vehicle flag word's no-jump bit: set by the scripts, it blocks jump starts.
constexpr uint32_t kCharVehicleNoJump = 1u << 1;
constexpr uint32_t kCharNoPush = 0x4;
constexpr uint32_t kCharResting = 0x8;
constexpr uint32_t kCharPlayerControlled = 0x200;
constexpr uint32_t kCharHasCheckpoint = 0x4000;
constexpr uint32_t kCharNoHeartLoss = 0x200000;
// Side and control flags (+12).
constexpr uint32_t kCharSideBaddie = 0x1;
constexpr uint32_t kCharSideNeutral = 0x4;
constexpr uint32_t kCharCentreFromLocator = 0x100;
constexpr uint32_t kCharAIControlled = 0x400;
constexpr uint32_t kCharBodyOutOfScene = 0x800;
constexpr uint32_t kCharNotVisible = 0x800; // the same bit: the draw pass sets it each frame
constexpr uint32_t kCharGroundMatrixWanted = 0x40;
constexpr uint32_t kCharInert = 0x40000; // also bit 2 of byte +14: the body yaw is not driven
// Scheduling flags (+4540).
constexpr uint32_t kCharUpdatedThisFrame = 0x800;
constexpr uint32_t kCharFullRate = 0x1000;
constexpr uint32_t kCharNeverThrottled = 0x2000;
constexpr uint32_t kCharSafeScratch = 0x400;
constexpr uint32_t kCharSafeThisFrame = 0x20000000;
constexpr uint32_t kCharKeepSafe = 0x80000000u;
// Flags +4556.
constexpr uint32_t kCharSafeRecorded = 0x400000;
// Action flags (+3804).
constexpr uint32_t kCharLocatorsCached = 0x20;
constexpr uint32_t kCharDetachBits = 0x300000;

// ---- the control record --------------------------------------------------

// ---- embedded blocks ------------------------------------------------------

// The AI system's per-character record with the fields the game shares with it.
struct CharacterAIBlock {
    AICreature creature = {};
    AICreatureAI ai = {};
    AIScriptInstance script = {}; // the record's own script instance, which the creature's points at
    uint32_t scriptState = 0;              // +260
    uint8_t spawnGroup = 0;                // +312
    CharacterInstance* previousNearest = nullptr; // +348
    float previousNearestDistance = 0.0f;
    CharacterInstance* nearest = nullptr;  // +356
    float nearestDistance = 0.0f;
    CharacterInstance* target = nullptr;   // +364
    float targetDistance = 0.0f;
    CharacterInstance* nextTarget = nullptr; // +372
    float nextTargetDistance = 0.0f;
    float avoidanceRadius = 0.0f;          // +424
    int16_t animRequests[2] = {-1, -1};    // +428, +430: a requested base animation and its replacement
    uint8_t spawnerSlot = 0;               // +432, 255 none
    uint8_t aiState = 0;
    float aiTarget[3] = {};                // +412, where the AI steers to
    uint8_t stopByte = 0;                  // +436, 1 stands still
    float aiPosition[3] = {};              // +448, the target point other characters aim at
    uint8_t keepAwake = 0;                 // +476
    uint32_t aiWord = 0;                   // +480
    uint32_t aiFlags = 0;                  // +520
    uint32_t navAbilities = 0;             // +524
    uint32_t activations = 0;              // +528, times its spawner brought it back
    float delayTimer = 0.0f;               // +532
    uint8_t moveMode = 0;                  // +435: 0 run, 1 walk, 2 tiptoe
};

// The camera zone state (+1104).
struct CharZoneRecord {
    uint8_t byte0 = 0;
    uint8_t zone = 0;    // +1105, 255 none
    uint16_t zoneWord = 0; // +1106
    uint8_t rest[52] = {};
};

// The current action (+1336): everything that belongs to the current action.
// Plain data cleared whole on every action change; pointers are references.
struct CharActionBlock {
    float velocityX = 0.0f;   // the target point (x, y, z)
    float targetY = 0.0f;
    float velocityZ = 0.0f;
    float point[3] = {};      // the second point (wall point, ledge grip)
    uint32_t words[6] = {};
    float victimOffset[3] = {}; // +1384, where a special move's victim stands from its attacker
    float value = 0.0f;       // the phase length or a second timer
    float timer = 0.0f;       // seconds in the action
    float floats[2] = {};
    float remaining = 0.0f;   // seconds left
    float keptScale = 0.0f;   // +1416, the frozen block's eased scale
    float speed = 0.0f;       // the movement handler's speed
    float height = 0.0f;      // the height the action keeps
    CharacterInstance* target = nullptr; // the partner or target object
    void* targetRecord = nullptr;
    uint32_t words2[2] = {};
    void* object = nullptr;   // the carried item
    uint32_t words3[2] = {};
    int32_t usedObject = 0;   // index of the object being used
    uint32_t word1 = 0;
    uint16_t angles[3] = {};
    uint16_t half = 0;
    int16_t animation = 0;    // the animation the action wants played
    int16_t scratch = 0;
    uint8_t bytes[5] = {};
    uint8_t subState = 0;     // the phase
    uint8_t byte1 = 0;
    uint8_t slot = 0;         // the target search's slot
    int16_t id = 0;           // index into the action-type table (-1 none)
    uint8_t byte1486 = 0;     // the action's option bits
    uint8_t mode = 0;
    uint8_t bytes2[3] = {};
    int8_t partner = 0;       // player slot sharing the action, -1 none
    uint32_t flags = 0;       // the action's state bits
    uint32_t flags2 = 0;
    uint8_t hitStreak = 0;    // blows landed in a row during this action
    void* itemTargets[2] = {}; // the item action's target destroyable and plug
    float itemFuse = 0.0f;     // handed to the item action's throw
    uint8_t itemTargetClass = 0;
    uint8_t itemMakeCurrent = 0;
    // How a pushed character looks: 3 pitches by angles[1], 1 turns its head by angles[0].
    uint8_t lookKind = 0;
    float progress = 0.0f;    // how far through it is, 0 to 1
};

// The carried items (+1568): four slots with their free and used lists.
using CharItemBlock = CharItemArea;

// A light or attached object slot (+3480, five of them).
struct CharLightSlot {
    void* object = nullptr;
    uint8_t rest[48] = {};
};

// A vehicle damage stage, one entry of the damage-pose table: flags bit 0
// defined, bit 1 the armour stays on; the model layers it switches on and
// off (the two pose words, A and B). The entry is picked by hit points - 2
// (0..8), one further while armoured, so the table has ten.
struct VehicleDamageStageRecord {
    uint32_t flags = 0;
    uint32_t layersOn = 0;
    uint32_t layersOff = 0;
};
constexpr int32_t kVehicleDamageStages = 10;
constexpr uint32_t kDamageStageDefined = 0x1;
constexpr uint32_t kDamageStageArmour = 0x2;

// The character's ground-collision record: flags bit 6 skips the terrain.
struct CharGroundCollision {
    uint32_t flags = 0;
};
constexpr uint32_t kGroundCollisionNoTerrain = 1u << 6;

// The hair attached to a character, drawn unlit when its switch is set.
struct CharHairAttachment {
    uint8_t unlit = 0;
};

// An attach slot record (+5512).
struct CharAttachSlot {
    uint32_t flags = 0;
    uint32_t added = 0;
    uint32_t removed = 0;
};

// The movement tuning values (+3936 to +4276) with their start values set
// when a record is taken.
struct CharMoveTuning {
    struct Transform {
        float position[3] = {};
        float weight = 0.0f;
        uint8_t rest[16] = {};
    } transforms[2];            // +3936
    float scale3964 = 0.0f;
    float scale3996 = 0.0f;
    float four4048[4] = {};
    float scale4128 = 0.0f;
    float value4148 = 0.0f;
    float value4152 = 0.0f;
    float value4156 = 0.0f;
    float value4160 = 0.0f;
    float value4164 = 0.0f;
    float value4168 = 0.0f;
    float three4268[3] = {};
};

// A blob shadow point: the ground under one shadow locator.
struct CharShadowPoint {
    float x = 0.0f;
    float groundHeight = 2000000.0f; // 2000000: none
    float z = 0.0f;
    uint16_t angles[2] = {};
    float intensity = 0.0f;          // the ground normal's y
};
constexpr uint32_t kCharShadowPointsFound = 0x1;
constexpr int32_t kCharShadowPoints = 5;

// The range the type set-up zeroes in one block (+1200 to +4335).
struct CharTypeBlock {
    uint32_t shadowFlags = 0;   // +1200, bit 0 the points were found this frame
    CharShadowPoint shadowPoints[kCharShadowPoints]; // +1204
    CharActionBlock action;     // +1336
    uint8_t byte1501 = 0;       // bit 1: neither tagged nor given a camera zone
    uint8_t byte1502 = 0;
    float timer1512 = 0.0f;     // +1512
    CharItemBlock items;        // +1568
    UseLinkRecord useLink;      // +1812, the offer of a thing to use
    uint64_t* coinCounter = nullptr; // +1864
    float locators[64][16] = {};     // +1876, cached locator matrices
    float cameraValue = 0.0f;   // +2964
    float screenPoint[3] = {};  // +2984
    float respawnPoint[3] = {}; // +2996
    GamePadState* control = nullptr;          // +3044
    void* slotBlock = nullptr;                // +3048
    struct CharVariation* variation = nullptr; // +3068
    struct CharacterHat* hat = nullptr;        // the chosen hat it wears, null none
    CharacterInstance* partnerLink = nullptr; // +3076, the player's partner
    CharacterInstance* controller = nullptr;  // +3080, ridden or controlling character
    CharacterInstance* standOn = nullptr;     // +3084
    uint32_t word3156 = 0;
    CharacterInstance* partner = nullptr;     // +3160, the holder, ridden character or pairing partner
    uint8_t pairingRole = 0;                  // +3181: 0 none, 1 holder, 2 held (riding: 2)
    uint32_t word3196 = 0;
    float shield = 0.0f;        // +3204
    float sparkle = 0.0f;       // +3208
    float combatTimers[4] = {}; // +3236 to +3248
    float toolScale = 0.0f;     // +3212
    float glow = 0.0f;          // +3216
    uint32_t word3232 = 0;
    uint8_t block3284[16] = {};
    float timer3300 = 0.0f;     // +3300
    float dropHeight = 0.0f;    // +3332
    uint32_t word3336 = 0;
    float dangerTime = 0.0f;    // +3340
    float switchRepeat = 0.0f;  // +3348, the held switch button's repeat timer
    float pushTimer = 0.0f;     // +3352
    uint32_t word3356 = 0;
    float dangerHeight = 0.0f;  // +3360
    uint32_t word3364 = 0;
    uint32_t word3368 = 0;
    uint32_t word3372 = 0;
    float tagFade = 0.0f;       // +3384, the tag marker's fade
    uint32_t word3396 = 0;
    float timerB = 0.0f;        // +3408
    float timerC = 0.0f;        // +3412
    float timerA = 0.0f;        // +3416
    float hoverInput = 0.0f;    // +3420
    float protectionTime = 0.0f; // +3424
    float edgeTimer = 0.0f;     // +3436
    float layerOverride = 0.0f; // +3452
    float vehicleSpeed = 0.0f;  // +3460
    float vehicleVelocity[3] = {}; // +3464
    int32_t effect = 0;         // +3476, the level instance; -1 none
    CharLightSlot lights[5];    // +3480
    uint16_t word3784 = 0;
    uint16_t word3788 = 0;
    uint16_t word3790 = 0;
    uint16_t preRotation[3] = {}; // +3792
    uint32_t flags3800 = 0;     // byte +3802 is bits 16-23
    uint32_t flags3804 = 0;
    uint32_t flags3808 = 0;
    float speedFactor = 1.0f;   // +3848
    uint8_t shieldHitPoints = 0; // +3835
    uint8_t playerHealth = 0;    // +3836
    uint8_t byte3815 = 0;
    uint8_t byte3816 = 0;
    uint8_t byte3823 = 0;
    uint8_t byte3826 = 0;
    CharMoveTuning tuning;      // +3936 to +4276
    float mudTimer = 0.0f;      // +3432, seconds of mud nearby left
    float verticalHold = 0.0f;  // +3192, how long the vertical velocity is held after a type change
};

// ---- the record ------------------------------------------------------------

// A vehicle headlight: its colour, the cosine of half its beam arc, its x
// angle and its flash times.
struct CharHeadlight {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float arcCos = 0.0f;
    uint16_t xAngle = 0;
    float flashOnTime = 0.0f;
    float flashOffTime = 0.0f;
};
constexpr int32_t kCharHeadlights = 5;

// The cheap bits of a creature that scripts spawn in numbers.
constexpr uint32_t kCharCheap = 0x40 | 0x1000;

// Coupling flags of a main body towing a trailer.
constexpr uint8_t kCoupleDontRotate = 0x1;
constexpr uint8_t kCoupleRearWheelDrive = 0x2;
constexpr uint8_t kCoupleAlwaysTagMain = 0x4;

struct CharacterInstance {
    Brain* brain = nullptr;        // +0
    uint32_t stateFlags = 0;       // +4, byte 7 (bits 24-31) the death state
    int8_t playerIndex = 0;        // +8, -1 none
    uint8_t onGround = 0;          // +9
    uint8_t index = 0;             // +10
    uint32_t sideFlags = 0;        // +12
    CharacterAIBlock* aiBlock = nullptr;      // +16
    Entity* standingOnBody = nullptr;         // +20
    CharacterInstance* controlling = nullptr; // +24
    const char* typeName = nullptr;           // +32
    float scaledRadius = 0.0f;     // +36, also how far a blow reaches beyond the body
    float position[3] = {};        // +40
    float boxMin[3] = {};          // +52
    float boxMax[3] = {};          // +64
    float stillTime = 0.0f;        // +84
    float horizontalSpeed = 0.0f;  // +88
    float viewRange = 0.0f;        // +92
    float hearDistance = 0.0f;     // +96
    float maxViewHeight = 0.0f;    // +100
    float minViewHeight = 0.0f;    // +104
    uint16_t yaw = 0;              // +108
    CharacterInstance* bumpLink = nullptr; // +116, two characters linked either way never bump
    uint64_t bumpExclusion = 0;    // +120, bit j: passes through record j
    uint64_t areaMask = 0;         // +128
    uint16_t bodyYaw = 0;          // +136
    void* mover = nullptr;         // +140
    float moverTime = 0.0f;        // +144
    float idleTimer = 0.0f;        // +148
    float idleDuration = 0.0f;     // +152
    int16_t currentIdle = -1;      // +156
    int16_t previousVariation = -1; // +158
    CharacterAIBlock ai;           // +160
    CharacterInstance* self = nullptr; // +344
    CharZoneRecord zone;           // +1104
    // The chosen contact of the last physics step (+1160).
    struct StoredContact {
        float point[3] = {};
        float normal[3] = {};
        uint8_t surface = 0;       // +1184
        uint8_t extra = 0;
    } storedContact;
    CharTypeBlock typeBlock;       // +1200 to +4335
    uint32_t takeOverState = 0;    // +4336
    uint8_t riding = 0;            // +4338, bit 0 rides or drives its controller
    uint64_t engagedMask = 0;      // +4476
    uint64_t ignoredMask = 0;      // +4484
    float timer4504 = 0.0f;        // +4504
    float runSpeedOverride = 1.0e9f;  // +4508, 1.0e9 none
    float walkSpeedOverride = 1.0e9f; // +4512, 1.0e9 none
    uint32_t flags4532 = 0;        // hit flags
    // Stepped out of a wardrobe (the wardrobe bolt's target); a byte of its own because byte 7 of
    // the state word is the death state.
    uint8_t wardrobeCreature = 0;
    uint32_t flags4536 = 0;        // movement flags; byte +4539 is bits 24-31
    uint32_t sched = 0;            // +4540 scheduling flags
    uint32_t flags4544 = 0;        // byte +4546 is bits 16-23
    uint32_t flags4548 = 0;        // state bits; byte +4550 is bits 16-23
    uint32_t flags4556 = 0;        // byte +4558 is bits 16-23
    uint32_t flags4564 = 0;        // hit request bits; byte +4565 is bits 8-15
    CharacterInstance* controlModeTarget = nullptr; // +4580, the timed control mode
    uint8_t controlMode = 0;       // +4584
    uint8_t controlSubMode = 0;    // +4585
    float controlValue = 0.0f;     // +4588
    uint32_t immunityMask = 0;     // +4596, byte +4599 is bits 24-31
    float capsuleBottom = 0.0f;    // +4660
    float capsuleTop = 0.0f;       // +4664
    float lifeScale = 0.0f;        // +4668
    float baseRadius = 0.0f;       // +4672
    float protectionTimer = 0.0f;  // +4676
    float radiusFactor = 0.0f;     // +4688
    uint32_t word4696 = 0;         // +4696
    float reflectionPlane = 0.0f;  // +4704
    float unseenTime = 0.0f;       // +4604
    float combatClocks[2] = {};    // +4680, +4684
    float hurtCooldown = 0.0f;     // +4708
    float cameraDistance = 0.0f;   // +4712
    float distanceFade = 1.0f;     // +4716, the blob shadow's fade with distance
    uint32_t flags4760 = 0;
    uint32_t layerMask = 0;        // +4764
    uint32_t addedLayers = 0;      // +4768
    uint32_t removedLayers = 0;    // +4772
    uint32_t hiddenLayers = 0;     // +4776
    int16_t typeId = 0;            // +4814, -1 none
    Entity* groundObject = nullptr; // +4820
    Entity* blockerBody = nullptr; // +4828: the body of the platform it carries, null none
    int16_t sceneZone = 0;         // +4832
    uint16_t safeYaw = 0;          // +4834
    uint8_t maxHitPoints = 0;      // +4838
    int8_t hitPoints = 0;          // +4839
    uint8_t contactsFlag = 0;      // +4840, 1 when the last physics step touched something
    uint8_t framesAlive = 0;       // +4841
    uint8_t placementByte = 0;     // +4842
    uint16_t previousYaw = 0;      // +4810
    float savedPosition[3] = {};   // +4916
    float updateTime = 0.0f;       // the time since the last real update
    uint8_t updateDivider = 1;     // +5495
    // The type's own per-frame move in place of the control step, or null.
    void (*customUpdate)(CharacterInstance*) = nullptr;
    int16_t baseIdle = 1;          // +4960, the type's standing animation
    // The default action slots after the base idle (+4962 to +5002): tiptoe,
    // walk, run, +4968, +4970, the five shooting slots, jump, land, turn, the
    // pair +4988/+4990 and the six held-item slots; -1 none.
    int16_t defaultActions[21] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t pendingActionFlags = 0; // +5004, bits 24-28 pending overrides
    int16_t pendingActions[4] = {-1, -1, -1, -1}; // +5008 (idle), +5010 (jump), +5012, +5014 (land)
    float facing[3] = {};          // the unit vector of the yaw
    uint8_t visible = 0;
    uint8_t framesSinceCreation[2] = {};
    // Path following.
    const struct RySpline* path = nullptr;
    float pathDistance = 0.0f;
    uint8_t pathFinished = 0;      // set once a one-way path has run out
    uint8_t pathLooping = 0;       // the path joins its last point back to the first
    float pathOffset[3] = {};      // +4384, rotated into the path's frame
    float pathOffsetSpeed = 0.0f;  // +4396, the velocity of pathOffset[0]
    // Formation membership.
    struct CharacterFormation* formation = nullptr;
    int32_t formationMember = -1;
    int32_t formationColumn = 0;
    int32_t formationRow = 0;
    float verticalSpeed = 0.0f;    // +4928
    uint8_t boxLocatorOn = 0;      // +5006
    uint32_t posedFrame = 0;       // the framework frame count + 1 of its last pose (0 never)
    CharAnimController animation;  // +5020
    CharRecord* record = nullptr;  // +5052
    CharListEntry* entry = nullptr; // +5056
    float velocity[3] = {};        // +5060
    float drift[3] = {};           // +5072
    float centre[3] = {};          // +5084
    float previousPosition[3] = {}; // +5096
    float previousCentre[3] = {};  // +5108
    float scaledMass = 0.0f;       // +5120
    float scale = 0.0f;            // +5124
    float scaledWidth = 0.0f;      // +5128
    float bodyHeight = 0.0f;       // +5132
    float hoverHeight = 0.0f;      // +5136
    float model[16] = {};          // +5140
    float topPoint[3] = {};        // +5332
    float bottomPoint[3] = {};     // +5344
    float lowTarget[3] = {};       // +5356
    float safePosition[3] = {};    // +5368
    float lastPosition[3] = {};    // +5380
    float checkpoint[3] = {};      // +5392
    float halfWidth = 0.0f;        // +5404
    float halfHeight = 0.0f;       // +5408
    uint64_t identity = 0;         // +5412, the record's own bit
    uint64_t contactMask = 0;      // +5420
    uint32_t controlFlags = 0;     // +5428
    float push[3] = {};            // +5432, the horizontal velocity after a bump (x, -, z)
    float previousGroundHeight = 0.0f; // +5444
    float groundHeight = 0.0f;     // +5448
    // What the builder's placed pieces make of the spot underfoot at the last ground probe:
    // 0 none, 2 blocked, 3 jump block, 4 no stud cell (always 4 outside builder levels).
    int8_t builderBlock = 4;
    // +5452: the second ground height, then the roof the movement step found over the head.
    float groundProbes[2] = {};
    float speed = 0.0f;            // +5460, the length of the velocity
    float stunClock = 0.0f;        // +5468
    float launchClock = 0.0f;      // +5472
    uint16_t pitch = 0;            // +5476
    uint16_t roll = 0;             // +5478
    uint8_t previousOnGround = 0;  // +5480
    uint8_t terrain = 0;           // +5481, 17 or more: none
    uint8_t underWater = 0;        // +5485
    uint8_t waterSurface = 0;      // +5486, non-zero: the body crosses the water surface
    float terrainHeight = 2000000.0f; // the terrain's surface height, 2000000 none
    float dyingHeight = 0.0f;      // the surface a Doomed character sinks below
    int32_t contactCount = -1;     // the last movement step's contacts, -1 none
    // Ground tilt: the foot probes of four-legged types, the normal they span,
    // the movement step's ground normal, the slope angles and the fixed tilt of
    // hovering marks. The tilt itself is pitch (about X) and roll (about Z).
    struct FootProbe {
        float height = 0.0f;
        float speed = 0.0f;
    } footProbes[4];               // +1304
    float fourPointNormal[3] = {0.0f, 1.0f, 0.0f}; // +3032
    float groundNormal[3] = {0.0f, 1.0f, 0.0f};    // +4624
    uint16_t surfaceAngles[2] = {}; // +4802
    uint16_t slopeAngles[2] = {};   // +4798
    uint16_t fixedTilt[2] = {};     // +4806
    uint8_t byte5482 = 0;
    uint8_t byte5483 = 0;
    uint8_t surface = 0;           // +5484, 32 or more: none
    uint8_t submerged = 0;         // +5485
    uint8_t wading = 0;            // +5486
    uint16_t creationYaw = 0;      // +5488
    float holdTimer = 0.0f;        // +5500
    uint32_t flags5508 = 0;        // bytes +5510, +5511 are bits 16-31
    CharAttachSlot attach[8];      // +5512
    float surfaceTimer = 0.0f;     // +5612
    Entity* body = nullptr;        // +5616
    struct BackLink {
        CharacterInstance* character = nullptr;
        uint32_t kind = 0;
    } backLink;                    // +5620, the body's user pointer
    uint64_t hostilityMask = 0;    // +5652
    struct TempChange* tempChange = nullptr; // +5648, the change in progress (its slot)
    void* customiser = nullptr;    // +5680
    CharInst* extraAnim[2] = {};   // +5684, +5688
    uint32_t extraAnimCount = 0;   // +5692
    uint8_t disabledByte = 0;      // the disabled state, 0 none
    int16_t loopSound = -1;        // the game sound played every frame, -1 none
    CharacterLighting lighting;    // the lighting that follows the character
    // Drawing: what the draw-state pass builds each frame and the passes read.
    float externalMatrix[16] = {}; // +2900, the carrier's matrix (orientation modes 4 and 5)
    CharacterInstance* pairPartner = nullptr; // +3160
    uint8_t pairingRole = 0;       // +3181: 0 none, 1 holder, 2 held
    float drawOffset[3] = {};      // +4400, added to the drawing position
    float modelOffset[3] = {};     // +4412, translation inside the rotation
    float shadowAlphaFactor = 1.0f; // +4628
    float fadeTime = 0.0f;         // +4692
    float deathTimer = 0.0f;       // +4696
    float deadTime = 0.0f;         // +4700
    float shadowSize = 0.0f;       // +4720
    float seeThrough = 0.0f;       // +4744, 0 opaque to 1
    uint64_t shadowLocatorMask = 0; // +4788
    uint8_t hideCounter = 0;       // +4837, frames to skip
    uint8_t mirrorAxis = 0;        // +4843: 0 none, 1 x, 2 y, 3 z
    uint8_t mirrorValid = 0;       // +4852
    float mirrorCoordinate = 0.0f; // where the mirror plane crosses its axis
    float groundMatrix[16] = {};   // +5204
    float mirrorMatrix[16] = {};   // +5268
    int32_t timerEffects[4] = {-1, -1, -1, -1};         // +3252, effect indices
    int32_t timerEffectInstances[4] = {-1, -1, -1, -1}; // +3268
    int16_t number = 0;            // +4812, the number label
    uint8_t noFrozenBlock = 0;     // +4851
    // Hits.
    CharacterInstance* lastAttacker = nullptr; // +4900
    int16_t lastBoltType = -1;     // +5492, -1 none
    struct StudContainer* studContainer = nullptr; // +3072
    void (*deathCallback)(CharacterInstance*) = nullptr; // +4464, called once
    float regenBlockTimer = 0.0f;  // no hit points come back while above 0
    int16_t hitAnims[6] = {-1, -1, -1, -1, -1, -1}; // the hit reactions, blocks and guards
    int16_t lastHitAnim = -1;      // the last one played
    uint8_t attackRequest = 0;     // the attack request bits
    uint8_t attackStrength = 0;
    int16_t airAttackAnim = -1;    // the air attack's animation, -1 none
    uint16_t facingYaw = 0;        // the yaw the character turns to
    uint8_t facingLock = 0;        // facingYaw is not written while set
    CharacterInstance* lastBlockedAttacker = nullptr;
    float desiredVelocity[3] = {}; // the velocity the character wants this frame
    uint16_t targetYaw = 0;        // the yaw the character wants to face
    uint16_t controlYaw = 0;       // this frame's stick yaw
    float catchUp = 1.0f;          // the velocity blend's catch-up multiplier, 1.0 idle
    float jumpRunSpeed = 0.0f;     // the run speed a jump keeps in its later states
    uint32_t actionMarks = 0;      // the first per-frame action mark word (taps, waits)
    float tapTimers[3] = {};       // how long each tap control has been held
    float slideGrace = 0.0f;       // seconds a character off the ground may still slide
    // Where the last door test left the character: the next test's segment
    // runs from here to its position (the last position is already this
    // frame's by then). Valid once set.
    float doorFrom[3] = {};
    uint8_t doorFromSet = 0;
    // Spells: the selected spell-wheel slot (255 none), the selected spell (its spell-table
    // entry, -1 none), the HUD spell index shown (255 none), the remembered spell bit (-1 none),
    // the cast combo and the bolt chosen for the next cast (-1 none), and this frame's spell
    // step bits (kSpellStep*, cleared by the reset before each step).
    uint8_t spellMode = 0;
    int16_t selectedShopEntry = -1;
    uint8_t spellStepBits = 0;
    uint8_t hudSpell = 255;
    int8_t rememberedSpellBit = -1;
    uint8_t comboIndex = 0;
    float comboTimer = 0.0f;
    int16_t castBolt = -1;
    uint32_t spellState = 0; // bit 0x40: the wand light is on
    uint8_t spellLight = 0;  // the light flag: the cast lights (the cloak worn, the wand light in mode 3)
    // The hit flash: seconds left, the no-flash flag and the two draw-mode words it toggles.
    float flashTime = 0.0f;
    uint8_t noFlash = 0;
    uint32_t drawModes[2] = {};
    uint8_t recovering = 0; // rescued from a fatal fall, moving back to its safe position
    // Carrying and pots: who carries the character, the pot it belongs to, its pot phase byte
    // and the carrier's flag word (0x10000: it holds a plant at a pot).
    CharacterInstance* carrier = nullptr;
    GizmoObstacle* pot = nullptr;
    uint8_t potPhase = 0;
    uint32_t carryFlags = 0;
    // AI: sight, hostility, targets, the attack order and the slot table.
    uint8_t admittedPlayer = 255;  // +4844, the player slot whose list admits it to attack, 255 none
    CharacterInstance* alertedBy = nullptr; // +4492
    float alertTime = 0.0f;        // +4496
    float extraReach = 0.0f;       // +5464
    int8_t spawnGroupFilter = -1;  // +5491, -1 none
    uint8_t ignoredGroups = 0;     // +4573, bit k ignores characters of group k
    uint16_t avoidPriority = 0;    // the avoidance list's priority
    uint16_t priorityBonus = 0;    // added to the avoidance priority
    CharacterInstance* forcedTarget = nullptr; // +4896
    uint8_t slotRecord = 255;      // the slot record it was sent to, 255 none
    uint32_t excludedRecords = 0;  // bit r: never sent to slot record r
    // Spell-its: the cast was started by aiming at the pile (the alternative cast control).
    uint8_t castByAiming = 0;
    // What the AI script conditions read, by role.
    uint8_t onScreen = 0;          // set while a view shows the character
    float offScreenTime = 0.0f;    // seconds since a view last showed it
    float flickerTime = 0.0f;      // the hit flicker's time left
    uint32_t alertWord = 0;        // non-zero once alerted
    uint8_t hoverPhase = 0;
    uint8_t boltFlags = 0;         // bit 2: its bolts are not deflected back
    uint8_t victimByte = 0;        // bit 2: holds a victim
    uint8_t headTurnByte = 0;      // bit 0: the head turn is restricted
    float animSpeedMul = 1.0f;
    CharacterInstance* attachedTo = nullptr; // the character towing or carrying it
    uint8_t towByte = 0;           // bit 1: tows what is attached to it
    uint8_t statusByte = 0;        // bit 2 in a pot, bit 4 phobia triggered, bit 7 woozy
    CharacterInstance* ownerLink = nullptr; // the character whose status and gizmo it shares
    int16_t disguiseIndex = -1;    // the potion disguise worn, -1 none
    uint8_t disguiseByte = 0;      // bits 6-7: 2 disguised
    uint8_t mindControl = 0;       // bit 0: mind controlled
    uint8_t tagByte = 0;           // bit 1: not taggable
    uint8_t flyingMachine = 0;     // bit 0 shape-changer, bit 1 jumped from a flying machine
    uint32_t invisibility = 0;     // bits 16, 17: invisible
    uint8_t madeInvisible = 0;     // bit 2 cloaked, bit 3 made invisible
    float burnValue = 0.0f;
    CharacterInstance* greeter = nullptr;
    uint32_t greetingPartner = 0;
    float storedPosition[3] = {};
    uint8_t chatByte = 0;          // bits 0-1: the chat wish
    uint32_t exclusionWord = 0;    // bit 0 excluded from the party, bit 19 female
    uint32_t attackState = 0;      // 0x10001 in the low byte and bit 16: attacking now
    float weaponPickupTimer = 0.0f;
    uint8_t sockIndex = 255;       // the sock it is in, 255 none
    float sockDistance = 0.0f;     // its distance along that sock
    float sockOrigin[3] = {};      // the origin and yaw of that sock's frame
    uint16_t sockYaw = 0;
    uint8_t stickWaggleCount = 0;
    int8_t chooserIndex = -1;
    int32_t groundObjectId = -1;   // the scene object stood on, -1 none
    int32_t lastGroundObjectId = -1;
    // Take-over: the one it aims to take over, the coupled object (the partner is
    // typeBlock.controller).
    CharacterInstance* takeOverTarget = nullptr;
    CharacterInstance* coupledObject = nullptr;
    uint8_t takeOverByte = 0;      // bit 2: can be taken over
    struct CharAlterEgo* alterEgo = nullptr;
    struct CharPartGroup* partGroup = nullptr;
    // Interaction with a gizmo target.
    struct GizmoHead* interactionTarget = nullptr;
    struct GizmoHead* lastInteractionTarget = nullptr;
    uint32_t interactionWord = 0;
    uint8_t interactionBytes[2] = {};
    float contactPoint[3] = {};
    float contactNormal[3] = {};
    struct GizmoHead* myGizmo = nullptr; // the obstacle found nearby
    struct GizmoHead* actionGizmo = nullptr; // the gizmo the current action uses
    // Script movement: the behaviour flag words.
    uint32_t behaviourFlags[8] = {}; // behaviour flags words 1 to 8 (index 0 is word 1)
    // Placement and activation by script.
    float lastSafePathPosition[3] = {};
    AIConvexLocator* doomedEscapeLocator = nullptr; // bit 19 of behaviour word 2: it takes damage there
    uint8_t deactivationType = 0; // 1 mind trick, 2 super disable, 3 whip, 4 chain
    // Script switches and values: the AI actions write them, the character systems read them.
    uint32_t damageOptions = 0;      // bit 4 torpedo target, 12 can always die, 15 immune to impacts
    uint32_t mindControlFlags = 0;   // bit 18 can be mind-controlled or black-sleeped
    float blackSleepMaxTime = 0.0f;
    uint32_t avoidanceFlags = 0;     // bit 29 nobody avoids it
    uint32_t noScriptChangeOnTag = 0;
    // The vehicle word: bit 0 place request, 1 no jump, 2 armour (kCharVehicleArmoured), 3 custom impact,
    // 5 trackable, 6 boost (the AI speed limit ignored), 7 locked to position (kinematic driving),
    // 9 throw-item armed, 10 throw now, 11-14 throw-item type, 15 lit.
    uint32_t vehicleFlags = 0;
    // The vehicle's script settings: the custom impact's layers and filter and
    // the model layers switched on and off (bit n-1 for number n), and the
    // damage stages (stage 1 first).
    uint8_t vehicleImpactLayers = 0;
    uint8_t vehicleImpactFilter = 0;
    uint32_t vehicleLayersOn = 0;
    uint32_t vehicleLayersOff = 0;
    VehicleDamageStageRecord vehicleDamageStages[kVehicleDamageStages];
    // The vehicle role: the bounds the marker sits over (centre and the two
    // radii), the further state word (bit 22 while it is a vehicle), the
    // heading-lock word (bit 18) a passenger shares, the passenger it carries,
    // the turn scale AI drivers steer it with, the vehicle-active
    // byte (non-zero while a vehicle is made of it), the surface-armour switch and
    // the hook the vehicle code installs to hear of its removal.
    float boundsCentre[3] = {};
    float boundsRadii[2] = {};
    uint32_t furtherState = 0;
    uint32_t headingLock = 0;
    CharacterInstance* passenger = nullptr;
    float aiTurnScale = 1.0f;
    uint8_t vehicleActive = 0;
    uint8_t surfaceArmour = 0;     // non-zero: the vehicle's armour comes off on armour-stripping ground
    void (*vehicleHook)(CharacterInstance*) = nullptr;
    float gravityHeight = 1.0e9f;    // 1.0e9 none
    float zoneSpeedMultiplier = 1.0f;
    uint8_t phobiaBits = 0;          // the phobia kinds it is (matched by its type)
    uint8_t combatModes[2] = {};     // the mode in force and the mode it goes back to
    uint8_t stances[2] = {};         // the stance and the stance it blends from
    struct TorpedoPacket* torpedoPacket = nullptr;
    CharGroundCollision* groundCollision = nullptr; // null: none
    CharHairAttachment* hair = nullptr;             // null: none
    float alterEgoReturnDelay = 0.0f;
    float turnSeekLimit = 1.0e9f;    // 1.0e9 none
    float scaleOverride = 1.0e9f;    // 1.0e9 none
    uint16_t blockMask = 0;          // the hit kinds it blocks
    uint32_t invulnerableExceptions = 0; // the hit kinds that still hurt while invulnerable
    uint8_t ignoredBrawlerClasses = 0;
    uint8_t onlyAttackSet = 255;     // 255 any set
    uint8_t shootInaccuracy = 0;     // 0 perfect aim, 255 worst
    // Aiming of its shots: the aim yaw, taken in place of the facing yaw when
    // aimsByAimYaw is set (its record or action asks for it) or its definition
    // does; in aim mode 4 shots go along the aim matrix (rows, the third its Z
    // axis). A link in mode 2 adds the linked character's aim yaw. The spread
    // value jitters the height others aim at it by.
    uint16_t aimYaw = 0;
    uint8_t aimMode = 0;
    uint8_t aimsByAimYaw = 0;
    float aimMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CharacterInstance* aimLink = nullptr;
    uint8_t aimLinkMode = 0;
    float spread = 0.0f;
    uint8_t pushPriority = 0;
    uint32_t ignoredTriggerSets = 0; // bit n-1 for set n
    uint32_t targetMask = 0;         // the side's target mask values
    CharacterInstance* fightOpponent = nullptr;
    CharacterInstance* currentTarget = nullptr;
    int16_t recoilOverride = -1;     // -1 none
    CharacterInstance* lastTakeOverObject = nullptr; // the one it took over last
    void* exitLocator = nullptr;     // the locator it leaves its fight group by
    // The attack style: what a scripted press asks for and the punch chain
    // plays (0 plain, 1-3 fixed punches, 4 behind, 5 "attack", 6 hold, 7 shoot: never punches).
    uint8_t attackOverride = 0;
    // Script combat: the aim point before the last clear, the character the last scripted shot was
    // at, its own shot delay, the grace timer (a player is not attacked while it is above 1.5),
    // the spell override (0xFFFF none), the magic target a script holds, and the magic push: its
    // target, destination with weight, face point, flags (bits 20 and 21 a destination is set)
    // and the highlight-only switch.
    float previousAimPoint[3] = {};
    CharacterInstance* shotTarget = nullptr;
    float shotDelay = 0.0f;
    float graceTimer = 0.0f;
    uint16_t spellOverride = 0xFFFF;
    class GizmoMagic* magicTarget = nullptr;
    CharacterInstance* pushTarget = nullptr;
    float pushDestination[4] = {};
    float pushFacePoint[3] = {};
    uint32_t pushFlags = 0;
    uint8_t pushHighlightOnly = 0;
    float invisibilityTimer = 0.0f;
    // What the cameras read that the movement writes: orientation mode 4 or 5
    // frames it by the rows of externalMatrix; the two flight yaws (the second
    // stands when the first is 0); the throw value that makes the camera follow
    // what it threw; the free-roam hop timer with the travel it covers; the
    // held-path wait; whether the camera may show it through walls.
    uint8_t orientationMode = 0;
    uint16_t flightYaws[2] = {};
    float throwValue = 0.0f;
    float hopTimer = 0.0f;
    float travel[3] = {};
    uint8_t pathWait = 0;
    uint8_t canShowSilhouette = 1;
    uint8_t dontDrawFrames = 0;      // frames left without drawing
    int32_t waggleCount = 0;
    uint8_t waggleAllowance = 0;
    // Script sound choices.
    uint16_t punchSoundOverride = 0xFFFF; // the sample its punches play, 0xFFFF none
    // Ranged targeting and shooting: the target aimed at, with its aim point and velocity (the
    // aim offset), the player's target list, the aim origin, the side-step animations (right,
    // left, behind), the fire request the bolt code consumes and the shooting timers.
    TargetRecord targetRecord;
    float aimPoint[3] = {};
    float aimVelocity[3] = {};
    TargetList* targetList = nullptr;
    uint32_t rangedStatus = 0;       // bit 0x1000 has a target; 0x40000 a fire request is posted
    CharacterInstance* lastTarget = nullptr;
    float aimOrigin[3] = {};
    int16_t sideStepAnims[3] = {-1, -1, -1};
    int8_t fireBoltType = -1;
    uint8_t fireShots = 0;
    uint8_t fireItemEffect = 0;
    float shootCooldown = 0.0f;
    float chargeTimer = 0.0f;
    float shootTimer = 0.0f;         // counted down to 0 each frame
    uint8_t shotCounter = 0;
    uint8_t firedKeyFrames = 0;      // bit k: key frame k fired in this Shoot
    uint32_t queuedPresses = 0;      // 0x2000 fire pressed again, 0x4000 the other press
    int32_t physicsObjectId = -1;
    // Detonators: how long the detonate button has been held (0 when not holding).
    float detonateHoldTime = 0.0f;
    // The weapon blade: its strength (1.0 or more sweeps), flags (1 struck this
    // frame, 2 drawn and touching parts, 4 sweeping hit), colour per blade
    // (255 none) and hit radius.
    float bladeIntensity = 0.0f;
    uint8_t bladeFlags = 0;
    uint8_t bladeColour[2] = {255, 255};
    float bladeRadius = 0.0f;
    // Threats watched for and the block that answers them.
    struct Bolt* threatBolt = nullptr;
    CharacterInstance* threatAttacker = nullptr;
    CharacterInstance* threatPuncher = nullptr;
    CharacterInstance* threatThrower = nullptr;
    struct EffectPart* threatPart = nullptr;
    uint32_t threatWord3 = 0;
    CharacterInstance* blockedThreat = nullptr;
    struct Bolt* blockedBolt = nullptr;
    struct EffectPart* blockedPart = nullptr;
    uint8_t blockHitIndex = 0; // the attacker's hit the block answers, 0 none
    uint8_t blockReady = 0;    // held past its first phase
    float blockCooldown = 0.0f;
    uint16_t defenceAbilities = 0; // 0-2 thrown items, 3-4 combo weapons, 5-7 parts, 8 punches, 9 any bolt
    // The weapon combo: its set's first animation, step (0..6), queued press,
    // hit playing (0..2), grace between hits, the set used last, the weapon's
    // draw or put-away (0 none, 1 drawing, 2 putting away) and the breakable
    // object being attacked.
    int16_t comboBaseAnim = -1;
    uint8_t comboStep = 0;
    uint8_t hitQueued = 0;
    uint8_t comboHit = 0;
    uint8_t comboSetToggle = 0;
    uint8_t weaponTransition = 0;
    float comboGrace = 0.0f;
    void* targetObject = nullptr;
    uint32_t targetWord3 = 0;
    // The remembered target and its stored squared distance (null none), and
    // the lock-on record: held, with the character it names (null none).
    CharacterInstance* rememberedTarget = nullptr;
    float rememberedDistSq = 0.0f;
    uint8_t holdsLockOn = 0;
    CharacterInstance* lockOnTarget = nullptr;
    // The punch chain: the step pattern's first animation and step, the attack
    // mode (5 forces the press) and the cooldown before a new chain; its style
    // is attackOverride.
    int16_t punchBaseAnim = -1;
    uint8_t punchStep = 0;
    uint8_t attackMode = 0;
    float punchCooldown = 0.0f;
    // The strike of this frame: the attack animation's hit locator (-1 none,
    // cleared every frame) and whether the strike reached its target.
    int8_t hitLocator = -1;
    uint8_t strikeHit = 0;
    // The effects pass throws a homing part every frame this is set; no
    // action or type sets it yet.
    uint8_t throwsProjectile = 0;
    // Special moves, disabled states, riders and the hit steps.
    CharSpecialMove specialMove;
    CharDisabledState disabled;
    CharRiderLink attachment;
    CharRecoilState recoilState;
    // The level builder: the piece a creature was made from, this frame's
    // builder press bits (1 triangle, 2 circle, 4 square) and the hold times
    // of square, circle and the test-play switch, in seconds.
    class GizmoBase* builderSource = nullptr;
    uint8_t builderPresses = 0;
    float builderHold[3] = {};
    // The action update's facing state: the turn-around delay and its yaw, the
    // head look, the body lean and the path timer.
    float turnDelay = 0.0f;
    uint16_t turnDelayYaw = 0;
    uint16_t lookYaw = 0;
    uint16_t lookPitch = 0;
    uint8_t lookMode = 0;
    uint16_t leanRoll = 0;
    uint16_t leanPitch = 0;
    uint16_t leanRoll2 = 0;
    float pathTimer = 0.0f;
    uint8_t sideViewLeft = 0;      // faces the left of its side-view path
    // Follows the first active player instead of moving by itself.
    uint8_t followPlayers = 0;
    // Stepped speeds: 1 moves in thirds of the run speed.
    uint8_t steppedMode = 0;
    uint8_t catchUpBoost = 0;      // the velocity blend's catch-up multiplier applies
    float hoverTime = 0.0f;        // seconds of the current hover (hoverPhase is its state)
    // Floats at the water surface of a flagged zone (the vertical speed keeps it), and the lift the
    // ground pull last used (the safe position is recorded that much lower).
    uint8_t floating = 0;
    float currentLift = 0.0f;
    float waterTime = 0.0f;        // seconds spent in the water, 0 out of it
    // The default animation routine: its two holds (-1 empty), the time the
    // fall has been asked for and the blade hum's loudness (0 silent).
    int16_t holdAnims[2] = {-1, -1};
    float holdTimes[2] = {0.1f, 0.1f};
    float fallTime = 0.0f;
    float bladeHum = 0.0f;
    // The dodge: the side animation used last (-1 none) and its follow-up (1 jump, 2 counter shot).
    int16_t dodgeSide = -1;
    uint8_t counterPhase = 0;
    uint8_t dodgeFlags = 0;        // bit 0 dodges by itself, bit 1 alternates its dodge side
    // Jumping and landing: the jump's timers and words, the hover it arms, the
    // source object it left, the player kit flags (-1 none) and the bits the
    // jump code sets for the movement and pad code.
    void* jumpSource = nullptr;
    float groundContactTimer = 0.0f;
    float jumpWaitTimer = 0.0f;
    float fallDelayTimer = 0.0f;
    float flipTimer = 0.0f;
    float hoverCooldown = 0.0f;
    float landingStep = 0.0f;
    float jumpBlockTimer = 0.0f;
    float heightAboveGround = 2000000.0f; // 2000000: none measured
    float deepWaterValue = 0.0f;
    float waterHeight = 0.0f;
    float shotTimer = 0.0f;
    float boostTimer = 0.0f;
    uint16_t jumpWord = 0;
    uint8_t groundMode = 0;     // 1 counts as standing; hover 1 armed, 2 hovering, 3 spent
    uint8_t movementMode = 0;   // 2 after a jump start
    uint8_t jumpReset[2] = {};
    uint8_t wallContact = 0;
    // The nearest editor path of a path kind (climb, push obstacle) and that kind (-1 none).
    const struct RySceneSpline* guidePath = nullptr;
    int32_t guidePathKind = -1;
    uint8_t deepWater = 0;
    uint8_t waterContact = 0;
    uint8_t waterSurfaceType = 255;
    uint8_t shotByte = 0;
    uint8_t attackItem = 0;
    int8_t landingSpark = -1;
    uint8_t knockDownGuard = 0; // bit 0x20: heavy
    uint8_t landingShock = 0;   // bit 0x20: lands with a shock
    int16_t lungeLandingAnim = -1;
    int32_t playerKit = -1;
    uint32_t padPressBits = 0;
    uint32_t playerState = 0;
    uint32_t statusBits2 = 0;
    // Obstacle triggers: a set exclude byte, a clear trigger bit 0x1 or status bit 0x20 keeps the character
    // from counting; its player group meets an obstacle's player filter (-1 none); an obstacle it triggers
    // sets bit 0x80 of its touch flags.
    uint8_t excludeByte = 0;
    uint8_t triggerBits = 0x1;
    uint8_t statusBits = 0;
    int8_t playerGroup = -1;
    uint8_t touchFlags = 0;
    uint32_t protectionBits = 0;
    uint32_t controlWord = 0;
    CharacterInstance* controlPartner = nullptr;
    float shuffleHoldTimer = 0.0f; // seconds pushing a plain wall before the shuffle
    float specialTimer = 0.0f;
    float steerVelocity[2] = {}; // the drive velocity (x, z) floating steering adds to
    uint16_t bodyTwist[2] = {}; // the body's twist angle and its second angle
    uint8_t twistMode = 0;
    uint8_t inWaterLastFrame = 0;
    uint8_t jumpChainStage = 0; // the air stage of the jump that last landed
    uint8_t animOverride = 0;   // bit 4: the override animation replaces the fall
    int16_t overrideAnim = -1;
    // Push-away spheres: the push-out velocity (x, z) the movement step consumes, and the object
    // that pushed (-1 none).
    float pushOutVelocity[2] = {};
    int32_t pushingObject = -1;
    // Set while the character moves a push block (pushed or falling with it).
    uint8_t pushingBlock = 0;
    // Magic effects and potions: the last effect kind (255 none) and its time left, the mark's
    // fuse, the head-change and outfit timers, the model parts words (present, shown, hidden,
    // saved hidden), the spell reaction (bits 0x2 | 0x8, the bolt type), the hit timer a
    // reaction waits for, the magic guard bits, the cloak fade, the point text is shown at,
    // the second flag word, the running potion effect and its time left.
    uint8_t magicEffectKind = 255;
    uint8_t marked = 0;
    uint8_t magicBits = 0;         // bit 0 protected, 1 customised, 2 transform-proof, 3 web-proof
    uint8_t lastAttackerPlayer = 255;
    float magicEffectTime = 0.0f;
    float markTime = 0.0f;
    float headEffectTime = 0.0f;
    float appearanceTime = 0.0f;
    uint32_t partsPresent = 0;
    uint32_t partsShown = 0;
    uint32_t partsHidden = 0;
    uint32_t partsSaved = 0;
    uint32_t spellHitFlags = 0;
    int16_t lastSpellType = -1;
    float hitTimer = 0.0f;
    float recoveryTime = 0.0f;
    float cloakFade = 0.0f;
    float struggleMeter = 0.0f;
    float textPoint[3] = {};
    uint32_t secondFlags = 0;      // bit 0 choice pending, bit 3 cleared by the web
    struct PotionObject* potionEffect = nullptr;
    float potionTime = 0.0f;
    // Potion transformations: the record held (-1 none) and the carried potion object with its time left.
    int32_t transformRecord = -1;
    struct PotionObject* heldPotion = nullptr;
    float heldPotionTime = 0.0f;
    // The vehicle throws, boost and lock live in vehicleFlags, the one vehicle word.
    CharHeadlight headlights[kCharHeadlights];
    // The trailer coupled behind it: the join locator (-1 none), the couple point (-1 none) and the kCouple* flags.
    int32_t coupleLocator = -1;
    int32_t couplePoint = -1;
    uint8_t couplingFlags = 0;
    // The ride object it rides (null none), the ride state (3 getting off) and its ride slot (-1 none).
    void* riddenObject = nullptr;
    uint8_t rideState = 0;
    int8_t rideSlot = -1;
    // Cheap creatures (kCharCheap bits) and the zip flag of one arriving up a zip-up point.
    uint32_t cheapFlags = 0;
    uint8_t zipFlag = 0;
    // Racing: the racing byte and the catch-up speed scripts set.
    uint8_t racing = 0;
    float catchupSpeed = 0.0f;
    // The dynamic grapple's climb direction (1 up, 2 down, 0 none).
    uint8_t grappleDirection = 0;
    struct GizmoHead* deathSpawnGizmo = nullptr;
    // Script fight settings: the ammunition's bolt type (0xFFFF none), the weapon carried (0 none),
    // the two avoid-player radii, the one character it does not steer round, the brawler class.
    uint16_t ammoType = 0xFFFF;
    uint32_t weapon = 0;
    float avoidPlayerRadius[2] = {};
    CharacterInstance* dontAvoid = nullptr;
    uint8_t brawlerClass = 0;
    // Control hand-over: the controller's links a swap exchanges (besides the pad record, the
    // slot block, the player slot and the control word), the swap and take-over timers, the
    // player indicator, the tag button's hold time, the chosen and requested tag slots (-1
    // none), the pending swap target, the alter-ego change's timer, partner and position, the
    // tag block word and the mount it was last ejected from.
    float controllerValue = 0.0f;
    struct MagicBlock* magicBlock = nullptr;
    struct ItemUseBlock* itemUseBlock = nullptr;
    void* controllerLinks[2] = {};
    uint32_t rumbleWords[2] = {};
    float swapCooldown = 0.0f;
    float takeOverCooldown = 0.0f;
    float takeOverDelay = 0.0f;
    float indicatorTimer = 0.0f;
    float indicatorValue = 0.0f;
    float tagHoldTime = 0.0f;
    int8_t chosenTagSlot = -1;
    int8_t requestedTagSlot = -1;
    CharacterInstance* pendingSwapTarget = nullptr;
    float alterEgoTimer = 0.0f;
    CharacterInstance* changeBackPartner = nullptr;
    float changePosition[3] = {};
    uint32_t tagBlock = 0;
    CharacterInstance* ejectedFrom = nullptr;
    // Special surfaces and the game's character timers: the surface it entered (-1 none) and its
    // special-surface flag, the take-off's hover origin, target and mode, the action's time
    // limit, the no-count and prompt-shown flags, the release timer, the glow flag and time,
    // and the draw-mode word a recovery restores.
    int16_t specialSurfaceId = -1;
    uint8_t specialSurface = 0;
    float hoverOrigin[3] = {};
    float hoverTarget[3] = {};
    uint8_t hoverMode = 0;
    float actionTimeLimit = 0.0f;
    uint8_t noCount = 0;
    uint8_t promptShown = 0;
    float releaseTime = 0.0f;
    uint8_t glowFlag = 0;
    float glowTime = 0.0f;
    uint32_t savedDrawMode = 0;
    // The secondary animation states of the cloak layer: the linked character's and the
    // cloak object's (null none).
    void* linkedAnimState = nullptr;
    void* cloakAnimState = nullptr;
    // Draw extras: the thing held in the hand besides items (+4576, 0 none)
    // and the switch of the marker thing over the head (+4570).
    int32_t handThing = 0;
    uint8_t markerThingOn = 0;
    // +484: the object that placed a spawner's character, used once at its next activation.
    const struct AISpawnerPlacement* placementObject = nullptr;
    // Driving: the throttle (-1..1, a share of the run speed) and the one a
    // script asks for (1.0e9 none), the smoothed steering input, the time wall
    // bounces stay held with the last wall's yaw, the body's leans, the level
    // path it runs along and its direction, a push from outside for one frame,
    // the lift override (1.0e9 none), the smart bomb's charge, the engine speed
    // computer drivers report, the stop mark and the kDrive* bits.
    float throttle = 0.0f;
    float throttleOverride = 1.0e9f;
    float turnInput = 0.0f;
    float turnHold = 0.0f;
    uint16_t lastWallYaw = 0;
    uint16_t bankRoll = 0;
    uint16_t bankRoll2 = 0;
    uint16_t noseTilt = 0;
    uint8_t pathMode = 0;
    uint16_t pathYaw = 0;
    float externalPush[2] = {};
    uint8_t hasExternalPush = 0;
    float liftOverride = 1.0e9f;
    float smartBombTime = 0.0f;
    float pushSpeed = 0.0f;
    uint8_t stopMark = 0;
    uint32_t driveBits = 0;
    float powerUpTimer = 0.0f;     // the blade power-up's time left
    float aiTurnFactor = 1.0f;     // computer drivers' turn rate factor
    // The customiser: held still in a box, posing in a wheel, and the stand
    // animation it poses with there (-1: none given).
    uint8_t frozen = 0;
    uint8_t inCustomiser = 0;
    int16_t customiserAnimation = -1;
    // The control request's object target (a ledge, grapple or climb gizmo); null with a character target or none.
    void* controlModeGizmo = nullptr;
    // Builder creature AI: movement and reaction options, first and second AI flag words, the AI object of both brains.
    float aiOptions[2] = {};
    uint32_t aiFlagWords[2] = {};
    void* aiBrainObjects[2] = {};
    // Control hand-over and death: the mind-controller and rider-type flags, the
    // byte that makes a tag to it always blend the camera, the hit points its
    // definition may keep for it, the second colour-change timer (+3456), the
    // object it holds (+5660) and its magic-push target (+3152).
    uint8_t mindController = 0;
    uint8_t riderType = 0;
    uint8_t tagCameraBlend = 0;
    int8_t savedHitPoints = 0;
    float colourChangeTime = 0.0f;
    GizmoBase* heldObject = nullptr;
    CharacterInstance* magicPushTarget = nullptr;
    // The second and third per-frame action mark words (second: bit 21 the weapon
    // is out, bit 26 the force pose this frame), the tube the character travels
    // in (null none) and its pose variant (1: the second force pose).
    uint32_t actionMarks2 = 0;
    uint32_t actionMarks3 = 0;
    void* tubeLink = nullptr;
    uint8_t poseVariant = 0;
    // The path it follows by angles: each entry's pair of angles (a turn back
    // turns the first half round and mirrors the second), and its speed factor
    // along the path.
    struct PathFollow {
        static constexpr int32_t kEntries = 8;
        int32_t count = 0;
        uint16_t firstAngles[kEntries] = {};
        uint16_t secondAngles[kEntries] = {};
    } pathFollow;
    float pathSpeedFactor = 1.0f;
    // The level gizmo that placed the character (+5664); it comes back there.
    GizmoBase* placingGizmo = nullptr;
    // What its sounds keep: the swim state (6 in mud), the attack swing's own sample (-1 none),
    // the movement loop's smoothed intensity and boost exemption, the type it rides (the impact's
    // broom test, -1 none), its voice pitch (0..63), the voices of the movement loop, the attack
    // swing and the hurt cry, the world's per-character sound switch (heard without a player
    // index) and the chatter block (no idle chatter while set).
    uint8_t swimState = 0;
    int32_t attackSoundOverride = -1;
    float moveIntensity = 0.0f;
    uint8_t boostExempt = 0;
    int16_t rideType = -1;
    uint8_t voicePitch = 0;
    uint32_t moveVoice = 0;
    uint32_t attackVoice = 0;
    uint32_t hurtVoice = 0;
    uint8_t soundEnabled = 0;
    uint8_t chatterBlock = 0;
    // The path steering leaves a player-controlled character alone while set.
    uint8_t pathSteeringOff = 0;
    // The item it holds (+4748, null none), the point a non-player walks back to
    // after a fall (+4608, null: it dies instead), the two words that keep it
    // from being free to stop on demand (+4352, +4468) and its dying animation
    // choice (+5050, -1 none).
    const struct CharListEntry* heldItem = nullptr;
    const float* returnPoint = nullptr;
    uint32_t word4352 = 0;
    uint32_t word4468 = 0;
    int16_t dyingAnimation = -1;
    // The object it pushes (+4424, null none); the ring shows its push progress.
    const struct CharPushedObject* pushedObject = nullptr;
    // Its HUD display record, made on first need at the HUD's default place
    // (its other values zero): the display code (509 the portrait) and the place.
    uint8_t hudDisplayMade = 0;
    int32_t hudDisplayCode = 0;
    float hudDisplayPosition[2] = {};
};
// A pushed object as the characters read it: its push progress (+20), 0 to 1.
struct CharPushedObject {
    float pushProgress = 0.0f;
};
// CharacterInstance::driveBits.
constexpr uint32_t kDriveSlide = 0x1;          // slides along the wall it bounced off
constexpr uint32_t kDriveCollisionTurn = 0x2;  // the collision turn is not wanted this frame
constexpr uint32_t kDriveBrake = 0x4;
constexpr uint32_t kDriveHold = 0x8;           // holds its heading against probes
constexpr uint32_t kDriveVelocitySet = 0x10;   // the horizontal velocity came from outside
constexpr uint32_t kDriveWake = 0x20;          // a Deactivated vehicle still drives
constexpr uint32_t kDriveYawFollowsControl = 0x40;
constexpr uint32_t kDriveFiring = 0x80;        // the fire step runs
constexpr uint32_t kDriveFrozen = 0x100;

// An alter-ego record: its kind (16 the animal forms) and form id (-1 the animal form).
struct CharAlterEgo {
    uint32_t kind = 0;
    int16_t formId = -1;
};

// A character made of parts: each part has its own flag word.
struct CharPartGroup {
    int32_t count = 0;
    const uint32_t* partFlags = nullptr;
};

// A carried stud container: whether it shows its HUD marker, and its studs.
struct StudContainer {
    uint8_t showsMarker = 0; // +8
    int32_t studs = 0;
};

// A variation record (+3068): its name and whether it is named.
struct CharVariation {
    uint8_t spare[20] = {};
    const char* name = nullptr; // +20
    uint32_t named = 0;         // +24
};

// A temporary change slot (CharacterTempChange.h): the game keeps 16.
struct TempChange {
    uint32_t flags = 0;     // bit 1 never replaced; bit 2 not restarted by its source
    float timeLeft = 0.0f;  // counts down while above 0; 0 or less: no limit
    int16_t source = 0;     // who made it (the take-over 16, the potion 0)
    int16_t formerType = -1;
    int16_t playerIndex = -1;
    int16_t detonatorType = -1;
    void (*endHook)(CharacterInstance*, int32_t) = nullptr; // null: the default ending
    uint8_t active = 0;
    uint8_t savedSafeFlag = 0; // bit 0: bit 22 of +4556
    uint16_t savedSafeYaw = 0;
    float savedSafePosition[3] = {};
};
using TempChangeSlot = TempChange;

// The 64-bit mask bit of a pool index.
constexpr uint64_t Character_Bit(uint32_t index) { return index < 64 ? uint64_t{1} << index : 0; }
