#pragma once

// Turning about a point other than the feet: a wheel base, pivot locators, or
// the game-wide pivots file naming a locator for frames of an animation.

#include <cstdint>

struct CharacterInstance;
struct RyParser;

constexpr uint16_t kPivotNone = 0xFFFF;

struct CharPivot {
    uint16_t action = kPivotNone;  // kPivotNone: any action
    uint16_t locator = kPivotNone; // kPivotNone: the turn snaps
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    uint16_t type = kPivotNone;    // kPivotNone ends the table
    uint16_t pad = 0;
};
static_assert(sizeof(CharPivot) == 16, "a pivot entry is 16 bytes");

// The table in force, closed by an entry of type kPivotNone; null for none.
extern const CharPivot* gCharPivots;

// Reads keyword lines into the arena from *cursor (aligned up to 4) to end;
// an entry that would pass the end is dropped and the load ends there. The
// cursor moves past the table. Returns the number of entries.
int32_t CharPivots_Read(RyParser* parser, uint8_t** cursor, uint8_t* end);
// The same from a file; a missing file gives no table.
int32_t CharPivots_Load(const char* path, uint8_t** cursor, uint8_t* end);
// Also known as CharPivots_Load: the game's "chars\pivots.txt" into the
// permanent table.
void CharPivot_Init();

// Corrects the movement vector so the type's pivot stays in place through the
// pending turn (or completes the turn at once for a snapping entry).
void Character_PivotTurn(CharacterInstance* character, float* movement);
void Character_PivotCorrect(CharacterInstance* character, float* movement, const float* pivot);
