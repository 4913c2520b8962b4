#pragma once

// Sound objects: placeable level objects that each play one sample of the
// sample table, made by level data ("SoundObject") and by the sound-effect
// player for every effect it starts; each level container's manager runs them
// frame by frame and destroys those that have finished.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/sound/SfxSampleTable.h"

#include <cstdint>

class LevelContainer;
class SoundInterface;

// Object states.
enum SoundObjectState : int32_t {
    kSoundInactive = 0,
    kSoundWaiting = 1,
    kSoundPlaying = 3,
    kSoundStopped = 6,
    kSoundDestroy = 7,
};

// What the sound-effect player hands the manager's create operation.
struct SoundStartBlock {
    const SfxSample* sample;
    uint32_t spare0[3];
    float position[4];
    int32_t keepAliveFrames;
    uint32_t userWord;
    float basePitch;
    float pitchFactor;
    float volumeFactor;
    uint8_t destroyWhenFinished;
    uint8_t byte53;
    uint16_t spare1;
    int32_t samplePlayed;
    int32_t sampleAsked;
    void* environment;
    uint32_t spare2[3];
};

// The position that marks a sound without one.
extern const float kSoundNonPositional[4];

class SoundObject : public Placeable {
public:
    explicit SoundObject(const EdCreationContext* context);
    ~SoundObject() override;

    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    // Writes (x, y, z, 1) into the translation row only.
    void SetPosition(const float* position) override;
    void ResetState() override { state = stateAtInit; }
    float GetRadius() override { return radius; }

    // Copies a sample record in, taking its falloff when it ranks higher.
    void TakeSample(const SfxSample& record);
    // Volume factor times the sample's volume (0 to 16383), the pitch and
    // the playback rate it gives the sample's rate.
    void SetVolumeAndPitch(float factor, float pitch);
    // The per-frame state machine: waits, starts, watches and repeats the voice.
    void Update(SoundInterface* sound, float frameTime);

    float matrix[16];
    uint8_t nonPositional = 0;
    int32_t state = kSoundWaiting;
    int32_t stateAtInit = kSoundWaiting;
    int32_t samplePlayed = -1;
    int32_t sampleAsked = -1;
    int32_t destroyWhenFinished = 0;
    SfxSample sample;
    int32_t voice = -1;
    float basePitch = 1.0f;
    float currentPitch = 1.0f;
    float volumeFactor = 1.0f;
    float playTime = 0.0f;
    int32_t keepAlive = 0;
    int32_t keepAliveFrames = 0;
    int32_t initVolume = 16434;
    int32_t currentVolume = 0;
    int32_t playbackRate = 0;
    int32_t numRepeats = 0;
    float startDelay = 0.0f;
    float repeatDelay = 0.0f;
    float countdown = 0.0f;
    int32_t repeatsDone = 0;
    float radius = 0.0f;
    void* environment = nullptr;
    uint8_t byte53 = 0;
    uint32_t userWord = 0;
    // The distances the voice was last started with (the level's scales applied).
    float playedNear = 0.0f;
    float playedFar = 0.0f;
    // The manager's object list.
    SoundObject* next = nullptr;
    SoundObject* prev = nullptr;
    // Three values a caller stores in the voice after starting it (SfxVoice_SetParams).
    float voiceParams[3] = {};
};

// The sound objects of one level container (manager index 3).
class SoundObjectManager : public EdClassManager {
public:
    explicit SoundObjectManager(LevelContainer* container);
    ~SoundObjectManager() override;
    const char* GetName() const override { return "SoundObjectManager"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Frees every voice slot naming the object, unlinks and deletes it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override;
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    // The objects' updates (unless paused), then the destruction of finished
    // ones and the keep-alive countdown of loops, under the sound lock.
    void RunFrame(float frameTime, bool paused);
    // Destroys every object of the scene slot, whatever its state.
    void DestroySceneSlot(int32_t sceneSlot);
    // Destroys every object, whatever its scene slot and state.
    void DestroyAll();

    LevelContainer* container = nullptr;
    SoundObject* first = nullptr;
    SoundObject* last = nullptr;
    int32_t count = 0;

private:
    void Destroy(SoundObject* object);
    // Under the sound lock; every object when all is set, else those of the slot.
    void DestroyWhere(bool all, int32_t sceneSlot);
};

// The keyed properties of "SoundObject".
enum SoundObjectKey : uint32_t {
    kSoundKeySample = 1,
    kSoundKeyState = 3,
    kSoundKeyStateAtInit = 4,
    kSoundKeyFalloff = 8,
};

// Reads and writes a sound object's keyed properties: "Sfx" takes the named
// sample of the table (an unknown name changes nothing), the others the
// state, the state at init and the falloff kind.
class EdRefSoundHolder : public EdRef {
public:
    EdRefSoundHolder(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
                     uint32_t flags);
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

// The class helper of "SoundObject".
class SoundHelper : public EdPlaceableHelper {
public:
    SoundHelper() : EdPlaceableHelper(kManagerSoundObject) {}
    // Destroys the sound objects of a scene slot (0 to 119).
    void UnloadScene(int32_t sceneSlot);
};
SoundHelper* SoundHelper_Get();

// The lock of the player's voice table and every manager's object list.
int32_t Sound_CriticalSection();

void SoundObjects_DestroySceneSlot(SoundObjectManager* manager, int32_t sceneSlot);
// Destroys every sound object of the current level container (the global one
// when none is current); nothing without a sound system.
void SoundObjects_DestroyLevelSounds();
// The same routine under the name the game's state changes call it by.
void SoundObjects_DestroyAll();
