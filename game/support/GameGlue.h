#pragma once

// Small questions other subsystems ask of the game core: episode starts, the
// save data's name and the area entries' bits.

#include <cstdint>

struct AreaRecord;
struct CharacterInstance;
struct LevelRecord;
struct SaveData;

// 1 when the area (null: the current world's, given a character) is the
// first area of an episode; 0 without an area, area table or episodes.
int32_t Area_IsEpisodeStart(const AreaRecord* area, const CharacterInstance* character);
// Name A of the save data when it is not empty, else null.
const char* SaveName_GetA();
int32_t AreaSave_IsOpenedAt(void* ignored, int32_t area);
// 1 when a level listed in the area has bit 0 of its progress entry's flag
// byte set.
int32_t Area_AnyLevelFlagged(const SaveData* data, int32_t area);
