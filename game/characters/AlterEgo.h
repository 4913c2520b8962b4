#pragma once

// The alter-ego change: a character whose definition names an alter ego
// changes into it (a temporary change of kind 16) and back, through the
// "Alter_Ego_Out", "Alter_Ego_In" and "Alter_Ego_Idle" animations.

#include <cstdint>

struct CharacterInstance;

constexpr int16_t kActionAlterEgo = 142;
constexpr int32_t kTempChangeAlterEgoSource = 16;
// The change state, bits 3-5 of the take-over state word.
constexpr uint32_t kChangeStateShift = 3;
constexpr uint32_t kChangeStateMask = 0x7u << kChangeStateShift;
uint32_t AlterEgo_State(const CharacterInstance* c);
void AlterEgo_SetState(CharacterInstance* c, uint32_t state);

void Character_StartChangeBack(CharacterInstance* c);
void Character_StartChangeBackIfAlterEgo(CharacterInstance* c);
// The detach's clearing of the take-over marks: a change state under way ends,
// with its mark (bit 3) in the release flags.
void Character_ClearChangeBackState(CharacterInstance* c);
// One frame of a character's change (states 1 to 6).
void AlterEgo_Update(CharacterInstance* c);
