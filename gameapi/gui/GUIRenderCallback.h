#pragma once

// A draw object that hands its place in the draw walk to a named GUI event
// function (event 38 with the world matrix and colour).

#include "gameapi/gui/GUIDrawObject.h"

class GUIRenderCallback : public GUIDrawObject {
public:
    GUIRenderCallback();
    GUIRenderCallback(const GUIRenderCallback& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    // Calls the function (event 38) with the matrix and the colour word,
    // which it may change for the children.
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    GUIEventFuncRef renderCallback;
};
