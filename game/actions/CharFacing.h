#pragma once

// Where a character looks and how fast it turns there: the turn-around delay,
// the facing decision of the current action, its turn and the body lean.

#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterFacing.h"
#include "game/characters/CharacterPredicates.h"

#include <cstdint>

struct ActionType;
struct CharacterInstance;
struct GamePadState;

// The shooting-direction bits of the animation table's flag word.
constexpr uint32_t kAnimShootLeft = 0x2000;
constexpr uint32_t kAnimShootRight = 0x4000;
constexpr uint32_t kAnimShootBack = 0x8000;
// The turn from the target that an animation's shooting-direction bits ask (0: none).
uint16_t CharFacing_ShootTurn(uint32_t animationFlags);

// A reversal of at least this much (150 degrees) starts the turn-around delay.
constexpr int32_t kTurnAroundAngle = 0x6AAB;

// What the facing decision leaves for the turn.
struct CharFacing {
    float rate = 0.0f;       // quarter turns per second; 0 takes the type's rates
    bool holdFacing = false; // the action keeps its facing (Slide, a locked push)
    bool handled = false;    // the facing took the frame: no turn, no post-turn services
    bool sideView = false;   // the side-view steering decided
    int32_t stillTurning = 0;
};

// The game's zap-facing switch: a zapping character faces its action target.
extern int32_t gZapFacing;

void CharAction_TurnAroundDelay(CharacterInstance* character, bool stickPushed);
// Where the head looks: the slide look, a pushed character's kept angles, a head-turner's ease.
void CharAction_HeadLook(CharacterInstance* character);
CharFacing CharAction_DecideFacing(CharacterInstance* character, const ActionType* type, bool stickPushed,
                                   bool sideView, bool hoverMode);
void CharAction_Turn(CharacterInstance* character, const ActionType* type, const CharFacing& facing);
void CharAction_Lean(CharacterInstance* character, bool sideView);
