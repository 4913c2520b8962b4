/*
 * Holds the game's save data as one flat block and gives the rest of the game pointers into it.
 * SaveData_Allocate carves the block, publishes the pointers and hands region 0 to the progress
 * store, so it comes before anything that reads or writes progress. Game_ClearSaveData then puts a
 * new game's defaults in place, and the completion functions count up to the totals in
 * gCompletion. Values are stored at fixed offsets from SaveLayout, so the block can be saved and
 * loaded as plain bytes.
 */
#include "game/progress/SaveData.h"
#include "game/front-end/CustomRecord.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/extras/Extras.h"
#include "game/app/GameModes.h"
#include "game/app/GameRules.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PlayModes.h"
#include "game/progress/ProgressStore.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"

#include <algorithm>
#include <cstring>

SaveData gSaveData;
// -1 means no character; Game_ClearSaveData skips it.
int16_t gDefaultCharacters[2] = {-1, -1};
CompletionTotals gCompletion;

namespace {

using namespace SaveLayout;

// The float goes in as its bit pattern, so it can use the block's own 32-bit write.
void SetF32(const RyLoadedBlock& b, uint32_t offset, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    b.SetU32(offset, bits);
}

// These are plain addresses into the block, so they have to be set again whenever the block moves.
void Publish(SaveData* d)
{
    uint8_t* base = d->block.data;
    d->options = base + kOptions;
    d->levels = base + kLevels;
    d->areas = base + kAreas;
    d->bestResults = base + kBestResults;
    d->completion = base + kCompletion;
    d->characterUnlocks = base + kCharacterUnlocks;
    d->characterBytes = base + kCharacterBytes;
    d->superCounters = base + kSuperCounters;
    d->byteFlags = base + kByteFlags;
    d->regionStart = d->regionCursor = base + kRegion0;
    d->regionEnd = base + kRegion0 + kRegion0Bytes;
}

void SetName(SaveData* d, uint32_t offset, const char* name)
{
    if (!d || !d->block.data)
        return;
    uint8_t* out = d->block.data + offset;
    // Clearing first removes what is left of a longer old name and makes a null name an empty one.
    // A name of full length is stored without a terminator.
    std::memset(out, 0, kNameBytes);
    if (name)
        std::memcpy(out, name, std::min<size_t>(std::strlen(name), kNameBytes));
}

} // namespace

namespace {
// The unlock bits run up to where the character bytes begin, so the distance between the two
// offsets is their size.
constexpr int32_t kUnlockBytes = int32_t(SaveLayout::kCharacterBytes - SaveLayout::kCharacterUnlocks);
bool InUnlockSet(int32_t id) { return gSaveData.characterUnlocks && id >= 0 && id / 8 < kUnlockBytes; }
} // namespace

bool SaveData_CharacterUnlocked(int32_t id)
{
    return InUnlockSet(id) && (gSaveData.characterUnlocks[id / 8] >> (id % 8) & 1) != 0;
}

void SaveData_UnlockCharacter(int32_t id)
{
    if (InUnlockSet(id))
        gSaveData.characterUnlocks[id / 8] = static_cast<uint8_t>(gSaveData.characterUnlocks[id / 8] | (1u << (id % 8)));
}

bool SaveData_Allocate(uint8_t** cursor, uint8_t* end)
{
    if (!cursor || !*cursor || !end)
        return false;
    // Rounds up to a multiple of 32: 0x1001 becomes 0x1020, and 0x1020 stays as it is.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 31) & ~uintptr_t{31};
    // The first test keeps the subtraction from wrapping when rounding up has gone past the end.
    // On failure neither the cursor nor gSaveData has changed.
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < kSaveDataBytes)
        return false;
    uint8_t* block = reinterpret_cast<uint8_t*>(at);
    *cursor = block + kSaveDataBytes;
    std::memset(block, 0, kSaveDataBytes);
    gSaveData = SaveData{};
    gSaveData.block = {block, kSaveDataBytes};
    Publish(&gSaveData);
    // Has to follow Publish, which sets the region pointers this copies. Without a store yet it
    // does nothing; KuboProgress_InitStore fetches the region itself later.
    ProgressStore_TakeSaveRegion(gProgressStore);
    return true;
}

