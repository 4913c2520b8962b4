/*
 * Holds the shared font and text state and turns times, numbers and player names into text. The
 * main font should be loaded before the button font, because loading the button font also writes
 * its icon widths into the main font's glyphs. Text ids are resolved through a lookup that other
 * code installs; until then they give empty strings.
 */
#include "gameapi/framework/FrameworkText.h"

#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <limits>

// All fields start at zero and only the others are set here. It runs as the initialiser of
// gFrameworkFonts.
GUITextState GUITextState_Initial()
{
    GUITextState f{};
    f.fontScale = 1.0f;
    f.horizontalScale = f.verticalScale = 1.0f;
    static const uint8_t kPalette[3][10] = {{128, 128, 0, 0, 0, 128, 128, 128, 0, 0},
                                            {128, 0, 128, 0, 128, 0, 128, 96, 0, 0},
                                            {128, 0, 0, 128, 128, 128, 0, 0, 0, 0}};
    std::memcpy(f.palette, kPalette, sizeof kPalette);
    f.halveColour = 1;
    f.flagPush = 1;
    f.buttonStretch = 1.0f;
    f.boxAspect = 1.0f;
    f.colourWord = 0x80808080u;
    return f;
}

GUITextState gFrameworkFonts = GUITextState_Initial();

namespace {

// Null until Text_SetLookup is called; LookUp then gives "" and never null.
TextLookupFn gTextLookup = nullptr;
// The one buffer behind Text_PlayerLabel: the next call overwrites the text returned by the last.
char gPlayerLabel[256];

// Truncates towards zero, held inside the 32-bit range.
int32_t Truncate(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, ends here too instead
    // of reaching the cast.
    if (!(v < 2147483647.0)) return std::numeric_limits<int32_t>::max();
    if (!(v > -2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

const char* LookUp(int32_t slot, int32_t id)
{
    const char* text = gTextLookup ? gTextLookup(slot, id) : nullptr;
    return text ? text : "";
}

// The width is kept as float bits in word 2 of the glyph, so it is copied out bytewise, not
// converted.
float GlyphWidth(const RyQFnt* font, uint16_t glyph)
{
    float w;
    std::memcpy(&w, &font->glyphs[glyph].words[2], sizeof w);
    return w;
}

} // namespace

// Cuts off and never rounds, so 59.999 shows 59.99. With hours, 3725.5 gives 1:02:05.50, or
// 1:02:05.5 in fraction mode 2; with minutes alone the minutes run past 59, giving 62:05.50. Mode
// 0 leaves the fraction out. Asking for hours brings the minutes along, whatever showMinutes says.
void FormatTime(float seconds, int32_t showHours, int32_t showMinutes, int32_t fractionMode, char* out, size_t size)
{
    if (!out || size == 0) return;
    // Negative times and NaN count as zero.
    const double t = seconds < 0.0f || std::isnan(seconds) ? 0.0 : seconds;
    int32_t minutes = Truncate(t / 60.0);
    int32_t hours = 0;
    if (showHours) {
        hours = Truncate(t / 3600.0);
        minutes = Truncate(std::fmod(t / 60.0, 60.0));
    }
    const int32_t secs = showHours || showMinutes ? Truncate(std::fmod(t, 60.0)) : Truncate(t);
    const int32_t hundredths = Truncate(std::fmod(t, 1.0) * 100.0);
    const int32_t tenths = hundredths / 10;
    const int32_t fraction = fractionMode == 2 ? tenths : hundredths;
    if (showHours) {
        if (fractionMode == 0)
            RyStrFormatS(out, size, "%i:%.2i:%.2i", hours, minutes, secs);
        else if (fractionMode == 2)
            RyStrFormatS(out, size, "%i:%.2i:%.2i.%.1i", hours, minutes, secs, fraction);
        else
            RyStrFormatS(out, size, "%i:%.2i:%.2i.%.2i", hours, minutes, secs, fraction);
    } else if (showMinutes) {
        if (fractionMode == 0)
            RyStrFormatS(out, size, "%i:%.2i", minutes, secs);
        else if (fractionMode == 2)
            RyStrFormatS(out, size, "%i:%.2i.%.1i", minutes, secs, fraction);
        else
            RyStrFormatS(out, size, "%i:%.2i.%.2i", minutes, secs, fraction);
    } else {
        if (fractionMode == 0)
            RyStrFormatS(out, size, "%i", secs);
        else if (fractionMode == 2)
            RyStrFormatS(out, size, "%i.%.1i", secs, fraction);
        else
            RyStrFormatS(out, size, "%i.%.2i", secs, fraction);
    }
}

// The caller's buffer must hold 27 characters for the largest value: 20 digits, 6 separators and
// the ending zero.
void FormatNumberGrouped(uint64_t value, char* out)
{
    if (!out) return;
    char digits[21];
    int n = 0;
    // Collects the digits last first; do-while so that 0 still gives one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    const int32_t language = RyLangGetCurrent();
    const char separator = language == 2 || language == 3 ? ',' : '.';
    char* p = out;
    for (int i = n - 1; i >= 0; --i) {
        *p++ = digits[i];
        // i digits are still to come, so a separator goes in when they form whole groups: 1234567
        // gets one after the 1 (i is 6) and one after the 4 (i is 3).
        if (i > 0 && i % 3 == 0) *p++ = separator;
    }
    *p = '\0';
}

void Text_SetLookup(TextLookupFn lookup)
{
    gTextLookup = lookup;
}

// Both players give "A (1)/B (2)", with A from slot 0 and B from slot 1; a single player gives
// that slot's text without a number.
const char* Text_PlayerLabel(int32_t textId, int32_t player1, int32_t player2)
{
    if (!player1 && !player2) {
        RyStrCpy(gPlayerLabel, "???");
    } else if (player1 && player2) {
        char first[sizeof gPlayerLabel];
        RyStrFormat(first, "%s (1)", LookUp(0, textId));
        RyStrFormat(gPlayerLabel, "%s/%s (2)", first, LookUp(1, textId));
    } else {
        RyStrCpy(gPlayerLabel, LookUp(player1 ? 0 : 1, textId));
    }
    return gPlayerLabel;
}

void TextHolder_Set(TextHolder* holder, const char* text)
{
    if (!holder) return;
    // Keeps the pointer, not a copy, so the text must outlive the holder, and the length is not
    // updated if the text changes later.
    holder->text = text;
    holder->length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

// If the main font can't be loaded, no clones are made and the old ones stay in place.
RyQFnt* Fonts_Load(const char* name, const char* name2, int32_t flag, int32_t size, uint8_t** cursor, uint8_t** end)
{
    FrameworkFonts& f = gFrameworkFonts;
    f.mainFont = RyQFntLoad(name, name2, 4, flag, cursor, end);
    if (!f.mainFont) return nullptr;
    struct CloneKind {
        uint8_t options;
        int32_t layer;
    };
    // Entry i belongs to cloneSwitches[i] and clones[i], so the order matters.
    const CloneKind kinds[4] = {{4, size - 1}, {4, 0x40000}, {24, size}, {76, size}};
    for (int i = 0; i < 4; ++i)
        if (f.cloneSwitches[i]) f.clones[i] = RyQFntClone(f.mainFont, kinds[i].options, kinds[i].layer, cursor);
    return f.mainFont;
}

// Brings icon widths to the main font's scale: cell heights of 32 and 64 with a fontScale of 1
// give a factor of 0.5, so a width of 40 becomes 20. Only icon codes found in both fonts are
// touched.
void Fonts_CopyButtonWidths(RyQFnt* font, const RyQFnt* button, float fontScale)
{
    if (!button || !font || !button->codes || !font->codes || button->cellHeight == 0.0f) return;
    const float factor = font->cellHeight / button->cellHeight * fontScale;
    for (uint32_t i = 0; i < button->codeCount; ++i) {
        const uint16_t code = button->codes[i].values[0];
        const uint16_t buttonGlyph = button->codes[i].values[1];
        if (code < kButtonIconFirst || code >= kButtonIconFirst + kButtonIconCount) continue;
        if (buttonGlyph >= button->glyphCount) continue;
        const uint16_t glyph = RyQFontFindGlyph(font, code);
        if (glyph == RY_QFONT_NO_GLYPH || glyph >= font->glyphCount) continue;
        const float width = GlyphWidth(button, buttonGlyph) * factor;
        std::memcpy(&font->glyphs[glyph].words[2], &width, sizeof width);
    }
}

// The font is loaded once; later calls ignore the names but still store the scale and copy the
// widths again, which a newly loaded main font needs.
RyQFnt* Fonts_LoadButtonFont(const char* name, const char* name2, int32_t flag, float scale, uint8_t** cursor,
                             uint8_t** end)
{
    FrameworkFonts& f = gFrameworkFonts;
    f.buttonScale = scale;
    if (!f.buttonFont) f.buttonFont = RyQFntLoad(name, name2, 4, flag, cursor, end);
    RyQFnt* button = f.buttonFont;
    Fonts_CopyButtonWidths(f.mainFont, button, f.fontScale);
    return button;
}

void Text_SetMode(int32_t mode, int32_t value)
{
    RyQFntSetMode(mode);
    gFrameworkFonts.textMode = mode;
    gFrameworkFonts.textValue = value;
}

// Calls RyQFntSetMode directly, so textMode and textValue keep what Text_SetMode last stored.
void Text_ApplyMainFontSettings()
{
    RyQFntSetMode(3);
    RyQFntSetDefault(gFrameworkFonts.mainFont);
    if (gFrameworkFonts.mainFont) RyQFntSetCharSize(gFrameworkFonts.mainFont, 12.0f, 12.0f);
}
