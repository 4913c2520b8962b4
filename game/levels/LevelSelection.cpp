/*
 * Holds the state of the level choice and acts on it. Changes and restarts are only requested
 * here, by setting flags and the current level index; completing a level marks its record and may
 * turn the choice to the area's status level. Best times are looked up through the level record's
 * index, and a missing table simply gives no result. Captions have to be installed, then bound to
 * the level table, before a title can find them. The frame update runs the title timer, the
 * lighting, the level's own callback and the countdown sound.
 */
#include "game/levels/LevelSelection.h"

#include "gameapi/lights/EnvironmentEffects.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/PotionEffects.h"

#include "game/characters/PlayerStart.h"
#include "game/chartypes/CharList.h"
#include "game/levels/LevelLights.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/levels/ZoneVisibility.h"
#include "game/levels/GuideManager.h"
#include "game/levels/WorldLoad.h"
#include "game/app/PlayModes.h"
#include "game/transitions/Fade.h"
#include "game/transitions/ScreenFade.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "game/levels/LevelHelpers.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelTable.h"
#include "game/hud/GameTimers.h"
#include "game/app/LevelFlow.h"
#include "game/builder/BuilderModes.h"
#include "game/progress/BuilderSlotRecords.h"
#include "game/items/GizItemPersistence.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

LevelSelectionState gLevelSelection;
LevelBestTime* gLevelBestTimes = nullptr;
int32_t gLevelBestTimeCount = 0;
LevelRecord* gCreditsLevel = nullptr;
int32_t gCreditsStartMenu = -1;
const RyParCommand* gLevelConfigTables[2] = {};

namespace {

constexpr uint32_t kAreaUser = 1u << 27;
constexpr int32_t kCountdownSound = 74;
constexpr uint32_t kLevel2FreePlay = 1u << 27;
constexpr uint32_t kStoryLevelBits = kLevelIntro | kLevelMidtro | kLevelOutro;

// Borrowed from the installer, not owned. An entry without a level name ends the table, and
// binding writes into it.
LocationCaption* gCaptions = nullptr;

// A builder save slot's record names the level's one or two players (0-2);
// an empty slot (state 0) holds no level.
int32_t BuilderPlayers(int32_t slot, int16_t out[2])
{
    const BuilderLevelRecord* r = LevelProgress_BuilderRecord(slot);
    if (!r || r->state == 0 || r->player1Character < 0)
        return 0;
    out[0] = r->player1Character;
    out[1] = r->player2Character;
    // The first player is required and the second optional: a record with players 5 and -1 gives a
    // count of 1.
    return r->player2Character < 0 ? 1 : 2;
}

LevelBestTime* BestTimeOf(const LevelRecord* level)
{
    // The record's own index picks the entry, and anything outside 0 to gLevelBestTimeCount - 1
    // gives null. Callers must test for it.
    if (!gLevelBestTimes || !level || level->index < 0 || level->index >= gLevelBestTimeCount)
        return nullptr;
    return &gLevelBestTimes[level->index];
}

void StartLevelTransition()
{
    ScreenFade_StartKind(kStandardTransition, 2, 0.001f);
    ScreenFade_SetRate(&gScreenFadeTable, 0.75f);
    RyMusicStopKinds(RyMusicCurrent, 16 | 8, 1);
}

// Builder mode always refuses. A blocked run is still let through when bestTimeCompanion is set,
// so blocked 1 with companion 1 allows the time and blocked 1 with companion 0 does not.
bool BestTimeAllowed()
{
    // The game gives no veto of its own: only the builder and a blocked run keep a best time out.
    return !gLevelSelection.builderMode && !(gLevelSelection.bestTimeBlocked && !gLevelSelection.bestTimeCompanion);
}

// A stored time that is not positive or is slower than now takes now.
float Improve(float* stored)
{
    const float now = gLevelSelection.currentTime;
    // With 90 stored, a run of 100 or of exactly 90 returns 0 and changes nothing, while a run of
    // 80 is stored and returned.
    if (*stored > 0.0f && *stored <= now)
        return 0.0f;
    *stored = now;
    return now;
}

AreaRecord* AreaOf(const LevelRecord* level)
{
    // An index at or past gAreaCount gives null, so no pointer beyond the area table is ever
    // formed.
    return level && gAreas && level->areaIndex < gAreaCount ? &gAreas[level->areaIndex] : nullptr;
}

} // namespace

