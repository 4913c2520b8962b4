#pragma once

// The play frame of modes 11 and 12: the world update in its fixed order, the
// game's part of the render stages and the level change of mode 13.

#include "game/app/GameSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"

#include <cstdint>

struct WorldInfo;
struct WorldViewRecord;

// The world's view record: how many camera views it keeps, the view number,
// its own view-camera choice and the view mode, read at each frame start.
extern WorldViewRecord gWorldViewRecord;

// The wand light's strength at an engine clock (seconds): 0.8 + 0.2 x the
// sine of the 16-bit angle 2 x clock x 65536.
float Game_WandLightStrength(float clock);
// The main pass's closing fades: white (1.0) over the titles, credits and
// status levels, then 1 - the speed factor while it is below 1. Returns how
// many amounts it wrote (at most two).
int32_t Game_MainPassFades(const WorldInfo* world, float speedFactor, float* amounts);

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
// Per player below the player count: in modes 11 and 12 without a cutscene
// a player-controlled character keeps (or takes) a view on its own camera,
// another player's view follows the first player-controlled one while the
// state allows it, else the view is released; other modes release every view.
void Game_UpdateSplitViews(VirtualSplitScreen* state);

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
    // Set by the cutscene layer while the playing cutscene runs its own camera.
    uint8_t cutsceneOwnsCamera = 0;
    // Set: the main pass ends with the debug draw.
    uint8_t debugDraw = 0;
    // The wand light's strength the main pass last set.
    float wandLight = 0.0f;
    // Set while the level change runs the world texts' end handlers.
    uint8_t levelEnding = 0;
    // The level's play timer: seconds of play since the level start set-up.
    float levelPlayTime = 0.0f;
    // 1 while a boss fight runs, and the hits the current area's boss counter has taken: ten
    // hits start the fight's challenge. No boss code of this game sets them yet.
    int32_t bossFlag = 0;
    int32_t areaHitCounter = 0;
};
extern PlayFrameState gPlayFrame;