void SaveData_InitOptions(int32_t engineSetting)
{
    const RyLoadedBlock& b = gSaveData.block;
    // Clears bits 16 and 17 and keeps the rest of the word.
    b.SetU32(kOptions, b.U32(kOptions) & ~(3u << 16));
    const struct {
        uint32_t offset;
        uint8_t value;
    } bytes[] = {{0x04, 0}, {0x05, 0}, {0x08, 10}, {0x09, 10}, {0x0A, 10}, {0x0B, 1}, {0x0C, 0}, {0x0D, 0}};
    for (const auto& e : bytes)
        b.SetU8(e.offset, e.value);
    // Settings 0 and 3 store 0, every other value stores 1.
    b.SetU8(0x10, engineSetting == 0 || engineSetting == 3 ? 0 : 1);
    SetF32(b, 0x14, 10.0f);
}

void Game_ClearSaveData()
{
    const RyLoadedBlock& b = gSaveData.block;
    if (!b.data)
        return;
    // The player's options outlive a new game, so they are set aside while the block is wiped.
    uint8_t options[kOptionsBytes];
    std::memcpy(options, b.data + kOptions, kOptionsBytes);
    // This takes the progress store's region 0 with it, so its block list is empty again. The
    // steps below write the defaults that are not zero and must come after it.
    std::memset(b.data, 0, kSaveDataBytes);
    std::memcpy(b.data + kOptions, options, kOptionsBytes);
    AdaptiveDifficulty_Reset(gGameConfig.adaptiveDifficulty);
    b.SetU8(kState, 5);
    Extras_SwitchOff(0);
    // Only the tables' own records: the block holds at most 72 areas and 420 levels.
    const int32_t areas = std::min<int32_t>(gAreas ? gAreaCount : 0, SaveLayout::kAreaCapacity);
    // Each area's time trial entry starts at the time from the area table.
    for (int32_t i = 0; i < areas; ++i)
        SetF32(b, kAreas + kAreaEntryBytes * i + 16, static_cast<float>(gAreas[i].timeTrialTime));
    const int32_t levels = std::min<int32_t>(gLevels ? gLevelCount : 0, SaveLayout::kLevelCapacity);
    for (int32_t i = 0; i < levels; ++i) {
        b.SetU16(kLevels + kLevelEntryBytes * i + 8, 0xFFFF);
        b.SetU16(kLevels + kLevelEntryBytes * i + 10, 0xFFFF);
    }
    for (uint32_t i = 0; i < kBestResultCount; ++i) {
        SetF32(b, kBestResults + kBestResultBytes * i, 3600.0f);
        b.SetU32(kBestResults + kBestResultBytes * i + 4, 100000);
        b.SetU32(kBestResults + kBestResultBytes * i + 8, 0);
    }
    // The sign is tested before the cast, which would turn -1 into a huge index.
    for (int16_t id : gDefaultCharacters)
        if (id >= 0 && static_cast<uint32_t>(id) < kCharacterByteCount)
            b.SetU8(kCharacterBytes + id, 1);
    CustomRecords_SetDefaultNames();
}

void Game_NewGame(int32_t keepScreen)
{
    // With keepScreen set the data is cleared without asking for a mode change.
    if (!keepScreen)
        Game_RequestMode(KuboGameThing_Instance(), kModeLevelChange);
    Game_ClearSaveData();
}

