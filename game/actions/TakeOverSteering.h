#pragma once

// Steering the character a take-over rides.

#include <cstdint>

struct CharacterInstance;

// One frame of steering the taken-over partner with the pressed buttons.
void TakeOver_ControlPartner(CharacterInstance* character, uint32_t pressed);
