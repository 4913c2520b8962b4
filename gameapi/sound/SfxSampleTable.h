#pragma once

// The sound-effect sample table: named samples with their playback
// parameters, a 256-bucket name hash, groups whose leader plays one member
// chosen by the group's sequencing mode, and the set of engine samples the
// current level needs. Filled once from "audio\audio.cfg".

#include <cstdint>

class SoundInterface;
struct RyParser;

constexpr int32_t kSfxMaxSamples = 1750;
constexpr int32_t kSfxBuckets = 256;
constexpr int32_t kSfxMaxGroups = 240;
constexpr int32_t kSfxMaxGroupMembers = 1200;
constexpr int32_t kSfxNeededWords = 110;
constexpr int32_t kSfxNameCompare = 32;
constexpr int32_t kSfxPathBytes = 256;
constexpr uint16_t kSfxNone = 0xFFFF;

// Sample flag bits; bits 0-14 hold the engine sample handle.
constexpr uint32_t kSfxHandleMask = 0x7FFF;
constexpr uint32_t kSfxLoop = 1u << 15;
constexpr uint32_t kSfxGlobal = 1u << 16;
constexpr uint32_t kSfxNoDiff = 1u << 17;
constexpr uint32_t kSfxForce2D = 1u << 18;
constexpr uint32_t kSfxDuckMusic = 1u << 19;
constexpr uint32_t kSfxNoReverb = 1u << 20;

// Falloff kinds, and the levels that say where a falloff came from.
constexpr int32_t kSfxFalloffInverseSquare = 0;
constexpr int32_t kSfxFalloffLinear = 1;
constexpr int32_t kSfxFalloffFromDefaults = 1;
constexpr int32_t kSfxFalloffGiven = 3;

struct SfxFalloff {
    float nearDist = 0.0f;
    float farDist = 0.0f;
    int32_t mode = 0;
    int32_t priority = 0; // 0 none, 1 from the defaults, 3 given on the sample
};

struct SfxSample {
    char* name;
    uint32_t flags;
    int32_t sampleRate; // 0: the file's own
    float pitch;
    int8_t priority;
    uint16_t next;
    uint16_t volume; // 0 to 16383
    uint16_t group;
    float pitchVariation;
    float lastRandomOffset;
    float volumeVariation;
    SfxFalloff falloff;
    float rumbleStrength;
    int32_t rumbleCount;
    float rumble2;
    float rumble3;
    float duckLevel;
    float duckAttack;
    float duckDecay;

    uint32_t Handle() const { return flags & kSfxHandleMask; }
};

// The volume (0 to 65535, 16383 full) of a "newvolume" value: 0 or more a
// linear gain, below 0 decibels (at least -96); not a number reads as 0.
uint16_t Sfx_VolumeFromNewVolume(float value);

// A record as a `Sample` line starts it.
SfxSample SfxSample_Defaults();

using SfxGroupPick = int32_t (*)(int32_t group);

struct SfxGroup {
    int16_t first;
    int16_t count;
    int16_t lastPick;
    int16_t pad;
    int32_t direction;
    SfxGroupPick pick;
};

// Sequencing modes of a group.
enum SfxGroupMode : int32_t {
    kSfxNoRepeat = 0,
    kSfxSomeRepeat = 1,
    kSfxLinear = 2,
    kSfxPingPong = 3,
};

// The MSB-first CRC-32 (polynomial 0x04C11DB7, initial 0, no final XOR) of
// the name with a-z upper-cased.
uint32_t Sfx_HashName(const char* name);

// Allocates the records (zeroed) and the hash (empty) and builds the CRC
// table once. Both stay null when memory cannot be had.
void SoundInterface_InitSampleTable(SoundInterface* sound);
inline void Sfx_InitSampleTable(SoundInterface* sound)
{
    SoundInterface_InitSampleTable(sound);
}
// Reads "audio\audio.cfg" and finishes the engine's sample bank; nothing
// while sound is disabled.
// The music list comes first, so the sound table holds the tracks, the
// music end marker, the samples and the sample end marker in that order.
void SoundInterface_LoadSampleTable(SoundInterface* sound);
inline void Sound_LoadConfig(SoundInterface* sound) { SoundInterface_LoadSampleTable(sound); }
// Stores a new path when one is given, then reads the file it names with the
// table's command set.
void AudioCfg_Load(char** pathHolder, const char* newPath);
// The "Group" line's handler: a group led by a known sample, its known
// members and its "seq" mode; 240 groups or 1200 members open no more.
void AudioCfg_Group(RyParser* parser);
// Seconds the last AudioCfg_Load took.
extern float gAudioCfgLoadSeconds;

// Appends a filled record and links it into its bucket; false when full.
bool Sfx_AddSample(SoundInterface* sound, const SfxSample& record);
// The index of the named sample (case-insensitive, first 32 characters), or -1.
int32_t Sfx_FindSampleIndex(SoundInterface* sound, const char* name);
// Sets the needed bits of the samples listed (ended by -1 or after count).
void Sfx_MarkSamplesNeeded(SoundInterface* sound, const int32_t* indices, int32_t count);

// The request mask of the samples to load in the background: one bit per
// engine sample handle, 220 bytes.
constexpr uint32_t kSfxRequestBytes = kSfxNeededWords * 2;
struct SfxSampleRequest {
    uint16_t bits[kSfxNeededWords];
};
// Marks every sample flagged "global" (kept resident) whose engine sample is
// not loaded yet; the number marked.
int32_t Sfx_BuildResidentRequest(const SoundInterface* sound, SfxSampleRequest* request);
// Loads the marked samples into the bank (the background job's work); the
// number loaded.
int32_t Sfx_LoadRequestedSamples(const SfxSampleRequest* request);
// Builds the request and posts its load to the background-process thread;
// nothing when no sample needs loading or the post is refused.
void RySoundRequestResidentSamples(const SoundInterface* sound);

int32_t SfxGroup_PickNoRepeat(int32_t group);
int32_t SfxGroup_PickSomeRepeat(int32_t group);
int32_t SfxGroup_PickLinear(int32_t group);
int32_t SfxGroup_PickPingPong(int32_t group);
// The names the sound player's group selection goes by.
inline int32_t SampleGroup_SelectRandom(int32_t group) { return SfxGroup_PickNoRepeat(group); }
inline int32_t SampleGroup_SelectLinear(int32_t group) { return SfxGroup_PickLinear(group); }

// 1 when the sample loops, 0 when not; -1 for index -1 or no sample table.
int32_t Sfx_IsSampleLooped(const SoundInterface* sound, int32_t index);
// The other name of the same query, as the sound triggers read it.
inline int32_t Sfx_GetSampleFlag(const SoundInterface* sound, int32_t index)
{
    return Sfx_IsSampleLooped(sound, index);
}
// The sample's name; null for a negative index or no sample table.
const char* Sfx_GetSampleName(const SoundInterface* sound, int32_t index);
