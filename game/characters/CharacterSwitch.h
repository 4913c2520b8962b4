#pragma once

// A player swapping the character they control for the next or previous
// type of the party, at the press (and hold) of a button.

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kSwitchPreviousButtons = 0x5;
constexpr uint32_t kSwitchNextButtons = 0xA;
constexpr float kSwitchFirstRepeat = 1.0f;
constexpr float kSwitchRepeatInterval = 0.25f;
constexpr int32_t kSoundSwitchPrevious = 54;
constexpr int32_t kSoundSwitchNext = 55;
constexpr int32_t kSoundNoRoom = 71;

// The game's words the switch reads.
struct SwitchState {
    int32_t freePlay = 0;
    int32_t restriction = 0; // the configuration's switch restriction
    int32_t modeD = 0;
    const int16_t* party = nullptr;
    int32_t partyCount = 0;
};
extern SwitchState gSwitchState;

// The party the switch offers: the types of a list ended by -1 (none for null).
void Character_SetParty(const int16_t* types);

// direction < 0 previous, > 0 next, 0: read the pad.
void Character_SwitchCharacter(CharacterInstance* character, int32_t direction, int32_t playSound);
