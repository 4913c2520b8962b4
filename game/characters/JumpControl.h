#pragma once

// The jump controller: jump starts, air moves and landings, once a frame.

#include <cstdint>

struct CharacterInstance;

// The per-frame jump controller (with its landings).
void Character_UpdateJumpControl(CharacterInstance* character, uint32_t jumpPressed, uint32_t jumpHeld,
                                 uint32_t options, uint32_t attackPressed, uint32_t attackHeld, int32_t landingDust);
