#pragma once

// The still's texture and the copy of a frame into it, through the render
// core: the frame effects take their still with it.

#include <cstdint>

// The still texture, made on first use as a render target the size of the
// screen, and both still materials sampling it; its id, 0 when it cannot be
// made.
int32_t StillScreen_EnsureTexture();
// Asks the render core to copy the current view of the frame being recorded
// into the still texture once that view is drawn; 1 when asked.
int32_t StillScreen_CaptureFrame();
// Gives the texture back and takes it off the still materials.
void StillScreen_ReleaseTexture();
