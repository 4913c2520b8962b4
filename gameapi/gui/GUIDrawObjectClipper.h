#pragma once

// The vertical window of the active draw-object clipper: while one is active,
// only objects whose world translation lies inside it (limits included) draw.

struct GUIClipWindow {
    bool active = false;
    float low = 0.0f;
    float high = 0.0f;
};

extern GUIClipWindow gGUIClipWindow;

// False when no clipper is active.
bool GUIDrawObjectClipper_ActiveWindow(float* low, float* high);
