#pragma once

// Players dropping in and out: the queue of pads asking to join, the
// hand-over timer between pad and AI control, the short appear and vanish
// actions that scale the character in and out, and the joining character
// placed beside the lead player.

#include <cstdint>

struct CharacterInstance;
struct RyPadRecord;

constexpr int32_t kJoinQueueSize = 4;
constexpr float kJoinActionSeconds = 0.5f;
constexpr float kDropStickDeadZone = 0.85f;
constexpr float kDropIdleSeconds = 2.0f;
constexpr int32_t kSoundPlayerJoin = 49;
constexpr int32_t kSoundPlayerLeave = 50;

// Bits of the character's state word (flags4548) the hand-over uses.
constexpr uint32_t kStateAbsent = 0x4;
constexpr uint32_t kStateJoined = 0x8000;
constexpr uint32_t kStateControlReset = 0x18000000;
constexpr uint32_t kStateHandOverRequest = 0x20000000;
// Type flag 13 of the character's type entry: no appear scale-in settle.
constexpr uint32_t kTypeNoJoinSettle = 0x2000;
// Bit 15 of an action type's flag word: never placed beside the leader.
constexpr uint32_t kActionNoJoinPlace = 0x8000;

struct PlayerJoinState {
    RyPadRecord* queue[kJoinQueueSize] = {}; // oldest first
    int32_t count = 0;
    float timer = 0.0f;  // seconds until the next automatic hand-over
    float delay = 0.0f;  // the timer's value after a hand-over
    int32_t mode = 0;    // 3: joiners appear beside the leader and idle players drop out
    int32_t words[2] = {};
    // The game's settings the hand-over reads.
    int32_t recordWishOnly = 0; // the modes that only record a join wish
    int32_t showActions = 1;    // the modes that show the appear and vanish actions
    int32_t moveToOther = 0;    // joiners start at the first other player's position
    const RyPadRecord* lockedPad = nullptr;
    int32_t savedPlayerCount = 0;
    int16_t appearAnimations[2] = {-1, -1}; // by type flag 13
};
extern PlayerJoinState gPlayerJoin;

// The join request the hand-over reads: a free pad that pressed the join
// button, 1 with its port and record. A table because it reads the pad
// devices, which a unit test has none of.
struct PlayerJoinServices {
    int32_t (*joinRequest)(int32_t* port, RyPadRecord** pad) = nullptr;
};
extern PlayerJoinServices gPlayerJoinServices;

// Appends a pad to the join queue: 0 when it is already queued or the queue is full.
int32_t Player_QueueJoin(RyPadRecord* pad);
void Player_ClearJoinQueue();
// The pad goes into the character's input record when that holds none
// (the oldest queued pad when pad is null).
int32_t Player_Join(CharacterInstance* character, int32_t slot, RyPadRecord* pad);
void Player_Leave(int32_t slot, int32_t refreshStatus, int32_t quiet, int32_t unused, int32_t restorePlayerCount);
// Also the pads' drop-out of a player whose pad went away.
void Player_DropOut(int32_t slot, int32_t refreshStatus, int32_t quiet, int32_t unused, int32_t restorePlayerCount);
int32_t Player_PlaceNearLeader(CharacterInstance* character);
void Player_UpdateJoinAction(CharacterInstance* character);
float Player_JoinScale(const CharacterInstance* character);
void Player_OfferPartySwap();
int32_t Player_UpdateDropIn();
// The lead player character: player 1's when a player controls it, else
// player 2's; the ridden object when it rides.
CharacterInstance* Player_Lead();
