#pragma once

// The sound voice table and the sound globals the positional player reads,
// and the voice routines of the sound system.

#include <cstdint>

namespace Tevra {
class IDirectSoundBuffer;
}

constexpr int RY_SOUND_VOICES = 64;
constexpr int RY_SOUND_FIRST_POSITIONAL = 32;
constexpr int RY_SOUND_DECIBEL_ENTRIES = 16384;
constexpr int RY_SOUND_POSITION_SLOTS = 5;
constexpr int32_t RY_SOUND_MASTER_UNCHANGED = 16384;

struct RySoundBankEntry {
    Tevra::IDirectSoundBuffer* source;
    uint8_t data[1024];
    uint8_t loaded;
};

struct RySoundVoice {
    Tevra::IDirectSoundBuffer* buffer;
    void* buffer3D; // fetched on the first positioning
    RySoundBankEntry* bankEntry;
    uint8_t loop;
    uint32_t soundId;
    const float* position;
    uint8_t positional;
    uint8_t expired;
    float nearDist;
    float farDist;
    int32_t volume; // 0 to 16383
    uint32_t startTime;
    uint32_t lifetime;
    int32_t frequency;
};

struct RySoundVoiceTable {
    uint32_t header;
    RySoundVoice voices[RY_SOUND_VOICES];
    RySoundBankEntry* bank;
    uint32_t bankCount;
    int32_t activeVoices;
    void* directSound;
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
    float decibels[RY_SOUND_DECIBEL_ENTRIES];
};

extern RySoundVoiceTable rySoundVoices;
extern RySoundGlobals rySound;

// Every position slot to the largest float; the decibel table filled.
void RySoundGlobalsInit();

// The voice routines.
int32_t RySoundVoiceAlloc(RySoundVoiceTable* table, uint32_t soundId, bool positional);
int32_t RySoundVoiceSetPosition(RySoundVoiceTable* table, int32_t slot, const float* position, int32_t deferred);
void RySoundVoiceStart(RySoundVoiceTable* table, int32_t slot, uint8_t loop, float decibels, int32_t frequency);
// Other names of the same routines.
inline int32_t RySoundSetPosition3D(RySoundVoiceTable* table, int32_t slot, const float* position, int32_t deferred)
{
    return RySoundVoiceSetPosition(table, slot, position, deferred);
}
