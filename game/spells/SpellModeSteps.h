#pragma once

// The per-frame spell-mode step of a player (the potion form's swap, the cloak,
// lifting with the levitation spell, restarting the spell effect), leaving a
// potion transformation, and the cloak's secondary animation layer.

#include <cstdint>

struct CharacterInstance;

// What the steps need of the characters, the shop and the spell wheel beyond the character's
// record, its transformation, action, items, cloak and the spell-wheel state. Empty entries
// answer no and do nothing.
struct SpellModeServices {
    // Potion transformations: a pending form waiting to be swapped back, the form timer and the
    // game's limit, the swap buttons held.
    int32_t (*pendingForm)(const CharacterInstance* character) = nullptr;
    float (*formTimer)(const CharacterInstance* character) = nullptr;
    float formLimit = 0.0f;
    int32_t (*swapButtons)(const CharacterInstance* character) = nullptr; // 0 none, 1 first, 2 second
    void (*swapForm)(CharacterInstance* character) = nullptr;
    void (*swapBack)(CharacterInstance* character) = nullptr;
    // The spell wheel's refresh.
    void (*refreshWheel)(CharacterInstance* character) = nullptr;
    // Lifting: whether the character may cast action 47, the liftable found within 50.0 and
    // lifting it.
    int32_t (*mayCastLift)(const CharacterInstance* character) = nullptr;
    void* (*findLiftable)(CharacterInstance* character, float range, float* height, int32_t* inReach) = nullptr;
    void (*lift)(CharacterInstance* character, void* object) = nullptr;
    // The spell effects of the shop.
    void (*endEffect)(CharacterInstance* character) = nullptr;
    void (*startEffect)(CharacterInstance* character, int32_t mode) = nullptr;
    // Roles: the caretaker and the groundskeeper (type ids, -1 absent).
    int16_t caretaker = -1;
    int16_t groundskeeper = -1;
    // Leaving a transformation: the return to the stored position and yaw (with or without the
    // change effect's teleport), the camera, the interactions, the stored ride.
    void (*endFormAtOnce)(CharacterInstance* character) = nullptr;
    void (*returnToStored)(CharacterInstance* character, int32_t teleport) = nullptr;
    void (*tellCamera)(CharacterInstance* character) = nullptr;
    void (*releaseInteractions)(CharacterInstance* character) = nullptr;
    void (*setAborted)(CharacterInstance* character) = nullptr;
    void (*restoreRide)(CharacterInstance* character, float fade) = nullptr;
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