void Level_StartMenuHook(WorldInfo* world, int32_t* menuId, int32_t*)
{
    const LevelRecord* level = world ? world->level : nullptr;
    // Only the credits level changes the menu, and not when it is also the titles level. Otherwise
    // the caller's value stays as it was.
    if (level && level == gCreditsLevel && level != gTitlesLevel && menuId)
        *menuId = gCreditsStartMenu;
}

void Level_SetConfigCommandTables(const RyParCommand* first, const RyParCommand* second)
{
    gLevelConfigTables[0] = first;
    gLevelConfigTables[1] = second;
}

void Level_RequestChange(LevelRecord* level, int32_t startMenu, int32_t startMenuItem)
{
    gLevelSelection.doorDestinationFlag = 0;
    // Only the first request stops a running load. Later requests made while the change is pending
    // just overwrite the level and menu below, so the latest one wins.
    if (!gLevelChangePending) {
        // A load still running for the old choice is asked to stop.
        Game_SetLoading(1);
        gLevelChangePending = 1;
    }
    LevelHandle_SetFromRecord(&gCurrentLevelIndex, level);
    gLevelSelection.changeSwitch = 1;
    gLevelSelection.pendingStartMenu = startMenu;
    gLevelSelection.pendingStartMenuItem = startMenuItem;
    gLevelSelection.clearedWord = 0;
}

void Level_SelectStartLevel()
{
    // The loaded game's level is the default. A new-game level whose area isn't complete takes its
    // place; once that area is complete, the next story level is taken instead, but only if its
    // name matches the level last left.
    LevelRecord* choice = gLoadGameLevel;
    // An area index of 255 is kept away from the completion lookup, and the default choice then
    // stands.
    if (gNewGameLevel && gNewGameLevel->areaIndex != 255) {
        if (AreaSave_IsComplete(gNewGameLevel->areaIndex)) {
            // The name of the level last left through its exit.
            const char* last = gLevelFlow.lastLevelName;
            if (gNextStoryLevel && gNextStoryLevel->areaIndex != 255 && RyStrICmp(gNextStoryLevel->name, last) == 0)
                choice = gNextStoryLevel;
        } else {
            choice = gNewGameLevel;
        }
    }
    LevelHandle_SetFromRecord(&gCurrentLevelIndex, choice);
    StartLevelTransition();
}

void Level_SelectNewGameLevel()
{
    LevelHandle_SetFromRecord(&gCurrentLevelIndex, gNewGameLevel);
    StartLevelTransition();
}

void Level_OnComplete(WorldInfo* world)
{
    gLevelSelection.levelCompleted = 1;
    const LevelRecord* level = world ? world->level : nullptr;
    LevelBestTime* best = BestTimeOf(level);
    // Plain play sets bit 24 and completes the story task, even when the level has no best-time
    // entry. Any other play sets bit 25 and leaves the story alone.
    if (Game_IsPlainPlay()) {
        if (best)
            best->flags |= 1u << 24;
        if (level)
            Progress_CompleteStoryTask(level->index);
    } else if (best) {
        best->flags |= 1u << 25;
    }
    // The area's status level is chosen when no valid level is selected, or when statusReturn is
    // set and the selected level is an intro, midtro or outro. In other cases the earlier
    // selection stands.
    const LevelRecord* current = LevelTable_GetRecord(gCurrentLevelIndex);
    if (!current || (gLevelSelection.statusReturn && (current->flags & kStoryLevelBits)))
        LevelHandle_SetFromRecord(&gCurrentLevelIndex, Area_GetStatusLevel(world ? world->area : nullptr, nullptr));
}

int32_t Level_TestKindSetting(const WorldInfo* world)
{
    // Each kind of level reads its own bit: bit 2 for an area with kAreaUser, bit 1 for a level
    // with kLevel2BuiltByBuilder, bit 0 for the rest. A setting of 5 (binary 101) therefore gives
    // 1, 0 and 1. The area is tested first, so a level that fits both uses bit 2.
    const uint32_t setting = gLevelSelection.kindSetting;
    if (!setting)
        return 0;
    if (world && world->area && (world->area->flags & kAreaUser))
        return (setting >> 2) & 1;
    if (world && world->level && (world->level->flags2 & kLevel2BuiltByBuilder))
        return (setting >> 1) & 1;
    return setting & 1;
}

