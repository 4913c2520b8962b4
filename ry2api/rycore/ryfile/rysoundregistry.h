#pragma once

// The sound-name registry: each sound file name named by the sound
// configuration gets one stable number. First-group names are numbered by
// their record index; second-group names from 4,096 up, and ending
// registration orders them by their position in the DAT archives.

#include <cstdint>

constexpr uint32_t RY_SOUND_RECORDS = 1749;
constexpr uint32_t RY_SOUND_BUCKETS = 256;
constexpr uint32_t RY_SOUND_NAME_BYTES = 128;
constexpr int32_t RY_SOUND_SECOND_GROUP = 4096;

struct RySoundRecord {
    char* name;             // normalised copy; null for the end marker
    RySoundRecord* next;    // in the same bucket
    uint32_t words[2];      // kept by the sound system
    int32_t number;
    uint32_t flags;         // bit 0: the registration's flag
    uint32_t soundWord;
};

struct RySoundRegistry {
    uint8_t locked;
    uint32_t firstCount;
    uint32_t secondCount;
    RySoundRecord* records;           // RY_SOUND_RECORDS
    RySoundRecord* buckets[RY_SOUND_BUCKETS];
    uint16_t* order;                  // optional; ends with 0xFFFF
};
extern RySoundRegistry RySoundNames;

// Allocates the records, clears the buckets and, with withOrder, the order
// list (room for every record and the terminator). An earlier set-up is freed.
void RySoundRegistryInit(bool withOrder = true);
// Frees everything the set-up made.
void RySoundRegistryFree();
// The record index of the name (registered once); -1 when locked, full or the
// name does not normalise within 128 bytes. A null name ends registration and
// returns the end marker's index.
int32_t RySoundRegisterFile(const char* name, int firstGroup, uint32_t flag);
