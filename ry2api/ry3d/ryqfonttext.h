#pragma once

// Quick-font text: the process-wide coordinate mode and its factors, the flag
// word, the two 16-deep stacks, glyph lookup, UTF-8 conversion, text widths,
// character sizes and font clones. The font record is the engine core's RyQFnt.

#include "ry2api/rycore/ryqfnt.h"

#include <cstdint>

constexpr uint16_t RY_QFONT_NO_GLYPH = 0xFFFF;
constexpr uint32_t RY_QFONT_FLAG_DIGITS = 1u << 0; // digits measure with the width of "0"
constexpr uint32_t RY_QFONT_FLAG_3D = 1u << 2;     // no aspect factor, no halved scale
constexpr uint32_t RY_QFONT_FLAGS_2D = 2u;

struct RyQFntState {
    float xScale = 1.0f, yScale = 1.0f;
    float xOffset = 0.0f, yOffset = 0.0f;
    float xUnit = 1.0f, yUnit = 1.0f;
    float spaceWidth = 0.0f;
    float aspect = 1.0f;
    RyQFnt* defaultFont = nullptr;
    int32_t mode = 0;
    uint32_t flags = 0;
    uint32_t flagStack[16] = {};
    int32_t flagCount = 0;
    int32_t modeStack[16] = {};
    int32_t modeCount = 0;
};
extern RyQFntState ryQFntState;

void RyQFntSetDefault(RyQFnt* font);
int32_t RyQFntSetMode(int32_t mode);
void RyScreenCoordPush(int32_t mode);
void RyScreenCoordPop();
void RyQFntPushFlags(uint32_t flags);
void RyQFntPopFlags();
void RyQFntUseSpaceWidth(RyQFnt* font);
void RyQFntSetSpaceWidth(RyQFnt* font, float width);
void RyQFntSetSpacing(RyQFnt* font, float spacing);
void RyQFntSetScale(RyQFnt* font, float horizontalFactor, float scale);
void RyQFntSetCharSize(RyQFnt* font, float width, float height);
float RyQFntGetLineHeight(RyQFnt* font);
float RyQFntGetBaselineDrop(RyQFnt* font);
float RyQFntGetUnitX();
float RyQFntGetUnitY();
uint16_t RyQFontFindGlyph(RyQFnt* font, uint16_t code);
// out holds one element per character of text plus the terminator.
void RyQFontGlyphsFromUtf8(RyQFnt* font, const char* text, uint16_t* out);
float RyQFontTextWidth(RyQFnt* font, const uint16_t* glyphs);
float RyQFontTextWidthUtf8(RyQFnt* font, const char* text);
// A copy sharing the source's text state and kerning, with a material of its
// own in the given layer; with a cursor the blocks are cut from it.
RyQFnt* RyQFntClone(RyQFnt* font, uint8_t options, int32_t layer, uint8_t** cursor);

// The text-state setters.
void RyQFntSetAspect(float aspect);
void RyQFntSetColour(RyQFnt* font, uint32_t colour);
void RyQFntSetMatrix(RyQFnt* font, const float matrix[16]);
void RyQFntSetPosition(RyQFnt* font, float x, float y, uint32_t z);
void RyQFntSetScale2D(RyQFnt* font, float horizontalFactor, float scale);
void RyQFntSetColour2D(RyQFnt* font, uint32_t colour);
void RyQFntSetPosition2D(RyQFnt* font, float x, float y, uint32_t z);

// Names other callers use for the same services.
inline void RyQFontConvertText(RyQFnt* font, const char* text, uint16_t* out) { RyQFontGlyphsFromUtf8(font, text, out); }
inline float RyQFontTextWidthA(RyQFnt* font, const char* text) { return RyQFontTextWidthUtf8(font, text); }
