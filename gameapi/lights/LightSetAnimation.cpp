/*
 * Moves a light set's clock forward, never back, then updates its colours.
 */
#include "gameapi/lights/LightSetAnimation.h"

#include "gameapi/lights/RTLLights.h"

void LightSet_Animate(RTLBlock* set, float dt)
{
    if (!set)
        return;
    if (dt > 0.0f)
        set->animationTime += dt;
    RTLBlock_UpdateColours(set, set->animationTime);
}
