#pragma once

#include <cstdint>

// A level's progress word in the save data.
uint32_t Level_ProgressWord(int32_t index);
