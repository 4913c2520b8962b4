#pragma once

// A character thrown by another: the holder keeps the character it picked
// up; both keep the point the throw aims at (x, y, z, then 1.0 for a point
// given by height), the start's yaw, the aim bits and the throw speed, and
// the holder its two throw-button bits. One record per pool character.

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kThrowAimAtStart = 0x1;
constexpr uint32_t kThrowAimAtEnd = 0x2;
constexpr uint32_t kThrowButtons = 0x3;

struct CharThrowAim {
    CharacterInstance* held = nullptr;
    float point[4] = {};
    uint16_t yaw = 0;
    uint32_t mode = 0;
    uint32_t buttons = 0;
    float speed = 0.0f;
};

// The character's record; null for null or a character outside the pool.
CharThrowAim* Character_ThrowAim(const CharacterInstance* character);
// Back to empty records (a level start, tests).
void CharThrowAims_Clear();
// The action of a player throwing the character it holds (-1 none).
extern int16_t gThrowCharacterAction;
