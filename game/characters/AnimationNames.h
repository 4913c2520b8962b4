#pragma once

// The game's animation-name table: one {name, flag word} row per animation
// id, 878 rows. A character entry's "Action" names a row; the row's index is
// the number the definitions' action tables are indexed by.

#include <cstdint>

constexpr int32_t kAnimationNameCount = 878;

// Flag bits of a row.
constexpr uint32_t kAnimNameTiptoe = 0x1;
constexpr uint32_t kAnimNameWalk = 0x2;
constexpr uint32_t kAnimNameRun = 0x4;
constexpr uint32_t kAnimNameFight = 0x10;
constexpr uint32_t kAnimNameStunned = 0x100;
constexpr uint32_t kAnimNameIdle = 0x200;
constexpr uint32_t kAnimNameSwordCombo = 0x80000;
constexpr uint32_t kAnimNameFallLanding = 0x100000;

// The name of an id, null for a row the game leaves unnamed or an id outside
// the table.
const char* AnimationNames_Name(int32_t animation);
// The flag word of an id, 0 outside the table.
uint32_t AnimationNames_Flags(int32_t animation);
// The table as the character system's name tables (one name per id, null
// where unnamed).
const char* const* AnimationNames_Table();

// Installs the table as the action-name tables the character files resolve
// through, and its flag words as the control code's animation flags.
void AnimationNames_Install();
