/*
 * Sets navigation angle limits together with their cached cosines, through two setters that share
 * one clamp and a property entry point that picks a setter, or the global render mode, by id.
 */
#include "gameapi/ai/AINavSettings.h"

#include <cmath>

AINavSettings gAINavSettings;
const float gAIJumpGravity[3] = {0.0f, -5.0f, 0.0f};

namespace {

// NaN leaves both fields as they were; anything else is clamped to 0..high first, so 60 with a
// high of 45 stores 45 and about 0.7071.
void SetAngle(float* degrees, float* cosine, float value, float high)
{
    if (std::isnan(value))
        return;
    *degrees = value < 0.0f ? 0.0f : value > high ? high : value;
    *cosine = float(std::cos(double(*degrees) * M_PI / 180.0));
}

} // namespace

void AINavSettings_SetMaxStepAngle(AINavSettings* s, float degrees)
{
    if (s)
        SetAngle(&s->maxStepAngle, &s->maxStepAngleCos, degrees, 45.0f);
}

void AINavSettings_SetMaxDropAngle(AINavSettings* s, float degrees)
{
    if (s)
        SetAngle(&s->maxDropAngle, &s->maxDropAngleCos, degrees, 90.0f);
}

void AINavSettings_Reset(AINavSettings* s)
{
    if (s)
        *s = AINavSettings{};
}

uint16_t gAISpecialRenderMode = 0;

void EdRefAIProperties_SetProperty(AINavSettings* record, uint32_t id, const void* value)
{
    if (!value)
        return;
    switch (id) {
    case kAIPropMaxStepAngle:
        AINavSettings_SetMaxStepAngle(record, *static_cast<const float*>(value));
        break;
    case kAIPropMaxDropAngle:
        AINavSettings_SetMaxDropAngle(record, *static_cast<const float*>(value));
        break;
    case kAIPropSpecialRenderMode:
        // This value is global, so the record is neither read nor changed, and the pointer must
        // refer to 16 bits, not to a float.
        gAISpecialRenderMode = *static_cast<const uint16_t*>(value);
        break;
    default:
        break;
    }
}
