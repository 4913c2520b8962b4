#pragma once

// The guide as the script conditions ask it.

#include <cstdint>

// Whether the guide exists, its current task name (null none), waypoint,
// active-guide count and guiding word.
struct GuideState {
    const char* currentTask = nullptr;
    float waypoint[3] = {};
    int32_t activeGuides = 0;
    uint32_t guiding = 0;
};
GuideState* GuideManager_Get();
int32_t GuideManager_IsTaskComplete(const char* task);
