#pragma once

// Turning a character into another type, and the three resets creation,
// re-activation and the change share.

#include <cstdint>

struct CharacterInstance;

// 1 when changed; 0 (nothing changed) for the avoid type, a negative type,
// one outside the list or one not loaded.
int32_t Character_ChangeType(CharacterInstance* character, int32_t newType, int32_t avoidType);
// keepExtras: a temporary change was just ended.
void Character_ResetTypeState(CharacterInstance* character, int32_t keepExtras);
void Character_ResetActionState2(CharacterInstance* character);
void Character_ResetIdle(CharacterInstance* character);
// The type's view range, hearing distance and view heights.
void Character_CopyPerception(CharacterInstance* character);
