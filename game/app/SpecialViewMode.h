#pragma once

#include <cstdint>

// 1 while the default game camera runs one of its special view modes (its
// special-mode word is not 0), else 0 (also without a camera).
int32_t Game_IsSpecialViewMode();
