#pragma once

// The character spells beside casting: lifting another character
// ("MagicPush"/"MagicPushed"), the force points that push characters back
// ("ForcedBack"), and the mind-control link ("MindControl"). They read and
// write the small record below; the character code fills it and takes back
// what changed.

#include <cstdint>

struct CharacterInstance;

// A player's control state as the link swaps it: the player slot byte stays
// with its character.
struct SpellControlBlock {
    uint8_t playerSlot = 0xFF;
};

struct SpellCharacter {
    CharacterInstance* character = nullptr;
    float position[3] = {};
    float centre[3] = {};
    uint16_t facing = 0;
    bool player = false;
    bool activeShown = true; // the flag word masked with 0xFF000003 is 3
    bool visible = true;
    uint8_t teamSide = 0;
    uint32_t moveFlags = 0;       // 0x20 immune to lifting
    uint32_t definitionFlags = 0; // 0x10 lifts without a fight; bit 21 never lifted
    uint8_t liftFlags = 0;        // 0x40 lift flag, 0x80 lift-proof
    bool ignoresForcePoints = false;
    int32_t actionId = -1;
    uint8_t actionSubState = 0;
    float actionTime = 0.0f;
    float actionAnimTimer = 0.0f;
    float actionLength = 0.0f; // the animation's length
    uint8_t forceSlot = 0;      // 1 to 4, 0 none
    SpellCharacter* partner = nullptr;
    float holdPoint[3] = {};
    float moveVelocity[3] = {};
    uint32_t spellFlags = 0;
    // The mind-control link.
    bool canBeMindControlled = false; // linkFlags 0x40000
    bool mindControlled = false;      // linkFlags 0x10000
    SpellCharacter* linkPartner = nullptr;
    uint8_t linkMode = 0;             // 1 timed
    float linkTimer = 0.0f;
    // Lifting and falling.
    float spellActionTimer = 0.0f; // counts the spell down; its end ends the spell
    uint8_t fallStep = 0;          // 1 falling, 2 landed
    uint8_t moveMode = 0;          // 3 after a landing
    float verticalSpeed = 0.0f;
    bool playsFall = false;        // the "fall" animation is playing
    bool keepsFacing = false;      // a cast that ends leaves the action and use record alone
    // The link's control swap and draw state.
    SpellControlBlock* controlBlock = nullptr;
    uint8_t controlSlotCopy = 0xFF; // the other's slot before the swap
    uint32_t flagWord = 0;          // 0x400 driven by the other player
    uint32_t drawFlags = 0;         // 0x1 and 0x4 (hidden) kept by the link, 0x10000 taken from the other
    uint8_t linkSaved = 0;          // the draw bits 0x1 and 0x4 before the link
    bool savedHidden = false;       // linkFlags 0x20000
    uint8_t linkState = 0;          // 3 linked, 1 ended
    // The level instance shown as the controller's link beam (null: none).
    struct SceneObject* beamModel = nullptr;
};
constexpr uint32_t kSpellDrawHidden = 0x4;
constexpr uint32_t kSpellLinkDrawBits = 0x10005;

// Lift classes and the caster's spell flags.
constexpr uint32_t kSpellLiftAttacked = 0x80; // lifted with "attacked10"
constexpr uint32_t kSpellLiftFall = 0x100;    // lifted with "fall"
constexpr uint32_t kSpellLiftDeactivated = 0x200;
constexpr uint32_t kSpellLiftFightless = 0x400;
constexpr uint8_t kLiftedBySpecial = 5;
constexpr uint8_t kLiftedFalling = 6;

// The character side the spells call: animations by name, actions by name on
// the character's action block (null: none; the animation only when the
// character has it).
bool SpellCharacter_HasAnim(SpellCharacter* c, const char* name);
bool SpellCharacter_InAction(SpellCharacter* c, const char* name);
void SpellCharacter_SetAction(SpellCharacter* c, const char* action, const char* anim);
// The link: the take-over of a character no player drives and its release.
void SpellCharacter_TakeOverBegin(SpellCharacter* controller, SpellCharacter* controlled);
void SpellCharacter_ReleaseTakeOver(SpellCharacter* controller);
// The beam: the controller's beam model shown (scale, place, colour), a ray
// toward the midpoint (true with the hit point), and the link's sparks when
// the level has "MindControlSpark".
void SpellCharacter_ShowBeam(SpellCharacter* controller, float scale, const float* at, const float* colour);
bool SpellCharacter_CastRay(const float* from, const float* to, float* hit);
bool MindControl_SparkEffect();
void MindControl_EmitSparks(const float* at, int32_t count);
// The use record and gizmo-use word of a cast that ends, cleared.
void SpellCharacter_ClearUse(SpellCharacter* c);
// The beam's two ends (false: the character has no such point), and the effect at a
// character's head.
bool SpellCharacter_HandPoint(SpellCharacter* c, float* out);
bool SpellCharacter_HeadPoint(SpellCharacter* c, float* out);
void SpellCharacter_HeadEffect(SpellCharacter* c, const char* effect, int32_t count);

constexpr float kLiftRadius = 1.25f;
constexpr float kMindControlRadius = 3.0f;
constexpr float kMindControlBreak = 5.0f;

