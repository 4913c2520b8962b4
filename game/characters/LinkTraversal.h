#pragma once

// AI link traversal: how an AI character starts and follows a navigation
// link it cannot walk (a gap, a wall, a ledge, a hatch, a rope). A begin
// handler is chosen by the link's flags from the installed begin table, one
// update handler per traversal mode runs each frame, and a character nobody
// can see is warped straight to the link's end.

#include <cstdint>

struct CharacterInstance;

// Framework bits of a link's flag word.
constexpr uint32_t kLinkPlain = 0x20000000;
constexpr uint32_t kLinkBlocked = 0x40000000;
constexpr uint32_t kLinkPassiveKinds = 0x08000000 | 0x10000000 | 0x80000000u;
// Bits of the brain's flag word the traversal reads and sets.
constexpr uint32_t kBrainLinkFree = 0x08;
constexpr uint32_t kBrainTraversing = 0x40;
// Movement request bits.
constexpr uint16_t kRequestBeginSteered = 0x2000;
constexpr uint16_t kRequestUpdateSteered = 0x4000;
// The second flag word's never-warp bit.
constexpr uint32_t kCharNeverWarp = 0x400;

// The navigator's current link state: the link, its two ends and radii.
struct AILinkState {
    const void* link = nullptr; // the graph link, null when none
    uint32_t flags = 0;
    float dest[3] = {};
    float destRadius = 0.0f;
    float start[3] = {};
    float startRadius = 0.0f;
    float height = 0.0f;
    uint8_t objectBound = 0; // bound to level objects (not a plain graph link)
    uint8_t movingEnd = 0;   // either end is a moving object
    void* gizmo = nullptr;      // the gizmo the link belongs to
    void* ledgeGizmo = nullptr; // the ledge gizmo its destination end carries
};

// The traversal state of one character.
struct LinkTraversalState {
    float steeringPoint[4] = {};
    uint8_t jumpApproach = 0; // 0 idle, 1 approaching, 4 ready, 5 jumping
    float target[3] = {};
    uint8_t active = 0;
    uint32_t capabilities = kLinkPlain;
    float warpAlways = 0.0f;  // 1.0 or more lifts the shown, hidden and allowance conditions
    uint8_t climbDirection = 0;
    int8_t mode = 0;
    uint8_t subState = 0;
    float timer = 0.0f;
    float startPoint[3] = {};
    const void* link = nullptr;
    uint8_t startRecorded = 0;
    uint8_t shown = 0;
    uint8_t hidden = 0;       // bit 1: never warped, out of target searches
    uint32_t brainFlags = 0;  // the brain's flag word: kBrainLinkFree, kBrainTraversing
    uint16_t requests = 0;
    uint32_t flags2 = 0;      // kCharNeverWarp
    float arriveRadius = 0.25f;
    uint8_t doubleJumpPending = 0;
    uint8_t grappleCatchPending = 0;
    const float* lookAt = nullptr; // the point the head turns to, null for none
    float lookAtPoint[3] = {};
};
// One per record of the character pool.
LinkTraversalState* LinkTraversal_State(const CharacterInstance* c);

using LinkBeginHandler = int32_t (*)(CharacterInstance* c, int32_t flag);
using LinkUpdateHandler = int32_t (*)(void* word, CharacterInstance* c);
using LinkPreBegin = int32_t (*)(CharacterInstance* c);
struct LinkBeginRow {
    uint32_t mask;
    LinkBeginHandler handler;
};
// Installed by the game's AI object: the begin table (ended by {0, null}),
// the update list by traversal mode, the pre-begin list (null-ended) and the
// registered bits of the two side flags.
struct LinkTraversalTables {
    const LinkBeginRow* begin = nullptr;
    const LinkUpdateHandler* update = nullptr;
    int32_t updateCount = 0;
    const LinkPreBegin* preBegin = nullptr;
    uint32_t forGoodies = 0;
    uint32_t forBaddies = 0;
};
extern LinkTraversalTables gLinkTraversalTables;

// The brain's current link state: its route's current point, the link's two
// ends and radii and the gizmos it belongs to (false without brain, route or point).
bool LinkTraversal_GetLinkState(CharacterInstance* c, AILinkState* out);

// Whether the sphere lies in the current camera's view, or in any player's view on a split screen.
bool LinkTraversal_SphereInView(const float* centre, float radius);
// The framework's clear-path test from a point to another for a body reaching
// that far forward and that tall, the character itself left out of it.
bool LinkTraversal_ClearPath(CharacterInstance* c, const float* from, const float* to, float forward, float height);

