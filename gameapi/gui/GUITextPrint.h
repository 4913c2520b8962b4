#pragma once

// The GUI text printer: UTF-8 lines and boxes in quick fonts, with colour
// codes ("~" and a digit, "~~" back to the caller's colour), pad-button
// tokens ("[[name]]") drawn in the button font, and "\n" breaks in boxes.
// Its settings and fonts are the one text-state record.

#include "gameapi/framework/FrameworkText.h"

#include <cstddef>
#include <cstdint>

struct RyQFnt;

constexpr size_t kGUITextBytes = 512;      // expanded texts, runs, box lines
constexpr size_t kGUITextExpandStop = 480; // markup expansion stops past this
constexpr size_t kGUITextRunStop = 508;    // a run past this ends the line
constexpr size_t kGUITextGlyphs = 512;
constexpr int32_t kGUITextBoxLines = 15;
constexpr size_t kGUITokenName = 64;       // 63 characters and the terminator

// Alignment flags of the line and box printers.
namespace GUITextAlign {
constexpr uint32_t kTop = 1, kLeft = 2, kBottom = 4, kRight = 8;
}

// The override font when set, else the default font.
RyQFnt* GUIText_CurrentFont();

void GUIText_ExpandMarkup(const char* text, char out[kGUITextBytes]);
void GUIText_TokenText(const char* name, char* out, size_t capacity);
// The font's glyphs of the text, colour codes dropped, at most capacity - 1
// and the terminator; missing characters as U+25A1 or "?".
void GUIText_ToGlyphs(const char* text, uint16_t* glyphs, RyQFnt* font, size_t capacity = kGUITextGlyphs);
// The same without drawing U+00A0, U+00AC as spaces and U+2011 as "-".
void GUIText_ToGlyphsPlain(RyQFnt* font, const char* text, uint16_t* glyphs, size_t capacity = kGUITextGlyphs);
inline void GUIText_ToFontChars(RyQFnt* font, const char* text, uint16_t* glyphs) { GUIText_ToGlyphsPlain(font, text, glyphs); }
// Draws one run of one colour and kind; its width.
float GUIText_DrawRun(const char* run, float x, float y, float z, float horizontalScale, float verticalScale,
                      uint32_t colour, bool buttonRun);

// One line. Alpha 128 is opaque; a limit of -1 draws everything, else that
// many characters (colour codes count one) and then the end character.
void GUIText_PrintEx(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                     float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                     int32_t limit, char endCharacter);
void GUIText_PrintAlpha(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                        float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void GUIText_Print(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                   float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue);

// What a box print measured: x, y, the widest line's width and the height.
struct GUITextBoxMetrics {
    float unused0;
    float x, y;
    float unused1;
    float width;
    float height;
};

void GUIText_PrintBoxEx(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                        float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, float boxWidth,
                        int32_t maxLines, GUITextBoxMetrics* metrics, bool measureOnly, uint8_t alpha, int32_t limit,
                        char endCharacter, bool keepAspect);
void GUIText_PrintBox(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                      float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, float boxWidth,
                      int32_t maxLines, GUITextBoxMetrics* metrics, bool measureOnly, uint8_t alpha, bool keepAspect);
void GUIText_PrintBoxSimple(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                            float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, float boxWidth,
                            int32_t maxLines);
// Replaces breaks by line feeds so that every line measures under the
// width; the line count, or -1 (text untouched) for a width not positive.
int32_t GUIText_WrapLines(char* text, float width);
int32_t GUIText_FindBreakNear(const char* text, int32_t offset);
int32_t GUIText_FindBreakAfter(const char* text, int32_t offset);

// Setters of the game's text set-up.
RyQFnt* GUIText_SetOverrideFont(RyQFnt* font);
void GUIText_SetTokenHook(void (*hook)(char* name));
void GUIText_SetButtonScaleMode(int32_t mode);
void GUIText_SetAspect(float quickFontAspect, float boxAspect);

// The pad layer's glyph hook: "~0", the button's glyph and "~~" for pad
// buttons with a picture; 0 when it writes nothing.
int GUIText_ButtonGlyphText(int32_t code, char* out, size_t capacity);

// The text-module names of the framework's font calls.
inline RyQFnt* GUIText_LoadDefaultFont(const char* name, const char* name2, int32_t flag, int32_t size)
{
    return Fonts_Load(name, name2, flag, size);
}
inline void GUIText_BeginScreenText() { Text_ApplyMainFontSettings(); }
