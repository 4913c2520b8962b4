#pragma once

// The default control routine of a character type: the pad's presses become
// vertical speed, jumps, attacks and the use of gizmos (walking and turning
// come later in the frame, from the action update); the default animation
// routine; and their installation on the types.

#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterVerticalSpeed.h"
#include "game/characters/Players.h"
#include "game/vehicles/VehicleSqueal.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The game's button masks of the pressed and held words.
struct CharButtonMasks {
    uint32_t jump = 0x40;
    uint32_t attack = 0x80;
    uint32_t action = 0x20;
    uint32_t switchButton = 0x10;
};
extern CharButtonMasks gCharButtons;

// The frame's presses, from the controlling pad.
struct CharInputs {
    int32_t attackPressed = 0, attackHeld = 0, jumpPressed = 0, jumpHeld = 0;
    int32_t actionPressed = 0, actionHeld = 0, switchPressed = 0;
};


// The types of "variant" 3 hover instead of jumping.
bool CharControl_HoverVariant(const CharacterInstance* character);

// Whether the level builder takes the character's input this frame: one of its
// players in a busy state while editing.
int32_t CharControl_BuilderTakesCharacter(const CharacterInstance* character);
// The blade loop at the character's centre with the volume: the villain's for
// "baddie" types, the hero's for the others (silent without the sample).
void CharControl_PlayBladeHum(const CharacterInstance* character, float volume);
constexpr const char* kBladeHumHeroSample = "BladeHum_Hero";
constexpr const char* kBladeHumVillainSample = "BladeHum_Villain";

// The pad of the player working the character through a techno gizmo, or null.
GamePadState* CharControl_OperatorPad(CharacterInstance* character);

// The frame's presses of a pad (all 0 without one).
CharInputs CharControl_ReadInputs(const GamePadState* pad);
void CharControl_Default(CharacterInstance* character);

// The jump-kind mask the default routine hands the jump step.
uint32_t CharControl_JumpMask(const CharacterInstance* character);

// The character's dodge bits.
constexpr uint8_t kDodgeByItself = 0x1;
constexpr uint8_t kDodgeAlternates = 0x2;
// The side a character dodges a bolt to: "right" when it stands on the right
// of the bolt's path, else "left"; a character that alternates takes the
// other side from its last dodge.
int16_t CharControl_DodgeSide(const CharacterInstance* character, const float* boltPosition,
                              const float* boltDirection);
// The dodge step: a running Dodge's follow-ups and end, or the start of one.
void CharControl_DodgeStep(CharacterInstance* character, const CharInputs& inputs);

void CharAnimRoutine_Default(CharacterInstance* character);
// The cannon's (its action's animation or its idle) and the vehicles' (brooms, wheeled and
// plain ones, turn animations, the path wheelie, reversing and the tyre squeal).
void CharAnimRoutine_Cannon(CharacterInstance* character);
void CharAnimRoutine_Vehicle(CharacterInstance* character);
// The two broom types, by type id (-1 none).
extern int16_t gBroomTypes[2];

// Makes the action update the characters' locomotion step (unless one is set).
void CharActions_InstallHooks();
// The gizmo steps after the jump: the pull chain, then the hatch crawl.
void CharControl_LaterGizmoSteps(CharacterInstance* character, const CharInputs& inputs);
// A character let go of everything: the hatches of its crawl are free again,
// and a chain it holds that is not down loses its phases.
void Character_ReleaseTeleportsOf(CharacterInstance* character);
void Character_ReleasePullChainOf(CharacterInstance* character);
// The pull chain's and the crawl's use-record and animation hooks and the level's hatches (empty ones only).
void CharControl_InstallGizmoUseHooks();
// The "PullChain" action's movement: the pull's stand point, or the give-up's walk back.
uint32_t PullChainAction_MoveCharacter(CharacterInstance* character, uint16_t, GamePadState*, float, float* rates);
// The potion effect, magic effect timer and mark timer of a frame: the early step's default.
void CharControl_EffectSteps(CharacterInstance* character);

// Fills every type's empty control routine with the default one and every
// empty animation routine with the default animation routine.
void CharControl_InstallRoutines();
