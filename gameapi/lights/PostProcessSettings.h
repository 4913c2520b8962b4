#pragma once

// The post-processing settings a cutscene camera hands its lens to: depth of
// field (on, focal value, focus distance, range), the automatic focus, the
// depth-of-field override, the lens, and the focal length of each view.

#include <cstdint>

struct PostProcessSettings {
    uint8_t dofOn = 0;
    float focalValue = 0.0f;
    float focusDistance = 0.0f;
    float range = 0.0f;
    float autoFocusDistance = 0.0f;
    uint8_t autoFocusOn = 0;
    float dofOverride = 0.0f;
    uint8_t lensOn = 0;
    float lensValue = 0.0f;
    float viewFocalLength[2] = {};
};
extern PostProcessSettings gPostProcessSettings;
