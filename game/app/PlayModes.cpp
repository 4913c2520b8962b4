/*
 * Tracks how the current play counts and works on the save data's area entries. Area reads and
 * writes go through AreaEntry, which turns an index into an entry or null, so an area without one
 * reads as 0 and takes no write. The functions that begin a hub or challenge write gPlayState, and
 * the queries for plain play and the true-hero target read it back. Hits and elapsed time both
 * push the adaptive difficulty, sharing one gate, AdaptiveRuns, and one way to change level,
 * SetLevel.
 */
#include "game/app/PlayModes.h"

#include "game/camera/GameCamera.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/progress/Completion.h"
#include "game/extras/Extras.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/app/Pause.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

PlayState gPlayState;
AdaptiveDifficulty gAdaptive;
char gVersionString[64] = {};

namespace {

constexpr uint32_t kOpenedBit = 1u << 21;
constexpr uint32_t kCompleteBit = 1u << 23;
constexpr uint8_t kLevelBonusComplete = 0x40; // level entry byte 3
constexpr char kAdaptiveExtra[] = "CHEAT_ADAPTIVE_DIFFICULTY";

// The save entry of an area of the table, or null.
uint8_t* AreaEntry(int32_t area)
{
    // The smaller of the table's count and the save block's capacity is the limit, and without an
    // area table the limit is 0, so no index passes.
    const int32_t count = std::min<int32_t>(gAreas ? gAreaCount : 0, SaveLayout::kAreaCapacity);
    if (!gSaveData.areas || area < 0 || area >= count)
        return nullptr;
    return gSaveData.areas + SaveLayout::kAreaEntryBytes * area;
}
// Joins entry bytes 8 to 11, lowest first, so the result depends on neither the entry's alignment
// nor the machine's byte order. Bit 21 is therefore 0x20 of byte 10, and bit 23 is 0x80 of the
// same byte.
uint32_t FlagsWord(const uint8_t* e)
{
    return uint32_t(e[8]) | uint32_t(e[9]) << 8 | uint32_t(e[10]) << 16 | uint32_t(e[11]) << 24;
}
void SetFlagsWord(uint8_t* e, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        e[8 + i] = static_cast<uint8_t>(w >> (8 * i));
}
int32_t CurrentArea(const WorldInfo* world)
{
    return world ? world->areaIndex : -1;
}
bool AdaptiveRuns()
{
    return Extras_IsOn(kAdaptiveExtra) && gAdaptive.holdWords[0] == 0 && gAdaptive.holdWords[1] == 0;
}
// Puts the meter back in the middle, so the next change needs a fresh 0.5 in either direction. The
// level is not limited here; callers that want a limit test it first.
void SetLevel(int32_t level)
{
    gAdaptive.level = static_cast<int16_t>(level);
    gAdaptive.meter = 0.5f;
    gAdaptive.driftTimer = 0.0f;
}
bool Playable(int32_t slot)
{
    const CharacterInstance* c = slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
    return c && (c->stateFlags & kCharacterPlayerControlled);
}

} // namespace

uint8_t* AreaSave_Entry(int32_t area) { return AreaEntry(area); }

void AreaSave_SetOpened(int32_t area, int32_t on)
{
    // Rewrites the whole word with the other 31 bits kept. Only the low bit of the argument
    // counts: 3 sets the mark, 2 clears it.
    if (uint8_t* e = AreaEntry(area))
        SetFlagsWord(e, (FlagsWord(e) & ~kOpenedBit) | ((on & 1) ? kOpenedBit : 0));
}

namespace {
int32_t gStoryCompletedArea = -1;
}
void AreaSave_NoteStoryCompleted(int32_t area) { gStoryCompletedArea = area; }
int32_t AreaSave_StoryCompletedArea() { return gStoryCompletedArea; }

// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this file.
const AreaSaveSource kSaveDataAreaSaves = {
    [](int32_t area) -> const uint8_t* { return AreaEntry(area); },
    nullptr, // the entries keep no best time
};

int32_t AreaSave_IsOpened(int32_t area)
{
    const uint8_t* e = AreaEntry(area);
    return e && (FlagsWord(e) & kOpenedBit) ? 1 : 0;
}

