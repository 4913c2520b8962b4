#pragma once

// Effect links of the level's scene objects: a special named by a level's
// effect-link file keeps up to eight particle entries emitting at its
// transform, and has its keyframe animation driven by a trigger state or by
// the distance to the effect reference point. Also the time rule of a
// special's keyframe animation (hold frames, looping, reversed, delayed).

#include "ry2api/ry3d/ryanimlocator.h"

#include <cstdint>

struct RyGScene;
struct RySpecial;

constexpr int OBJECT_EFFECT_LINKS = 64;
constexpr int OBJECT_EFFECT_ENTRIES = 8;
constexpr int OBJECT_EFFECT_SCENES = 8;
constexpr int OBJECT_EFFECT_TRIGGERS = 32;

struct ObjectEffectLink {
    int32_t objectIndex = -1; // -1 free
    RySpecial* special = nullptr;
    int32_t particleCount = 0;
    int32_t soundCount = 0;
    int32_t action = 0;
    int32_t triggerSlot = -1;
    float radius = 0.0f;
    int32_t carried = 0;
    char particleNames[OBJECT_EFFECT_ENTRIES][16] = {};
    int32_t particleTypes[OBJECT_EFFECT_ENTRIES] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t particleRates[OBJECT_EFFECT_ENTRIES] = {};
    int32_t whilePlaying[OBJECT_EFFECT_ENTRIES] = {};
    int32_t emitters[OBJECT_EFFECT_ENTRIES] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float offsets[OBJECT_EFFECT_ENTRIES][3] = {};
    int16_t angleZ[OBJECT_EFFECT_ENTRIES] = {};
    int16_t angleY[OBJECT_EFFECT_ENTRIES] = {};
    float lastAnimTime = 0.0f;
    char soundNames[OBJECT_EFFECT_ENTRIES][16] = {};
    int32_t soundSamples[OBJECT_EFFECT_ENTRIES] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t soundModes[OBJECT_EFFECT_ENTRIES] = {};
    float soundTimes[OBJECT_EFFECT_ENTRIES] = {};
    float soundOffsets[OBJECT_EFFECT_ENTRIES][3] = {};
    int8_t sceneSlot = 0;
    uint8_t sceneKind = 0; // 1 or 2: which scene table; else no scene
};

// The animation state of a special is its animation locator (the special's
// link); the links drive its flag bits and time.
using SpecialAnimState = RyAnimLocator;
constexpr uint32_t SPECIAL_ANIM_PLAYING = RY_LOCATOR_PLAYING;
constexpr uint32_t SPECIAL_ANIM_REVERSED = RY_LOCATOR_REVERSE;
constexpr uint32_t SPECIAL_ANIM_DELAYED = RY_LOCATOR_DELAY;
constexpr uint32_t SPECIAL_ANIM_LOOPING = RY_LOCATOR_LOOP;
constexpr uint32_t SPECIAL_ANIM_MIRROR = 1u << 28;

struct ObjectEffectsState {
    ObjectEffectLink links[OBJECT_EFFECT_LINKS];
    RyGScene* scenes[2][OBJECT_EFFECT_SCENES] = {};
    uint8_t loaded[OBJECT_EFFECT_SCENES] = {};
    uint8_t triggers[OBJECT_EFFECT_TRIGGERS] = {};
    const float* referencePoint = nullptr; // distances of actions 4 to 6
    int32_t resetLink = -1;                // the link of the reset request
    int32_t resetRequest[2] = {};
};
extern ObjectEffectsState objectEffects;

// Every link free, scenes, triggers and requests cleared (emitters are not
// touched).
void ObjectEffects_Reset();
// Runs every link: drive action, particle entries, last animation time.
void ObjectEffects_Update(float frameTime);
// The particle entries of one link for an animated special at its matrix:
// 1 when done, -1 when the link does not belong to the special.
int32_t ObjectEffects_UpdateForObject(int32_t linkIndex, const RySpecial* special, const float* objectMatrix,
                                      const SpecialAnimState* state, float frameTime);
// The drive action of the link on the state; distance for actions 4 to 6.
void ObjectEffects_ApplyAction(const ObjectEffectLink& link, SpecialAnimState* state, float distance);
// Drops particle entry i, moving the later ones down.
void ObjectEffects_RemoveParticle(ObjectEffectLink* link, int32_t index);
// Advances the animation time by the frames and returns the frame shown.
float SpecialAnim_Advance(SpecialAnimState* state, float frames);
