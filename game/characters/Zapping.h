#pragma once

// Who a spreading zap may reach.

#include <cstdint>

struct CharacterInstance;

// A character the spreading zap may reach: active, with the zapped animation,
// not exempt from harm and not in an action a zap may not break.
int32_t Character_CanBeZapped(const CharacterInstance* character);
