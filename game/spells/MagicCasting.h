#pragma once

// Casting at magic targets: the per-frame search for the best target in
// front of a character (with one amortised line-of-sight ray per frame), the
// action "Magic" that holds a target on its course, and "MagicThrow", which
// flings a throwable target's objects at another character.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoMagic;
class GizmoMagicManager;
class KuboSpecial;

constexpr int32_t kMagicCandidates = 384;
constexpr float kMagicActionTime = 0.5f;
constexpr float kMagicThrowTime = 2.0f;
constexpr float kMagicThrowLaunch = 1.0f;
constexpr float kMagicThrowSpeed = 5.0f;
constexpr float kMagicThrowGravity = -2.5f;
constexpr uint32_t kMagicThrowable = 0x80;

// A character's line-of-sight memory: a valid bit and a check stamp (frame
// number) per candidate index.
struct MagicBlock {
    uint32_t valid[kMagicCandidates / 32] = {};
    uint32_t stamps[kMagicCandidates] = {};
};
void Character_ClearMagicBlock(MagicBlock* block);

// What casting reads and writes of a character; the character code fills it
// and takes back what changed.
struct MagicCaster {
    CharacterInstance* character = nullptr; // asked of the game's magic answers
    float position[3] = {};
    float centre[3] = {};
    uint16_t yaw = 0;
    uint16_t facing = 0;
    bool player = false;
    int8_t playerIndex = -1;
    intptr_t ownerTag = -1; // the character's own collision object, -1 none
    int32_t actionId = -1;
    int32_t actionAnim = -1;
    float actionTime = 0.0f;
    uint32_t actionFlags = 0;
    MagicCaster* victim = nullptr; // the throw's victim
    void* projectile = nullptr;    // the thrown part
    GizmoMagic* magicTarget = nullptr;
    int32_t magicTargetObject = -1; // object index of a per-object target, -1 none
    MagicBlock* magicBlock = nullptr;
    float magicBoostTimer = 0.0f;
    bool active = true;
    bool visible = true;
    // The pad: this frame's pressed and held words, the stick's amount and
    // its forward axis (-1 to 1).
    uint32_t padPressed = 0;
    uint32_t padHeld = 0;
    float stickAmount = 0.0f;
    float stickForward = 0.0f;
};

// The character services casting needs; their owners install them. A missing
// hook answers as an absent neighbour.
struct MagicCastHooks {
    int32_t magicAction = -1; // the action table's "Magic", -1 without one
    int32_t throwAction = -1; // "MagicThrow"
    // The character's definition has the throw ability (and not its block
    // flag): a press at a throwable target throws it instead of casting.
    bool (*throwAbility)(MagicCaster* c) = nullptr;
    // The game's pad-flag setting (marks a rumbling cast in the action flags).
    bool padFlag = false;
    // The game's magic buttons (read in the hold-back mode) and the buttons that cancel a cast.
    uint32_t magicButtons = 0;
    uint32_t cancelButtons = 0;
};
extern MagicCastHooks gMagicCast;
// An animation of the caster's character by name (-1 when it has none), and
// that animation played at once (nothing when it has none).
int32_t MagicCaster_FindAnim(MagicCaster* caster, const char* name);
// A ray from a point to a point through the level: true when it hits, with the
// hit engine object (-1 a fixed one).
bool MagicCaster_CastRay(const float* from, const float* to, intptr_t* hitObject);
void MagicCaster_PlayAnimOnce(MagicCaster* caster, const char* name);
// Standing in a zone flagged as water.
bool MagicCaster_InWater(MagicCaster* caster);
// The impact's camera jolt and camera shake of the default game camera.
void MagicCast_CameraJolt(float strength);
void MagicCast_CameraShake(float amount);

// The best target in front of the character into magicTarget (and magicTargetObject).
void Character_FindMagicTarget(WorldInfo* level, MagicCaster* c);
// The same search over a manager's visible list.
void Character_FindMagicTargetIn(GizmoMagicManager* manager, MagicCaster* c);
// Enters "Magic" on the target unless it is refused (then "magic_fail"); true when it did.
bool Character_StartMagicAction(MagicCaster* c, GizmoMagic* target, int32_t speedUp, int32_t rumble);
// One frame of the action "Magic" (held: the cast button is down; pressed: this frame).
void Character_UpdateMagicAction(WorldInfo* level, MagicCaster* c, bool pressed, bool held);
// "MagicThrow": started on pressed at a throwable target, counted down, launched at 1.0 s.
void Character_UpdateMagicThrow(WorldInfo* level, MagicCaster* c, bool pressed, float frameTime);
// Launches the target's first object at the victim; hides the target (0x2000).
void GizmoMagic_Throw(MagicCaster* c, GizmoMagic* target, float speed, float gravity);
// The other name of the same launch.
inline void MagicGizmo_Throw(MagicCaster* c, GizmoMagic* target, float speed, float gravity)
{
    GizmoMagic_Throw(c, target, speed, gravity);
}
// Throws a magic-movable scene object (a level special) from the thrower at a point, at a speed,
// the throw offset added to its start.
void MagicGizmo_Throw(CharacterInstance* thrower, const float* at, KuboSpecial* object, float speed,
                      const float* offset);
struct EffectPart;
struct RyHSpecial;
// A thrown object's flight: a moving part in the model from one point toward
// another on a ballistic arc of the speed and gravity, sized 0.15, owned by
// the thrower, with the throw's impact callback; null when no part was made.
constexpr float kMagicThrowPartSize = 0.15f;
// A scene object thrown by magic falls as any effect part does.
constexpr float kMagicThrowPartGravity = -9.81f;
EffectPart* MagicThrow_LaunchPart(CharacterInstance* thrower, const RyHSpecial* model, const float* from,
                                  const float* to, float speed, float gravity);
// The hit callback of parts thrown by magic (their impact); the parts thrown
// by magic are told apart by it.
void MagicThrow_OnHit(EffectPart* part);
