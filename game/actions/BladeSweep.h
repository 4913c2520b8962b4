#pragma once

// A melee weapon's blade: the segment from its base locator to its tip, which
// breaks breakable objects and bats away or destroys flying parts it touches.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;

constexpr uint8_t kBladeStruck = 1;
constexpr uint8_t kBladeTouchesParts = 2;
constexpr uint8_t kBladeSweeping = 4;
constexpr uint8_t kBladeNoColour = 255;

struct BladeColour {
    int16_t gameId;
    int16_t secondGameId;
    int16_t effects[3]; // spark, second, third; -1 none
    uint8_t red, green, blue;
};
// Red, green, blue and purple, then a row of -1.
extern BladeColour gBladeColours[5];
// Fills the rows' effects from the game's effect-id table (entries 184 to 206).
void BladeColours_Install(const int16_t* effectIds, int32_t count);

// The segment a pass works with.
struct BladeSegment {
    float a[3], b[3], m[3];
    float length;
    float boundsMin[3], boundsMax[3];
};

struct BladeServices {
    int32_t (*alwaysSweeps)(const CharacterInstance* c) = nullptr; // Jump 2/4, the landing and swipe actions
    // The type's base and tip locator matrices for this blade, when the type uses
    // its own and the model has both.
    int32_t (*typeLocators)(const CharacterInstance* c, int32_t blade, const float** base, const float** tip) = nullptr;
    int32_t (*itemForbids)(const CharacterInstance* c) = nullptr; // ability bit 20 of the current item
    int32_t (*hasPlayerSlot)(const CharacterInstance* c) = nullptr;
    int32_t (*superBlade)(const CharacterInstance* c) = nullptr;
    uint16_t (*drawnYaw)(const CharacterInstance* c) = nullptr;
    int32_t (*inSwipe)(const CharacterInstance* c) = nullptr;
    int32_t (*lungeHeight)(const CharacterInstance* c, float* height) = nullptr; // LandLunge only
    int32_t (*objectAttacker)(const CharacterInstance* c) = nullptr;
    int32_t (*playerControlled)(const CharacterInstance* c) = nullptr;
    int32_t (*bladeShown)(const CharacterInstance* c) = nullptr;
    void* (*targetObject)(const CharacterInstance* c) = nullptr;
    void (*takeHit)(void* object, CharacterInstance* c) = nullptr;
    int32_t (*hitAlongSegment)(CharacterInstance* c, const BladeSegment* s, float radius) = nullptr; // 0: none or no manager
    EffectPart* (*findTouching)(CharacterInstance* c, const BladeSegment* s, float radius) = nullptr;
    int32_t (*partDeflects)(const EffectPart* part) = nullptr;   // flag 8
    int32_t (*partRecordsOnly)(const EffectPart* part) = nullptr; // state flag 16
    void (*deflect)(EffectPart* part, CharacterInstance* c, int32_t effect) = nullptr;
    void (*kill)(EffectPart* part) = nullptr;
    void (*spawn)(int32_t effect, const float* at) = nullptr;
    void (*rumble)(CharacterInstance* c, float strength) = nullptr;
    void (*hitSound)(CharacterInstance* c) = nullptr; // its best blade item's hit sound
    void (*recordAttacker)(CharacterInstance* c, const float* at) = nullptr;
};
extern BladeServices gBladeServices;

// One pass for blade 0 or 1; effect is the spark effect of the character's colour row.
void Character_BladeUpdate(CharacterInstance* character, int32_t blade, int32_t effect);
// The segment of the last pass (for the effects pass and tests).
const BladeSegment& Blade_LastSegment();
