/*
 * Answers questions about areas, levels, story variants and names from global tables that may not
 * be set yet. The queries that walk those tables here test the pointers first and fall back to 0
 * or null. DefaultPlayerName_Keep needs the text table in place, while Label_DefaultPlayerName
 * looks the text up itself when no name was kept.
 */
#include "game/app/GameGlue.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/levels/LevelStart.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"

#include <algorithm>
#include <cstdio>

int32_t Area_IsEpisodeStart(const AreaRecord* area, const CharacterInstance* character)
{
    // An area passed in always wins. The character is only tested for null and its own position
    // plays no part.
    if (!area && character && gCurrentWorld)
        area = gCurrentWorld->area;
    if (!area || !gAreas || !gEpisodes)
        return 0;
    // An episode with no areas is skipped, so whatever its areas[0] holds cannot match by
    // accident.
    for (int32_t e = 0; e < gEpisodeCount; ++e)
        if (gEpisodes[e].areaCount > 0 && gEpisodes[e].areas[0] == area->index)
            return 1;
    return 0;
}

int32_t Level_IsFirstEpisodeArea(const LevelRecord* level)
{
    if (!level || (gSaveData.block.data && gSaveData.block.data[SaveLayout::kUnlockedAll]))
        return 0;
    if (level->areaIndex == 255 || !gEpisodes || gEpisodeCount <= 0 || gEpisodes[0].areaCount <= 0)
        return 0;
    return gEpisodes[0].areas[0] == level->areaIndex ? 1 : 0;
}

const char* SaveName_GetA()
{
    const uint8_t* name = gSaveData.block.data ? gSaveData.block.data + SaveLayout::kNameA : nullptr;
    return name && name[0] ? reinterpret_cast<const char*>(name) : nullptr;
}

int32_t AreaSave_IsOpenedAt(void*, int32_t area) { return AreaSave_IsOpened(area); }

int32_t Area_AnyLevelFlagged(const SaveData* data, int32_t area)
{
    if (!data || !data->levels || !gAreas || area < 0 || area >= gAreaCount)
        return 0;
    const AreaRecord& a = gAreas[area];
    const int32_t count = std::min<int32_t>(a.levelCount, kAreaMaxLevels);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t level = a.levels[i];
        // A listed level must fit both the save data's capacity and the loaded level table before
        // its entry is read. With 12-byte entries, level 4 has its flag byte at 12 * 4 + 3 = 51.
        if (level >= 0 && level < static_cast<int32_t>(SaveLayout::kLevelCapacity) && level < gLevelCount &&
            (data->levels[SaveLayout::kLevelEntryBytes * level + 3] & 1))
            return 1;
    }
    return 0;
}

StoryVariants gStoryVariants;

int32_t Story_IsSelectedVariant(int32_t index)
{
    const StoryVariants& v = gStoryVariants;
    return index >= 0 && index < v.count && gLevelStart.storyVariant == 1 && index == v.selected ? 1 : 0;
}

const void* Story_GetVariantData() { return gLevelStart.storyVariant == 1 ? gStoryVariants.data : nullptr; }

const char* gDefaultPlayerName = nullptr;

void DefaultPlayerName_Keep()
{
    // Without a table every id is missing.
    if (!gKuboapiText.table || kDefaultPlayerNameText >= gKuboapiText.count)
        return;
    const char* text = GameText_Get(kDefaultPlayerNameText);
    if (text && !gKuboapiText.IsMissingText(text)) {
        // Only the pointer is kept here, so the table's string has to outlive it.
        gDefaultPlayerName = text;
        gCutscenes.skipText = text; // the cutscenes' skip prompt
    }
}

void Label_DefaultPlayerName(char* out, size_t size)
{
    if (!out || size == 0)
        return;
    const char* name = gDefaultPlayerName ? gDefaultPlayerName : GameText_Get(kDefaultPlayerNameText);
    char button[64] = "";
    // When the substitution reports 0, the plain "[T]" replaces whatever is in the buffer.
    if (!ButtonGlyph_Substitute("[T]", button, static_cast<int32_t>(sizeof button), 2))
        std::snprintf(button, sizeof button, "[T]");
    std::snprintf(out, size, "%s %s", name ? name : "", button);
}