// Returns the time if it was stored and 0 if not, so a caller can read a positive result as a new
// best.
float Level_RecordBestTime(LevelRecord* level, LevelRecord* alternative)
{
    if (!gLevelBestTimes || !BestTimeAllowed())
        return 0.0f;
    // No level is paired with its alternative, so the time is the level's own.
    (void)alternative;
    LevelBestTime* best = BestTimeOf(level);
    return best ? Improve(&best->bestTime) : 0.0f;
}

float Level_FinishingTime(const LevelRecord* level)
{
    // A level without the clock flag gives 0, whatever the clock holds.
    return level && (level->flags & kLevelFlagLevelClock) ? gGameTimers.levelClock.time : 0.0f;
}

float Level_RecordTime(LevelRecord* level, LevelRecord* alternative) { return Level_RecordBestTime(level, alternative); }

float Area_RecordBestTime(const AreaRecord* area)
{
    if (!area || !BestTimeAllowed())
        return 0.0f;
    // The area save entry's best time (seconds) at byte 16.
    uint8_t* entry = AreaSave_Entry(area->index);
    if (!entry)
        return 0.0f;
    // The entry is raw bytes, so the float is copied out rather than read in place, which would
    // need suitable alignment. Improve changes only this copy, so it has to be copied back
    // afterwards.
    float stored;
    std::memcpy(&stored, entry + 16, sizeof stored);
    const float recorded = Improve(&stored);
    std::memcpy(entry + 16, &stored, sizeof stored);
    return recorded;
}

// Tries three sources in order: the builder slot for a home area with kAreaUser, the saved
// free-play pair, then the level's character lists. An area of the first kind never falls through,
// even when its slot is empty and the answer is 0. At most n ids are written and the return value
// says how many; freePlayChoice ends as 1 only for the saved pair.
int32_t Level_GetPlayerCharacters(const LevelRecord* level, int16_t* outIds, int32_t n)
{
    gLevelSelection.freePlayChoice = 0;
    if (!level || !outIds || n <= 0)
        return 0;
    const AreaRecord* home = Area_FindHomeArea(level->index);
    if (home && (home->flags & kAreaUser)) {
        // The slot sits in bits 16 to 23, and 255 means none: a word of 0x00030000 gives slot 3.
        const int32_t slot = static_cast<int32_t>((level->builderWord >> 16) & 0xFF);
        int16_t ids[2] = {-1, -1};
        const int32_t k = slot == 255 ? 0 : BuilderPlayers(slot, ids);
        // Cut to the caller's room, so two stored players with n at 1 write and return just one.
        const int32_t count = k < n ? k : n;
        for (int32_t i = 0; i < count; ++i)
            outIds[i] = ids[i];
        return count;
    }
    const LevelBestTime* best = BestTimeOf(level);
    // Both saved ids must be above 0; half a pair is ignored and the lists decide.
    if ((level->flags2 & kLevel2FreePlay) && best && best->freePlayChars[0] > 0 && best->freePlayChars[1] > 0) {
        const int32_t count = n < 2 ? n : 2;
        for (int32_t i = 0; i < count; ++i)
            outIds[i] = best->freePlayChars[i];
        gLevelSelection.freePlayChoice = 1;
        return count;
    }
    // The pre-scanned lists' player entries (flag bit 2).
    int32_t count = 0;
    // One count runs through both lists, so the second carries on where the first stopped and n
    // limits the two together.
    for (int32_t l = 0; l < 2; ++l)
        for (const CharIdEntry* e = level->charLists[l]; e && e->character != kCharIdEnd && count < n; ++e)
            if (e->flags & 0x4)
                outIds[count++] = static_cast<int16_t>(e->character);
    return count;
}

int32_t World_FirstRosterCharacter(const WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    if (!level || !gCharList)
        return -1;
    // The first match in list order wins. Entries past the end of the character list, or whose
    // character has no listFlags, are skipped, and -1 means that nobody qualified.
    for (const CharIdEntry* list : level->charLists)
        for (const CharIdEntry* e = list; e && e->character != kCharIdEnd; ++e)
            if (e->character < gCharListCount && gCharList[e->character].listFlags)
                return e->character;
    return -1;
}

