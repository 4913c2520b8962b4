#pragma once

// The "Height" editor property of gizmos that stand a whole number of steps tall.

#include <cstdint>

// The value truncated toward zero into the byte; out-of-range values mean nothing for a height.
inline uint8_t GizmoHeight_FromProperty(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
    return static_cast<uint8_t>(clamped);
}

// Up raises to at most maxHeight; otherwise down lowers to no less than minHeight. True when it changed.
inline bool GizmoHeight_Step(uint8_t& height, bool up, bool down, uint8_t minHeight, uint8_t maxHeight)
{
    if (up) {
        if (height >= maxHeight)
            return false;
        ++height;
        return true;
    }
    if (down && height > minHeight) {
        --height;
        return true;
    }
    return false;
}
