#pragma once

// Quick-font text drawn through the primitive batches, the float quad the
// overlays share, and the frame's final overlay layer with the engine's
// screen overlays (corner marker, brightness panel, memory graph, debug
// texture view).

#include "ry2api/ry3d/rymemwatch.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <cstdint>

struct RYMTL;
struct RyRenderMesh;

// Text longer than this (terminator included) is cut.
constexpr int RY_QFONT_TEXT_MAX = 2048;

// Draws glyph text at the font's pen with the flags (bit 0: digits as wide as
// "0"; bit 2: 3-D text with the font's matrix). The pen is not moved. Returns
// the 3-D batch's mesh (null for 2-D text or nothing drawn).
RyRenderMesh* RyQFontDrawText(RyQFnt* font, const uint16_t* text, uint32_t flags);
// Converts 8-bit (UTF-8) text through the font and draws it with the current
// flags; a null font is the default font.
void RyQFontPrint(RyQFnt* font, const char* text);
void RyQFontPrintW(RyQFnt* font, const uint16_t* text);
// As RyQFontPrint with flags 2.
void RyQFontPrint2D(RyQFnt* font, const char* text);
// Formats one line, places it by the alignment (32: x is the right edge, 64:
// the centre, else the left edge) and draws it with flags 2.
void RyQFontPrintfAt(RyQFnt* font, float x, float y, uint32_t alignment, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// One textured quad in 2-D units; colour 0xAARRGGBB.
void RyDrawQuadUV(float x, float y, float z, float width, float height, float s0, float t0, float s1, float t1,
                  uint32_t colour, RYMTL* material);

// The brightness and contrast panel.
struct RyBrightnessPanel {
    uint8_t enabled = 0;
    float brightness = 0.5f;
    float contrast = 0.5f;
    float bars[5] = {};
    float references[5] = {};
    float gains[5] = {};
};

// The overlay switches of the engine options.
struct RyOverlaySwitches {
    uint8_t overlayLayer = 0;
    int32_t exposureDebugMode = 0;
    uint8_t exposureDebugFlag = 0;
    uint8_t cornerMarker = 0;
    RYMTL* cornerMarkerMaterial = nullptr;
    uint8_t memGraphVisible = 0;
    uint8_t memGraphDump = 0;
    int32_t debugTexture = -1;
    void (*callback)() = nullptr;
    // The pad the memory graph scrolls with: analogue value (128 centre) and buttons.
    uint8_t padAnalogue = 128;
    uint32_t padButtons = 0;
    uint32_t padButtonsBefore = 0;
};
extern RyOverlaySwitches ryOverlays;
extern RyBrightnessPanel ryBrightnessPanel;
extern RyMemWatchRoot* ryMemGraphRoot;
// The material the overlay backgrounds draw with (null: the default 2-D one).
extern RYMTL* ryOverlayMaterial;

// Builds the frame's final overlay layer (once per game frame, main thread).
void RyDrawScreenOverlays();
void RyBrightnessPanelDraw(const RyBrightnessPanel* panel);
void RyMemGraphDraw(RyMemWatchRoot* root);
void RyDebugTextureView();
