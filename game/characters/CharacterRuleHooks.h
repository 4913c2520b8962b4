#pragma once

// The character hooks the character, take-over and pull-chain modules ask the
// game about: the special surfaces (sinking ground and the take-off pad), who
// may be taken over or pull a chain, who counts as a player, the proximity
// prompts, and the recovery, release and glow timers.

#include <cstdint>

struct CharacterInstance;
struct WorldTextEntry;
struct WorldTextRequest;

// The special surfaces: rows of the surface-type table.
constexpr int32_t kSurfaceSinkFlagged = 12;
constexpr int32_t kSurfaceSink = 13;
constexpr int32_t kSurfaceTakeOff = 14;

// The fixed actions, animations and game-wide words the rules read.
struct CharacterRuleServices {
    // Fixed actions and bound animations by role (-1 unset).
    int16_t sinkAction = -1;
    int16_t surfaceAction = -1;
    int16_t hoverAction = -1;
    int32_t surfaceAnimation = -1;
    int32_t hoverAnimation = -1;
    int32_t liftOffAnimation = 551; // the take-off still running on the ground
    int16_t werewolfTeacher = -1;   // type id, -1 absent
    int16_t cloakBook = -1;         // the enchanted book's type id, -1 absent
    // The game's prompt string.
    const char* promptText = nullptr;
    int32_t plantCarryAction = 47;
    int32_t potIdleAnimation = 664;
    uint8_t glowSwitch = 0; // the game-wide glow
};
extern CharacterRuleServices gCharacterRules;

void Surface_OnEnterSpecial(CharacterInstance* character, int32_t surface);
void Surface_OnLeaveSpecial(CharacterInstance* character);
int32_t Character_IsFreeForPickup(CharacterInstance* character);
int32_t TakeOver_CharacterAllowed(CharacterInstance* character);
int32_t PullChain_CharacterAllowed(void* unused, CharacterInstance* character);
int32_t Character_CountsAsPlayer(CharacterInstance* first, CharacterInstance* second);
void Character_CloakProximityPrompt(CharacterInstance* character);
void Plant_StepPrompt(CharacterInstance* character);
void Character_StepRecoveryTimer(CharacterInstance* character);
void Character_StepReleaseTimer(CharacterInstance* character);
void Character_StepGlowEffect(CharacterInstance* character, const float* matrix, const float* position);

constexpr float kCloakPromptRangeSq = 0.6f;
constexpr float kPlantPromptRangeSq = 0.15f;
constexpr int16_t kRecoveryAction = 20;
constexpr int32_t kRecoveryAnimation = 492;
