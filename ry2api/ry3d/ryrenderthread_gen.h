#pragma once

// The render thread's loop and the per-frame kick. The loop waits for the
// wake-up event, then draws and presents one frame inside the render critical
// section and an OpenGL-context section. With the render thread off the kick
// does the same on the calling thread.

#include <atomic>
#include <cstdint>

// Set by RyRenderThreadStop; the loop checks it after each wake-up.
extern std::atomic<uint8_t> ryRenderThreadStopRequest;

// The body of the "Render" thread (the engine thread entry; the argument is
// not used). Returns only after a stop request.
void RyRenderThreadMain(uintptr_t argument);
// Starts drawing the frame just handed over: wakes the render thread, or with
// none draws and presents inline.
void RyRenderKick();
// One step of the render loop: draw the frame and present it unless the
// skip-next-present byte is set. Takes the render critical section and an
// OpenGL-context section itself.
void RyRenderFrameStep();
// Waits until the render thread has no kicked frame left; false at once when
// no render thread runs.
bool RyRenderThreadWaitIdle();
// Asks the render thread to leave its loop, wakes it and waits for it to end.
// Does nothing when no render thread runs. Call before the wake-up event is
// closed.
void RyRenderThreadStop();
