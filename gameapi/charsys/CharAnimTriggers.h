#pragma once

// Animation triggers at run time: the registry of trigger types, the
// built-in types (layers, sounds, visual effects, particles, attachments),
// and the firing of every trigger whose ranges a playing state crosses.

#include "gameapi/charsys/CharInstance.h"

#include <cstdint>

struct CharAnimTriggerCBData;
using CharAnimTriggerFireFn = void (*)(const CharAnimTriggerCBData* context);
// The range mode of a trigger's data for an instance (the data's slot 5):
// 0 every frame touching a range, 1 once per whole frame, 2 once per pass.
using CharAnimTriggerModeFn = uint32_t (*)(const void* data, const CharInst* instance);

struct CharAnimTriggerType {
    virtual ~CharAnimTriggerType();
    CharAnimTriggerType* next = nullptr;
    CharAnimTriggerType* prev = nullptr;
    char* name = nullptr;
    CharAnimTriggerFireFn fire = nullptr;
    EdClassRecord* dataClass = nullptr;
    EdClassRecord* contextClass = nullptr;
    uint8_t enabled = 1;
    CharAnimTriggerModeFn rangeMode = nullptr; // null: mode 0
};

// Fire-context flags.
enum : uint32_t {
    CHAR_TRIGGER_CONTINUED = 0x2,
    CHAR_TRIGGER_NEWEST = 0x4,
    CHAR_TRIGGER_OLDER = 0x8,
};

struct CharAnimTriggerCBData {
    virtual ~CharAnimTriggerCBData() = default;
    CharInst* instance = nullptr;
    CharAnimState* state = nullptr;
    CharAnimTrigger* trigger = nullptr;
    CharTriggerRange* range = nullptr;
    uint32_t flags = 0;
};

// The game-conditions test of a trigger's conditions object (its slot 5);
// none installed passes every trigger.
using CharAnimTriggerConditionFn = int32_t (*)(const EdClassObjectValue* conditions, CharInst* instance,
                                               CharAnimState* state, CharAnimTrigger* trigger);
void CharAnimTriggers_SetConditionTest(CharAnimTriggerConditionFn test);

CharAnimTriggerType* CharAnimTriggerType_Register(const char* name, CharAnimTriggerFireFn fire,
                                                  EdClassRecord* dataClass, EdClassRecord* contextClass);
// The registered type of the name (case-sensitive), or null.
CharAnimTriggerType* CharAnimTriggerType_Find(const char* name);
CharAnimTriggerType* CharAnimTriggerType_First();
// Registers "Trigger Layers", "SFX", "VFX", "Particle" and "Trigger
// Attachment" in that order, the first four with the context class.
void CharAnimTriggers_RegisterBuiltIn(EdClassRegistry* registry, EdClassRecord* contextClass);
extern CharAnimTriggerType* gCharTriggerLayers;
extern CharAnimTriggerType* gCharTriggerSFX;
extern CharAnimTriggerType* gCharTriggerVFX;
extern CharAnimTriggerType* gCharTriggerParticle;
extern CharAnimTriggerType* gCharTriggerAttachment;
// Removes every type (tests and shutdown).
void CharAnimTriggers_DestroyAll();

void CharInst_FireTriggers(CharInst* instance);
void CharAnimEntry_FireTriggers(CharAnimEntry* entry, CharInst* instance, CharAnimState* state, float previous,
                                float current, uint8_t looped, uint32_t* active);
void CharAnimTrigger_Fire(CharAnimTrigger* trigger, CharInst* instance, CharAnimState* state, float previous,
                          float current, uint8_t looped, uint8_t* active);

// After loading: the entry's action name turned into its number, its
// triggers' types found, their effect names resolved, its per-point
// attachment-animation table filled.
void CharAnimEntry_Resolve(CharAnimEntry* entry);
// Every entry of the set resolved (unless the flag is set).
void CharAnimSet_PostLoad(CharAnimSet* set, uint32_t flag);

// Name lookups for the effect triggers' names (-1: none); the game installs them.
struct CharSysEffectNames {
    int32_t (*effectIndex)(const char* name);
    int32_t (*particleType)(const char* name);
};
void CharSys_SetEffectNames(const CharSysEffectNames* names);
