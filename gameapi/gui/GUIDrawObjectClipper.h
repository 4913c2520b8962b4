#pragma once

// A draw object that limits the objects below it to a horizontal band: while
// one is active, only objects whose world translation lies inside its window
// (limits included) draw; their children are visited either way.

#include "gameapi/gui/GUIDrawObject.h"

class GUIDrawObjectClipper : public GUIDrawObject {
public:
    GUIDrawObjectClipper();
    GUIDrawObjectClipper(const GUIDrawObjectClipper& other);
    void CopyFrom(const ISerialise& other) override;
    // The event-function part's properties and the window; no draw-object lines.
    void RegisterProperties(ISerialiser* serialiser) override;
    // Active over its subtree, the outer clipper active again afterwards.
    void Render(const float* parentMatrix, uint32_t parentColour) override;
    // Records the matrix; draws nothing.
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    GUIDrawObjectClipper* previous = nullptr;
    float minY = 0.0f;
    float maxY = 0.0f;
    float worldMatrix[16] = {};
};

// The clipper whose subtree is being rendered (null outside any).
extern GUIDrawObjectClipper* gGUIActiveClipper;

// The active clipper's window [clipper y - MaxY, clipper y - MinY]; false
// when no clipper is active.
bool GUIDrawObjectClipper_ActiveWindow(float* low, float* high);
