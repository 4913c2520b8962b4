#pragma once

// The play frame of modes 11 and 12: the world update in its fixed order, the
// game's part of the render stages and the level change of mode 13.

#include "game/support/GameSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"

#include <cstdint>

struct WorldInfo;

void Game_PlayModeUpdate(KuboGameThing* thing);
// One world step; clears the intro-done flag word.
void World_Update(WorldInfo* world, int32_t* introDone);
// Stages 800, 2600, 3000, 4100 and 5300 while playing.
void Game_RenderStage(KuboGameThing* thing, int32_t stage, float time);
// 8: restart the level; 7: prepare the next area.
int32_t Game_LevelChange(KuboGameThing* thing);
void GameThing_RequestPause(KuboGameThing* thing, int32_t padPort, uint8_t byte);
// Starts the player draw pass and draws the engine's default camera view, or
// with the screen split, each view's camera (no state: not split).
struct VirtualSplitScreen;
void Game_DrawPlayerViews(VirtualSplitScreen* state);

// The play frame's clocks and the render stages' counters.
struct PlayFrameState {
    float worldClock = 0.0f;
    float runClock = 0.0f;
    uint32_t lastFrameCount = 0;
    int32_t skippedFrames = 0;
    float countdowns[8] = {}; // two before the AI step, six after the bolt step
    float shaderTime = 0.0f;
    uint8_t overlayPause = 0;
    uint8_t stillScreenShown = 0;
    uint8_t doorChangeLatch = 0;
    int32_t runningLevelIndex = -1;
    uint8_t speedLatch = 0;
    uint8_t speedReset = 0;
    float speedFactors[2] = {1.0f, 1.0f};
};
extern PlayFrameState gPlayFrame;
