#pragma once

#include "gameapi/framework/BaseThing.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rysoundlayer.h"

#include <cstdint>

class SoundObject;
struct SoundLevelOverride;

// A list {first, last, count} of heap blocks owned by the sound system; each
// node carries one block, freed with the node.
struct SoundBlockNode {
    SoundBlockNode* next;
    void* block;
};
struct SoundBlockList {
    SoundBlockNode* first = nullptr;
    SoundBlockNode* last = nullptr;
    int32_t count = 0;
};
void SoundBlockList_Clear(SoundBlockList* list);

// Music ducking asked for by a playing sample: while its voice plays the
// music level moves to the target by the attack rate each frame, then back to
// full by the decay rate; a positioned duck weakens with the listener's distance.
struct SfxDuckRequest {
    uint8_t requested = 0;
    uint8_t positionValid = 0;
    int32_t voice = -1;
    float level = 1.0f;
    float target = 1.0f;
    float attack = 0.1f;
    float decay = 0.1f;
    float position[4] = {};
};

// One voice of the sound-effect player: the object playing in it (null when
// free) and the generation its handle carries.
struct SfxVoiceSlot {
    uint16_t generation = 0;
    SoundObject* object = nullptr;
    uint32_t spare = 0;
};
constexpr int32_t kSfxVoiceSlots = 128;

// The sound settings of one level: per-sample overrides, volume and distance
// scales, the environment and the default falloff.
class SoundLevelManager : public EdClassManager {
public:
    explicit SoundLevelManager(uint32_t nameWord = 0);
    ~SoundLevelManager() override;
    const char* GetName() const override { return "SoundLevelManager"; }
    // Scales to 1.0; every owned record and block freed.
    void Reset();
    void Clear() { Reset(); }
    // The first override record of the sample; null when none.
    const SoundLevelOverride* FindOverride(int32_t sampleIndex) const;
    // Takes ownership of a heap record (allocated with RyMemAlloc on heap 0).
    void AddOverride(SoundLevelOverride* record);

    uint32_t nameWord = 0;
    SoundBlockList overrides;
    float volumeScale = 1.0f;
    float nearScale = 1.0f;
    float farScale = 1.0f;
    void* environment = nullptr;   // owned
    SfxFalloff* defaultFalloff = nullptr; // owned
    SoundBlockList extra[2];
    // Engine sample handles the preload skips (the first list always, the
    // second for a group's first member).
    const uint16_t* excluded[2] = {};
    int32_t excludedCount[2] = {};
    // Engine samples the level plays on their own, outside their group
    // (UngroupedSample blocks).
    SoundBlockList ungrouped;
};

struct UngroupedSample {
    uint16_t sample; // engine sample number
};

// Which fields of a sample an override replaces.
enum SoundOverrideMask : uint32_t {
    kOverrideLoop = 0x1,
    kOverrideSampleRate = 0x2,
    kOverridePitchVariation = 0x4,
    kOverrideVolume = 0x8,
    kOverrideVolumeVariation = 0x10,
    kOverridePriority = 0x20,
    kOverrideFalloff = 0x40,
    kOverrideNoReverb = 0x80,
    kOverrideDuckMusic = 0x100,
    kOverrideDuckLevel = 0x200,
    kOverrideDuckAttack = 0x400,
    kOverrideDuckDecay = 0x800,
};

struct SoundLevelOverride {
    int32_t sampleIndex;
    uint8_t loop;
    int32_t sampleRate;
    float pitchVariation;
    uint16_t volume;
    float volumeVariation;
    int8_t priority;
    SfxFalloff falloff;
    uint8_t noReverb;
    uint8_t duckMusic;
    float duckLevel;
    float duckAttack;
    float duckDecay;
    uint32_t mask;
};

// The framework sound thing: the sample table, the sample groups, the
// player's voices, the default falloff, the effects volume and the ducking
// request; follows level loading through the current level sound manager.
class SoundInterface : public BaseThing, public IFrameworkEventListener {
public:
    SoundInterface();
    ~SoundInterface() override;
    const char* GetName() const override { return "SoundInterface"; }
    // Follows the level entered and left, clears a level's sound settings
    // when it unloads and runs the engine's sound update with the game frame.
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    // The frame counter, the music duck level and the music level output.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Update() { Update(nullptr, nullptr, 0); }

    SfxGroup groups[kSfxMaxGroups] = {};
    int32_t groupCount = 0;
    int16_t members[kSfxMaxGroupMembers] = {};
    int32_t memberCount = 0;
    SoundLevelManager* levelManager = nullptr;
    SfxSample* samples = nullptr; // kSfxMaxSamples records
    uint16_t* buckets = nullptr;  // kSfxBuckets heads
    int32_t sampleCount = 0;
    uint16_t needed[kSfxNeededWords] = {};
    SoundBlockList ownedBlocks;
    SfxFalloff defaultFalloff = {2.0f, 10.0f, kSfxFalloffLinear, 1};
    float volumeScale3D = 1.0f;
    float effectsVolume = 1.0f;
    SfxDuckRequest duck;
    float musicOutput = 1.0f; // the music level the sound layer reads
    uint32_t frameCounter = 0;
    // The music player and the block its track list is carved from.
    RyMusicPlayer music{};
    uint8_t* musicBlock = nullptr;
    static constexpr uint32_t kMusicBlockBytes = 128 * 1024;
    SfxVoiceSlot voices[kSfxVoiceSlots];
    uint16_t generation = 0;
    uint8_t loaded = 0;
    uint8_t loadFailed = 0;
    uint32_t randomState = 58948964; // the group picks' own generator

    // The engine's callback into the sound thing.
    void* soundEngineCallback = nullptr;
    // The environment state the sound layer reads (rySoundEnvironment).
    RySoundEnvironment environmentState;
    // Every track of the music list (and its end marker) is in the sound table.
    uint8_t musicLoaded = 0;
};

// The one sound system, while it exists (the framework's sound thing).
extern SoundInterface* gSoundSystem;
// Its group table, for the group picks.
extern SoundInterface* gSfxGroupTable;

// The sound layer's per-update callback: the environment state follows the
// current level's sound environment.
void SoundInterface_EngineCallback();
// Joins the framework's listeners and sets the sample table up.
void SoundInterface_Setup(SoundInterface* sound);
// Loads "audio\music.cfg" (its "$lang" the current language's suffix) into
// the music player, which becomes the engine's registered one, then adds its
// tracks to the sound table as music and the music end marker; nothing with
// the no-music switch. A track the table refuses stops the music part
// without the end marker and leaves musicLoaded clear.
void SoundInterface_InitMusic(SoundInterface* sound);
inline void Sound_LoadMusicConfig(SoundInterface* sound) { SoundInterface_InitMusic(sound); }
// The music file's language suffix: "FRE" for 2, 3 and 5, "GER" 4, "SPA" 6,
// "ITA" 7, "DUT" 8, "RUS" 17, else empty.
const char* Sound_MusicLanguageSuffix(int32_t language);

// The falloff a sound uses while no level says otherwise: the level sound
// manager's default block when it has one, else the sound system's own.
const SfxFalloff* SoundInterface_DefaultFalloff(const SoundInterface* sound);

inline BaseThing* SoundInterface_AsThing(SoundInterface* sound)
{
    return sound;
}
