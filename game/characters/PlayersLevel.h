#pragma once

// The players' characters of a level: created at the level start, recorded
// before a level change and restored after it, and kept in a shared view.

#include <cstdint>

struct CharacterInstance;

constexpr uint16_t kNoSnapshotType = 0xFFFF;

// What a player character carries over to the next level.
struct PlayerSnapshotRecord {
    uint32_t pickup[2] = {}; // the first two words of its pickup block
    uint8_t byte8 = 0;
    uint8_t playerControlled = 0;
    uint8_t keepWeaponOut = 0;
    uint8_t hitPoints = 0;
    uint8_t health = 0;
    uint8_t byte14 = 0;
    float protection = 0.0f; // word 16
    uint32_t word20 = 0;
};
struct PlayerSnapshot {
    uint16_t types[8] = {kNoSnapshotType, kNoSnapshotType, kNoSnapshotType, kNoSnapshotType,
                         kNoSnapshotType, kNoSnapshotType, kNoSnapshotType, kNoSnapshotType};
    PlayerSnapshotRecord records[8];
    uint8_t vehicleBytes[8] = {};
    uint8_t active[8] = {}; // the slot's active bit when the level's choices were recorded
};
extern PlayerSnapshot gPlayerSnapshot;

// The hub's selection records, ended by type -1.
struct CharSelectRecord {
    int16_t type = -1;
    uint8_t spare = 0;
    uint8_t flags = 0; // bit 2 chosen, bit 7 taken
};
constexpr uint8_t kCharSelectChosen = 0x4;
extern const CharSelectRecord* gCharSelectRecords;

extern int32_t gSnapshotMode; // 1: only chosen records count
extern int32_t gRestoreMode;  // 0 none, 1 from the snapshot
extern int32_t gCoopSwitches[2];

// The character-select mode (the hub's choice of who plays) and the two
// game-wide choice words with the alternating switch: a single chosen type
// both words hold plays twice unless the switch is on.
extern int32_t gCharacterSelectMode;
extern int16_t gCharacterChoices[2];
extern int32_t gAlternatingChoice;
// The co-op mode switch (the level takes the snapshot's players) and the
// tutorial word (no swap of the first two players while it is set).
extern int32_t gCoopModeSwitch;
extern int32_t gTutorialWord;

int32_t Players_Snapshot(int32_t count);
void Players_CreateForLevel();
// The level-start pass over the level's characters: the players' characters
// of the area's player list are created.
void Characters_LevelStart();

// The shared view's six planes {point, normal}; null without a shared camera.
extern const float (*gSharedViewPlanes)[6][6];
void Character_KeepInSharedView(CharacterInstance* character);
