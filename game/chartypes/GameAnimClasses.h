#pragma once

// The game's editable classes in the character system's slots: the
// definitions' game data, the entries' animation values, the conditions
// under which a trigger fires for a character, and the game's triggers
// ("Foot Step", "Camera Shake", "Floor Impact") passing footsteps and floor
// impacts on to game callbacks.

#include "game/chartypes/CharDefAnims.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

struct CharacterInstance;
struct EdClassRecord;
struct EdClassRegistry;

// A definition's game data: the character-list entry it belongs to.
struct CharDefGameData {
    CharListEntry* entry = nullptr;
};

struct KuboAnimTriggerContextData {
    int32_t flags = 0;
};
constexpr int32_t kTriggerOnGround = 0x1;
constexpr int32_t kTriggerUnderWater = 0x2;
constexpr int32_t kTriggerAboveWater = 0x4;
constexpr int32_t kTriggerIntersectWater = 0x8;
constexpr int32_t kTriggerPlayerOnly = 0x40;

struct KuboAnimTriggerCameraShakeData {
    float mul = 1.0f;
    float speed = 1.0f;
    float duration = 1.0f;
};
struct KuboAnimTriggerFootStepData {
    KuboAnimTriggerFootStepData() { base.locators = 0; }
    CharTriggerLocatorData base;
    uint8_t flags = 7;
};
struct KuboAnimTriggerImpactData {
    KuboAnimTriggerImpactData() { base.locators = 0; }
    CharTriggerLocatorData base;
    float radius = 1.0f;
    uint8_t flags = 0;
};

using GameFootstepFn = void (*)(int32_t locator, CharacterInstance* character, uint32_t flags);
using GameImpactFn = void (*)(CharacterInstance* character, const float position[4], float radius, uint8_t flags);
void GameTriggers_SetFootstepCallback(GameFootstepFn callback);
void GameTriggers_SetImpactCallback(GameImpactFn callback);
GameFootstepFn GameTriggers_FootstepCallback();

// Each registers its class once (with what it builds on) and answers its record.
EdClassRecord* CharDefGameDataHelper_Register(EdClassRegistry* registry);
EdClassRecord* GAMEANIMDATAHelper_Register(EdClassRegistry* registry);
EdClassRecord* KuboAnimTriggerContextDataHelper_Register(EdClassRegistry* registry);
EdClassRecord* KuboAnimTriggerCameraShakeDataHelper_Register(EdClassRegistry* registry);
EdClassRecord* KuboAnimTriggerFootStepDataHelper_Register(EdClassRegistry* registry);
EdClassRecord* KuboAnimTriggerImpactDataHelper_Register(EdClassRegistry* registry);
// The start-up order: definition data, animation data, context data, the
// built-in trigger types, then "Foot Step", "Camera Shake", "Floor Impact".
void GameAnimClasses_Register(EdClassRegistry* registry);

// Binds a definition's game data to the list entry of the definition's name.
void CharDefGameData_Bind(CharDefGameData* data, const char* definitionName);
// Whether a trigger with these conditions may fire for the instance's character.
int32_t KuboAnimTriggerContextData_Test(const EdClassObjectValue* conditions, CharInst* instance,
                                        CharAnimState* state, CharAnimTrigger* trigger);