int32_t Level_IsRepeatVariant(const LevelRecord* level)
{
    if (!level || gLevelSelection.gameVariant != 1)
        return 0;
    const char* at = strstr(level->name, "QZ");
    // The name has to end straight after the letters: Crypt_QZ gives 1, while QZ_Crypt gives 0.
    return at && at[2] == 0 ? 1 : 0;
}

void LocationCaptions_Install(LocationCaption* table)
{
    gCaptions = table;
    // Old level pointers are cleared, so no caption can match until the table is bound again.
    for (LocationCaption* c = table; c && c->levelName; ++c)
        c->level = nullptr;
}

void LevelTable_BindCaptions()
{
    for (LocationCaption* c = gCaptions; c && c->levelName; ++c) {
        // A caption whose level isn't found keeps a null level and its unconverted text; the
        // search never returns it, because it compares against a level that isn't null.
        c->level = gLevels && gLevelCount ? Level_FindByName(c->levelName, nullptr) : nullptr;
        if (c->level)
            c->text = LevelText_Find(c->text);
    }
}

// The permanent load's last level step: the captions bind once the level
// table and the string banks are in.
void Levels_LinkEpisodes() { LevelTable_BindCaptions(); }

const LocationCaption* LocationCaptions_Find(const LevelRecord* level, int32_t slot)
{
    // The slot is used as a shift into a 32-bit mask, so it must lie in 0 to 31; slot 3 tests the
    // mask value 8.
    if (!level || slot < 0 || slot > 31)
        return nullptr;
    // The first fitting entry wins, so the table's order decides between captions with overlapping
    // masks.
    for (const LocationCaption* c = gCaptions; c && c->levelName; ++c)
        if (c->level == level && c->text && (c->slotMask & (1u << slot)))
            return c;
    return nullptr;
}

// Tries the caption, the builder level's name, the level's name and the area's name in that order,
// and returns null when no title should show. builderTitle becomes true only for the second. In
// builder mode that name comes back in a static buffer, which the next such call overwrites, so it
// must not be kept.
const char* LevelTitle_Text(const WorldInfo* world, bool* builderTitle)
{
    if (builderTitle)
        *builderTitle = false;
    const LevelRecord* level = world ? world->level : nullptr;
    if (!level)
        return nullptr;
    const bool userArea = world->area && (world->area->flags & kAreaUser);
    if (gLevelSelection.titleUserAreasOnly && !userArea)
        return nullptr;
    if (!(gLevelSelection.titleTimer > 0.0f) || (level->flags & kStoryLevelBits) || level == gTitlesLevel ||
        level == gCreditsLevel)
        return nullptr;
    if (const LocationCaption* c = LocationCaptions_Find(level, gLevelSelection.playerSlot))
        return c->text;
    // The name of the world's builder level and its state byte (2: validated).
    const BuilderLevelRecord* builder = userArea ? world->builderRecord : nullptr;
    const uint8_t state = builder ? builder->state : 0;
    const char* builderName = builder ? builder->levelName : nullptr;
    if (builderName && builderName[0]) {
        if (builderTitle)
            *builderTitle = true;
        if (!gLevelSelection.builderMode)
            return builderName;
        // While building, the title says whether the level was validated.
        static char title[160];
        const bool validated = state == 2;
        const char* mark = LevelText_Find(validated ? "BUILDER_VALIDATED" : "BUILDER_NOTVALIDATED");
        // A level called Maze gives "Maze ~2(...)" when validated and "Maze ~1(...)" when not,
        // with the mark's text in the brackets. They stay empty if the mark isn't found, and a
        // title too long for the buffer is cut.
        snprintf(title, sizeof title, "%s ~%c(%s)", builderName, validated ? '2' : '1', mark ? mark : "");
        return title;
    }
    if (!LevelText_IsPlaceholder(level->nameText))
        return level->nameText;
    // The world's own area comes first; the level's area index is only used when the world has
    // none.
    const AreaRecord* area = world->area ? world->area : AreaOf(level);
    if (area && !LevelText_IsPlaceholder(area->nameText))
        return area->nameText;
    return nullptr;
}