void Completion_UnlockAll(int32_t withTimer)
{
    const RyLoadedBlock& b = gSaveData.block;
    if (!b.data)
        return;
    const int32_t areas = std::min<int32_t>(gAreas ? gAreaCount : 0, SaveLayout::kAreaCapacity);
    for (int32_t i = 0; i < areas; ++i) {
        const uint32_t entry = kAreas + kAreaEntryBytes * i;
        // The timer bit follows the argument.
        uint32_t flags = (b.U32(entry + 8) | (3u << 20)) & ~(1u << 12);
        if (withTimer)
            flags |= 1u << 12;
        b.SetU32(entry + 8, flags);
        // Half a second under the area's time: 120 is stored as 119.5. Areas with a time of 0 have
        // their entry left alone.
        if (gAreas[i].timeTrialTime)
            SetF32(b, entry + 16, static_cast<float>(gAreas[i].timeTrialTime) - 0.5f);
    }
    const int32_t levels = std::min<int32_t>(gLevels ? gLevelCount : 0, SaveLayout::kLevelCapacity);
    // Only levels with 0x200 in the table get the bit; the other entries stay as they are.
    for (int32_t i = 0; i < levels; ++i)
        if (gLevels[i].flags & 0x200)
            b.SetU32(kLevels + kLevelEntryBytes * i, b.U32(kLevels + kLevelEntryBytes * i) | 0x1000000u);
    b.SetU8(kUnlockedAll, 1);
    Completion_Recount();
}

uint16_t Completion_Points() { return gSaveData.block.U16(kCompletion); }
uint8_t Completion_Items() { return gSaveData.block.U8(kCompletion + 2); }

void Completion_AddPoints(uint32_t amount)
{
    CompletionTotals& c = gCompletion;
    // The running total grows even without a block or once the stored count is full.
    c.runningPoints += amount;
    const RyLoadedBlock& b = gSaveData.block;
    if (!b.data || Completion_Points() >= c.maximum)
        return;
    // Added in 32 bits, so the sum is compared before it is cut to 16. With a maximum of 1000, 990
    // points plus 25 give 1015, and 1000 is stored along with the flag; reaching 1000 exactly ends
    // the same way.
    const uint32_t points = Completion_Points() + amount;
    if (points < c.maximum) {
        b.SetU16(kCompletion, static_cast<uint16_t>(points));
        return;
    }
    b.SetU16(kCompletion, static_cast<uint16_t>(c.maximum));
    const uint8_t flags = b.U8(kCompletion + 3);
    // The game gives no event of its own for the full count: the flag alone records it.
    if (!(flags & kCompletionAllPoints))
        b.SetU8(kCompletion + 3, flags | kCompletionAllPoints);
}

void Completion_AddItem()
{
    const CompletionTotals& c = gCompletion;
    const RyLoadedBlock& b = gSaveData.block;
    // A total of 0 means there is nothing to count, and a full count stays where it is.
    if (c.itemTotal == 0 || !b.data || Completion_Items() >= c.itemTotal)
        return;
    const uint8_t items = static_cast<uint8_t>(Completion_Items() + 1);
    b.SetU8(kCompletion + 2, items);
    const uint8_t flags = b.U8(kCompletion + 3);
    // Set on the very item that completes the total, since later calls return above.
    if (items == c.itemTotal && !(flags & kCompletionAllItems))
        b.SetU8(kCompletion + 3, flags | kCompletionAllItems);
}

// Gives the flag bit itself, so test for nonzero rather than for 1. Only the points decide; the
// item count has its own flag.
int32_t Completion_IsFull() { return gSaveData.block.U8(kCompletion + 3) & kCompletionAllPoints; }

void SaveName_SetA(SaveData* data, const char* name, int32_t) { SetName(data, kNameA, name); }
void SaveName_SetB(SaveData* data, const char* name, int32_t) { SetName(data, kNameB, name); }

int32_t SaveName_Differ(const char* a, const char* b)
{
    // The buffers need not end within their 32 bytes; null reads as empty.
    const char* x = a ? a : "";
    const char* y = b ? b : "";
    for (uint32_t i = 0; i < kNameBytes; ++i) {
        // Upper and lower case differ here, unlike in the progress store's name compare.
        if (x[i] != y[i])
            return 1;
        // Both names end here, and whatever lies behind the terminator does not count.
        if (!x[i])
            return 0;
    }
    return 0;
}
