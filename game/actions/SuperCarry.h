#pragma once

// The super-carry: a strong character lifts a big item with both hands,
// carries it, puts it down, throws it, bashes with it, jumps with it and
// plugs it into a socket. The switches come from the game rules' "supercarry"
// line (gGameConfig); the carried object is the action block's carried item.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;
struct HintRecord;

// Phases of the SuperCarry action.
enum SuperCarryPhase : uint8_t {
    kCarryPickUp = 0, kCarryPutDown = 1, kCarryStand = 2, kCarryWalk = 3,
    kCarryThrow = 4, kCarryBash = 5, kCarryJump = 6, kCarryLand = 7,
};

// Item state bits.
constexpr uint32_t kCarryItemUnavailable = 0x1;
constexpr uint32_t kCarryItemFree = 0x4;
constexpr uint32_t kCarryItemAtRest = 0x8;
constexpr uint32_t kCarryItemCarried = 0x20;
constexpr uint32_t kCarryItemThrown = 0x40;
constexpr uint32_t kCarryItemInHands = 0x100;
constexpr uint32_t kCarryItemLineOfSight = 0x4000;
// Second state word.
constexpr uint32_t kCarryItemReleased = 0x800000;
constexpr uint32_t kCarryItemNoFollow = 0x2000000;
// Item type flag bits (first flag word).
constexpr uint32_t kCarryTypeFlag = 0x2000000;
constexpr uint32_t kCarryTypeLiftBits = 0xE000000;
constexpr uint32_t kCarryTypeNoSearch = 0xC000000;
constexpr uint32_t kCarryTypeShared = 0x8000000;
// Gizmo presence bits.
constexpr uint32_t kCarryGizmoActive = 0x10000;
constexpr uint32_t kCarryGizmoShown = 0x20000;
// Action state bits.
constexpr uint32_t kCarryInHands = 0x40;
constexpr uint32_t kCarryLongJump = 0x8000;
constexpr uint32_t kCarryGrabAtOnce = 0x10000000;
constexpr uint32_t kCarryReleased = 0x20000000;
constexpr uint32_t kCarryPickupDone = 0x100; // in the word after the action state bits
// The carrier's movement flag word: release the object by throwing.
constexpr uint32_t kCarryThrowRelease = 0x2000000;

// The ids the routines need (-1: unknown; SuperCarry and LightUp are gFixedActions').
struct SuperCarryIds {
    int16_t gizItem = -1;
    int16_t pickup = -1, swimPickup = -1, putDown = -1, idle = -1, swimIdle = -1, walk = -1, swim = -1;
    int16_t throwAnim = -1, bash = -1, jump = -1, fall = -1, fallLand = -1, land = -1, plainFallLand = -1,
            plainLand = -1;
    int32_t pickupHint = -1, beastHint = -1, carryHint = -1, throwHint = -1, plugHint = -1;
};

// Game-wide values of the super-carry.
struct SuperCarrySettings {
    uint32_t jumpButton = 0x40, actionButton = 0x80, specialButton = 0x20;
    const void* socketType = nullptr;   // the socket item type, null none
    int32_t carriedGlowId = 235;        // -1: no glow
    uint32_t collisionMask = 0;         // OR'd with 0xFF1F for the rays
    int32_t builderMode = 0;
    int32_t trailCount = 7;
    int32_t trailEffects[7] = {-1, -1, -1, -1, -1, -1, -1};
    uint32_t pickupPrompt = 0;          // cleared by the world update each frame
    uint32_t probeCounter = 0;
};
extern SuperCarryIds gSuperCarryIds;
extern SuperCarrySettings gSuperCarry;

// The neighbours the super-carry asks; an empty entry answers as an absent
// neighbour (no item, no locator, no hit, no ground).
struct SuperCarryServices {
    // Whether the carrier levitates what it carries.
    bool (*levitateCarry)(const CharacterInstance* c) = nullptr;
    void (*drawGlow)(const float at[3], float radius, int32_t id, float alpha, CharacterInstance* viewer) = nullptr;
};
extern SuperCarryServices gSuperCarryServices;
// Its former entries, called directly.
float SuperCarry_TurnRate(const CharacterInstance* c);
void SuperCarry_ResetAnim(CharacterInstance* c);
uint32_t SuperCarry_TypeFlags(const CharacterInstance* c);
void SuperCarry_SelectBestItem(CharacterInstance* c, uint32_t ability);
bool SuperCarry_FreeHands(CharacterInstance* c, void* item);
void SuperCarry_SetSpecialMatrix(void* item, const float m[16]);
// The item's scene object, lit, at the matrix; nothing without one.
void SuperCarry_DrawItem(void* item, const float m[16]);
void SuperCarry_PlayTypeEffects(void* item, const float at[3]);
void SuperCarry_SetActive(void* item, int32_t on);
float SuperCarry_Clock();
bool SuperCarry_SocketPoint(void* socket, float out[3], float* reach);
void SuperCarry_SpawnEffect(int32_t type, const float at[3]);
bool SuperCarry_WaitingFor(const CharacterInstance* c, int16_t action, int32_t* state);
bool SuperCarry_InReach(CharacterInstance* c, CharacterInstance* target, float range);
void SuperCarry_TakeHit(CharacterInstance* attacker, CharacterInstance* victim, int32_t strength, uint32_t kind);
void SuperCarry_SetControlMode(CharacterInstance* c, int32_t mode, float value);
void SuperCarry_DetachFromGizmos(CharacterInstance* c);
void SuperCarry_Rumble(CharacterInstance* c, float strength, int32_t frames);
void SuperCarry_CharacterSfx(CharacterInstance* c, int32_t kind);
void SuperCarry_Jolt(float amplitude, int32_t type, const float at[3]);
int32_t SuperCarry_Random();
bool SuperCarry_PartShown(EffectPart* part);
// A ray through the collision world: true on a hit, with the object hit (-1 a fixed
// one) and the flags of the surface's terrain entry.
bool SuperCarry_CastRay(const float from[3], const float to[3], uint32_t mask, intptr_t* hitObject,
                        uint32_t* surfaceFlags);
