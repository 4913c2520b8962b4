/*
 * Holds the storage for the render core's frame words and tells whether an enabled screen record
 * has a pending word set.
 */
#include "ry2api/ry3d/ryframewords.h"

RyRenderScreen RyRenderScreens[3];
RyRenderFrameWords RyRenderFrameState;
RyRenderFrameWords RyRenderFrameStatePrevious;
RyRenderStageWords RyRenderStage;
uint32_t RyFrameBufferCount = 1;

bool RyRenderScreensPending()
{
    for (const RyRenderScreen& screen : RyRenderScreens)
        if (screen.enabled && (screen.pending[0] || screen.pending[1]))
            return true;
    return false;
}
