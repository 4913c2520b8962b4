#pragma once

// Flat rectangles: the quad base with its texture rectangle and corner
// colours, and the panel, which shows a GUI bitmap on it. Their drawing
// lives with the quad routines.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>

class GUIBitmap;
struct RYMTL;

// The GUI's quad materials per render order, the alpha-mask materials and
// the render-target materials by viewport (null where a viewport has none).
struct GUIDrawResources {
    RYMTL* quadMaterials[16] = {};
    RYMTL* alphaMaskMaterials[16] = {};
    RYMTL* renderTargets[16] = {};
};
GUIDrawResources& GUI_DrawResources();
// The default quad material of each render order, made at GUI start-up and
// given back when the GUI goes; without a material pool they stay null and
// quads draw with the engine's default material.
void GUI_CreateQuadMaterials();
void GUI_ReleaseQuadMaterials();
// 0xFF: the current draw layer; other orders held to 0-15.
int32_t GUIQuad_RenderOrder(int32_t renderOrder);

// Quads in the object's x-y plane, placed by the alignments; colours are GUI
// colour words (top-left, top-right, bottom-left, bottom-right); uv is
// {ua, va, ub, vb}.
void GUIQuad_Draw(const float* matrix, const float uv[4], const uint32_t colours[4], uint32_t horizontal,
                  uint32_t vertical, RYMTL* material);
void GUIQuad_DrawTextured(const float* matrix, const float uv[4], const uint32_t colours[4], uint32_t horizontal,
                          uint32_t vertical, int32_t renderOrder, RYMTL* material);
void GUIQuad_DrawFlat(const float* matrix, const uint32_t colours[4], uint32_t horizontal, uint32_t vertical,
                      int32_t renderOrder, RYMTL* material);
// With the bitmap's material of the order; nothing without a texture.
void GUIQuad_DrawBitmap(GUIBitmap* bitmap, const float* matrix, const float uv[4], const uint32_t colours[4],
                        uint32_t horizontal, uint32_t vertical, int32_t renderOrder, RYMTL* material);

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
    void Draw(const float* worldMatrix, uint32_t& colour) override;
    // Holds one use of the bitmap, giving back the old one's.
    void SetBitmap(GUIBitmap* bitmap);

    GUIBitmap* bitmap = nullptr;
    uint32_t panelFlags = 0; // bit 0 UseRenderToTexture, bit 1 UseAlphaMask
    int32_t renderToTextureViewport = 0;

private:
    void RegisterBitmap(ISerialiser* serialiser);
};
