#pragma once

// Small questions other subsystems ask of the game core: episode starts, the
// save data's name and the area entries' bits.

#include <cstddef>
#include <cstdint>

struct AreaRecord;
struct CharacterInstance;
struct LevelRecord;
struct SaveData;

// 1 when the area (null: the current world's, given a character) is the
// first area of an episode; 0 without an area, area table or episodes.
int32_t Area_IsEpisodeStart(const AreaRecord* area, const CharacterInstance* character);
// 1 when the level lies in the first area of the first episode; 0 once everything is unlocked
// (the save data's unlocked byte), for a level without an area, or without episodes.
int32_t Level_IsFirstEpisodeArea(const LevelRecord* level);
// Name A of the save data when it is not empty, else null.
const char* SaveName_GetA();
int32_t AreaSave_IsOpenedAt(void* ignored, int32_t area);
// 1 when a level listed in the area has bit 0 of its progress entry's flag
// byte set.
int32_t Area_AnyLevelFlagged(const SaveData* data, int32_t area);

// The story variants: the variant data table, its count and the selected variant (-1 none).
// They count only while the level start's story-variant word is 1.
struct StoryVariants {
    const void* data = nullptr;
    int32_t count = 0;
    int32_t selected = -1;
};
extern StoryVariants gStoryVariants;
// 1 when the index is one of the table's variants and the selected one, under the variant word.
int32_t Story_IsSelectedVariant(int32_t index);
// The variant data table under the variant word, else null.
const void* Story_GetVariantData();

// The default player name the start-up keeps (text 13 when it is not missing; null: none kept).
extern const char* gDefaultPlayerName;
constexpr int32_t kDefaultPlayerNameText = 13;
// Keeps text 13 as the default player name when the text table has it.
void DefaultPlayerName_Keep();
// The default player name (the kept one, else text 13), a blank and the "[T]" button's name,
// cut to the output's size.
void Label_DefaultPlayerName(char* out, size_t size);
