#pragma once

// The status display's values the play code reads and sets: the stud
// counters' anchors, flashes and scale, the charkit counter, the screen
// flash, the show timer and fade, and which players it shows.

#include <cstdint>

struct StatusDisplay {
    float counterAnchorX = 0.8f; // player 1's counter x; player 0's is negated
    float counterIconX[2] = {-0.8f, 0.8f}; // the counter icons' x, kept by the stud counter
    float counterFlash = 0.0f;
    float counterScale = 1.0f;
    float charkitFlash = 0.0f;
    float charkitCounter[3] = {0.7f, -0.645f, 1.0f}; // screen x, y, depth
    float charkitIconScale = 0.55f;
    float screenFlash = 0.0f;
    float showTimer = 0.0f;
    float fadeLevel = 0.0f;
    uint8_t playerShown[2] = {1, 1}; // the stud counter shows their icons
    uint8_t pointerViews = 1; // player views its pointers serve (2 in split play)
};
extern StatusDisplay gStatusDisplay;

// After the players change: shows a counter for each of the first two slots
// whose character is player controlled, and ends the flashes and the pulse.
void StatusDisplay_Refresh();
