#pragma once

// The options wheel and the level settings pages (camera, surface layer, AI behaviour).

#include <cstdint>

// The camera option a camera row (81-92) stands for, and the row that shows an option.
int32_t Builder_CameraOptionOfRow(int32_t row);
int32_t Builder_CameraRowOfOption(int32_t option);
