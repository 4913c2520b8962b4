#pragma once

// The render core's end-of-frame step, run after every view is rendered.
void RyRenderFrameEnd();
