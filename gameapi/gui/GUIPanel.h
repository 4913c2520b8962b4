#pragma once

// Flat rectangles: the quad base with its texture rectangle and corner
// colours, and the panel, which shows a GUI bitmap on it. Their drawing
// lives with the quad routines.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>

class GUIBitmap;

class GUIDrawQuad : public GUIDrawObject {
public:
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    float* PropertyTarget(int32_t property) override;

    float topLeftUV[2] = {0, 0};
    float bottomRightUV[2] = {1, 1};
    uint8_t individualCornerColours = 0;
    uint32_t cornerColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

protected:
    explicit GUIDrawQuad(const char* typeName) : GUIDrawObject(typeName) {}
    GUIDrawQuad(CopyShell shell, const char* typeName) : GUIDrawObject(shell, typeName) {}
    void RegisterCornerColours(ISerialiser* serialiser);
};

class GUIPanel : public GUIDrawQuad {
public:
    GUIPanel();
    GUIPanel(const GUIPanel& other);
    ~GUIPanel() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    // Holds one use of the bitmap, giving back the old one's.
    void SetBitmap(GUIBitmap* bitmap);

    GUIBitmap* bitmap = nullptr;
    uint32_t panelFlags = 0; // bit 0 UseRenderToTexture, bit 1 UseAlphaMask
    int32_t renderToTextureViewport = 0;

private:
    void RegisterBitmap(ISerialiser* serialiser);
};