void AreaSave_Count(int32_t* complete, int32_t* total, int32_t area)
{
    int32_t done = 0, all = 0;
    const int32_t areas = gAreas ? gAreaCount : 0;
    auto countArea = [&](int32_t a) {
        if (!Completion_AreaCounts(&gAreas[a]))
            return;
        ++all;
        const uint8_t* e = AreaEntry(a);
        done += e && (FlagsWord(e) & kCompleteBit) ? 1 : 0;
    };
    if (area >= 0) {
        if (area < areas)
            countArea(area);
    } else {
        for (int32_t a = 0; a < areas; ++a)
            countArea(a);
        if (gSaveData.levels && gLevels) {
            const int32_t levels = std::min<int32_t>(gLevelCount, SaveLayout::kLevelCapacity);
            int32_t bonus = 0;
            // The total takes bonus levels from the whole level table, while the loop below stops
            // at the levels the save block can hold.
            for (int32_t i = 0; i < gLevelCount; ++i)
                bonus += Completion_IsBonusLevel(gLevels[i]) ? 1 : 0;
            all += bonus;
            // With two bonus levels and levels 1, 2 and 3 done outside counted areas, levels 1 and
            // 2 fill both places and level 3 is not reached. This cap keeps the done count from
            // passing the total.
            for (int32_t i = 0, found = 0; i < levels && found < bonus; ++i) {
                const uint8_t areaIndex = gLevels[i].areaIndex;
                // The range test must come first: an index past the table, such as 255 with two
                // areas, would read outside gAreas. Such a level belongs to no counted area and
                // may fill a place.
                if (areaIndex < areas && Completion_AreaCounts(&gAreas[areaIndex]))
                    continue;
                if (gSaveData.levels[SaveLayout::kLevelEntryBytes * uint32_t(i) + 3] & kLevelBonusComplete) {
                    ++done;
                    ++found;
                }
            }
        }
    }
    if (complete)
        *complete = done;
    if (total)
        *total = all;
}

int32_t Game_IsPlainPlay() { return !gPlayState.freePlay && !gPlayState.challengeMode ? 1 : 0; }

// Only raises requests: 3 raises both, and a clear bit leaves an earlier request standing.
void Game_SetPendingFlags(int32_t flags)
{
    if (flags & 1)
        gPlayState.exitRequest = 1;
    if (flags & 2)
        gPlayState.exitCompanion = 1;
}

void AreaSave_ClearAward(WorldInfo* world, int32_t mode)
{
    // Mode 0 is the story award in byte 4, mode 1 the free-play award in byte 5. The award word
    // below is cleared even when no entry or mode matches.
    if (uint8_t* e = AreaEntry(CurrentArea(world)); e && (mode == 0 || mode == 1))
        e[4 + mode] = 0;
    gPlayState.awardWord = 0;
}

uint8_t AreaSave_GetAward(int32_t area, int32_t mode)
{
    const uint8_t* e = AreaEntry(area);
    return e && (mode == 0 || mode == 1) ? e[4 + mode] : 0;
}

uint8_t AreaSave_GetCurrentAward(WorldInfo* world, int32_t mode) { return AreaSave_GetAward(CurrentArea(world), mode); }

int32_t AreaSave_GetTarget(WorldInfo* world, int32_t mode)
{
    const AreaRecord* area = world ? world->area : nullptr;
    if (!area)
        return 0;
    return mode ? area->freeplayCoins : area->storyCoins;
}

int32_t TrueHero_GetTarget(int32_t* flags)
{
    const int32_t index = CurrentArea(gCurrentWorld);
    // Filled before the early return, so the caller gets the awards even when the target is 0.
    if (flags)
        *flags = (AreaSave_GetAward(index, 0) ? 1 : 0) | (AreaSave_GetAward(index, 1) ? 2 : 0);
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    // The mask demands bit 31 set and bits 1, 2, 5 and 6 clear: 0x80000100 passes, 0x80000020 does
    // not.
    if (!area || gPlayState.hubMode || gPlayState.challengeMode || (area->flags & 0x80000066u) != 0x80000000u)
        return 0;
    // While the front end's sequences run, the story target applies even in free play.
    const int32_t mode = gPlayState.freePlay && !gPlayState.frontEndSequence ? 1 : 0;
    return AreaSave_GetTarget(gCurrentWorld, mode);
}

