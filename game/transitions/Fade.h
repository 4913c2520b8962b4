#pragma once

#include <cstdint>

// Screen transition types by name: "blackwipe" 1, "stillscreenwipe" 2,
// "stillscreen" 3, "spinwipe" 4, "crossfade" 5, "blackcrossfade" 6, any
// other word 0 (plain fade).
int32_t Fade_TypeFromName(const char* name);

// The current screen transition: direction 1 fades in, 2 fades out; level
// 1.0 is fully covered. The transitions code advances the level.
struct ScreenTransition {
    int32_t type = 0;
    int32_t direction = 0;
    float level = 0.0f;
    int32_t state = 0;        // 0: none
    float speedFactors[2] = {1.0f, 1.0f};
};
constexpr int32_t kStandardTransition = 6;
extern ScreenTransition gTransition;
// The transition table exists once the transitions are set up.
extern uint8_t gTransitionTableExists;
extern uint8_t gGameFading;
extern uint8_t gGameFadeInPending;
extern uint8_t gGameLoading;

void Transition_Start(int32_t type, int32_t direction, float level);
bool Transition_IsFadingOut();
bool Transition_IsFullyFadedOut();
void Game_SetLoading(int32_t on);
// At level start: without a transition, or one in state 5 not fading in, the
// standard one becomes current; it fades in at full speed.
void Transition_LevelStart();
