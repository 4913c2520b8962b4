#pragma once

// Accessors of character animation records and of animation trigger sounds.

#include <cstdint>

struct CharInst;
struct CharTriggerSfxData;

// The frames an animation record spans.
struct CharAnimRecord {
    uint16_t startFrame;
    uint16_t endFrame;
};

// The blend an animation is in.
struct CharSubAnim {
    int32_t set; // 0: no blend set
    float blendValue;
    float blendRate;
};

struct CharAnimOverride {
    CharAnimOverride* inner; // the record that stands for it, when it has one
    const CharAnimRecord* record;
};

struct CharAnimation {
    const CharSubAnim* sub;
    CharAnimOverride* override;
    CharAnimOverride* overrideSet;
    CharAnimOverride* activeOverride;
};

// The record used when an animation has no override.
extern CharAnimOverride charAnimDefaultOverride;

float CharAnim_GetStartFrame(const CharAnimRecord* record);
float CharAnim_GetFrameSpan(const CharAnimRecord* record);
float CharAnim_GetBlendValue(const CharAnimation* animation);
float CharAnim_GetBlendRate(const CharAnimation* animation);
int32_t CharAnim_IsBlending(const CharAnimation* animation);
CharAnimOverride* CharAnim_GetOverride(const CharAnimation* animation);
CharAnimOverride* CharAnim_GetOverrideSet(const CharAnimation* animation);
CharAnimOverride* CharAnim_GetActiveOverride(const CharAnimation* animation);
// The trigger's own sample, or for a character-relative trigger the sample of
// the character's sound slot; -1 when there is none.
int32_t CharAnim_GetSoundId(const CharTriggerSfxData* trigger, const CharInst* character);
