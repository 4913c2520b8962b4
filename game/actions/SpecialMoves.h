#pragma once

// Special moves: paired animations between an attacker and a victim, read
// from "chars\specialmoves.txt", chosen and started for a pair, and run every
// frame (the victim's step first, then the attacker's).

#include "game/actions/ActionStates.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct RyParser;

constexpr int32_t kSpecialMoveCharIds = 704;
constexpr int32_t kSpecialMoveAllIds = 672; // "all" selects ids 0 to 671
// Move indexes are signed bytes in the character records.
constexpr int32_t kSpecialMoveMax = 127;
constexpr int32_t kSpecialMoveCandidates = 64;

// A bit set of character ids.
struct SpecialMoveIds {
    uint32_t words[kSpecialMoveCharIds / 32] = {};
    bool Has(int32_t id) const
    {
        return id >= 0 && id < kSpecialMoveCharIds && (words[id >> 5] >> (id & 31)) & 1u;
    }
    void Set(int32_t id, bool on)
    {
        if (id < 0 || id >= kSpecialMoveCharIds)
            return;
        if (on)
            words[id >> 5] |= 1u << (id & 31);
        else
            words[id >> 5] &= ~(1u << (id & 31));
    }
    bool Any() const
    {
        for (uint32_t w : words)
            if (w)
                return true;
        return false;
    }
};

// Flags and not flags.
constexpr uint32_t kSmCanAlwaysDo = 0x1;
constexpr uint32_t kSmKillAtEnd = 0x2;
constexpr uint32_t kSmKillAtRelease = 0x4;
constexpr uint32_t kSmFlashAtAttackEnd = 0x8;
constexpr uint32_t kSmThrowKillPartsUp = 0x10;
constexpr uint32_t kSmVictimIgnoresAttacks = 0x20;
constexpr uint32_t kSmLastOpponentOnly = 0x40;
constexpr uint32_t kSmStunAtEnd = 0x80;
constexpr uint32_t kSmWagglePenalty = 0x100;
constexpr uint32_t kSmButtonSpecial = 0x200;
constexpr uint32_t kSmButtonAuto = 0x400;
constexpr uint32_t kSmButtonMask = 0x600;
constexpr uint32_t kSmAiOnly = 0x800;
constexpr uint32_t kSmCanUseOnBoss = 0x1000;
constexpr uint32_t kSmDeactivatedOnly = 0x2000;
constexpr uint32_t kSmPermanentHold = 0x4000;
constexpr uint32_t kSmDeactivateAtEnd = 0x8000;
constexpr uint32_t kSmDeactivateAtRelease = 0x10000;
constexpr uint32_t kSmOnlyNearObstacle = 0x20000;
constexpr uint32_t kSmVictimTiedUp = 0x40000;
constexpr uint32_t kSmWhipOnly = 0x80000;
constexpr uint32_t kSmTargettingOnly = 0x100000;
constexpr uint32_t kSmOverrideBlocks = 0x200000;
constexpr uint32_t kSmMash = 0x400000;
constexpr uint32_t kSmDisarmAtEnd = 0x800000;
constexpr uint32_t kSmTargeting = 0x1000000;
constexpr uint32_t kSmThrowAtEnd = 0x2000000;
constexpr uint32_t kSmWaggleFree = 0x4000000;
constexpr uint32_t kSmExcludePlayers = 0x8000000;
constexpr uint32_t kSmExcludeParty = 0x10000000;
constexpr uint32_t kSmOverrideDraw = 0x20000000;
constexpr uint32_t kSmCanTargetAttacker = 0x40000000;
constexpr uint32_t kSmTugOfWar = 0x80000000u;
// Options.
constexpr uint32_t kSmOptForcePhase = 0x1;
constexpr uint32_t kSmOptBlockTagging = 0x2;
constexpr uint32_t kSmOptGameConditions = 0x4;
constexpr uint32_t kSmOptPushPlayers = 0x8;
constexpr uint32_t kSmOptVibratePads = 0x10;
constexpr uint32_t kSmOptAddOnHeading = 0x20;

