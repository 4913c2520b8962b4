#pragma once

// Temporary character changes: a character turned into another type for a
// while (a transformation, a take-over) and turned back when its time runs
// out, when the game ends it or when a new change replaces it. The game
// keeps the changes in 16 slots; a changed character points at its slot.

#include "game/characters/CharacterInstance.h"

#include <cstdint>

constexpr int32_t kTempChangeSlots = 16;
extern TempChangeSlot gTempChangeSlots[kTempChangeSlots];
// While set no change counts down.
extern uint8_t gTempChangeNoTimeLimit;
// Copied into each new slot; the game installs it at start-up (null: the default ending).
extern void (*gTempChangeEndHook)(CharacterInstance*, int32_t argument);
// The former type's detonator type; null answers -1.
extern int32_t (*gTempChangeDetonatorType)(int32_t type);

// The slot, or null when refused or when the type change failed.
TempChangeSlot* Character_StartTempChange(CharacterInstance* c, float time, int32_t newType, uint32_t flags,
                                          int32_t source);
// argument: 0 time ran out or replaced, 1 the game ends the players' changes, 2 death.
void Character_EndTempChange(CharacterInstance* c, int32_t argument);
void Character_RevertTempChange(CharacterInstance* c);
void Character_UpdateTempChange(CharacterInstance* c);
void TempChange_EndPlayers();
void TempChange_RelinkPlayers();
void TempChange_SetNoTimeLimit(int32_t flag);
void TempChange_ClearAll();