void Level_DrawTitle(const WorldInfo* world, float transitionCover, float promptCover)
{
    const char* text = LevelTitle_Text(world, nullptr);
    if (!text)
        return;
    const uint8_t alpha = LevelTitle_AlphaByte(gLevelSelection.titleTimer, transitionCover, promptCover);
    // Centred in white across the screen's width.
    GUIText_PrintBox(text, 0.0f, -0.745f, 1.0f, 0.5f, 0.5f, 0.5f, 0, 255, 255, 255, 2.0f, 1, nullptr, false, alpha,
                     false);
}

// The countdown part returns early when no countdown runs, so work needed on every frame has to
// stay above it.
void Level_FrameUpdate(WorldInfo* world)
{
    gLevelSelection.titleTimer = std::max(0.0f, gLevelSelection.titleTimer - Game_FrameTime);
    ZoneVisibility_FrameStep();
    Lighting_UpdateGlobalShadowLights();
    gLevelLightTime += gGameFixedTimeStep;
    LightChannels_Update(world ? world->lightChannels : nullptr, Game_FrameTime);
    Game_UpdateLighting();
    if (world && world->level && world->level->callbacks[kSlotPlayUpdate])
        world->level->callbacks[kSlotPlayUpdate](world);
    const float left = gLevelSelection.countdown;
    if (!(left > 0.0f)) {
        // Real steps are never negative, so -1 makes the next countdown play its sound on its
        // first frame.
        gLevelSelection.countdownStep = -1;
        return;
    }
    // Two steps for each unit of countdown: 1.4 left gives step 2 and 0.9 gives step 1. The sound
    // plays when the step changes, not on every frame. The countdown is only read here, not
    // lowered.
    const auto step = static_cast<int32_t>(left * 2.0f);
    if (step != gLevelSelection.countdownStep) {
        gLevelSelection.countdownStep = step;
        GameSfx_Play(kCountdownSound, nullptr, 0);
    }
}

void Level_RestoreWorldState(WorldInfo* world, int32_t flag)
{
    // Both the caller's flag and carryOver must be set, or the items stay as the level made them.
    if (flag && gLevelSelection.carryOver)
        GizItemPersistence::Restore(&gGizItemPersistence, world);
    // No routine restores a world's objects and lights from its record.
}

void World_RequestLevelChange(void* a, void* b, void* c, void* d)
{
    gDoorDestination = -1;
    // The players keep no level-change routine of their own.
    (void)a, (void)b, (void)c, (void)d;
    Game_SetPendingFlags(3);
    gLevelSelection.changeSwitch = 1;
    // Adds bits 0 and 5 and keeps the others. No level is chosen here: the current level index
    // stays as it was.
    gLevelSelection.stateWord |= 1u | (1u << 5);
}

void Level_RequestRestart()
{
    // Unlike Level_RequestChange, this leaves the level index and start menu alone.
    gRestartPending = 1;
    gLevelChangePending = 1;
}

void Level_RestartWithStartPoints(const float* player1, const float* player2, const uint16_t* yaw1,
                                  const uint16_t* yaw2)
{
    // The start points are set before the restart is flagged, so they are in place by the time it
    // is acted on.
    Players_SetStartPoints(gCurrentWorld, player1, player2, yaw1, yaw2, 0);
    Level_RequestRestart();
}

void AreaScenes_Release(int32_t flag)
{
    // Taken by reference so that the null lands in the array itself; a second call then finds
    // nothing left to release.
    for (RyGScene*& scene : gAreaScenes) {
        if (scene)
            RySceneRelease(scene);
        scene = nullptr;
    }
    (void)flag; // the area's character scene data has no release routine of its own
}

// A slot's player is kept while its character's choice is pending.
void Players_SnapshotCharacters(int32_t keptOnly)
{
    static_assert(kPlayerSlots <= kMaxPlayers, "one snapshot entry per player slot");
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        const bool kept = c && (c->secondFlags & kSecondFlagChoicePending);
        // With keptOnly set, only players with a pending choice are recorded. Every other slot is
        // overwritten with 0xFFFF and inactive, so no entry from an earlier snapshot survives.
        const bool recorded = c && (!keptOnly || kept);
        gPlayerSnapshot.types[i] = recorded ? uint16_t(c->typeId) : uint16_t(0xFFFF);
        gPlayerSnapshot.active[i] = recorded && Character_IsPlayerControlled(c) ? 1 : 0;
    }
}

void Players_RecordChoices(int32_t keptOnly) { Players_SnapshotCharacters(keptOnly); }
