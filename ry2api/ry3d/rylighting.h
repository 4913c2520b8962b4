#pragma once

// The render core's lighting state words: a camera change sets the
// view-change word and clears the second control word, so the lighting
// derived from the view is made again for the next draws.

#include <cstdint>

struct RyLightingState {
    uint32_t viewChange;
    uint32_t secondControl;
};

extern RyLightingState ryLightingState;
