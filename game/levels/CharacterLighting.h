#pragma once

// A character's own lighting: a target taken each frame from the lights at
// its position, the current lighting that follows it smoothly, and the
// per-character tints (hit flashes, blinking, glowing, flicker, a one-shot
// tint) applied when the character is drawn. The record is what a character
// instance embeds; the character code hands it the instance's values.

#include <cstdint>

struct CharacterLightData {
    float colours[3][3];
    float directions[3][3];
    float ambient[3];
};

// A character's lighting switches and tint timers, set by the game code that
// lights, hits or highlights it.
struct CharacterLightSwitches {
    uint8_t realTimeLights = 0; // the target from the level's real-time lights
    uint8_t fixedLighting = 0;  // drawn with its target lighting, untinted
    uint8_t unlit = 0;          // drawn without light
    uint8_t blue = 0;           // the blue multiplier is 2.0
    uint8_t pulseMode = 0;      // the hit pulse needs mode 1 and a count above 1
    uint8_t pulseCount = 0;
    float redFlashTime = 0.0f;  // red flash amount time / 4.5 while positive
    float hitTime = 0.0f;       // above 0 a hit flash, below -0.5 a hit pulse
    float blinkTime = 0.0f;     // above 0 the character blinks
    float glowStrength = 0.0f;  // above 0 a brightness pulse of this strength
};

struct CharacterLighting {
    CharacterLightData target{};
    float ambient[3] = {};
    float colours[3][3] = {};
    float directions[3][3] = {};
    uint8_t snap = 0; // the next update copies the target instead of blending
    CharacterLightSwitches switches;
};

// What the tint of one draw depends on.
struct CharacterTintInputs {
    bool player = false;
    int8_t playerIndex = 0; // 1: the second blink colours; -1: no glow pulse
    float hitTime = 0.0f;
    float blinkTime = 0.0f;
    float glowStrength = 0.0f;
    float glowTime = 0.0f;
    uint8_t pulseMode = 0;
    uint8_t pulseCount = 0;
    bool whiteFlash = false;  // the type's white-flash flag
    bool lightFactor = false; // the type's light-factor flag
    bool blue = false;
    float redFlash = 0.0f;    // the red amount R, 0..1 (red-flash time / 4.5, or a pulse)
};

// Game globals of the tint.
extern float gCharacterOneShotTint[3]; // (1, 1, 1): none; used by one draw
extern float gCharacterLightFactor;
extern int32_t gCharacterBlinkSwitch;
extern int32_t gCharacterHitPulseSwitch;
struct CharacterInstance;
extern int32_t (*gCharacterFlickerTest)(const CharacterInstance* character);
extern int32_t (*gCharacterRandom)(); // 0..65535
extern float gCharacterLightingTime;  // the game time in seconds

// The sine of a 16-bit angle (65536 units per turn) given in turns.
float Angle16_Sin(float turns);
float Angle16_Cos(float turns);

// Blends the current lighting towards the target (rate 0.5 high above the
// ground, else 5.0; frame-scaled), or copies it when the snap flag is set,
// which it clears.
void CharacterLighting_Blend(CharacterLighting* lighting, bool highAboveGround);

// The (r, g, b) multipliers of one draw; consumes the one-shot tint.
void CharacterLighting_Multipliers(const CharacterTintInputs& in, const CharacterInstance* character, float out[3]);

// The current lighting tinted by the multipliers: colours and ambient scaled
// per component, directions copied.
void CharacterLighting_Tinted(const CharacterLighting& lighting, const float multipliers[3], CharacterLightData* out);
