/*
 * Moves pending studs into the shared total, copies that total and the gold-brick count to and
 * from the save block, and applies rewards under their caps. Storing reads just the shared total,
 * so pending studs reach the block only if banked first. Unlocked characters wait in a three-slot
 * queue.
 */
#include "game/progress/ProgressCounters.h"

#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/progress/SaveData.h"

#include <algorithm>
#include <cstdint>

GameRewards gGameRewards;

namespace {
// Compares b with the room left above a before adding, because the sum itself would wrap to a
// small number.
uint64_t AddSaturating(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }
} // namespace

uint64_t Progress_StudTotal() { return gPickupGame.sharedStuds; }

void AddStudsStudTotal(uint64_t amount) { gPickupGame.sharedStuds = AddSaturating(gPickupGame.sharedStuds, amount); }

uint64_t Progress_PendingStuds(int32_t player)
{
    if (player == 0 || player == 1)
        return gPlayerStudRecords[player].studs;
    return player == -1 ? AddSaturating(gPlayerStudRecords[0].studs, gPlayerStudRecords[1].studs) : 0;
}

void Progress_BankPendingStuds()
{
    for (PlayerStudRecord& r : gPlayerStudRecords) {
        AddStudsStudTotal(r.studs);
        // Cleared once added, so a second call can't count the same studs twice.
        r.studs = 0;
    }
}

void Progress_StoreCounters()
{
    const RyLoadedBlock& b = gSaveData.block;
    if (!b.data)
        return;
    const uint64_t studs = gPickupGame.sharedStuds;
    b.SetU32(SaveLayout::kStudTotal, static_cast<uint32_t>(studs));
    b.SetU32(SaveLayout::kStudTotal + 4, static_cast<uint32_t>(studs >> 32));
    b.SetU8(SaveLayout::kGoldBricksCollected, gGameRewards.goldBricks);
}

void Progress_TakeCounters()
{
    const RyLoadedBlock& b = gSaveData.block;
    if (!b.data)
        return;
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // low 5 and high 1 give 4294967301.
    gPickupGame.sharedStuds = b.U32(SaveLayout::kStudTotal) | uint64_t(b.U32(SaveLayout::kStudTotal + 4)) << 32;
    gGameRewards.goldBricks = std::min(b.U8(SaveLayout::kGoldBricksCollected), gGameRewards.goldBrickCap);
}

void Reward_AddGoldBricks(int32_t count)
{
    GameRewards& r = gGameRewards;
    if (count <= 0 || r.goldBricks >= r.goldBrickCap)
        return;
    // The game gives no event for the last gold brick: the count stops at the cap.
    r.goldBricks = static_cast<uint8_t>(std::min<int32_t>(r.goldBricks + count, r.goldBrickCap));
}

void Reward_CountExtra()
{
    if (gGameRewards.extras < gGameRewards.extraCap)
        ++gGameRewards.extras;
}

void Reward_Grant(int32_t kind)
{
    if (kind >= 0 && kind < kRewardKinds)
        Reward_AddGoldBricks(gGameRewards.goldBrickAmounts[kind]);
}

int32_t Reward_TakeUnlock()
{
    int16_t* p = gGameRewards.pendingUnlocks;
    const int32_t first = p[0];
    if (first < 0)
        return -1;
    // Moving the rest up keeps used slots at the front, so a negative first slot means empty: {7,
    // 9, -1} returns 7 and leaves {9, -1, -1}.
    p[0] = p[1];
    p[1] = p[2];
    p[2] = -1;
    return first;
}

bool Reward_QueueUnlock(int32_t character)
{
    // A negative value would read as a free slot, and a larger one would not fit the int16_t slot.
    if (character < 0 || character > INT16_MAX)
        return false;
    for (int16_t& slot : gGameRewards.pendingUnlocks)
        if (slot < 0) {
            slot = static_cast<int16_t>(character);
            return true;
        }
    return false;
}
