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

// The blade power-up is running (this game has no super-blade extra).
int32_t Character_HasSuperBlade(const CharacterInstance* character);
// One pass for blade 0 or 1; effect is the spark effect of the character's colour row.
void Character_BladeUpdate(CharacterInstance* character, int32_t blade, int32_t effect);
// The segment of the last pass (for the effects pass and tests).
const BladeSegment& Blade_LastSegment();
