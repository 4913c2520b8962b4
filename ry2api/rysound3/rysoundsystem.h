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
// Frame capture made available: the empty name buffer and the two frame buffers.
void RyCapturePrepare();

// The sound parameter table start-up makes from a live array of 16-bit values.
struct RySoundParamTable {
    int16_t* values = nullptr;
    const int16_t* live = nullptr;
    int32_t count = 0;
};
extern RySoundParamTable RySoundParams;
// Sets the sound thread's wake event.
void RySoundThreadWake();
// Tells the sound output object, when there is one, to update.
void RySoundOutputUpdate();
