#pragma once

// Short character rules the character modules ask the game about: the
// animation of a ridden character, the rescue from a fatal fall, the hit
// flash, and the permission hook that always allows.

#include <cstdint>

struct CharacterInstance;

// The ride types by role (-1 absent), the rescue's animation and the emote action.
struct ActionRuleServices {
    int16_t whiteKnight = -1;
    int16_t blackKnight = -1;
    int16_t broom = -1;
    int16_t mushroom = -1;
    int16_t snowball = -1;
    // The rescue from a fatal fall: after the body's reset, the move to the point, then this animation.
    int32_t recoveryAnimation = -1;
    // The emote: the fixed emote action (-1 unset).
    int16_t emoteAction = -1;
};
extern ActionRuleServices gActionRules;

// Whether the ghost may scare the other: a visible non-player in play, not a fellow ghost.
int32_t Character_MayBeScared(const CharacterInstance* ghost, const CharacterInstance* other);
// Whether the character may emote now: an active player that may act and uses no gizmo.
int32_t Character_MayEmote(const CharacterInstance* character);

void Ride_ChooseAnimation(int32_t* outAnimation, void* unused, CharacterInstance* character);
int32_t Character_DoomedRecovery(CharacterInstance* character);
void Character_StepFlashTimer(CharacterInstance* character);
// The ghost girl's scare: once per action, on the first frame below 2.0 s.
void Character_GhostScare(CharacterInstance* character);
void Character_StartEmote(CharacterInstance* character, int32_t pressed);
int32_t Hook_AlwaysTrue();

constexpr int16_t kGhostScareAction = 10;
constexpr int32_t kGhostScareAnimation = 255;
constexpr int32_t kGhostScareSound = 299;
constexpr float kGhostScareRangeSq = 2.0f;
