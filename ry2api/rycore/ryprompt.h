#pragma once

// The engine's prompt drawing: the framework's routine that draws the
// controls overlay over the frame, the font the prompts use and the filter
// that decides which buttons the overlay may show or bind.

#include "ry2api/rycore/rypad.h"

#include <cstdint>

struct RyQFnt;

using RyPromptDrawFn = void (*)();
void RySetPromptDrawHook(RyPromptDrawFn hook);
RyPromptDrawFn RyGetPromptDrawHook();
// Runs the installed routine; 0 when none is installed.
int RyPromptDraw();

void RySetPromptFont(RyQFnt* font);
RyQFnt* RyGetPromptFont();

// The button filter is the pad layer's control filter (pad slot, control).
inline void RySetPromptButtonFilter(int (*filter)(int32_t pad, int32_t button)) { RyPadSetControlFilter(filter); }
