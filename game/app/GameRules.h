#pragma once

// The game-wide rule switches and tuning values that the configuration file
// sets and the gameplay code reads directly. Defaults are the values in
// force before "stuff\game.txt" is read.

#include "game/sound/GameMusic.h"

#include <cstdint>

struct FightSettings {
    uint8_t alwaysStun = 0;
    float punchGapObjects = 0.3f;
    float punchGapCharacters = 0.3f;
    float stunTime = 5.0f;
    float minSpeed = 0.0f;
    // The flag bytes and words start-up installation sets (the first flag byte, the third word, the
    // fifth and seventh flag bytes, the last word).
    uint8_t flags[7] = {};
    float words[3] = {};
    int32_t lastWord = 0;
};
struct ShootingSettings {
    uint8_t tapAndRelease = 1;
    uint8_t lineOfSight = 1;
};
struct TargetingSettings {
    float rotateTime = 3.0f;
};
struct ItemSettings {
    uint8_t specialCyclesItems = 0;
    uint8_t noThirdUsePass = 1;
    // Auto put-away: player-controlled, with a player slot, without one.
    uint8_t autoPutAway[3] = {0, 0, 1};
    float defaultHoldTime = 15.0f;
};
extern FightSettings gFightSettings;
extern ShootingSettings gShootingSettings;
extern TargetingSettings gTargetingSettings;
extern ItemSettings gItemSettings;


struct GameConfigValues {
    float buckClearance = 1.0f;
    MusicSlot defaultMusic[3]; // kinds 1, 2 and 32
    float jumpEndTime = 0.1f;
    float wallJumpSlideSpeed = 0.0f;
    uint8_t wallJumpCheckSurface = 1;
    uint8_t keepOnScreenSidesOnly = 1;
    uint8_t heartsDisplay = 1;
    int32_t heartsMax = 4;
    int32_t heartsExtraMax = 6;
    uint8_t hearts2in1 = 0;
    uint8_t lastHeartFlash = 0;
    uint8_t heartsCollect = 1;
    uint8_t nameBesideIcon = 1;
    int32_t fadeTypeInGame = 6;
    int32_t fadeTypeAreaChange = 6;
    uint8_t superCarryThrow = 0;
    uint8_t superCarryBash = 0;
    uint8_t superCarryJump = 0;
    uint8_t superCarryAlwaysThrow = 0;
    uint8_t superCarryUseActionButton = 0;
    uint8_t superCarryNewAnims = 0;
    uint8_t takeOverJumpToExit = 0;
    float locomoteGlowMax = 0.25f;
    float locomoteGlowMin = 0.1f;
    float alterEgoDuration = 30.0f;
    int32_t tiedUpLocator = -1;
    int32_t pantsLocator = -1;
    int32_t dieAirMode = 0;
    float dieAirSpeed = 2.0f;
    float dieAirJumpSpeed = 2.0f;
    uint8_t dieAirNoGravityChance = 0; // a percentage
    uint8_t dieAirStreaks = 1;
    uint8_t builderLiftHoverLift = 1;
    uint16_t builderPlayers[2] = {0, 0};
    int32_t levelNameMask = 0;
    uint8_t itemsUsingTargeting = 0;
    uint8_t itemsQuickTargeting = 0;
    uint8_t itemsPickUpGetOut = 0;
    uint8_t specialMovesForceStun = 0;
    float highJumpHeight = 1.14f;
    uint8_t doubleJumpSlam = 0;
    uint8_t doubleJumpAlwaysReachHeight = 0;
    float lungeSpeed = 1.5f;
    float lungeGravity = -10.0f;
    float killPartsSpeedPunch = 0.0f;
    float killPartsSpeedSlam = 0.0f;
    uint8_t takeOverNoExitWhileJumping = 0;
    uint8_t trueHeroBottom = 0;
    uint8_t allowCutSkip = 0;
    uint8_t adaptiveDifficulty = 1;
    // The adaptive-difficulty steps of a kill: a player's kill of a baddie
    // makes play harder, a player's death easier (two deaths from neutral
    // lower the level, ten kills raise it).
    float playerKillDifficultyStep = 0.05f;
    float playerKilledDifficultyStep = -0.25f;
    uint8_t areaCollection = 0;
    uint8_t tagOnRelease = 0;
    uint8_t loseCoinsWhenDamaged = 0;
    int32_t depthOfFieldMode = 0;
    float maxBlendShapeDistance = 10.0f;
    // Set: no cutscene opens a level.
    uint8_t cutscenesOff = 0;
};
extern GameConfigValues gGameConfig;

// Back to the program's defaults (tests and a second run).
void GameRules_ResetDefaults();
