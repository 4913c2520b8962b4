#pragma once

// The split-screen line of a view: its user clip plane and the two regions
// of the screen on either side.

struct RYVIEW;

// The line from (x1, y1) to (x2, y2) in normalised screen coordinates.
void RyViewSetSplitLine(RYVIEW* view, float x1, float y1, float x2, float y2);
