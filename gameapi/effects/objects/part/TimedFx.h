#pragma once

// Timed effects: definitions read from ".par" files, the instances that
// throw parts from a point in bursts at a rate, and their playback on the
// effects clock.

#include "gameapi/effects/objects/part/Parts.h"

#include <cstdint>

struct RyGScene;

constexpr int TIMED_FX_DEFS = 128;
constexpr int TIMED_FX_INSTANCES = 40;
constexpr int TIMED_FX_SLOTS = 16;
constexpr int TIMED_FX_SCENES = 32;
constexpr int TIMED_FX_OBJECTS = 8;
constexpr int TIMED_FX_SWITCHES = 128;
constexpr int16_t TIMED_FX_NULL_OBJECT = 9999;    // "NULL instance": no model
constexpr int16_t TIMED_FX_MISSING_OBJECT = 9998; // a name no scene answered
constexpr uint32_t TIMED_FX_FLAG_OBJECT_MISSING = 0x10;
constexpr uint32_t TIMED_FX_FLAG_DISTANCE_GATE = 1u << 22;
constexpr float TIMED_FX_DEFAULT_RADIUS = 0.1f;

struct TimedFxDef {
    char name[16];
    char objectNames[TIMED_FX_OBJECTS][16];
    int16_t objectHandles[TIMED_FX_OBJECTS]; // -1 none; 9999 / 9998 above
    uint8_t objectScopes[TIMED_FX_OBJECTS];  // 0, 2 this file's scenes; 1 the permanent ones
    uint8_t objectScenes[TIMED_FX_OBJECTS];  // scene table entry; 255 none
    uint8_t objectCount;
    uint8_t instanceBytes[8];
    uint8_t variantMode;
    uint8_t fileSlot;
    uint8_t loadMode;
    float auxPair[2];
    float life, lifeRandom;
    float fadeIn, fadeOut;
    float auxTimes[2];
    float speedY;
    float gravity;
    float rate;
    float posJitter[3];
    float bounce;
    float speedJitter[3];
    float onTime, onRandom, offTime, offRandom;
    int32_t spinBase[3];
    int32_t spinRange[3];
    uint32_t flags;
    uint32_t auxWord;
    int32_t trailType1, trailType2;
    float trailRate1, trailRate2;
    int32_t emitterType;
    int32_t hitEffectType;
    char hitPartEffectName[16];
    int32_t soundSamples[4];
    int32_t hitPartEffect;
    int32_t endEffectType;
    uint8_t soundTriggers[4];
    float auxDistance;
    float ambient[3];
    float lastEmitTime;
    float auxOne, auxZero;
    float auxFloat;
    char linkedName[16];
    uint32_t auxWord2;
    int32_t auxType;
    int32_t linkedDef;
    float radius;
};

using TimedFxDescribe = void (*)(PartDesc*);

struct TimedFxInstance {
    float matrix[16];
    float position[3];
    int32_t definition = -1; // -1 free
    char definitionName[16];
    float emitTime;
    float burstStart;
    float burstEnd; // below burstStart during a pause
    int16_t angles[3];
    uint8_t fileSlot;
    uint8_t cycle;
    int32_t repeats; // bursts left; 0 unlimited
    float startTime;
    uint8_t hasSound;
    uint8_t state; // 0 off, 1 on, 2 one burst then off
    uint8_t ownColour;
    float cameraDistance;
    int16_t kind; // 1 driven by an effect switch
    int16_t switchIndex;
    float colour[3];
    uint8_t quota[8];
    TimedFxDescribe onDescribe;
    PartCallbacks partCallbacks;
    int32_t voice;
    int16_t extra[2]; // the two values a version-11 file adds to a placed instance
};

struct TimedFxSceneEntry {
    RyGScene* scene; // null: free
    int32_t slot;
};

// What playback hands the part module for one part: the description and
// the values it points to.
struct TimedFxPart {
    PartDesc desc;
    float position[3];
    float velocity[3];
    float matrix[16];
    RyHSpecial special;
    int32_t definition;
};
int32_t Part_CreateFromTimedFx(const TimedFxPart* part, int32_t fileSlot);
// Plays a sample through the sound system (none: nothing), at full volume.
void TimedFx_PlaySample(int32_t sample, const float* position, int32_t* voice);

