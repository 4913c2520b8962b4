#pragma once

// The small routines hand-to-hand fighting shares: which animations to attack
// and react with, whether a blow can reach, the grab and the attack hit.

#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// Action state bits of the fighting actions.
constexpr uint32_t kActionStateHitDone = 0x40;
constexpr uint32_t kActionStateBackwards = 0x80;
// Action-type flags: an attack; a state that cannot be put out of action.
constexpr uint32_t kActionIsAttack = 0x10000;
constexpr uint32_t kActionNoDeactivate = 0x8000;
// The Jump action's attack stage of an air attack.
constexpr uint8_t kJumpAirAttack = 3;
// Game sounds of a grab landing and a plain clash.
constexpr int32_t kSoundGrab = 113;
constexpr int32_t kSoundClash = 85;

int32_t Character_IsAttacking(const CharacterInstance* character);
// 1 when the victim lies in front (behind for a backwards attack) and closer
// than the two reaches plus extra; exactly at the reach misses.
int32_t Character_CanReachTarget(const CharacterInstance* attacker, const CharacterInstance* victim, float extraReach);
// A hit-reaction animation the definition has, never the last one twice when
// there is a choice; -1 for none.
int32_t Character_PickHitAnim(CharacterInstance* character);
// The block and the guard pick from the same six animations.
inline int32_t Character_PickBlockAnim(CharacterInstance* character) { return Character_PickHitAnim(character); }
// Fills out with attack animations to choose from; the number written.
int32_t Character_ChooseAttackAnims(const CharacterInstance* character, int32_t current, const uint32_t* rowFlags,
                                    int32_t rowCount, int16_t* out, int32_t capacity, uint32_t mask);
void Character_StartAttackHit(CharacterInstance* character, uint8_t strength);
void Character_PlayClashSounds(const CharacterInstance* a, const CharacterInstance* b);
void Character_UpdateGrab(CharacterInstance* character);
int32_t Character_CanBeDeactivated(const CharacterInstance* character);
// Walks a fighter forwards or backwards along its facing to striking distance;
// 1 when it set the desired velocity.
int32_t Character_ApproachAttackTarget(CharacterInstance* character);
// Where the character holds things: its hand locator, else its centre.
const float* Character_GetLocatorSlotPoint(const CharacterInstance* character);
// The victim of a floor zap is drawn to the zapper's zap point and faces it; 1.
uint32_t ZappedByFloor_Move(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stickAmount,
                            float blendRates[3]);
// The guard after a held attack: this game has no hold rule, so nothing starts.
void Character_StartHold(CharacterInstance* character);
// The parry of the first threat: the incoming bolt, the incoming part, the
// attacking characters, then the last blocked attacker. 1 when a block is set
// up; 0 when there is no Block action or hit reaction, or a final combo hit
// is refused (the character stays in Block with no time and a cooldown).
int32_t Character_StartBlock(CharacterInstance* character);
constexpr float kBlockRefusedCooldown = 0.5f;
constexpr float kBlockAttackerTime = 0.1f;
constexpr uint32_t kMoveBlockingAttack = 0x80000000u;

// What an attack-target search found: the character, the breakable object.
struct AttackTargetResult {
    CharacterInstance* character = nullptr;
    void* breakable = nullptr;
};
// Attack-target option bits.
constexpr uint32_t kAttackTargetSecondPass = 0x1;
constexpr uint32_t kAttackTargetBits1 = 0x4;
constexpr uint32_t kAttackTargetBits8 = 0x8;
constexpr uint32_t kAttackTargetBreakables = 0x10;
// The character the search finds, else (option 16, for a player's character
// or with skip) the breakable object ahead; options with 1 alone in the low
// two bits make a second character pass when neither was found. The result
// is the character or the object, null for none; out (may be null) gets both.
void* Character_FindAttackTarget(CharacterInstance* character, float radius, float spread, int32_t mode,
                                 int32_t skipCharacters, AttackTargetResult* out, uint32_t options);
// Stores a search's finds as the action's target object and target record.
void Character_SetAttackTarget(CharacterInstance* character, const AttackTargetResult& found);

// While the character is in ElectricZap with its zap drawn (action state bit
// 0x1): the zap object at the character's hands, and its reflection in a
// mirror floor (surface 2) below.
void Character_DrawZapObject(CharacterInstance* character);
constexpr uint32_t kActionStateZapDrawn = 0x1;
constexpr int32_t kMirrorSurface = 2;

// Hold counts its time down, then ends once the action button is let go.
void Character_UpdateHold(CharacterInstance* character);
// Eat kills its target once the key frame is reached; ends when its time is up.
void Character_UpdateEat(CharacterInstance* character);

// The action button in the held-button word: Hold ends once it is let go.
constexpr uint32_t kHoldActionButton = 0x80;
// The zap object's row of the world's things table.
constexpr int32_t kZapThing = 286;

