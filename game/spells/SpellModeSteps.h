#pragma once

// The per-frame spell-mode step of a player (the potion form's light, the cloak,
// ending the spell effect on a tap), leaving a potion transformation, and the
// cloak's secondary animation layer.

#include <cstdint>

struct CharacterInstance;

// The roles the steps name: the caretaker and the groundskeeper (type ids, -1 absent).
struct SpellModeServices {
    int16_t caretaker = -1;
    int16_t groundskeeper = -1;
};
extern SpellModeServices gSpellModes;

constexpr uint32_t kSpellCastTapped = 1u << 11;
constexpr uint32_t kSpellCastHeld = 1u << 13;
constexpr float kSpellShortTap = 0.25f;
constexpr float kLiftRange = 50.0f;
constexpr int16_t kSpellNoLiftAction = 84;
constexpr int16_t kSpellHoldAction = 153;
constexpr int16_t kSpellFormIdleAction = 66;
constexpr int32_t kSpellFormKind = 16;             // the potion forms' transformation kind
constexpr uint32_t kSpellWandLightState = 0x40;    // the wand light's own state bit
constexpr uint32_t kSpellBestItemAbility = 0x100000; // the class of item a player holds by default

// The kind of the character's transformation (16 the potion forms, 0 none).
int32_t Character_GetTransformKind(const CharacterInstance* character);

// Per frame for a player: the form swap, the cloak, the lift, then maybe the spell effect's
// restart. The two unused arguments keep the hook's shape.
void Spell_StepSpellMode(CharacterInstance* character, int32_t pressed, int32_t unused1, int32_t unused2,
                         int32_t takeOver);
// Ends a kind-16 transformation: mode 1 at once, other modes back to the stored place (mode 2
// also marks it aborted).
void Character_LeaveTransformation(CharacterInstance* character, int32_t mode);
// Ends the character's current spell effect: the light flag and the wand light's state go out and
// the cloak comes off.
void SpellMode_End(CharacterInstance* character);

// The cloak's secondary animation layer: the animation states a character gets when it is
// created or changes type, and their per-frame blend over the character. The ability bits, the
// light flag and the cloak's fade are the character's own.
struct CloakLayerServices {
    int16_t cloakAction = -1;
    int16_t hoverAction = -1;
    int16_t fixedPoseAction = -1;
    // The game's minimum cloak alpha.
    float minimumAlpha = 0.0f;
};
extern CloakLayerServices gCloakLayer;

void Character_CreateExtraAnimStates(CharacterInstance* character);
void Character_StepCloakAnimation(CharacterInstance* character, float* matrices);
// The cloak's fade while it fades from sight (seen, not yet worn): true with the fade in out.
bool Character_CloakFading(const CharacterInstance* character, float* fade);