struct TimedFxState {
    TimedFxDef defs[TIMED_FX_DEFS];
    int32_t defCount;
    TimedFxInstance instances[TIMED_FX_INSTANCES];
    int32_t instanceCount;
    // Slot in-use words; those of slots 8 to 15 are the active flags of 0 to 7.
    uint32_t slotWords[TIMED_FX_SLOTS];
    TimedFxSceneEntry scenes[TIMED_FX_SCENES];
    float clock;
    uint32_t seed;
    uint8_t switches[TIMED_FX_SWITCHES];
    int32_t allPhysical;
    int32_t housekeepingCalls;
    int32_t housekeepingCursor;
    int32_t scratchVoice;
    // Groups suspended by the level: their instances are not played.
    uint8_t paused[TIMED_FX_SLOTS];
};
extern TimedFxState timedFx;
// Non-zero while the effects system is suspended: the vehicles' oriented
// timed effects are not started then.
extern uint32_t EffectsSystemSuspendedWord;

// Frees every definition, instance, slot and scene entry; clock 0.
void TimedFx_Reset();
bool TimedFx_DefInUse(int32_t index);
// The definition to use at a scale: the unscaled one at 1, else its closest
// scaled copy, made in a free record when none is within a mismatch of 1.1;
// -1 for a free definition.
int32_t TimedFx_GetScaledDef(int32_t definition, float scale);
inline int32_t TimedFx_GetScaled(int32_t definition, float scale)
{
    return TimedFx_GetScaledDef(definition, scale);
}
bool TimedFx_SlotActive(int32_t slot);
// Sets or clears the active flag of slot 0..7; setting it makes the slot's
// distance-gated instances start a burst as soon as a camera is in range.
void TimedFx_SetSlotActive(int32_t slot, bool active);
float TimedFx_Random();

// Reads a ".par" file; mode 0 is the permanent file (slot 0). The slot used,
// or -1 (no free slot, no file, a version outside 1 to 20).
int32_t TimedFx_LoadFile(const char* path, int32_t mode, RyGScene* const* scenes, int32_t sceneCount);
// The same over the buffered data file already open.
int32_t TimedFx_ReadStream(int32_t mode, RyGScene* const* scenes, int32_t sceneCount);
// Frees a slot's definitions, instances and scene entries and clears its flags.
void TimedFx_ReleaseSlot(int32_t slot);
// "NULL instance" gives 9999; otherwise the index of the scene's first
// special whose name matches in its first 16 characters, or -1.
int32_t Scene_FindInstanceIndex(RyGScene* scene, const char* name);
// The first definition whose name matches in 16 characters, case-insensitively.
int32_t TimedFx_FindByName(const char* name);
// A level's definition of the name: first among those of the group's file
// (groups 1 to 7), then among the game-wide ones (slot 0); -1 when none.
int32_t TimedFx_FindDefinition(const char* name, int32_t group);

// Instances. -1 when all 40 are in use or the definition is free.
int32_t TimedFx_AddInstance(int32_t definition, const float* position);
int32_t TimedFx_Start(int32_t definition, const float* position, int32_t repeats);
void TimedFx_FreeInstance(int32_t index);

// Playback: the clock and the definitions' housekeeping, then every instance.
void TimedFx_Housekeeping(float frameTime);
void TimedFx_UpdateInstances(float frameTime);
// Emits the parts of a definition due in the next window at a rate (negative:
// the definition's); the number of parts asked for.
int32_t TimedFx_EmitAtRate(int32_t definition, const float* position, float rate, float window,
                           const float* matrix);

// The framework's ".par" loader: the slot goes into the result's count.
// 1 on success, 0 on failure.
struct ParticleDefinitionResult {
    void* types;
    int32_t typeCount;
};
int32_t Particles_LoadDefinitionFile(const char* name, int32_t kind, ParticleDefinitionResult* result, int32_t flag);
// The level load's name for TimedFx_LoadFile.
inline int32_t Particles_LoadParFile(const char* path, int32_t mode, RyGScene* const* scenes, int32_t sceneCount)
{
    return TimedFx_LoadFile(path, mode, scenes, sceneCount);
}
