#pragma once

// Water: entering and leaving the Float action, bobbing, the swim attack,
// diving and coming back up, the float animation and floating steering.

#include <cstdint>

struct CharacterInstance;

void Character_UpdateWater(CharacterInstance* character);
void Character_ChooseFloatAnim(CharacterInstance* character);
float Character_GetFloatFraction(const CharacterInstance* character);
// Added to the float fraction of the body height: the depth a character floats at.
constexpr float kFloatOffset = 0.0125f;
int32_t Character_CanDive(const CharacterInstance* character);
// The game's wading rule: a character on the ground with no action whose
// water stands above half its height.
int32_t Character_Wades(const CharacterInstance* character);
float Character_GetSwimSpeed(const CharacterInstance* character);
int32_t Character_IsFloating(const CharacterInstance* character);
int32_t Character_IsOutOfDepth(const CharacterInstance* character);
int32_t Character_GetMoveInput(const CharacterInstance* character, float* out);
int32_t Character_FloatSteer(CharacterInstance* character);
void Character_FloatBeginReturn(CharacterInstance* character);

// Float phases.
constexpr uint8_t kFloatBobbing = 0;
constexpr uint8_t kFloatSwimAttack = 1;
constexpr uint8_t kFloatReturning = 2;
// The state bit of a jump press during a dive.
constexpr uint32_t kStateDiveJump = 0x4;

struct WaterAnimIds {
    int16_t floatAnim = -1;
    int16_t swim = -1;
    int16_t dive = -1;
    int16_t swimAttack = -1;
};
extern WaterAnimIds gWaterAnims;

// The module's values.
struct WaterServices {
    int32_t waterOff = 0;
    float jumpOutSpeed = 1.9f;
    int32_t splashSwitch = 0;
    int16_t ladder = -1;
};
extern WaterServices gWaterServices;
// Its former entries, called directly.
int32_t Water_FloatAnimHook(CharacterInstance*);
int32_t Water_JumpOutHook(CharacterInstance*);
int32_t Water_SteeringInput(const CharacterInstance*, float* out);
uint32_t Water_LevelFlags();
float Water_PlayTime();
bool Water_FurtherPaddling(const CharacterInstance*);
void Water_Effect(const char* name, const float* point);
void Water_EndSpellAction(CharacterInstance*);
void Water_RumbleHit(CharacterInstance*);
