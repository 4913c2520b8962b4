#pragma once

// The character instance as far as the game core reads it, and the player
// table: eight character pointers and a count.

#include <cstdint>

struct GameCharacter {
    uint32_t flags = 0;       // bit 9: the player controls it
    uint8_t controlByte = 0;  // bits 6-7: the control mode
    uint8_t perFrameByte = 0; // cleared each frame
};
constexpr uint32_t kCharacterPlayerControlled = 1u << 9;
constexpr int32_t kMaxPlayers = 8;

extern GameCharacter* gPlayers[kMaxPlayers];
extern int32_t gPlayerCount;
