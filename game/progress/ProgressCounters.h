#pragma once

// The game progress record's counters that the screens read and the reward
// operations of the game rules. The stud total is the pickup code's shared
// counter and each player's pending studs its player stud record.

#include <cstdint>

uint64_t Progress_StudTotal();
// Adds to the total with carry; a sum past the counter's range stays at its largest value.
void AddStudsStudTotal(uint64_t amount);
// A player's pending studs (-1: both players' together, saturating).
uint64_t Progress_PendingStuds(int32_t player);
// Every player's pending studs go into the total and are cleared.
void Progress_BankPendingStuds();

// The stud total and the gold-brick count live in the game's own counters;
// the save data block holds a copy: written into it before each save, and
// taken back from it after a load (a count above the cap stays at the cap).
// Nothing without a block.
void Progress_StoreCounters();
void Progress_TakeCounters();

// The awards a finished level can give; each has its gold bricks in the rules.
enum RewardKind : int32_t {
    kRewardBestTime,
    kRewardAreaComplete,
    kRewardChallenge,
    kRewardFirstCompletion,
    kRewardBonus,
    kRewardKit,
    kRewardStudTarget,
    kRewardRescue,
    kRewardKinds
};

struct GameRewards {
    uint8_t goldBricks = 0;       // gold bricks collected
    uint8_t goldBrickCap = 255;   // the game's gold-brick total
    uint8_t extras = 0;           // extras counted in the collection
    uint8_t extraCap = 255;
    uint8_t goldBrickAmounts[kRewardKinds] = {}; // the rules' amount per award
    // Characters unlocked for the status screen to show (-1 none), first taken first.
    int16_t pendingUnlocks[3] = {-1, -1, -1};
};
extern GameRewards gGameRewards;

// Adds to the gold-brick count up to the cap.
void Reward_AddGoldBricks(int32_t count);
// One more extra in the collection, up to its cap.
void Reward_CountExtra();
// The award's gold bricks by the rules.
void Reward_Grant(int32_t kind);
// The next pending unlocked character, which leaves the list; -1 when none.
int32_t Reward_TakeUnlock();
// Queues a character for the screen; false when three are already pending.
bool Reward_QueueUnlock(int32_t character);
