#pragma once

// The game's side of the AI path controllers: the sources an edge group
// follows (specials, cut-scenes, gizmos, the game-wide timer) found by name
// and tested by kind, with the frames of the animated ones. The AI system's
// controllers ask these; the per-kind rules are here.

#include <cstdint>

// The game-wide timer pair the kind-5 sources follow.
struct AIPathTimer {
    float current = 0.0f;
    float length = 0.0f;
};
extern AIPathTimer gAIPathTimer;

// The source of a kind by name, or null.
void* AIGame_PathSourceFind(int32_t kind, const char* name);
// The kind's rule on its source (for the animated kinds the part before the frame test).
int32_t AIGame_PathSourceTest(int32_t kind, void* source, int16_t index, uint8_t options);
// The animated kinds' current frame and frame count.
float AIGame_PathSourceFrame(int32_t kind, void* source);
float AIGame_PathSourceFrameCount(int32_t kind, void* source);
// Hands the four to the AI system's path controllers.
void AIGame_InstallPathSources();
