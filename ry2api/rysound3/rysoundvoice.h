#pragma once

// The sound-effect bank and its 64 voices (32 plain, 32 positional), the
// sound globals the positional player reads, and the voice routines.

#include "Pellum/CriticalSection.h"
#include "Tevra/Source/DirectSound/IDirectSound.h"
#include "Tevra/Source/DirectSound/IDirectSound3D.h"

#include <cstdint>

struct RySoundRecord;

constexpr int RY_SOUND_VOICES = 64;
constexpr int RY_SOUND_FIRST_POSITIONAL = 32;
constexpr int RY_SOUND_DECIBEL_ENTRIES = 16384;
constexpr int RY_SOUND_POSITION_SLOTS = 5;
constexpr int32_t RY_SOUND_MASTER_UNCHANGED = 16384;
constexpr int RY_SOUND_PATH_BYTES = 1024;
// Registry numbers from here up are one-shot samples loaded on demand; below
// are stream tracks.
constexpr int32_t RY_SOUND_ON_DEMAND = 4096;

// One record per sound of the sample table (the bank and the sample cache).
struct RySoundBankEntry {
    Tevra::IDirectSoundBuffer* source;
    char path[RY_SOUND_PATH_BYTES];
    uint8_t loaded;
    uint8_t loadFailed;
    uint32_t sampleRate;
};

struct RySoundVoice {
    Tevra::IDirectSoundBuffer* buffer; // a duplicate of the bank's buffer; null when free
    Tevra::IDirectSound3DBuffer* buffer3D; // fetched on the first positioning
    RySoundBankEntry* bankEntry;
    uint8_t loop;
    uint32_t soundId;
    int32_t fadeEnable; // a looping positional voice fades out after its delay
    uint8_t changed;
    uint8_t expired; // fading: the fade delay has passed
    const float* position;
    uint8_t positional;
    float nearDist;
    float farDist;
    int32_t volume; // 0 to 16383
    uint32_t startTime; // timeGetTime milliseconds, top bit clear
    uint32_t lifetime;  // the fade delay, milliseconds
    int32_t frequency;
};

struct RySoundVoiceTable {
    uint32_t header;
    RySoundVoice voices[RY_SOUND_VOICES];
    RySoundBankEntry* bank;
    uint32_t bankCount;
    int32_t activeVoices;
    Tevra::IDirectSound* directSound;
    CRITICAL_SECTION startLock;
    CRITICAL_SECTION releaseLock;
    uint8_t locksMade;
    uint32_t plainSeen;
    uint32_t positionalSeen;
    uint32_t lastUpdate;
};

struct RySoundGlobals {
    float positionSlots[RY_SOUND_POSITION_SLOTS][3];
    const float* listener0;          // 4x4 world matrix, row 3 the position
    const float* const* listener1;   // null, or a holder of a 4x4 matrix
    int32_t masterVolume = RY_SOUND_MASTER_UNCHANGED;
    int32_t enabled = 1;
    uint32_t clock;          // milliseconds
    uint32_t voiceLifetime;  // milliseconds
    uint32_t startedVoices;
    uint32_t updatedVoices;
    float distanceMin = 1.0f; // the 3-D distance words of the voice positioning
    float distanceMax = 1.0e9f;
    float fadeRate = 1.0f;    // scales the fade-out of long positional loops
    float decibels[RY_SOUND_DECIBEL_ENTRIES];
};

extern RySoundVoiceTable rySoundVoices;
extern RySoundGlobals rySound;
// The extension of stream tracks (".ogg") and of one-shot samples (".wav").
extern char rySoundStreamExtension[16];
extern char rySoundSampleExtension[16];

// Every position slot to the largest float; the decibel table filled.
void RySoundGlobalsInit();
// The volume table entry of a linear volume; 16384 or more reads entry 0.
float RySoundDecibels(int32_t linear);
// The DirectSound buffer volume of a decibel table value: truncated, with
// the voices' 3 dB headroom, within the buffer's range.
LONG RySoundBufferVolume(float decibels);
// volume x master / 16384 (16384 is unity).
int32_t RySoundApplyMaster(int32_t volume);

// Bank set-up over a sound table (null: the sound registry's records). The
// first call starts the DirectSound device; later ones release every voice
// and bank buffer first.
void RySfxInit(const RySoundRecord* table);
// The first free slot of the requested half with a duplicate of the sound's
// buffer, or -1.
int32_t RySoundVoiceAlloc(RySoundVoiceTable* table, uint32_t soundId, bool positional);
// Sets the voice's 3-D position; the 3-D interface and its distances on first
// use. Deferred unless apply is set.
int32_t RySoundVoiceSetPosition(RySoundVoiceTable* table, int32_t slot, const float* position, int32_t apply);
// Loop flag, volume (hundredths of a decibel; 300 below, within -10000..0),
// frequency; plays the voice when it is not playing.
void RySoundVoiceStart(RySoundVoiceTable* table, int32_t slot, uint8_t loop, float decibels, int32_t frequency);
// Per-frame voice maintenance: fades long positional loops, frees finished voices.
void RySoundVoicesUpdate(RySoundVoiceTable* table);
// Releases every voice, then every bank buffer.
void RySfxReleaseAll(RySoundVoiceTable* table);
// Stops and releases every voice.
void RySoundVoicesStopAll();
// Stops a voice and frees its slot.
void RySoundVoiceRelease(RySoundVoiceTable* table, int32_t slot);

// Other names of the same routines.
inline void RySoundReleaseAll() { RySoundVoicesStopAll(); }
inline int32_t RySfxPlay(RySoundVoiceTable* table, uint32_t soundId, bool positional)
{
    return RySoundVoiceAlloc(table, soundId, positional);
}
inline void RySfxStart(RySoundVoiceTable* table, int32_t slot, uint8_t loop, float decibels, int32_t frequency)
{
    RySoundVoiceStart(table, slot, loop, decibels, frequency);
}
inline int32_t RySoundSetPosition3D(RySoundVoiceTable* table, int32_t slot, const float* position, int32_t apply)
{
    return RySoundVoiceSetPosition(table, slot, position, apply);
}
inline void RySfxUpdate(RySoundVoiceTable* table)
{
    RySoundVoicesUpdate(table);
}

// The game's accessors of the sound records.
// The fade delay every voice records when it starts: seconds x 1000, truncated.
void RySoundSetVoiceTime(float seconds);
// 1 when sample n's buffer holds data.
int32_t RySfxIsLoaded(uint32_t n);
// The first word of voice n (its buffer), null past the table.
Tevra::IDirectSoundBuffer* RySoundGetWord(uint32_t n);
// The sample record n, null past the table.
RySoundBankEntry* RySoundGetSlot(uint32_t n);
