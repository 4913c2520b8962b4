/*
 * Keeps one shared word, starting at 1; Set returns the old value so a caller can restore it.
 */
#include "gameapi/framework/RenderFlag.h"

namespace {
uint32_t gRenderFlag = 1;
}

uint32_t RenderFlag_Set(uint32_t value)
{
    const uint32_t previous = gRenderFlag;
    gRenderFlag = value;
    return previous;
}

uint32_t RenderFlag_Get()
{
    return gRenderFlag;
}
