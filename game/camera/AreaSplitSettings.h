#pragma once

// Per-area split-screen settings, read from the "AreaSplitSettings" block of
// a level's camera text, and the choice of the entry for the present players.

#include <cstdint>

struct AILevelData;

struct AreaSplitEntry {
    char name[32];
    uint16_t areaIndex; // 0xFFFF none
    float refCamSplitDistRatio;
    float refCamPullbackClamp;
    float vehicleExtraPullback;
    float characterExtraPullback;
    float upperLookYRatio;
    float lowerLookYRatio;
    uint8_t sockPullbackUseOffset;
    uint8_t splitSockSettings;
    uint8_t refCamIgnoreDistDownCamDir;
    uint8_t splitEnabled;
};

constexpr int32_t kAreaSplitEntries = 16;

struct AreaSplitSettings {
    AreaSplitEntry entries[kAreaSplitEntries];
    AreaSplitEntry builder;
    AreaSplitEntry fallback;
    int32_t count;
    int32_t defaultIndex; // -1 none
    uint32_t areaMask[2]; // low word, high word
};

// Parses a camera text of the given length (nothing is read past it).
void AreaSplitSettings_Parse(AreaSplitSettings* block, const char* text, uint32_t length);
void AreaSplitSettings_ResetEntries(AreaSplitSettings* block);
void AreaSplitSettings_Reset(AreaSplitSettings* block);
inline void AreaSplitSettings_ResetAll(AreaSplitSettings* block) { AreaSplitSettings_Reset(block); }

// The present players' area masks (two words each) and whether the level is
// a builder level; count is the number of present players given.
const AreaSplitEntry* AreaSplitSettings_SelectFor(const AreaSplitSettings* block, int32_t builderLevel,
                                                  const uint32_t (*masks)[2], int32_t count);
// The same over the cameras' view of the players.
const AreaSplitEntry* AreaSplitSettings_Select(const AreaSplitSettings* block);

// Binds each entry to the AI area of its name in the world's AI data (index
// in the areas list, 0xFFFF when none), sets the area masks from the bound
// entries and makes the entry named "Default" the default one.
void AreaSplitSettings_Bind(AreaSplitSettings* block, AILevelData* aiData);

// The pull-back clamp an entry gives (3.0 for 0 or less).
float AreaSplitSettings_PullbackClamp(const AreaSplitEntry* entry);

// The current world's block (null: none).
extern AreaSplitSettings* gAreaSplitSettings;
