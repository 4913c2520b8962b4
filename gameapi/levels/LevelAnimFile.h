#pragma once

// A level's animation file (".anm"): the animated specials of the level's
// scenes with their key frames, loaded into one table of 64 entries shared
// by up to 8 loads.

#include <cstdint>

constexpr int LEVEL_ANIM_ENTRIES = 64;
constexpr int LEVEL_ANIM_SLOTS = 8;
constexpr int LEVEL_ANIM_KEYS = 8;
constexpr uint32_t LEVEL_ANIM_MAX_VERSION = 6;

struct LevelAnimKey {
    char name[16];
    int32_t time;
    uint32_t values[4];
    int16_t extra[2];
};

struct LevelAnimSecondKey {
    char name[16];
    uint32_t values[5];
};

struct LevelAnimEntry {
    int32_t specialIndex; // -1: free
    int32_t scene;        // 1 or 2: which scene held the special
    char name[20];
    uint32_t firstKeyCount;
    uint32_t secondKeyCount;
    uint32_t values[4];
    LevelAnimKey firstKeys[LEVEL_ANIM_KEYS];
    float damping;
    LevelAnimSecondKey secondKeys[LEVEL_ANIM_KEYS];
    int32_t physicsObject; // -1: none
    uint32_t extra[3];
    int32_t loadSlot;
};

struct LevelAnimSlot {
    uint8_t used;
    void* firstScene;
    void* secondScene;
    uint32_t userWord;
};

struct LevelAnimTable {
    LevelAnimEntry entries[LEVEL_ANIM_ENTRIES];
    int32_t loadedCount;
    LevelAnimSlot slots[LEVEL_ANIM_SLOTS];
    int32_t currentEntry;
    int32_t counters[2];
};

extern LevelAnimTable gLevelAnimTable;

// Empties the table and every load slot.
void LevelAnimFile_Reset();
// Gives a load slot and its entries back (an unused slot is ignored).
void LevelAnimFile_Free(int32_t slot);
// Loads the file; the load slot (0 to 7) or -1. The scenes are RyGScene
// records; each entry binds to the named special of the first, then the second.
int32_t LevelAnimFile_Load(const char* path, void* firstScene, void* secondScene, uint32_t userWord);
// The same from the buffered data file already open for reading; closes it.
int32_t LevelAnimFile_LoadOpen(void* firstScene, void* secondScene, uint32_t userWord);
