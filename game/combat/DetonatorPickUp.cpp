/*
 * Scales a picked-up detonator for drawing: nothing before the hit frame, full size up to the end
 * frame, then a linear shrink to nothing.
 */
#include "game/combat/DetonatorPickUp.h"

#include <algorithm>

float Detonator_PickUpScale(float c, float x, float h, float e, float b)
{
    const float start = h > 1.0f ? h : 1.0f;
    if (!(h < x) || !(start <= c) || !(start < e))
        return 0.0f;
    const float lo = std::min(x, e);
    const float hi = std::min(x, std::max(e, b));
    if (hi <= lo || c >= hi)
        return 0.0f;
    if (c <= lo)
        return 1.0f;
    return 1.0f - (c - lo) / (hi - lo);
}
