#pragma once

// Character lights: up to five light effects on model locators (lamps, glows,
// blinking beacons) built from the type's light set, and the head and tail
// lights of vehicle-like characters copied from the level's placed lights.
// Each frame the lights are placed at their locators and switched.

#include <cstdint>

struct CharacterInstance;
struct CharacterParams;

// The lights are the level's dynamic light objects.
class DynamicLightObject;
using CharLightObject = DynamicLightObject;
constexpr int32_t kCharLightSpot = 2;

// One light effect on a locator.
struct CharLightEffect {
    CharLightObject* light = nullptr;
    float colour[3] = {2.0f, 2.0f, 1.0f};
    float cone = 0.82f;
    float blinkOn = 0.0f;
    float blinkOff = 0.0f;
    float intensity = 1.0f;
    float nearRange = 1.0f;
    float farRange = 2.0f;
    uint16_t spinAngle = 0;
    int32_t spinSpeed = 0;
    uint16_t pitch = 0;
    int8_t locator = -1;
    const float* aim = nullptr; // this frame's aim point, cleared after each update
};
constexpr int32_t kCharLightEffects = 5;

// A character's lights: the five effects and the head and tail lights with their locators.
struct CharLightSet {
    CharLightEffect effects[kCharLightEffects];
    CharLightObject* head = nullptr;
    CharLightObject* tail = nullptr;
    int8_t headLocator = -1;
    int8_t tailLocator = -1;
};

// The light set of a pool character (null for one outside the pool).
CharLightSet* CharLights_SetOf(const CharacterInstance* character);
// With all: five records, the type's where valid and the default otherwise;
// without: only the valid ones, packed. The count written.
int32_t CharLightEffects_Build(CharLightEffect* out, const CharacterParams* type, int32_t all);
// 1 and the pair when either of the definition's locators is set.
int32_t CharLights_GetHeadTailLocators(int8_t* out2, const CharacterInstance* character);
void CharLightEffect_Update(CharLightEffect* effect, const CharacterInstance* character, int32_t index,
                            int32_t deactivated);
void CharLight_PlaceAtLocator(CharLightObject* light, const CharacterInstance* character, int32_t locator);
CharLightObject* CharLight_CopyLevelLight(CharLightObject* source);
void CharLights_CreateHeadTail(CharacterInstance* character);
// The type's five records for the character, then its head and tail lights.
void CharLights_Install(CharacterInstance* character);
void CharLights_Update(CharacterInstance* character);
// The character update's name for the same routine.
inline constexpr auto& CharLights_UpdateForCharacterUpdate = CharLights_Update;
void Character_SwitchLightsOff(CharacterInstance* character);
// Drops every character's light links (the level's light objects are gone).
void CharLights_ForgetAll();

// A cutscene actor's head and tail lights: each side is searched once (the
// searched bits), by the names of the actor's type.
struct CharLightPair {
    int8_t headLocator = -1;
    int8_t tailLocator = -1;
    CharLightObject* head = nullptr;
    CharLightObject* tail = nullptr;
    uint8_t searched = 0; // bit 0 head, bit 1 tail
};
// Once a frame per actor: the lights found for the type name are placed at the
// actor's locators (matrices: 16 floats each, count of them) and, while the
// current area's light flag is set, lit as the actor is enabled.
void CharLights_UpdateCutsceneActor(CharLightPair* pair, const char* typeName, const float* matrices,
                                    int32_t matrixCount, int32_t enabled);
