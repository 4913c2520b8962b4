#pragma once

// The front-end view: the two aspect factors the front end's camera draws
// with, taken from the display byte of the game's options.

#include <cstdint>

struct FrontEndView {
    float aspect[2] = {0.75f, 0.75f};
};
extern FrontEndView gFrontEndView;

// The options record's display byte (offset in the record; 1 wide).
constexpr int32_t kOptionsDisplayByte = 0x0C;

// Wide: (0.65625, 0.5625), the frame's wide camera fields; else 0.75 both.
void FrontEndView_SetAspect(FrontEndView* view, uint8_t wide);

// The front-end view takes the aspect of the options record's display byte.
void FrontEnd_ApplyDisplayByte();
