/*
 * Keeps the state that quick-font text shares and answers the questions drawing code asks of a
 * font: which glyph a character has, how wide a line is and where the pen goes. Text is decoded
 * from UTF-8, looked up in the font's sorted code table and summed from glyph advances, kerning
 * and spacing. Coordinate mode, flags and fixed space width are global, while scale, colour,
 * matrix and pen are reached through the font. Results use the values in force at the call, so set
 * mode, flags and scale before measuring or placing text.
 */
#include "ry2api/ry3d/ryqfonttext.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

RyQFntState ryQFntState;

namespace {

// The default font may itself be null, so callers still have to test the result.
RyQFnt* Font(RyQFnt* font) { return font ? font : ryQFntState.defaultFont; }

float Bits(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

// The advance of a glyph; 0 for an index the font does not hold.
float GlyphWidth(const RyQFnt* f, uint32_t glyph)
{
    if (!f->glyphs || glyph >= f->glyphCount) return 0.0f;
    return Bits(f->glyphs[glyph].words[2]);
}

// The table is sorted by code, so its last entry holds the highest one.
uint16_t LastCode(const RyQFnt* f) { return f->codes && f->codeCount ? f->codes[f->codeCount - 1].values[0] : 0; }

// Binary search that needs the codes in rising order. When lo and hi are neighbours both ends are
// compared, because mid is rounded down and may never reach hi: in {32, 48, 65, 77} a search for
// 77 goes to lo = 2, hi = 3 with mid still 2, and the check of hi finds it.
uint16_t Find(const RyQFnt* f, uint16_t code)
{
    const uint32_t n = f->codes ? f->codeCount : 0;
    if (n == 0) return RY_QFONT_NO_GLYPH;
    const RyQFntCode* e = f->codes;
    if (code > e[n - 1].values[0]) return RY_QFONT_NO_GLYPH;
    if (n == 1) return e[0].values[0] == code ? e[0].values[1] : RY_QFONT_NO_GLYPH;
    uint32_t lo = 0, hi = n - 1, mid = n / 2;
    // The interval shrinks in each round and about 32 halvings exhaust a 32-bit count, so the
    // limit of 64 does not cut a search short.
    for (int guard = 0; guard < 64; ++guard) {
        if (e[mid].values[0] == code) return e[mid].values[1];
        if (lo + 1 >= hi) {
            if (e[hi].values[0] == code) return e[hi].values[1];
            if (e[lo].values[0] == code) return e[lo].values[1];
            return RY_QFONT_NO_GLYPH;
        }
        if (code < e[mid].values[0]) {
            hi = mid;
            mid = (lo + mid) / 2;
        } else {
            lo = mid;
            mid = (mid + hi) / 2;
        }
    }
    return RY_QFONT_NO_GLYPH;
}

// The glyph drawn for a code: its own, else "?", else none.
uint16_t GlyphOrQuestion(const RyQFnt* f, uint16_t code)
{
    uint16_t g = Find(f, code);
    if (g != RY_QFONT_NO_GLYPH) return g;
    // 63 is "?". A table that ends below it cannot hold it, so the second search is skipped.
    if (LastCode(f) < 63) return RY_QFONT_NO_GLYPH;
    return Find(f, 63);
}

// Decodes one character at *p; returns false at the terminator. last holds
// the previous code (repeated by a stray byte) and the character's last byte.
bool Decode(const unsigned char*& p, uint16_t& code, uint16_t& previous, unsigned char& lastByte)
{
    // Two bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, and three bytes E2 82 AC give 0x20AC. The
    // following bytes are tested for 0 in order, so reading stops at the terminator. Lead bytes
    // from F0 up fall to the last branch, so a four-byte sequence yields four copies of the
    // previous code.
    const unsigned char b0 = p[0];
    if (!b0) return false;
    if (b0 < 0x80) {
        code = b0;
        lastByte = b0;
        p += 1;
    } else if ((b0 & 0xE0) == 0xC0 && p[1]) {
        code = static_cast<uint16_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
        lastByte = p[1];
        p += 2;
    } else if ((b0 & 0xF0) == 0xE0 && p[1] && p[2]) {
        code = static_cast<uint16_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        lastByte = p[2];
        p += 3;
    } else {
        // A stray byte (or a sequence cut by the terminator) repeats the previous code.
        code = previous;
        lastByte = b0;
        p += 1;
    }
    previous = code;
    return true;
}

float Kerning(const RyQFnt* f, uint16_t first, uint16_t second)
{
    // Linear search in which the first matching pair wins. The order of the pair matters, and a
    // pair that is not listed adds 0.
    const RyQFntPairTable* t = f->pairTable;
    if (!t || !t->pairs) return 0.0f;
    for (uint32_t i = 0; i < t->count; ++i)
        if (t->pairs[i].values[0] == first && t->pairs[i].values[1] == second) return Bits(t->pairs[i].word);
    return 0.0f;
}

float HorizontalFactor(const RyQFnt* f)
{
    // The aspect correction applies to 2-D text alone. A font without a factor gets 0, so its text
    // measures 0 wide.
    const float h = f->horizontalFactor ? *f->horizontalFactor : 0.0f;
    return (ryQFntState.flags & RY_QFONT_FLAG_3D) ? h : h * ryQFntState.aspect;
}

void LoadFactors(int32_t mode)
{
    // The scales and offsets turn a caller's position into pen units, and the units turn glyph
    // sizes back into the caller's. In mode 3 x from -1 to 1 becomes 0 to 640, and y from 1 down
    // to -1 becomes 0 to 224. A mode without its own case gets the default factors but is still
    // stored under its own number.
    RyQFntState& s = ryQFntState;
    s.mode = mode;
    switch (mode) {
    case 3:
        s.xScale = 320.0f, s.yScale = -112.0f, s.xOffset = 320.0f, s.yOffset = 112.0f;
        s.xUnit = 0.003125f;
        s.yUnit = Bits(0xBC124925u); // -1/112
        break;
    case 4:
        s.xScale = 1.0f, s.yScale = 1.0f, s.xOffset = 0.0f, s.yOffset = 0.0f, s.xUnit = 1.0f, s.yUnit = -1.0f;
        break;
    case 2:
        s.xScale = 1.0f, s.yScale = 0.5f, s.xOffset = 1.0f, s.yOffset = 1.0f, s.xUnit = 1.0f, s.yUnit = 1.0f;
        break;
    default:
        s.xScale = 0.0625f, s.yScale = 0.0625f, s.xOffset = 0.0f, s.yOffset = 0.0f, s.xUnit = 16.0f, s.yUnit = 16.0f;
        break;
    }
}

uint8_t* Cut(uint8_t** cursor, size_t bytes)
{
    // Rounds up to the next multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays. No end is
    // passed in, so the caller must provide room for the blocks and their padding.
    uintptr_t p = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    *cursor = reinterpret_cast<uint8_t*>(p + bytes);
    return reinterpret_cast<uint8_t*>(p);
}

} // namespace

void RyQFntSetDefault(RyQFnt* font) { ryQFntState.defaultFont = font; }

int32_t RyQFntSetMode(int32_t mode)
{
    // The old mode is returned for the caller to set again later; the mode stack is not touched.
    const int32_t previous = ryQFntState.mode;
    LoadFactors(mode);
    return previous;
}

void RyScreenCoordPush(int32_t mode)
{
    RyQFntState& s = ryQFntState;
    // The stack holds 16 modes, and nesting must stay within that for pushes and pops to pair up.
    if (s.modeCount < 16) s.modeStack[s.modeCount++] = s.mode;
    LoadFactors(mode);
}

void RyScreenCoordPop()
{
    RyQFntState& s = ryQFntState;
    // Just the mode number was saved, so the factors are loaded again from it. A pop on an empty
    // stack changes nothing.
    if (s.modeCount > 0) LoadFactors(s.modeStack[--s.modeCount]);
}

void RyQFntPushFlags(uint32_t flags)
{
    RyQFntState& s = ryQFntState;
    // Flags have a stack of their own, also 16 deep, independent of the coordinate modes.
    if (s.flagCount < 16) s.flagStack[s.flagCount++] = s.flags;
    s.flags = flags;
}

void RyQFntPopFlags()
{
    RyQFntState& s = ryQFntState;
    if (s.flagCount > 0) s.flags = s.flagStack[--s.flagCount];
}

void RyQFntUseSpaceWidth(RyQFnt* font)
{
    // Copies the font's value into the shared state, where it then counts for text in other fonts
    // too.
    if (RyQFnt* f = Font(font)) ryQFntState.spaceWidth = f->spaceWidth;
}

// The width is shared by all fonts, whichever one is passed. 0 switches the fixed advance off, and
// measuring returns to the width of the space glyph.
void RyQFntSetSpaceWidth(RyQFnt*, float width) { ryQFntState.spaceWidth = width; }

void RyQFntSetSpacing(RyQFnt* font, float spacing)
{
    if (RyQFnt* f = Font(font)) f->spacing = spacing;
}

void RyQFntSetScale(RyQFnt* font, float horizontalFactor, float scale)
{
    // Without the 3-D flag half the scale is stored, so 1.0 becomes 0.5. The flags must therefore
    // be right before this call.
    RyQFnt* f = Font(font);
    if (!f || !f->horizontalFactor || !f->scale) return;
    *f->horizontalFactor = horizontalFactor;
    *f->scale = (ryQFntState.flags & RY_QFONT_FLAG_3D) ? scale : scale * 0.5f;
}

// Derives the factors from a wanted character size, taking the width of "M" (code 77) as
// reference. With cells 16 high and an "M" 8 wide, a size of 8 by 8 gives s = 8 * 18 / 16 = 9,
// stored as 4.5, and a horizontal factor of 8 * 7 / 8 = 7. Without an "M" the factor is s /
// height, here 1.125. A zero divisor gives 0. The halving here does not depend on the flags.
void RyQFntSetCharSize(RyQFnt* font, float width, float height)
{
    RyQFnt* f = Font(font);
    if (!f || !f->horizontalFactor || !f->scale) return;
    const float s = f->cellHeight != 0.0f ? height * 18.0f / f->cellHeight : 0.0f;
    float h;
    const uint16_t m = Find(f, 77);
    const float mWidth = m != RY_QFONT_NO_GLYPH ? GlyphWidth(f, m) : 0.0f;
    if (m != RY_QFONT_NO_GLYPH)
        h = mWidth != 0.0f ? width * 7.0f / mWidth : 0.0f;
    else
        h = height != 0.0f ? s / height : 0.0f;
    *f->horizontalFactor = h;
    *f->scale = s * 0.5f;
}

float RyQFntGetLineHeight(RyQFnt* font)
{
    RyQFnt* f = Font(font);
    if (!f || !f->scale) return 0.0f;
    // The sign follows the mode's y unit: a 16-high cell at scale 1 gives -16 in mode 4, so adding
    // the result moves in the direction of that mode's y axis.
    return *f->scale * f->cellHeight * ryQFntState.yUnit;
}

float RyQFntGetBaselineDrop(RyQFnt* font)
{
    RyQFnt* f = Font(font);
    if (!f || !f->scale) return 0.0f;
    return *f->scale * f->baseline * ryQFntState.yUnit;
}

float RyQFntGetUnitX() { return ryQFntState.xUnit; }
float RyQFntGetUnitY() { return ryQFntState.yUnit; }

uint16_t RyQFontFindGlyph(RyQFnt* font, uint16_t code)
{
    RyQFnt* f = Font(font);
    // A missing code is reported as such, without the "?" that text conversion puts in.
    return f ? Find(f, code) : RY_QFONT_NO_GLYPH;
}

// Each code uses up at least one byte of text, so out needs at most one entry per byte plus the
// terminator. Null text writes an empty string, but without any font nothing is written, not even
// the terminator.
void RyQFontGlyphsFromUtf8(RyQFnt* font, const char* text, uint16_t* out)
{
    RyQFnt* f = Font(font);
    if (!f || !out) return;
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    // Starting from "?" gives a stray first byte something to repeat.
    uint16_t code = 0, previous = 63;
    unsigned char last = 0;
    while (Decode(p, code, previous, last)) out[n++] = GlyphOrQuestion(f, code);
    out[n] = 0;
}

// In mode 4 with factors and aspect of 1, "1" and "0" with advances 4 and 10 measure 14, or 20
// with the digits flag, which gives both the width of "0". Spaces and digits are recognised by
// glyph index here, not by character code.
float RyQFontTextWidth(RyQFnt* font, const uint16_t* glyphs)
{
    RyQFnt* f = Font(font);
    if (!f || !glyphs || !glyphs[0]) return 0.0f;
    const RyQFntState& s = ryQFntState;
    const float h = HorizontalFactor(f);
    float total = 0.0f;
    for (const uint16_t* g = glyphs; *g; ++g) {
        float a;
        if (*g == RY_QFONT_NO_GLYPH)
            a = 0.0f;
        else if (*g == 32)
            a = s.spaceWidth != 0.0f ? s.spaceWidth : GlyphWidth(f, 32);
        else if (*g >= 48 && *g <= 57 && (s.flags & RY_QFONT_FLAG_DIGITS))
            a = GlyphWidth(f, Find(f, 48));
        else
            a = GlyphWidth(f, *g);
        // The last glyph is paired with the terminator 0, so g[1] stays inside the string. Spacing
        // is added after the last glyph as well.
        total += Kerning(f, *g, g[1]) + f->spacing + a;
    }
    // Unit and factor are applied to the sum, so spacing, kerning and a fixed space width are
    // scaled along with the glyphs.
    return total * s.xUnit * h;
}

// Measures without a glyph buffer, so the length of the text is not limited. Spaces and digits are
// recognised by character code.
float RyQFontTextWidthUtf8(RyQFnt* font, const char* text)
{
    RyQFnt* f = Font(font);
    if (!f || !text || !text[0]) return 0.0f;
    const RyQFntState& s = ryQFntState;
    const float h = HorizontalFactor(f);
    float total = 0.0f;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    uint16_t code = 0, previous = 63;
    unsigned char last = 0;
    while (Decode(p, code, previous, last)) {
        const uint16_t g = GlyphOrQuestion(f, code);
        float a;
        if (code == 32)
            a = s.spaceWidth != 0.0f ? s.spaceWidth : (g != RY_QFONT_NO_GLYPH ? GlyphWidth(f, g) : 0.0f);
        else if (code >= 48 && code <= 57 && (s.flags & RY_QFONT_FLAG_DIGITS))
            a = GlyphWidth(f, Find(f, 48));
        else
            a = g != RY_QFONT_NO_GLYPH ? GlyphWidth(f, g) : 0.0f;
        // The bytes are sign-extended before the pair lookup: 0x41 stays 0x0041, while 0xA9
        // becomes 0xFFA9. Decode has already moved p on, so *p is the first byte of the next
        // character or the terminator.
        const uint16_t first = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(last)));
        const uint16_t second = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(*p)));
        total += Kerning(f, first, second) + f->spacing + a;
    }
    return total * s.xUnit * h;
}