struct SpecialMove {
    int16_t attackerAction = -1;
    int16_t victimAction = -1;
    int16_t attackerMoveAction = -1;
    int16_t victimMoveAction = -1;
    int16_t victimThrowAction = -1;
    SpecialMoveIds attackers;
    SpecialMoveIds victims;
    uint64_t attackerItems = 0;
    uint64_t victimItems = 0;
    float attackerSpeed[2] = {}; // x, z
    float victimSpeed[2] = {};   // x, z; z is also a throw's speed
    float distanceApart = 0.0f;
    float victimOffsetY = 0.0f;
    uint32_t flags = 0;
    uint32_t notFlags = 0;
    int8_t victimCollisionLocator = -1;
    uint8_t disarmFrame = 255;
    uint8_t percentChance = 100;
    uint8_t extraLayers = 0;
    uint8_t attackerTrans[4] = {0, 255, 0, 255}; // start x, end x, start z, end z
    uint8_t victimTrans[4] = {0, 255, 0, 255};
    uint8_t victimHeadings[2] = {0, 255};        // degrees: start, end
    uint8_t attackerRotFrames[2] = {0, 255};
    uint8_t snapVictimToEndRot = 0;
    int32_t attackerTurn = 0;    // 16-bit angle units
    uint16_t sound = 65535;
    uint16_t soundDelay = 0;     // hundredths of a second
    float minDuration = 0.0f;
    float maxDuration = 8.0f;
    float hurtFlashPeriod = 0.0f;
    int8_t phase = -1;
    uint8_t fps = 0;
    uint8_t killFrame = 255;
    uint8_t hurtFrame = 255;
    uint8_t doomedSoundFrame = 255;
    uint8_t throwFrame = 255;
    uint8_t minYawDiff = 0;
    uint8_t maxYawDiff = 180;
    uint32_t options = kSmOptAddOnHeading;
    float momentum[3] = {0.0f, 1.0f, 0.0f};
};

// The obstacle an "only_near_obstacle" move pulls its attacker to: the
// attacker's action object.
struct SpecialMoveObstacle {
    float point[3] = {};
    CharacterInstance* owner = nullptr;
};

// The table in use: null records when no move was read.
struct SpecialMoveTable {
    SpecialMove* records = nullptr;
    int32_t count = 0;
};
extern SpecialMoveTable gSpecialMoves;

// The caller's named moves: a "name" found here sets *id to the kept index.
struct SpecialMoveName {
    const char* name; // null ends the table
    int32_t* id;
};

// Character-definition flags the selections read.
constexpr uint32_t kSmDefGirl = 0x1;
constexpr uint32_t kSmDefSmall = 0x2;
constexpr uint32_t kSmDefSuper = 0x4;

// Reads the blocks of an open parser into records from the cursor (rounded up
// to 8); a record that does not fit before end ends the load. Returns the
// number kept; the table points at them (null when none) and the cursor moves
// past them.
int32_t SpecialMoves_Read(RyParser* parser, SpecialMoveTable* table, uint8_t** cursor, uint8_t* end,
                          const SpecialMoveName* names);
// Opens the named file through the engine's parser; a missing file leaves the table empty.
int32_t SpecialMoves_Load(const char* fileName, uint8_t** cursor, uint8_t* end, const SpecialMoveName* names);

// Action ids the moves use; bound by name at start-up, -1 unknown.
struct SpecialMoveActionIds {
    int16_t attacker = 105;
    int16_t victim = 47;
    int16_t targeting = 147;
    int16_t dieTargeted = 148;
    int16_t deactivated = 22;
    int16_t frozen = -1;
    int16_t rideObject = -1;
    int16_t alterEgo = -1;
    int16_t phobia = -1;
    int16_t phobia2 = -1;
    int16_t netWait = -1;
    int16_t beenTakenOver = -1;
    int16_t eaten = -1;
    int16_t getIn = -1;
    int16_t puppet = -1;
    int16_t floatAction = -1;
    int16_t aiScriptAnimation = -1;
    int16_t buck = -1;
    int16_t doomed = -1;
};
extern SpecialMoveActionIds gSpecialMoveActions;
// Fills the ids from the action-type table by name.
void SpecialMoveActions_Bind();

// The neighbours the moves ask, called directly.
// The move animation's frame on the character's animation controller (blended to
// or from included); false when the controller is not playing it.
int32_t SpecialMove_AnimFrame(const CharacterInstance* c, float* frame);
// The character's slot in the pool (0..63), -1 outside it.
int32_t SpecialMove_PoolSlot(const CharacterInstance* c);
// The character the melee search finds in front of c, null for none.
CharacterInstance* SpecialMove_MeleeTarget(CharacterInstance* c, int32_t actionPressed);
// 1 when something not of the target stands between the two characters' middles.
int32_t SpecialMove_LineBlocked(CharacterInstance* c, CharacterInstance* target);
float SpecialMove_AnimZSpeed(const CharacterInstance* c, int32_t action);
float SpecialMove_AnimKeyFrame(const CharacterInstance* c, int32_t action, int32_t key);
int32_t SpecialMove_AnimGameData(const CharacterInstance* c, int32_t action, int8_t* locator);
int32_t SpecialMove_BlendingElsewhere(const CharacterInstance* c, int32_t a, int32_t b);
float SpecialMove_DefaultMoveSpeed(const CharacterInstance* c);
uint32_t SpecialMove_ItemAbilityMask(const CharacterInstance* c);
int32_t SpecialMove_Deactivate(CharacterInstance* c, float time, CharacterInstance* by);
void SpecialMove_DetachFromGizmos(CharacterInstance* c);
void SpecialMove_DropItem(CharacterInstance* victim, const float velocity[3]);
void SpecialMove_CameraJolt(CharacterInstance* c);
void SpecialMove_CameraBlend(CharacterInstance* c);
void SpecialMove_PlayAnim(CharacterInstance* c, int32_t action, int32_t now);
int32_t SpecialMove_IsBoss(const CharacterInstance* c);
int32_t SpecialMove_HeldItem(const CharacterInstance* c);
int32_t SpecialMove_InSideView(const CharacterInstance* c);
int32_t SpecialMove_KeepsFacing(const CharacterInstance* c);
void SpecialMove_PushAway(CharacterInstance* c);
int32_t SpecialMove_Untargetable(const CharacterInstance* c);
int32_t SpecialMove_RoomBlocked(CharacterInstance* attacker, CharacterInstance* victim);

