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

#include "gameapi/gui/GUIDrawObject.h"

// Hides the objects below it outside a vertical window while they draw.
class GUIDrawObjectClipper : public GUIDrawObject {
public:
    GUIDrawObjectClipper();
    GUIDrawObjectClipper(const GUIDrawObjectClipper& other);
    void CopyFrom(const ISerialise& other) override;
    // The event-function part's properties and the window; no draw-object lines.
    void RegisterProperties(ISerialiser* serialiser) override;

    GUIDrawObjectClipper* previous = nullptr;
    float minY = 0.0f;
    float maxY = 0.0f;
    float worldMatrix[16] = {};
};
