#pragma once

// How stunts and the sonar's turn shape a character's motion: the ease and the
// draw words of the stunt tilt, and the on-the-spot turn towards the stick.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The render values the lifted Turn writes each frame it tilts (200 and 20).
extern int32_t gStuntRenderWord;
extern uint16_t gStuntRenderAngle;
// The game's sonar-steering switch (on from the start).
extern int32_t gSonarSteering;

// ease(x) = (1 - sin(16384 + 32768 x)) / 2: 0 at 0, 1 at 1, smooth at both ends.
float Stunt_Ease(float x);
uint32_t CharAction_TurnToStick(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stick,
                                float blendRates[3]);