RyQFnt* RyQFntClone(RyQFnt* font, uint8_t options, int32_t layer, uint8_t** cursor)
{
    if (!font) return nullptr;
    const size_t recordBytes = font->size > sizeof(RyQFnt) ? font->size : sizeof(RyQFnt);
    const size_t glyphBytes = static_cast<size_t>(font->glyphCount) * sizeof(RyQFntGlyph);
    const size_t codeBytes = static_cast<size_t>(font->codeCount) * sizeof(RyQFntCode);
    RyQFnt* copy;
    RyQFntGlyph* glyphs;
    RyQFntCode* codes;
    // With a cursor the three blocks are cut one after another from the caller's memory and the
    // cursor ends behind them; otherwise each is allocated separately.
    if (cursor && *cursor) {
        copy = reinterpret_cast<RyQFnt*>(Cut(cursor, recordBytes));
        glyphs = reinterpret_cast<RyQFntGlyph*>(Cut(cursor, glyphBytes));
        codes = reinterpret_cast<RyQFntCode*>(Cut(cursor, codeBytes));
    } else {
        copy = static_cast<RyQFnt*>(RyMemAlloc(0, static_cast<uint32_t>(recordBytes), 16, "QFONT"));
        glyphs = glyphBytes ? static_cast<RyQFntGlyph*>(RyMemAlloc(0, static_cast<uint32_t>(glyphBytes), 16, "QFONT")) : nullptr;
        codes = codeBytes ? static_cast<RyQFntCode*>(RyMemAlloc(0, static_cast<uint32_t>(codeBytes), 16, "QFONT")) : nullptr;
        if (!copy) return nullptr;
    }
    *copy = *font;
    copy->value16 = static_cast<uint16_t>(copy->value16 | 1u);
    // The copy owns its glyphs and codes. Its pair table, scale factors and text state are still
    // the source's pointers, so a scale, colour or position set on one shows on the other.
    copy->glyphs = glyphs;
    copy->codes = codes;
    if (glyphs && font->glyphs) std::memcpy(glyphs, font->glyphs, glyphBytes);
    if (codes && font->codes) std::memcpy(codes, font->codes, codeBytes);

    // The default layer is switched while the material is created and updated, and must be put
    // back so that later materials do not land on this layer.
    const uint8_t savedLayer = ryMtlDefaultLayer;
    ryMtlDefaultLayer = static_cast<uint8_t>(layer);
    RYMTL* m = RyMtlCreate(1, static_cast<uint8_t>(layer), (options & 8) ? 1 : 0, 0);
    if (m) {
        if (const RYMTL* src = font->material) {
            // The new material keeps its own low byte of stateA and upper half of stateC; the
            // remaining bits come from the source.
            m->stateA = (m->stateA & 0xFFu) | (src->stateA & 0xFFFFFF00u);
            m->stateB = src->stateB;
            m->stateC = (m->stateC & 0xFFFF0000u) | (src->stateC & 0xFFFFu);
            m->textureId = src->textureId;
            m->order = src->order;
        }
        // These changes follow the copying because they override bits taken from the source. If
        // options 64 and 32 are both given, 32 is applied last and bits 22 and 23 end up as 1.
        m->stateA = (m->stateA & ~(3u << 24)) | (2u << 24);
        if (options & 8) m->stateC = (m->stateC & ~(1u << 1)) | (1u << 5);
        if (options & 64) m->stateA &= ~(3u << 22);
        if (options & 32) m->stateA = (m->stateA & ~(3u << 22)) | (1u << 22);
        RyMtlUpdate(m);
    }
    // If no material could be created the copy has none, rather than sharing the source's.
    copy->material = m;
    ryMtlDefaultLayer = savedLayer;
    return copy;
}

