#pragma once

// The engine sound start-up, the pause around an unfocused wait and the
// frame capture step.

#include <cstdint>

// (first argument, option, value, ..., 0).
void RySoundInit(int32_t first, ...);
void RySoundPauseAll();
void RySoundResumeAll();
void RySfxUpdate();
void RyCaptureFrame();