// What the traversal reads of the character's brain and its route.
// The link found at the character's navigation point (null outside the link's radius).
const void* LinkTraversal_LinkAt(CharacterInstance* c);
uint32_t LinkTraversal_LinkFlags(const void* link);
void LinkTraversal_SnapToNearerEnd(CharacterInstance* c);
// The brain's steering: the point less the brain's position.
void LinkTraversal_SetBrainSteering(CharacterInstance* c, const float* point);
// Plain graph links: whether the brain already stands in the destination node.
bool LinkTraversal_InDestinationNode(CharacterInstance* c);
// The gizmo a link belongs to and the ledge gizmo of its destination end (current level).
void LinkTraversal_LinkGizmos(const void* link, void** gizmo, void** ledge);
// The other character using the grapple gizmo (null: none).
CharacterInstance* LinkTraversal_GrappleOtherUser(const void* gizmo, const CharacterInstance* c);
// The height of the character's grapple point.
float LinkTraversal_GrappleHeight(const CharacterInstance* c);
// The registered bits of the flags the handlers test (0: not registered).
struct LinkFlagBits {
    uint32_t jump = 0, doubleJump = 0, highJump = 0, bigJump = 0, climb = 0, ledgeMove = 0, hatch = 0;
    uint32_t noDestCheck = 0, jumpNow = 0, dontJumpNow = 0;
    uint32_t grapple = 0, whipSwing = 0;
};
extern LinkFlagBits gLinkFlagBits;
// Takes the bits from the navigation flag registry by their short names.
void LinkFlagBits_FromRegistry(const char* hatchName);

// The game-wide warp allowance: warps need it above zero.
extern float gAIWarpAllowance;
extern float gLastWarpPoint[3];

// The effective flags of the character's link after the side rule, and the usable ones.
uint32_t LinkTraversal_EffectiveFlags(CharacterInstance* c, const AILinkState& state);
int32_t LinkTraversal_Begin(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_Update(void* word, CharacterInstance* c);
int32_t Character_IsFreeForLink(const CharacterInstance* c);
void LinkTraversal_Stop(CharacterInstance* c);
void LinkTraversal_StartMode(CharacterInstance* c, int32_t mode, const float* target, const float* start);
using LinkWarpCallback = int32_t (*)(CharacterInstance* c);
int32_t LinkTraversal_WarpIfUnseen(CharacterInstance* c, const float* point, LinkWarpCallback callback);
int32_t LinkTraversal_HasArrived(CharacterInstance* c);
int32_t LinkTraversal_IsDestOccupied(CharacterInstance* c);

// Traversal modes of the game's AI object, stored at start-up.
struct LinkTraversalModes {
    int8_t airborne = 0, takeOff = 1, bigJump = 2, climbUp = 3, climbDown = 4, ledgeJump = 5, hatch = 6;
    int8_t grappleApproach = -1, grappleHold = -1, grappleSwing = -1; // not used by the game's own object
};
extern LinkTraversalModes gLinkTraversalModes;

// Begin handlers (character, flag) -> 1 when steered; update handlers (word, character) -> 1 to go on.
int32_t LinkTraversal_BeginPlain(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_BeginJump(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_BeginClimb(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_BeginHatch(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_BeginLedgeJump(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_UpdateTakeOff(void* word, CharacterInstance* c);
int32_t LinkTraversal_UpdateAirborne(void* word, CharacterInstance* c);
int32_t LinkTraversal_UpdateClimbDown(void* word, CharacterInstance* c);
int32_t LinkTraversal_UpdateHatch(void* word, CharacterInstance* c);
int32_t LinkTraversal_BeginBigJump(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_UpdateBigJump(void* word, CharacterInstance* c);
int32_t LinkTraversal_UpdateClimbUp(void* word, CharacterInstance* c);
int32_t LinkTraversal_BeginLedgeMove(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_UpdateLedgeJump(void* word, CharacterInstance* c);
// The ledge warp callback: places the character on the ledge at the link's end.
int32_t LinkTraversal_LedgeWarp(CharacterInstance* c);

int32_t LinkTraversal_GrapplePreCheck(CharacterInstance* c);
int32_t LinkTraversal_BeginGrapple(CharacterInstance* c, int32_t flag);
int32_t LinkTraversal_UpdateGrappleApproach(void* word, CharacterInstance* c);
int32_t LinkTraversal_UpdateGrappleHold(void* word, CharacterInstance* c);
int32_t LinkTraversal_UpdateGrappleSwing(void* word, CharacterInstance* c);

// The base AI object's tables: its begin rows with the grapple, its update
// list, its mode numbers and the grapple pre-check.
void LinkTraversal_InstallDefaultTables();
// The game's own AI object's tables: its begin rows, its update list by mode
// and its mode numbers; the flag bits come from the registry.
void LinkTraversal_InstallDovanTables();

// ---- the AI framework's side -------------------------------------------------

class Brain;
struct AICreature;
struct AIRoutePoint;

// The brain status bit that says a traversal is in progress.
constexpr uint32_t kBrainStatusTraversing = 0x40;

// The character whose AI record the creature is (null for none).
CharacterInstance* LinkTraversal_CharacterOf(const AICreature* creature);
// The navigator's current link state of the character's brain: its route's
// current point (null without brain, route or point).
const AIRoutePoint* Character_GetLinkState(const CharacterInstance* c);
// Installs the free check, the begin hook and the update hook into the AI
// framework's brain hooks.
void LinkTraversal_InstallBrainHooks();