void RyQFntSetAspect(float aspect) { ryQFntState.aspect = aspect; }

void RyQFntSetColour(RyQFnt* font, uint32_t colour)
{
    RyQFnt* f = Font(font);
    if (f && f->textState) f->textState->colour = colour;
}

void RyQFntSetMatrix(RyQFnt* font, const float matrix[16])
{
    RyQFnt* f = Font(font);
    // The matrix is copied, so the caller's array need not outlive the call.
    if (f && f->textState && matrix) std::memcpy(f->textState->matrix, matrix, sizeof f->textState->matrix);
}

void RyQFntSetPosition(RyQFnt* font, float x, float y, uint32_t z)
{
    RyQFnt* f = Font(font);
    if (!f || !f->textState) return;
    const RyQFntState& s = ryQFntState;
    // Mode 4 takes the position as it is. In the others y is also raised by the scaled cell
    // height: in mode 3 the point 0, 0 with a 16-high cell at scale 1 becomes x = 320, y = 112 -
    // 16 = 96. The scale is read now, so changing it later does not move the pen.
    if (s.mode != 4) {
        const float scale = f->scale ? *f->scale : 0.0f;
        x = x * s.xScale + s.xOffset;
        y = y * s.yScale + s.yOffset - f->cellHeight * scale;
    }
    f->textState->x = x;
    f->textState->y = y;
    // z arrives as a 32-bit pattern and is stored without conversion.
    std::memcpy(&f->textState->z, &z, 4);
}

void RyQFntSetScale2D(RyQFnt* font, float horizontalFactor, float scale)
{
    // Pushing the 2-D flags makes the scale be stored halved whatever flags the caller has set,
    // and the pop brings those back.
    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    RyQFntSetScale(font, horizontalFactor, scale);
    RyQFntPopFlags();
}

void RyQFntSetColour2D(RyQFnt* font, uint32_t colour)
{
    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    RyQFntSetColour(font, colour);
    RyQFntPopFlags();
}

void RyQFntSetPosition2D(RyQFnt* font, float x, float y, uint32_t z)
{
    // The conversion depends on the coordinate mode, which is not changed here, so the caller must
    // have chosen it beforehand.
    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    RyQFntSetPosition(font, x, y, z);
    RyQFntPopFlags();
}
