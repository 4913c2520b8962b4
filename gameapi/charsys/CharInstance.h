#pragma once

// Character-system instances: one playing character definition with its
// queue of animation states (the head the newest, the tail the oldest),
// blended in over each other, advanced every frame, and everything drawing
// needs. Used on the game's main thread only.

#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

// Play flags.
enum : uint32_t {
    CHARINST_PLAY_RESTART = 0x001,
    CHARINST_PLAY_FORCE = 0x004,
    CHARINST_PLAY_AT_EXIT = 0x020,
    CHARINST_PLAY_FREEZE_CURRENT = 0x040,
    CHARINST_PLAY_LOOP = 0x080,
    CHARINST_PLAY_NO_SPEED_MULTIPLY = 0x100,
};

// One queued animation of an instance.
class CharAnimState {
public:
    virtual ~CharAnimState() = default;
    CharInst* owner = nullptr;
    CharAnimState* newer = nullptr;
    CharAnimState* older = nullptr;
    int32_t kind = 1; // 1: the entry's animations; 2: anim and blendShapeAnim
    uint32_t serial = 0;
    CharAnimEntry* entry = nullptr;
    uint8_t animateSkeleton = 1;
    uint8_t animateBlendShapes = 1;
    uint8_t stretchBlendShapes = 0;
    const void* anim = nullptr;
    const void* blendShapeAnim = nullptr;
    uint32_t savedLayerMask = 0;
    float blendTime = 0.0f;
    float weight = 0.0f;
    float effectiveWeight = 0.0f;
    float frame = 0.0f;
    float prevFrame = 0.0f;
    float phase = 0.0f;
    float prevPhase = 0.0f;
    float fps = 0.0f;
    uint8_t notSampled = 1;
    uint8_t looped = 0;
    uint8_t loop = 0;
    uint8_t speedMultiply = 0;
    int32_t loopCount = 0;
    uint32_t triggerActive = 0;
};

// The instances alive, in creation order.
CharInst* CharInst_First();

void CharInst_Init(CharInst* instance, CharDefinition* definition, void* levelContainer, void* owner);
void CharInst_Reset(CharInst* instance);
void CharInst_Release(CharInst* instance);
void CharInst_Clear(CharInst* instance);
// The instance's zone-cull switch and its attached objects' bits.
void CharInst_SetNoZoneCull(CharInst* instance, int32_t on);

int32_t CharInst_PlayEntry(CharInst* instance, CharAnimEntry* entry, uint32_t flags);
int32_t CharInst_PlayAction(CharInst* instance, int32_t action, uint32_t flags, int32_t variant);
int32_t CharInst_PlayActionByName(CharInst* instance, const char* action, uint32_t flags, const char* subAction);
void CharInst_Advance(CharInst* instance, float dt, float speed);
void CharInst_FlushQueue(CharInst* instance);
void CharInst_CopyAnimQueue(CharInst* instance, const CharInst* source);

// The entry's frame range, read unsigned, and its blend times in seconds.
float CharAnimEntry_EntryFrame(const CharAnimEntry* entry);
float CharAnimEntry_ExitFrame(const CharAnimEntry* entry);
float CharAnimEntry_BlendIn(const CharAnimEntry* entry);
float CharAnimEntry_BlendOut(const CharAnimEntry* entry);