// Lifting.
bool Character_CanBeLifted(SpellCharacter* c, SpellCharacter* caster);
// Which way a character is lifted; null when it cannot be (see the rules in the source).
SpellCharacter* Character_PickLiftMode(SpellCharacter* c, bool a, bool b, int32_t* deactivated, int32_t* keepA,
                                       int32_t* keepB);
// The nearest liftable character within (not at) 1.25 of the caster on its facing side.
SpellCharacter* Character_FindLiftTarget(SpellCharacter* caster, SpellCharacter* const* characters, int32_t count);

// The caster lifts the target (offered as its kind-5 use object): "MagicPush"
// for the caster, "MagicPushed" for the target, in the target's lift class.
void Character_StartMagicPush(SpellCharacter* caster, SpellCharacter* target);
// The movement of "MagicPushed": pulled to the caster's hold point, left
// alone, or drifting along its facing. 0 without a partner, 3 when the action
// owns the movement, else 1.
int32_t Character_MagicPushedMove(SpellCharacter* c);
// A lifted character let go: into the falling sub-state, landing, or the end.
void Character_ReleaseToFall(SpellCharacter* c);
// The caster's input while it holds a lifted character: the cast button and
// the stick (right and forward, -1 to 1).
struct SpellPushInput {
    bool held = false;
    float stickX = 0.0f;
    float stickY = 0.0f;
};
// The hold's course on the action time: it settles for 0.2 s, then rises at
// 0.8 a second until 3.0 s and sinks at 0.4 a second until 6.0 s, when the
// spell ends; after the settling the stick carries the hold point at 5.0 a
// second (turned by the caster's facing, kept within 2.5 of the caster),
// game sound 234 when it first can. Letting go drops the lifted character;
// letting go with the stick pushed past 0.85 throws it that way at 5.0
// (game sound 235).
constexpr float kPushSettle = 0.2f;
constexpr float kPushRiseEnd = 3.0f;
constexpr float kPushLimit = 6.0f;
constexpr float kPushSteerSpeed = 5.0f;
constexpr float kPushRiseSpeed = 0.8f;
constexpr float kPushSinkSpeed = 0.4f;
constexpr float kPushReach = 2.0f * kLiftRadius;
constexpr float kPushThrowStick = 0.85f;
constexpr float kPushThrowSpeed = 5.0f;
constexpr int32_t kPushSteerSound = 234;
constexpr int32_t kPushThrowSound = 235;
// The pair mode's start: caster and target enter their actions together, the
// target "attacked10" when its class keeps that animation, else
// "levitated_idle" (sub-state 5 when it cannot be lifted); the caster's
// spell flags take the class answers (0x80 "attacked10", 0x100 "fall",
// 0x200 deactivated, 0x400 lifted without a fight).
void Character_StartLiftPair(SpellCharacter* caster, SpellCharacter* target);
// One frame of the caster's "MagicPush"; false once the spell has ended.
bool Character_UpdateMagicPush(SpellCharacter* caster, const SpellPushInput& input, float frameTime);
// Ends the character's spell, whichever it is.
void Character_EndSpellAction(SpellCharacter* c);
// Whether a lifted character knocks the other when they meet.
bool Character_LiftedBump(SpellCharacter* a, SpellCharacter* b);

// Force points: four slots filled round-robin.
constexpr int32_t kForcePoints = 4;
struct ForcePoint {
    uint16_t active = 0;
    SpellCharacter* source = nullptr;
    const float* position = nullptr;
    uint32_t kind = 0;
    uintptr_t caller = 0;
    float reach = 0.0f;
    float reach2 = 0.0f;
    uint32_t caught = 0;
    uint32_t flags = 0; // bit 1 catches nobody, bit 2 pushes forward
};
extern ForcePoint gForcePoints[kForcePoints];
// The slot (1 to 4) the point took.
int32_t ForcePoints_Add(SpellCharacter* source, const float* position, uint32_t kind, uintptr_t caller, float radius,
                        uint32_t flags);
void ForcePoints_Clear();
// Catches a character in a point's reach into "ForcedBack"; counts an action down.
void Character_UpdateForcePoints(SpellCharacter* c, float frameTime);
// The movement of "ForcedBack": drawn to a point, pushed along its source's
// facing, or knocked along the character's own; always 1.
int32_t Character_ForcedBackMove(SpellCharacter* c);

// Mind control.
SpellCharacter* MindControl_FindCandidate(SpellCharacter* c, SpellCharacter* const* characters, int32_t count);
void MindControl_Begin(SpellCharacter* controller, SpellCharacter* controlled, int32_t mode, float time);
// One frame of a link, from either side; false once it has ended.
bool MindControl_Update(SpellCharacter* c, float frameTime);
void MindControl_End(SpellCharacter* c);
// The beam between the controller's hand and the controlled head: the model
// sized to half the distance plus 0.5 at the midpoint, a flickering bolt
// (rarer as the distance nears 5.0 from 2.5), sparks where rays from either
// end toward the middle hit. colour null: the link's own.
void MindControl_DrawBeam(SpellCharacter* controller, const float* from, const float* to, float distance,
                          const float* colour);
// The other name of the link's start.
inline void MindControl_Start(SpellCharacter* controller, SpellCharacter* controlled, int32_t mode, float time)
{
    MindControl_Begin(controller, controlled, mode, time);
}
