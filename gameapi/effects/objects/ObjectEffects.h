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
    // What the last read of a link file refused: records out of range, and
    // the bytes of a last record cut short.
    int32_t refusedRecords = 0;
    uint32_t trailingBytes = 0;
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

// ---- animated specials -------------------------------------------------------

struct RyAnimData;
struct SpecialAnimatorList;

// The scene object an animated special moves, through the scene code's
// operations on it.
class SpecialAnimObject {
public:
    virtual ~SpecialAnimObject() = default;
    virtual void GetMatrix(float* out) = 0;
    virtual void PlaceAt(const float* matrix, float frameTime, int32_t flags) = 0;
    virtual bool IsPresent() = 0;
    virtual void SetStateByte(uint8_t state) = 0;
    virtual void SetAlpha(uint8_t alpha) = 0;
};

// What a special's keyframe animation needs beside its locator: the base
// matrix the joint pose is laid on, the animation, the event track's state.
struct SpecialAnimator {
    uint8_t active = 0;
    RyGScene* scene = nullptr;
    RySpecial* special = nullptr;
    SpecialAnimState* state = nullptr;
    float baseMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float previousTime = 0.0f;
    uint16_t animIndex = 0xFFFF;
    uint8_t trackState = 0;
    void* eventTrack = nullptr; // optional
    SpecialAnimObject* object = nullptr;
    SpecialAnimatorList* owner = nullptr;
    int16_t linkIndex = -1;
    SpecialAnimator* next = nullptr;
    SpecialAnimator* prev = nullptr;
};

// An owner's animators: active ones at the front, gone-still ones at the end.
struct SpecialAnimatorList {
    SpecialAnimator* first = nullptr;
    SpecialAnimator* last = nullptr;
};
void SpecialAnimatorList_Append(SpecialAnimatorList* list, SpecialAnimator* animator);
void SpecialAnimatorList_Remove(SpecialAnimatorList* list, SpecialAnimator* animator);

// The scene code's side of the playback, the scene's own answers by default
// (SpecialAnimators.h); an empty entry answers as absent (rate 0, no
// animation, no new track state).
struct SpecialAnimServices {
    float globalRate = 0.0f; // frames per second for every scene when not 0
    float (*sceneRate)(RyGScene* scene) = nullptr;
    const RyAnimData* (*animation)(RyGScene* scene, uint16_t index) = nullptr;
    // Runs the event track at a time; true with a new state byte.
    bool (*runEventTrack)(void* track, float time, uint8_t* state) = nullptr;
};
extern SpecialAnimServices gSpecialAnim;

// The special record's disabled bit (bit 7 of its second flag byte).
constexpr uint32_t SPECIAL_DISABLED = 0x8000;
constexpr uint32_t SPECIAL_ANIM_CHANGED = 1u << 30;

// Advances and applies a special's keyframe animation, and runs its effect link.
void SpecialAnim_Update(SpecialAnimator* animator, float frameTime);

// ---- the level's effect-link file -------------------------------------------

struct SoundInterface;

// The link records back to back (at most 64), each in the record's field
// order, little-endian: the special is a 32-bit word of the file, unused
// (the update finds the special by index); names are 16 bytes.
constexpr int32_t OBJECT_EFFECT_LINK_BYTES = 742;

// What the level gives the load: its effect-link file, the effect scenes of
// both tables (a slot with a scene in either counts as loaded) and the sound
// system whose samples the sound entries name (null: none resolve).
struct ObjectEffectsLevelData {
    const char* path = nullptr;
    RyGScene* scenes[2][OBJECT_EFFECT_SCENES] = {};
    SoundInterface* sound = nullptr;
};

// Reads the links from the open buffered data file into the table (it is
// reset first); records with counts above 8, a scene slot outside 0 to 7 or
// an index below -1 stay free (counted in refusedRecords). A record cut short
// ends the read (its bytes in trailingBytes). Returns the links read, -1 when
// no file is open.
int32_t ObjectEffects_ReadLinks(SoundInterface* sound);
// Registers the level's effect scenes and reads its file; the links read, or -1.
int32_t ObjectEffects_Load(const ObjectEffectsLevelData* level);
