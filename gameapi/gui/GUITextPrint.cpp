/*
 * Draws one line of marked-up UTF-8 text with quick fonts. A print expands the markup into a fixed
 * buffer, measures the whole line once, settles scales and alignment from that width, and then
 * cuts the line into runs that share a colour and a kind, text or button glyph. GUIText_DrawRun
 * draws a run and returns its width, which moves x on for the next. Colour codes stay in the
 * expanded text: the glyph conversion skips them, and the print loop acts on them. Fonts, scales,
 * palette, token hook and the last line's sizes are shared through GUIText_State(), so a setter
 * affects the prints that come after it.
 */
#include "gameapi/gui/GUITextPrint.h"

#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/ryinputnames.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// Both ends are inclusive. The logo glyph lies inside the range, so it is drawn from the button
// font like the pad buttons.
constexpr uint16_t kButtonFirst = 0x531, kButtonLast = 0x544;
constexpr uint16_t kLogoGlyph = 0x540;

bool IsButtonCode(uint16_t code)
{
    return code >= kButtonFirst && code <= kButtonLast;
}

// The bytes of the character at p: a lead byte and its continuation bytes.
size_t CharBytes(const char* p)
{
    // Counting starts at 1, so p must not be at the terminator: a caller would step past the end.
    // The bytes E3 80 82 give 3.
    size_t n = 1;
    while (p[n] && (uint8_t(p[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

uint16_t DecodeAt(const char* p)
{
    // The preset "?" is the result if the decoder leaves the code unwritten.
    uint16_t code = '?';
    RyUtf8Decode(&code, p);
    return code;
}

// Appends bytes while they fit with the terminator.
struct Out {
    char* buffer;
    size_t capacity;
    size_t used = 0;
    void Add(const char* bytes, size_t n)
    {
        // One byte is kept for the terminator. With capacity 4 and 2 bytes used, adding 2 is cut
        // to 4 - 1 - 2 = 1; with 3 used nothing more goes in. The capacity must be at least 1,
        // because the terminator is written even when n becomes 0.
        if (used + n >= capacity)
            n = used + 1 < capacity ? capacity - 1 - used : 0;
        std::memcpy(buffer + used, bytes, n);
        used += n;
        buffer[used] = 0;
    }
};

float HeightOf(const RyQFnt* font)
{
    // A missing font counts as height 0, which GUIText_DrawRun tests before it divides.
    return font ? font->cellHeight : 0.0f;
}

uint32_t CallerColour(const GUITextState& t, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Red goes in the lowest byte and alpha in the highest. Halving leaves alpha alone: white at
    // alpha 128 becomes 0x807F7F7F.
    if (t.halveColour)
        r >>= 1, g >>= 1, b >>= 1;
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

uint32_t PaletteColour(const GUITextState& t, int index, uint8_t a)
{
    // The palette is indexed by channel first, then by colour. Entries are used as stored when
    // colours are halved; otherwise their low seven bits are doubled, so 0x40 becomes 0x80. The
    // index must come from a digit, 0 to 9.
    uint8_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = t.halveColour ? t.palette[i][index] : uint8_t((t.palette[i][index] & 0x7F) << 1);
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(a) << 24;
}

// The width of the characters of one kind (button glyphs or the rest) at a scale.
float KindWidth(RyQFnt* font, const char* text, bool buttons, float hs, float vs, bool* any)
{
    // The characters of the wanted kind are gathered side by side and measured as one string.
    // Colour codes land among the text and add no width, so *any can be true while the width is 0;
    // the caller tests both. The font is left at the scale given here.
    char part[kGUITextBytes];
    Out out{part, sizeof part};
    part[0] = 0;
    for (const char* p = text; *p;) {
        const size_t n = CharBytes(p);
        if (IsButtonCode(DecodeAt(p)) == buttons)
            out.Add(p, n);
        p += n;
    }
    *any = part[0] != 0;
    if (!*any)
        return 0.0f;
    uint16_t glyphs[kGUITextGlyphs];
    GUIText_ToGlyphs(part, glyphs, font);
    RyQFntSetScale(font, hs, vs);
    return RyQFontTextWidth(font, glyphs);
}

void Convert(RyQFnt* font, const char* text, uint16_t* glyphs, size_t capacity, bool substitute)
{
    if (!glyphs || capacity == 0)
        return;
    size_t n = 0;
    const char* p = text ? text : "";
    while (*p && n + 1 < capacity) {
        // A code is "~" and one whole character, even one of several bytes. A lone "~" at the end
        // stops the conversion.
        if (*p == '~') {
            if (!p[1])
                break;
            p += 1 + CharBytes(p + 1);
            continue;
        }
        uint16_t code = DecodeAt(p);
        p += CharBytes(p);
        if (substitute) {
            if (code == 0xA0 || code == 0xAC)
                code = ' ';
            else if (code == 0x2011)
                code = '-';
        }
        uint16_t glyph = RyQFontFindGlyph(font, code);
        // The fallbacks are tried in turn. If the font lacks both, RY_QFONT_NO_GLYPH itself is
        // stored, so the glyph count still matches the characters.
        if (glyph == RY_QFONT_NO_GLYPH)
            glyph = RyQFontFindGlyph(font, 0x25A1);
        if (glyph == RY_QFONT_NO_GLYPH)
            glyph = RyQFontFindGlyph(font, '?');
        glyphs[n++] = glyph;
    }
    glyphs[n] = 0;
}

} // namespace

RyQFnt* GUIText_CurrentFont()
{
    const GUITextState& t = GUIText_State();
    return t.overrideFont ? t.overrideFont : t.mainFont;
}

// The font is the third argument here but the first in GUIText_ToGlyphsPlain.
void GUIText_ToGlyphs(const char* text, uint16_t* glyphs, RyQFnt* font, size_t capacity)
{
    Convert(font, text, glyphs, capacity, true);
}

void GUIText_ToGlyphsPlain(RyQFnt* font, const char* text, uint16_t* glyphs, size_t capacity)
{
    Convert(font, text, glyphs, capacity, false);
}

void GUIText_TokenText(const char* name, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return;
    out[0] = 0;
    // The hook renames the token in place, so it gets a writable copy and must keep its new name
    // within kGUITokenName bytes.
    char work[kGUITokenName];
    RyStrNCpy(work, name ? name : "", sizeof work);
    work[sizeof work - 1] = 0;
    if (GUIText_State().tokenHook)
        GUIText_State().tokenHook(work);
    if (RyStrICmp(work, "logo") == 0) {
        // The logo's code point takes two bytes in UTF-8, which leaves room for the terminator.
        char logo[4];
        *RyUtf8Encode(logo, kLogoGlyph) = 0;
        Out{out, capacity}.Add(logo, std::strlen(logo));
        return;
    }
    RyPadButtonText(work, out, -1, capacity);
}

void GUIText_ExpandMarkup(const char* text, char out[kGUITextBytes])
{
    Out o{out, kGUITextBytes};
    out[0] = 0;
    // The stop is tested before each step, so one step may carry the text past it; Out then holds
    // it within the buffer.
    for (const char* p = text ? text : ""; *p && o.used < kGUITextExpandStop;) {
        const auto* u = reinterpret_cast<const uint8_t*>(p);
        if (p[0] == '[' && p[1] == '[') {
            // Extra brackets on either side are swallowed, so "[[[logo]]]" equals "[[logo]]". A
            // single "]" closes a token, and an unclosed one takes the rest of the text as its
            // name.
            while (*p == '[')
                ++p;
            const char* start = p;
            while (*p && *p != ']')
                ++p;
            char name[kGUITokenName];
            // A longer name is cut to 63 characters, while p still passes all of it.
            size_t length = size_t(p - start) < sizeof name - 1 ? size_t(p - start) : sizeof name - 1;
            std::memcpy(name, start, length);
            name[length] = 0;
            while (*p == ']')
                ++p;
            char token[kGUITextBytes];
            GUIText_TokenText(name, token, sizeof token);
            o.Add(token, std::strlen(token));
            continue;
        }
        // An ideographic space, U+3000, becomes an ASCII space. The tests run left to right and
        // stop at the terminator, so they don't read beyond it.
        if (u[0] == 0xE3 && u[1] == 0x80 && u[2] == 0x80) {
            o.Add(" ", 1);
            p += 3;
            continue;
        }
        const size_t n = CharBytes(p);
        o.Add(p, n);
        // U+3001, U+3002, U+FF01 and U+FF1F gain a space after them.
        if ((u[0] == 0xE3 && u[1] == 0x80 && (u[2] == 0x81 || u[2] == 0x82)) ||
            (u[0] == 0xEF && u[1] == 0xBC && (u[2] == 0x81 || u[2] == 0x9F)))
            o.Add(" ", 1);
        p += n;
    }
}

float GUIText_DrawRun(const char* run, float x, float y, float z, float hs, float vs, uint32_t colour, bool buttonRun)
{
    GUITextState& t = GUIText_State();
    RyQFnt* font = GUIText_CurrentFont();
    float k = 1.0f, stretch = 1.0f;
    if (buttonRun && t.buttonFont && font && HeightOf(t.buttonFont) != 0.0f) {
        // Scales the button font to the text font's cell height: heights of 32 and 16 with a
        // fontScale of 1 give 2. Without a usable button font the run is drawn in the text font,
        // unstretched.
        k = HeightOf(font) / HeightOf(t.buttonFont) * t.fontScale;
        stretch = t.buttonStretch;
        font = t.buttonFont;
    }
    if (!font)
        return 0.0f;
    RyQFntSetDefault(font);
    RyQFntSetScale(font, k * hs * stretch, k * vs);
    uint16_t glyphs[kGUITextGlyphs];
    GUIText_ToGlyphs(run, glyphs, font);
    // Measured after the scale is set, since the caller adds this width to x.
    const float width = RyQFontTextWidth(font, glyphs);
    RyQFntSetColour(font, colour);
    RyQFntSetPosition(font, x, y, uint32_t(z));
    RyQFontDrawText(font, glyphs, ryQFntState.flags);
    return width;
}

void GUIText_PrintEx(const char* text, float x, float y, float z, float hsIn, float vsIn, float, uint32_t flags,
                     uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t limit, char endCharacter)
{
    GUITextState& t = GUIText_State();
    // Leaves before the sizes are reset, so the last line's sizes survive a limit of 0. The
    // rejections further down leave them at 0.
    if (limit == 0)
        return;
    t.lastLineWidth = t.lastLineHeight = 0.0f;
    RyQFnt* font = GUIText_CurrentFont();
    // The range tests are written as negations so that a NaN position is refused too.
    if (!font || !text || !text[0] || !(x >= -2.0f && x <= 2.0f) || !(y >= -2.0f && y <= 2.0f))
        return;
    // Remembered so that the pop at the end matches the push; there is no return between the two.
    const bool pushed = t.flagPush != 0;
    if (pushed)
        RyQFntPushFlags(t.fixedWidthDigits ? 3u : 2u);
    char expanded[kGUITextBytes];
    GUIText_ExpandMarkup(text, expanded);
    // With carry set, the font settings and the colour word of the previous line go on into this
    // one.
    if (!t.carry)
        RyQFntSetDefault(font);
    float hs = t.horizontalScale * hsIn;
    const float vs = t.verticalScale * vsIn;

    uint16_t glyphs[kGUITextGlyphs];
    GUIText_ToGlyphs(expanded, glyphs, font);
    RyQFntSetScale(font, hs, vs);
    float width = RyQFontTextWidth(font, glyphs);
    const float h = RyQFntGetLineHeight(font);
    t.lastLineWidth = width;
    t.lastLineHeight = h;
    float drawY = y - 0.5f * h + RyQFntGetBaselineDrop(font);

    // Button pictures take one scale; when the text's two scales differ the
    // rest of the line is narrowed so that the line keeps its measured width.
    float bs = hs;
    if (hs != vs) {
        bs = t.buttonScaleMode == 1 ? hs : t.buttonScaleMode == 2 ? vs : (hs + vs) / 2.0f;
        bool anyButton = false, anyText = false;
        const float wB = KindWidth(font, expanded, true, bs, bs, &anyButton);
        const float wT = KindWidth(font, expanded, false, hs, vs, &anyText);
        if (anyText && wT != 0.0f) {
            // The text gets the width the buttons leave. For a line of 10 with buttons 4 wide and
            // text 12 wide at scale 2, the new scale is (10 - 4) / 12 * 2 = 1.
            hs = (width - wB) / wT * hs;
        } else {
            // There is no text to narrow, so the buttons take the horizontal scale. In mode 2 they
            // take the vertical one, and the width is converted to it for the alignment below.
            bs = hs;
            if (t.buttonScaleMode == 2) {
                width = vs * width / hs;
                bs = vs;
            }
        }
    }
    if (flags & GUITextAlign::kBottom)
        drawY += -0.5f * h * bs;
    else if (flags & GUITextAlign::kTop)
        drawY += 0.5f * h * bs;
    // Left wins over right, and with neither flag the line is centred on x.
    if (!(flags & GUITextAlign::kLeft))
        x = (flags & GUITextAlign::kRight) ? x - width : x - width / 2.0f;

    if (!t.carry)
        t.colourWord = CallerColour(t, red, green, blue, alpha);
    // A negative limit other than -1 draws nothing, though the sizes are already recorded.
    if (expanded[0] && (limit == -1 || limit > 0)) {
        char run[kGUITextBytes];
        Out pending{run, sizeof run};
        run[0] = 0;
        bool buttonRun = false;
        // Draws and empties the pending run. It reads the colour word and buttonRun, so it must be
        // called before either changes.
        auto drawRun = [&] {
            if (!pending.used)
                return;
            x += GUIText_DrawRun(run, x, drawY, z, buttonRun ? bs : hs, buttonRun ? bs : vs, t.colourWord, buttonRun);
            pending.used = 0;
            run[0] = 0;
        };
        int32_t count = 0;
        for (const char* p = expanded; *p;) {
            if (*p == '~') {
                if (!p[1])
                    break;
                const char c = p[1];
                uint32_t next;
                if (c == '~')
                    next = CallerColour(t, red, green, blue, alpha);
                else if (!red && !green && !blue)
                    next = uint32_t(alpha) << 24;
                else if (c >= '0' && c <= '9')
                    next = PaletteColour(t, c - '0', alpha);
                else
                    next = CallerColour(t, red, green, blue, alpha);
                // A code that names the current colour doesn't split the run.
                if (pending.used && next != t.colourWord)
                    drawRun();
                t.colourWord = next;
                p += 1 + CharBytes(p + 1);
            } else {
                const size_t n = CharBytes(p);
                const bool button = IsButtonCode(DecodeAt(p));
                if (pending.used && button != buttonRun)
                    drawRun();
                buttonRun = button;
                pending.Add(p, n);
                p += n;
            }
            ++count;
            if (pending.used > kGUITextRunStop || (limit != -1 && count >= limit))
                break;
        }
        // The end character belongs to the text, so a pending button run goes out first. It is
        // added when the count reaches the limit, even at the text's end, but not when the text is
        // shorter.
        if (limit != -1 && endCharacter && count == limit) {
            if (buttonRun)
                drawRun();
            buttonRun = false;
            pending.Add(&endCharacter, 1);
        }
        drawRun();
    }
    if (pushed)
        RyQFntPopFlags();
}

void GUIText_PrintAlpha(const char* text, float x, float y, float z, float hs, float vs, float s3, uint32_t flags,
                        uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    GUIText_PrintEx(text, x, y, z, hs, vs, s3, flags, red, green, blue, alpha, -1, 0);
}

void GUIText_Print(const char* text, float x, float y, float z, float hs, float vs, float s3, uint32_t flags,
                   uint8_t red, uint8_t green, uint8_t blue)
{
    GUIText_PrintEx(text, x, y, z, hs, vs, s3, flags, red, green, blue, 128, -1, 0);
}

// Returns the font that was set before, so that a caller can put it back.
RyQFnt* GUIText_SetOverrideFont(RyQFnt* font)
{
    RyQFnt* previous = GUIText_State().overrideFont;
    GUIText_State().overrideFont = font;
    return previous;
}

void GUIText_SetTokenHook(void (*hook)(char* name))
{
    // Null is ignored, so this can replace a hook but not remove one.
    if (hook)
        GUIText_State().tokenHook = hook;
}

void GUIText_SetButtonScaleMode(int32_t mode)
{
    GUIText_State().buttonScaleMode = mode;
}

void GUIText_SetAspect(float quickFontAspect, float boxAspect)
{
    RyQFntSetAspect(quickFontAspect);
    GUIText_State().boxAspect = boxAspect;
}

int GUIText_ButtonGlyphText(int32_t code, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    out[0] = 0;
    // Codes 8 and 9 have no picture; their 0 makes the function return 0 with an empty text.
    static const uint16_t kPadGlyphs[12] = {0x531, 0x532, 0x533, 0x534, 0x535, 0x536,
                                            0x53D, 0x53E, 0,     0,     0x538, 0x537};
    static const uint16_t kStickGlyphs[4] = {0x53C, 0x53A, 0x539, 0x53B};
    uint16_t glyph = 0;
    bool coloured = true;
    if (code >= 0 && code < 12)
        glyph = kPadGlyphs[code];
    else if (code >= 128 && code < 132)
        glyph = kStickGlyphs[code - 128];
    else if (code >= 256 && code < 260)
        glyph = uint16_t(0x541 + (code - 256)), coloured = false;
    if (!glyph)
        return 0;
    char bytes[4];
    *RyUtf8Encode(bytes, glyph) = 0;
    Out o{out, capacity};
    if (coloured)
        o.Add("~0", 2);
    o.Add(bytes, std::strlen(bytes));
    if (coloured)
        o.Add("~~", 2);
    return 1;
}
