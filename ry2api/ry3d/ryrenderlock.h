#pragma once

// The render core's lock and its render thread's handle.

// Takes the render lock and the OpenGL context for the caller; RyRenderUnlock
// gives back the context first, then the lock.
void RyRenderLock();
void RyRenderUnlock();
// Waits until the render thread is idle.
void RyWaitRenderHandle();