// The collision world's ground within range above and below the point, with its
// surface and terrain; false no ground (or no world).
bool SuperCarry_GroundHeight(const float at[3], float range, float* height, int32_t* surface, int32_t* terrain);
// The level's plug nearest the point that takes the flags (null none), with its
// squared distance, its reach and its point.
void* SuperCarry_FindSocket(const float point[3], uint16_t flags, float* distance2, float* reach, float at[3]);
// Draws the held object at the hand locators (loc2 -1: one hand) and its mirror image.
void SuperCarry_DrawMirrored(CharacterInstance* c, void* item, int32_t loc1, int32_t loc2, const float m[16],
                             const float offset[3], bool inLocatorAxes, bool byPosition);

// ---- switches, phases and queries ----
int32_t SuperCarry_PickupPromptCondition(HintRecord* hint);
int32_t SuperCarry_PlugPromptCondition(HintRecord* hint);
// The world update's per-frame reset of the pick-up prompt flag.
void SuperCarry_BeginFrame();

// ---- the hold frame ----
void SuperCarry_GetAnchor(const CharacterInstance* character, float out[3], float forward);
void SuperCarry_GetHoldPoints(const CharacterInstance* character, float first[3], float* second);
uint16_t SuperCarry_ChooseCarryTurn(const CharacterInstance* character, void* item, uint16_t objectYaw,
                                    float* first, float* second, uint16_t* carryTurn);
void SuperCarry_GetHoldTilt(const CharacterInstance* character, float matrix[16], float offset[3]);
int32_t SuperCarry_UpdateFacing(CharacterInstance* character, uint16_t stickYaw);

// ---- pick-up and plugging ----
void* SuperCarry_FindObject(void* world, const CharacterInstance* character, void* candidate);
void SuperCarry_GrabObject(CharacterInstance* character);
int32_t SuperCarry_PlugObject(CharacterInstance* character, void* item, const float point[3], uint16_t yaw,
                              int32_t plugFlag, const float* trailStart);

// ---- the controller ----
void SuperCarry_Update(void* world, CharacterInstance* character);
int32_t SuperCarry_Move(CharacterInstance* character, uint16_t inputYaw, int32_t unused, float stick);
// The same in the action table's handler form.
uint32_t SuperCarry_ActionMove(CharacterInstance* character, uint16_t controlYaw, struct GamePadState* pad,
                               float stick, float blendRates[3]);
void SuperCarry_ShoveAround(const float* point, CharacterInstance* character, float radius);
void SuperCarry_ProbeObject(CharacterInstance* character);

// ---- release, drop and flight ----
enum SuperCarryRelease : int32_t { kReleaseThrow = 0, kReleaseDrop = 3, kReleaseAimed = 4 };
void SuperCarry_ReleaseObject(CharacterInstance* character, int32_t mode);
void SuperCarry_ReturnObject(void* item, const float* position);
EffectPart* SuperCarry_LaunchObject(void* item, const float* matrix, const float* velocity,
                                    CharacterInstance* owner, uint32_t options);
float SuperCarry_ProbeGround(EffectPart* part, int32_t* surface, int32_t* terrain, float* height);
void SuperCarry_FlightFollow(EffectPart* part);
void SuperCarry_FlightBounce(EffectPart* part);
void SuperCarry_FlightRest(EffectPart* part);
void SuperCarry_FlightEnd(EffectPart* part, int32_t reason);
int32_t SuperCarry_FlightDraw(EffectPart* part);
// The flight's game fields of a part made by the launch (null for any other part).
struct CarryFlight {
    void* item = nullptr;
    EffectPart* part = nullptr;
    float bounces = 0.0f;
    float drawFloor = 2000000.0f;
    bool splashed = false;
};
CarryFlight* SuperCarry_Flight(const EffectPart* part);

// ---- drawing ----
void SuperCarry_DrawCarried(CharacterInstance* character);

// The super-carry block of a character's action: small accessors over the action block.
struct CharActionBlock;
bool SuperCarry_InAction(const CharacterInstance* character);