// Queries.
const SpecialMove* SpecialMove_Get(int32_t index);
const SpecialMove* SpecialMove_Of(const CharacterInstance* c); // null outside a move
CharacterInstance* SpecialMove_Partner(const CharacterInstance* c);
int32_t SpecialMove_IsAttackerInPhase(const CharacterInstance* c);
int32_t SpecialMove_HasPhase(const CharacterInstance* c);
int32_t SpecialMove_GetPhase(const CharacterInstance* c);
uint32_t SpecialMove_AddExtraLayers(const CharacterInstance* c, uint32_t mask);
int32_t SpecialMove_GetVictimLocator(int32_t index);
int32_t SpecialMove_UsesMoveAction(const CharacterInstance* c);
uint32_t SpecialMove_HasFlag(int32_t index, uint32_t mask);
int32_t SpecialMove_IsActive(const CharacterInstance* c);
// A victim whose move ignores attacks is no target either.
inline int32_t SpecialMove_IsUntargetable(const CharacterInstance* c) { return SpecialMove_IsActive(c); }
int32_t SpecialMove_GetPair(CharacterInstance* c, CharacterInstance** attacker, CharacterInstance** victim);
int32_t SpecialMove_CanUseMoveAction(const CharacterInstance* c);
float SpecialMove_GetAnimSpeed(const CharacterInstance* c);
int32_t SpecialMove_Waggle(CharacterInstance* c);
// The animation it plays in the move (a victim also records it); -1 outside a move.
int32_t SpecialMove_SetAnim(CharacterInstance* c);
// The current frame of its move animation; false when none is playing.
int32_t SpecialMove_GetAnimFrame(const CharacterInstance* c, float* frame);
// out[1]: the partner's height above its own while the partner holds it, else 0.
void SpecialMove_GetVictimOffset(const CharacterInstance* c, float out[3]);

// Choosing and starting.
int32_t SpecialMove_CheckConditions(int32_t index, uint32_t flags, CharacterInstance* attacker, CharacterInstance* victim);
int32_t SpecialMove_Find(CharacterInstance* attacker, CharacterInstance* victim, uint32_t buttons, int32_t phase,
                         int32_t force);
int32_t SpecialMove_TryStart(CharacterInstance* attacker, CharacterInstance* victim, int32_t attack, int32_t action);
int32_t SpecialMove_Begin(CharacterInstance* attacker, CharacterInstance* victim, int32_t index, int32_t blend);
void SpecialMove_End(CharacterInstance* c);
void SpecialMove_EndPair(CharacterInstance* c);
int32_t SpecialMove_TryPairAction(CharacterInstance* attacker, uint32_t releaseMask);
// Other names of the same services: starting a found move for a pair (face: turn them to each
// other), and releasing both partners of a character's move.
inline int32_t SpecialMove_Start(CharacterInstance* attacker, CharacterInstance* victim, int32_t move, int32_t face)
{
    return SpecialMove_Begin(attacker, victim, move, face);
}
inline void SpecialMove_ReleaseBoth(CharacterInstance* c) { SpecialMove_EndPair(c); }
void SpecialMove_KillVictim(CharacterInstance* attacker, CharacterInstance* victim);
// Set for the frame when a kill throws the parts up (the game's housekeeping clears it).
extern uint32_t gSpecialMoveKillPartsUp;

// The combat hit value a stun at the end of a move deals (5.0 at start) and the
// "fall" animation a thrown victim plays without a throw action.
extern float gSpecialMoveHitValue;
extern int32_t gSpecialMoveFallAnim;

// The per-frame steps: victim first, then attacker.
void SpecialMove_UpdateVictim(CharacterInstance* c);
// Both steps of one character's frame, the victim's first.
void SpecialMove_Step(CharacterInstance* c, uint32_t pressed);
void SpecialMove_UpdateAttacker(CharacterInstance* c, uint32_t pressed);
void SpecialMove_UpdateTargeting(CharacterInstance* c);
int32_t SpecialMove_TargetSearch(CharacterInstance* c, int32_t cursorMode);
void SpecialMove_ThrowVictim(CharacterInstance* victim);
uint32_t SpecialMove_AttackerHandler(CharacterInstance* c, uint16_t controlYaw, GamePadState* pad, float stick,
                                     float rates[3]);
uint32_t SpecialMove_VictimHandler(CharacterInstance* c, uint16_t controlYaw, GamePadState* pad, float stick,
                                   float rates[3]);
