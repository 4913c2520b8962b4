#pragma once

// Render core words the engine's frame end reads and writes.

#include <cstdint>

// The three screen records (the system menus fill them): a screen with a
// pending word set makes the frame end present once per frame buffer.
struct RyRenderScreen {
    uint8_t enabled = 0;
    uint32_t pending[2] = {};
};
extern RyRenderScreen RyRenderScreens[3];

// True when a screen record is enabled with a pending word set.
bool RyRenderScreensPending();

// The render core's per-frame state and its copy from the frame before.
struct RyRenderFrameWords {
    uint32_t words[24] = {};
};
extern RyRenderFrameWords RyRenderFrameState;
extern RyRenderFrameWords RyRenderFrameStatePrevious;

// The current state, the frame's counter and the per-stage words; the frame
// end sets the state to -1 and clears the rest.
struct RyRenderStageWords {
    int32_t current = -1;
    uint32_t frameCount = 0;
    uint32_t stages[17] = {};
};
extern RyRenderStageWords RyRenderStage;

// The device's number of frame buffers (its back-buffer count), set when the
// device is made.
extern uint32_t RyFrameBufferCount;