void AdaptiveDifficulty_Reset(int32_t enabled)
{
    gAdaptive.enabled = static_cast<uint16_t>(enabled);
    SetLevel(0);
}

float AdaptiveDifficulty_AddHit(float delta)
{
    if (!AdaptiveRuns())
        return gAdaptive.meter;
    gAdaptive.meter += delta;
    // Hits move the level only between -4 and 4. At a limit the meter is not reset or clamped: at
    // level 4, 1.1 plus 0.1 stays 1.2.
    if (gAdaptive.meter >= 1.0f && gAdaptive.level <= 3)
        SetLevel(gAdaptive.level + 1);
    else if (gAdaptive.meter <= 0.0f && gAdaptive.level > -4)
        SetLevel(gAdaptive.level - 1);
    return gAdaptive.meter;
}

float AdaptiveDifficulty_Step(float frameTime)
{
    if (!AdaptiveRuns())
        return gAdaptive.meter;
    const float m = gAdaptive.meter;
    // The bands exclude 0 and 1 themselves, so a meter resting beyond a hit limit does not drift.
    const bool high = m > 0.9f && m < 1.0f;
    const bool low = m > 0.0f && m < 0.1f;
    if (!high && !low)
        return m;
    // The drift moves the level past the hit limits on purpose.
    if (gAdaptive.driftTimer + frameTime >= 30.0f)
        SetLevel(gAdaptive.level + (high ? 1 : -1));
    else
        gAdaptive.driftTimer += frameTime;
    return gAdaptive.meter;
}

void AdaptiveDifficulty_Update() { AdaptiveDifficulty_Step(Game_FrameTime); }

void AdaptiveDifficulty_ClearUnlessCheat()
{
    if (!Extras_IsOn(kAdaptiveExtra))
        gAdaptive.meter = 0.0f;
}

void Version_Load(const char* path)
{
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p)
        return;
    const int32_t length = RyParNextLine(p);
    // The extra character is the terminator, so 63 characters is the longest line that fits. An
    // empty or longer line keeps the old label.
    if (length > 0 && length < static_cast<int32_t>(sizeof gVersionString) && p->linePtr)
        RyStrNCpy(gVersionString, p->linePtr, length + 1);
    RyParCloseFile(p);
}

void HubMode_Begin(int32_t kind)
{
    gPlayState.hubMode = 1;
    gPlayState.hubKind = kind;
    GameTimer_Set(&gPlayState.hubTimer, 0.0f);
    std::fill(std::begin(gPlayState.hubCounters), std::end(gPlayState.hubCounters), 0);
    gPlayState.freePlay = 0;
    Extras_SwitchOff(0);
}

void Challenge_Begin()
{
    gPlayState.challengeMode = 1;
    // The challenge clock the game timers run and the challenge screen reads.
    GameTimer_Set(&gGameTimers.areaChallenge, 0.0f);
    Extras_SwitchOff(0);
    gChallengeScreen.shownValue = 0;
}

void Challenge_SetPlayer(int32_t index)
{
    gPlayState.challengePlayer = index;
    // The view eases over to the player who now takes the challenge.
    GameCam_StartBlend(gGameCamDefault, 1.5f, 0.0f, 1);
}

void Challenge_Start(int32_t mode, int32_t skip)
{
    if (skip)
        return;
    gPlayState.challengeMode = mode;
    // The shift leaves the draw's bits from 15 up: 41382 gives 1, and a draw below 32768 gives 0.
    int32_t player = static_cast<int32_t>(Game_Random() >> 15);
    // A drawn slot that is empty or not player-controlled passes the challenge to the other
    // player.
    if (!Playable(player))
        player = player == 0 ? 1 : 0;
    Challenge_SetPlayer(player);
    gPlayState.challengeEndSound = 0;
    // Text floating over the level from before the challenge does not carry into it.
    WorldText_Clear();
    if (mode == 3)
        GameSound_Play(59);
}
