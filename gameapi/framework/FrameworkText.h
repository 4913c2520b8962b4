#pragma once

// HUD text formatting (times, grouped numbers, player labels), text holders,
// the text mode and the framework's fonts.

#include <cstddef>
#include <cstdint>

struct RyQFnt;

// Bytes FormatNumberGrouped may write: 20 digits, 6 separators, terminator.
constexpr size_t kGroupedNumberBytes = 27;

// Writes the time as hours:minutes:seconds, minutes:seconds or seconds, with
// no fraction (mode 0), tenths (mode 2) or hundredths (other modes); a
// negative time counts as 0. Nothing is written to a null buffer.
void FormatTime(float seconds, int32_t showHours, int32_t showMinutes, int32_t fractionMode, char* out,
                size_t size = 32);
// Decimal digits grouped by threes: ',' in languages 2 and 3, '.' in the others.
void FormatNumberGrouped(uint64_t value, char* out);

// The text of an id for a controller slot, as the HUD's text table gives it.
using TextLookupFn = const char* (*)(int32_t controllerSlot, int32_t textId);
void Text_SetLookup(TextLookupFn lookup);
// "???" with neither flag; both: "<slot 0 text> (1)/<slot 1 text> (2)"; one:
// that player's text. The buffer is shared and overwritten by the next call.
const char* Text_PlayerLabel(int32_t textId, int32_t player1, int32_t player2);

struct TextHolder {
    const char* text;
    int32_t length;
};
void TextHolder_Set(TextHolder* holder, const char* text);

// The text printer's settings, fonts and outputs: one record for the
// framework's font loading and the GUI's printing.
struct GUITextState {
    RyQFnt* mainFont;            // the default font
    RyQFnt* buttonFont;          // glyphs U+0531 to U+0544 are button pictures
    RyQFnt* clones[4];           // copies 1 to 4 of the default font
    uint8_t cloneSwitches[4];    // which clones Fonts_Load makes
    float fontScale;             // button glyph scale, 1.0 by default
    float buttonScale;
    int32_t textMode;
    int32_t textValue;
    RyQFnt* overrideFont;        // when set, the current font
    float horizontalScale, verticalScale;
    uint8_t palette[3][10];      // red, green, blue of codes 0 to 9, at half intensity
    int32_t halveColour;
    int32_t fixedWidthDigits;
    int32_t flagPush;
    void (*tokenHook)(char* name); // optional: null looks token names up as they are
    int32_t buttonScaleMode;     // 0 average, 1 horizontal, 2 vertical
    float buttonStretch;
    float boxAspect;
    uint32_t colourWord;
    int32_t carry;               // later lines of one box keep font and colour
    float lastLineWidth, lastLineHeight;
    float lastBoxWidth;
};
using FrameworkFonts = GUITextState;
extern GUITextState gFrameworkFonts;
// The printer's name for the same record.
inline GUITextState& GUIText_State() { return gFrameworkFonts; }
// A record with the start-up values.
GUITextState GUITextState_Initial();

constexpr uint16_t kButtonIconFirst = 1329;
constexpr uint16_t kButtonIconCount = 20;

// Loads the main font (kind 4) and the clones whose switches are set; null
// when the font does not load. Blocks are cut from [*cursor, *end) when given.
RyQFnt* Fonts_Load(const char* name, const char* name2, int32_t flag, int32_t size, uint8_t** cursor = nullptr,
                   uint8_t** end = nullptr);
// Gives the font's button icons the button font's advances, scaled by the
// ratio of the fonts' height metrics times the font scale; nothing when
// either font lacks a code table or the button font has no height.
void Fonts_CopyButtonWidths(RyQFnt* font, const RyQFnt* button, float fontScale);
// Loads the button-icon font once and gives the main font's button icons the
// button font's widths scaled to the main font.
RyQFnt* Fonts_LoadButtonFont(const char* name, const char* name2, int32_t flag, float scale, uint8_t** cursor = nullptr,
                             uint8_t** end = nullptr);
void Text_SetMode(int32_t mode, int32_t value);
void Text_ApplyMainFontSettings();
