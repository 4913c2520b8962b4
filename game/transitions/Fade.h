#pragma once

#include <cstdint>

// Screen transition types by name: "blackwipe" 1, "stillscreenwipe" 2,
// "stillscreen" 3, "spinwipe" 4, "crossfade" 5, "blackcrossfade" 6, any
// other word 0 (plain fade).
int32_t Fade_TypeFromName(const char* name);

// The game flow's view of the current screen transition (one of the
// screen-fade kinds): direction 1 fades in, 2 fades out; level 1.0 is fully
// covered. The transition's own update advances the level each frame.
constexpr int32_t kStandardTransition = 6;
// The two transition speed factors the level start resets.
extern float gTransitionSpeedFactors[2];
extern uint8_t gGameFading;
extern uint8_t gGameFadeInPending;
extern uint8_t gGameLoading;

// Makes the type current and starts it in the direction; a level of 0 or
// more replaces the start level.
void Transition_Start(int32_t type, int32_t direction, float level);
// The current transition's type, -1 when none is in progress.
int32_t Transition_Type();
int32_t Transition_Direction();
float Transition_Level();
void Transition_SetLevel(float level);
// The transition table exists once the transitions are registered.
bool Transition_TableExists();
bool Transition_IsFadingOut();
bool Transition_IsFullyFadedOut();
// At level start: without a transition, or one of type 5 not fading in, the
// standard one becomes current; it fades in at full speed.
void Transition_LevelStart();
