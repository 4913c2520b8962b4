#pragma once

// A level's lightning storm: bursts of strikes, each briefly showing one of
// the level's bolt objects, playing a thunder sound and washing the screen
// white, then a grey dimming that fades out. Strikes come on their own at
// random intervals or at given frames of a playing cutscene. Defined by the
// "lightning_start" ... "lightning_end" block of the level's configuration
// text; one storm per level, in the level's buffer.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RYMTL;
struct RyGScene;
struct WorldInfo;

constexpr int32_t kLightningSpecials = 16;
constexpr int32_t kLightningSounds = 16;
constexpr int32_t kLightningCutsceneStrikes = 32;
constexpr uint32_t kLightningTextBytes = 65535;

constexpr uint8_t kLightningFirstStrike = 0x01;
constexpr uint8_t kLightningFadeRequested = 0x02;
constexpr uint8_t kLightningFading = 0x04;
constexpr uint8_t kLightningAutomatic = 0x10;
constexpr uint8_t kLightningArmed = 0x20;

struct LightningCutsceneStrike {
    uint8_t fired;
    int32_t frame;
    RyHSpecial special; // empty: a flash only
};

struct LightningStorm {
    uint8_t strikesLeft;
    uint8_t flags;
    uint8_t specialCount;
    uint8_t soundCount;
    uint8_t cutsceneStrikeCount;
    RyHSpecial* litSpecial;
    RyHSpecial specials[kLightningSpecials];
    uint32_t sounds[kLightningSounds];
    LightningCutsceneStrike cutsceneStrikes[kLightningCutsceneStrikes];
    float flashTimer;
    float flashDuration;
    float flashBrightness;
    float strikeDelay;
    float delayLength;
    float burstTimer;
    RYMTL* flashMaterial;
    RYMTL* dimMaterial;
    int32_t flashAlpha; // the last flash's signed alpha word
};

// The storm's random draws are the engine's float generator's; its screen
// rectangles and its flash and dim materials are the engine's and its thunder
// a sample of the game's sound system, all reached directly.

// Reads the first storm block of the text (at most 65535 bytes) into the
// world's storm, taken from the world's buffer; nothing when the world has a
// storm already, the text has no block or the buffer is full.
void Lightning_LoadDefinitions(WorldInfo* world, const char* text);
void Lightning_Reset(LightningStorm* storm);
void Lightning_Update(LightningStorm* storm, float frameTime);
void Lightning_DrawFlash(LightningStorm* storm);
void Lightning_Release(LightningStorm* storm);
