/*
 * Draws bitmap-font text and the debug overlays that use it. The print functions choose a font,
 * bring the text into 16-bit glyph form and pass it to RyQFontDrawText, which reads position and
 * colour from the font's shared text state and emits 2-D quads or 3-D triangles through primitive
 * context 0. RyDrawScreenOverlays draws the corner marker, brightness panel, memory graph and
 * texture view inside one scene. Modes, flags and screen coordinates are pushed and popped in
 * pairs, so an early return after a push must pop first.
 */
#include "ry2api/ry3d/ryqfnt_gen.h"

#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/rycamerapool.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

RyOverlaySwitches ryOverlays;
RyBrightnessPanel ryBrightnessPanel;
RyMemWatchRoot* ryMemGraphRoot = nullptr;
RYMTL* ryOverlayMaterial = nullptr;

namespace {

// Reinterprets the stored word as a float without changing its bits; the glyph and kerning tables
// keep their floats in this form.
float Bits(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

RyQFnt* FontOrDefault(RyQFnt* font) { return font ? font : ryQFntState.defaultFont; }

// The one test that guards access to the glyph table; both the counting and the drawing loop of
// RyQFontDrawText depend on it.
bool ValidGlyph(const RyQFnt* f, uint16_t g) { return f->glyphs && g != RY_QFONT_NO_GLYPH && g < f->glyphCount; }

float GlyphWidth(const RyQFnt* f, uint16_t g) { return ValidGlyph(f, g) ? Bits(f->glyphs[g].words[2]) : 0.0f; }

float Kerning(const RyQFnt* f, uint16_t first, uint16_t second)
{
    const RyQFntPairTable* t = f->pairTable;
    if (!t || !t->pairs)
        return 0.0f;
    // A linear scan in which the first matching pair wins; pairs not listed have no kerning.
    for (uint32_t i = 0; i < t->count; ++i)
        if (t->pairs[i].values[0] == first && t->pairs[i].values[1] == second)
            return Bits(t->pairs[i].word);
    return 0.0f;
}

// The glyph index of "0", found in the code table.
uint16_t ZeroGlyph(const RyQFnt* f)
{
    const uint32_t n = f->codes ? f->codeCount : 0;
    uint32_t lo = 0, hi = n;
    // Binary search over the half-open range lo to hi, so the table must be sorted by code in
    // ascending order. An empty table skips the loop and gives no glyph.
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint16_t code = f->codes[mid].values[0];
        if (code == 48)
            return f->codes[mid].values[1];
        if (code < 48)
            lo = mid + 1;
        else
            hi = mid;
    }
    return RY_QFONT_NO_GLYPH;
}

// Texel-to-UV scale from the material's texture; 1 when it has none.
void UVScale(const RYMTL* m, float* us, float* vs)
{
    *us = *vs = 1.0f;
    if (!m)
        return;
    // The material's own texture id comes first; 0 falls back to the diffuse map of its
    // description.
    const int32_t id = m->textureId != 0 ? m->textureId : m->desc.diffuseMapTID[0];
    const RyTexture* t = RyTexFromHandle(id);
    // A missing texture or a zero size leaves the scale at 1 and avoids a division by zero.
    if (t && t->width && t->height) {
        *us = 1.0f / float(t->width);
        *vs = 1.0f / float(t->height);
    }
}

// The font colour (0xAARRGGBB) as the text vertices store it: red and blue
// exchanged, halved on request.
uint32_t TextColour(uint32_t colour, uint32_t halve)
{
    // For example 0xFF112233 becomes 0xFF332211.
    uint32_t c = (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
    // The mask drops the bit that each channel shifts into the one below it. 0xFF332211 becomes
    // 0xFF191108, with alpha untouched.
    if (halve)
        c = (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu);
    return c;
}

// Alpha 0x40 gives 128, while 0x80 and above are held at 255. Without the limit, 256 would wrap to
// 0 in the byte.
uint8_t DoubledAlpha(uint32_t colour)
{
    const uint32_t a = (colour >> 24) * 2;
    return uint8_t(a > 255 ? 255 : a);
}

// Writes the position as given, with no scale or offset, unlike the 2-D quad writer below; the 3-D
// batch was opened with the text matrix. Does nothing when no vertex can be written.
void Vertex3D(float x, float y, float z, float u, float v, uint32_t stored, uint8_t normal)
{
    RyPrimContext& c = g_PrimContext[0];
    if (!c.format || !c.write)
        return;
    const float position[3] = {x, y, z};
    std::memcpy(c.write + c.format->position, position, sizeof position);
    const uint32_t n = uint32_t(normal) << 24;
    if (c.format->normal)
        std::memcpy(c.write + c.format->normal, &n, 4);
    if (c.format->colour)
        std::memcpy(c.write + c.format->colour, &stored, 4);
    const float uv[2] = {u, v};
    if (c.format->texcoord)
        std::memcpy(c.write + c.format->texcoord, uv, sizeof uv);
    RyPrimVertexDone(0);
}

// Copies 8-bit text into a bounded buffer, cutting before a split character.
void CutText(const char* text, char* out, size_t size)
{
    size_t n = std::strlen(text);
    // text[n] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
    // back, so the whole character goes: with size 5, "abc" plus a two-byte character is cut to
    // "abc".
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
}

void DrawConverted(RyQFnt* font, const char* text, uint32_t flags)
{
    char cut[RY_QFONT_TEXT_MAX];
    CutText(text, cut, sizeof cut);
    uint16_t glyphs[RY_QFONT_TEXT_MAX];
    // Makes the text empty should the conversion write nothing, since RyQFontDrawText returns at a
    // leading 0.
    glyphs[0] = 0;
    RyQFontConvertText(font, cut, glyphs);
    RyQFontDrawText(font, glyphs, flags);
}

// A filled rectangle in units of the current 2-D mode; colour 0xAARRGGBB.
void FloatRect(float x, float y, float w, float h, uint32_t colour, RYMTL* material)
{
    // A quad is given by two opposite corners, hence a count of 2.
    RyPrimBegin2D(RY_PRIM_QUADS, 37, material, 2, 0);
    const RyPrimContext& c = g_PrimContext[0];
    // Only the stored colour is halved; the doubled alpha below is taken from the colour as passed
    // in.
    uint32_t stored = colour;
    if (c.halveColours)
        stored = (stored & 0xFF000000u) | ((stored >> 1) & 0x007F7F7Fu);
    const float uv0[2] = {0, 0}, uv1[2] = {1, 1};
    RyPrimVertex2D(x, y, uv0, stored, DoubledAlpha(colour));
    RyPrimVertex2D(x + w, y + h, uv1, stored, DoubledAlpha(colour));
    RyPrimEnd2D(0);
}

} // namespace

// Draws zero-terminated glyph text from the position in the font's text state, which is read but
// not moved on. Returns the mesh of a 3-D batch, and null for 2-D text or when there is nothing to
// draw with.
RyRenderMesh* RyQFontDrawText(RyQFnt* font, const uint16_t* text, uint32_t flags)
{
    if (!font || !text || !text[0] || !font->textState)
        return nullptr;
    const RyQFntTextState& ts = *font->textState;
    const bool is3D = (flags & RY_QFONT_FLAG_3D) != 0;
    float h = font->horizontalFactor ? *font->horizontalFactor : 1.0f;
    // Only flat text is corrected for the screen aspect; 3-D text is left to its matrix.
    if (!is3D)
        h *= ryQFntState.aspect;
    const float v = font->scale ? *font->scale : 1.0f;
    float us = 1.0f, vs = 1.0f;
    UVScale(font->material, &us, &vs);
    // A space advances as the text measure has it (the fixed advance, else glyph 32's own width), so that
    // aligned and boxed text lands where it was measured.
    const float space = (ryQFntState.spaceWidth != 0.0f ? ryQFntState.spaceWidth : GlyphWidth(font, 32)) * h;

    // The batch size is needed before the first vertex, so glyphs are counted first. The test must
    // match the one in the drawing loop, or the batch would be opened with the wrong count. The
    // pass also fixes length, which bounds the second loop.
    uint32_t drawn = 0;
    size_t length = 0;
    for (; text[length] && length < RY_QFONT_TEXT_MAX; ++length)
        if (text[length] != 32 && ValidGlyph(font, text[length]))
            ++drawn;

    RyPrim2DModePush(0, 0);
    if (is3D)
        RyPrimBegin(RY_PRIM_TRIANGLELIST, 37, font->material, ts.matrix, 6 * drawn, 0, 0, nullptr);
    else
        RyPrimBegin2D(RY_PRIM_QUADS, 37, font->material, 2 * drawn, 0);
    const uint32_t stored = TextColour(ts.colour, g_PrimContext[0].halveColours);
    const uint8_t normal = DoubledAlpha(ts.colour);
    // The width of "0" serves as the common cell for digits when the digits flag is set.
    const float zeroWidth = GlyphWidth(font, ZeroGlyph(font)) * h;
    const float height = font->cellHeight * v;

    float pen = ts.x;
    for (size_t i = 0; i < length; ++i) {
        const uint16_t g = text[i];
        // After the last glyph the pair is looked up with 0 as its second half.
        const uint16_t next = i + 1 < length ? text[i + 1] : 0;
        float advance = space, offset = 0.0f;
        if (g != 32) {
            const float own = GlyphWidth(font, g) * h;
            advance = own;
            // Digits sit at the right of a cell as wide as "0", so changing numbers do not shift.
            // With a zero of 10 and a "1" of 6, the offset is 4 and the quad runs from pen + 4 to
            // pen + 10.
            if ((flags & RY_QFONT_FLAG_DIGITS) && g >= 48 && g <= 57) {
                advance = zeroWidth;
                offset = zeroWidth - own;
            }
            if (ValidGlyph(font, g)) {
                const float gu = Bits(font->glyphs[g].words[0]), gv = Bits(font->glyphs[g].words[1]);
                const float gw = Bits(font->glyphs[g].words[2]);
                // Glyph origin and width are in texels, and each glyph is one cell high in the
                // texture.
                const float u0 = gu * us, v0 = gv * vs, u1 = (gu + gw) * us, v1 = (gv + font->cellHeight) * vs;
                const float x0 = pen + offset, x1 = pen + advance;
                if (is3D) {
                    // In 3-D y grows upwards, so the lower edge is subtracted; the 2-D branch adds
                    // the height instead.
                    const float top = ts.y, bottom = ts.y - height;
                    Vertex3D(x0, top, ts.z, u0, v0, stored, normal);
                    Vertex3D(x1, top, ts.z, u1, v0, stored, normal);
                    Vertex3D(x1, bottom, ts.z, u1, v1, stored, normal);
                    Vertex3D(x1, bottom, ts.z, u1, v1, stored, normal);
                    Vertex3D(x0, bottom, ts.z, u0, v1, stored, normal);
                    Vertex3D(x0, top, ts.z, u0, v0, stored, normal);
                } else {
                    const float a[2] = {u0, v0}, b[2] = {u1, v1};
                    RyPrimVertex2D(x0, ts.y, a, stored, normal);
                    RyPrimVertex2D(x1, ts.y + height, b, stored, normal);
                }
            }
        }
        // The advance is already scaled by h, so only spacing and kerning are multiplied here. A
        // glyph without a table entry has no width of its own but still adds the spacing.
        pen += (font->spacing + Kerning(font, g, next)) * h + advance;
    }
    RyRenderMesh* mesh = nullptr;
    if (is3D)
        mesh = RyPrimEnd(0);
    else
        RyPrimEnd2D(0);
    // The mode is popped only after the batch has ended, mirroring the order in which they were
    // opened.
    RyPrim2DModePop(0);
    return mesh;
}

void RyQFontPrint(RyQFnt* font, const char* text)
{
    font = FontOrDefault(font);
    if (!font || !text)
        return;
    // Takes the flags now in force, so a caller chooses 2-D or 3-D by pushing flags beforehand.
    DrawConverted(font, text, ryQFntState.flags);
}

// Takes text that is already in glyph form, so no conversion is done.
void RyQFontPrintW(RyQFnt* font, const uint16_t* text)
{
    font = FontOrDefault(font);
    if (!font || !text)
        return;
    uint16_t cut[RY_QFONT_TEXT_MAX];
    size_t n = 0;
    // Stops one short of the limit to leave room for the terminator; longer text is cut.
    while (n + 1 < RY_QFONT_TEXT_MAX && text[n]) {
        cut[n] = text[n];
        ++n;
    }
    cut[n] = 0;
    RyQFontDrawText(font, cut, ryQFntState.flags);
}

// The flags must be pushed before the call because RyQFontPrint reads them from the shared state.
void RyQFontPrint2D(RyQFnt* font, const char* text)
{
    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    RyQFontPrint(font, text);
    RyQFntPopFlags();
}

// Prints formatted text at a given place. Alignment 32 ends the text at x, 64 centres it on x, and
// other values start it there. The position is written into the font's text state; the colour is
// whatever was set there before.
void RyQFontPrintfAt(RyQFnt* font, float x, float y, uint32_t alignment, const char* format, ...)
{
    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    font = FontOrDefault(font);
    if (!font || !format || !font->textState) {
        RyQFntPopFlags();
        return;
    }
    char text[RY_QFONT_TEXT_MAX];
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut, and the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The width is taken off before x is scaled below, so it counts in the same units as the
    // caller's x.
    const float width = RyQFontTextWidthA(font, text);
    if (alignment == 32)
        x -= width;
    else if (alignment == 64)
        x -= width / 2.0f;
    const RyQFntState& s = ryQFntState;
    // In mode 4 the coordinates are used as they stand. Otherwise they are mapped to the screen,
    // and y is raised by the scaled baseline so that it names the line the letters stand on.
    if (s.mode != 4) {
        const float v = font->scale ? *font->scale : 1.0f;
        x = x * s.xScale + s.xOffset;
        y = y * s.yScale + s.yOffset - font->baseline * v;
    }
    font->textState->x = x;
    font->textState->y = y;
    font->textState->z = 0.0f;
    DrawConverted(font, text, RY_QFONT_FLAGS_2D);
    RyQFntPopFlags();
}

// Fills the vertices by hand because RyPrimVertex2D takes no depth. The context's scale and offset
// must therefore be applied here too.
void RyDrawQuadUV(float x, float y, float z, float width, float height, float s0, float t0, float s1, float t1,
                  uint32_t colour, RYMTL* material)
{
    RyPrimBegin2D(RY_PRIM_QUADS, 37, material, 2, 0);
    RyPrimContext& c = g_PrimContext[0];
    const uint32_t stored = TextColour(colour, c.halveColours);
    const uint8_t normal = DoubledAlpha(colour);
    const float corners[2][5] = {{x, y, z, s0, t0}, {x + width, y + height, z, s1, t1}};
    for (const auto& k : corners) {
        if (!c.format || !c.write)
            break;
        const float position[3] = {k[0] * c.scaleX + c.offsetX, k[1] * c.scaleY + c.offsetY, k[2]};
        std::memcpy(c.write + c.format->position, position, sizeof position);
        const uint32_t n = uint32_t(normal) << 24;
        std::memcpy(c.write + c.format->normal, &n, 4);
        std::memcpy(c.write + c.format->colour, &stored, 4);
        // The texture coordinates are the fourth and fifth floats of the corner, copied together.
        std::memcpy(c.write + c.format->texcoord, &k[3], sizeof(float) * 2);
        RyPrimVertexDone(0);
    }
    RyPrimEnd2D(0);
}

// ---------------------------------------------------------------------------
// Overlays

void RyDrawScreenOverlays()
{
    if (!ryOverlays.overlayLayer)
        return;
    // Everything up to RyRndrEndScene is drawn in this one scene, so later items cover earlier
    // ones where they overlap.
    RyRndrBeginScene();
    RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
    Ry2DCameraSet();

    if (ryMainFilter && (ryOverlays.exposureDebugMode > 0 || ryOverlays.exposureDebugFlag))
        RyExposureDebugDraw(ryMainFilter);

    if (ryOverlays.cornerMarker && ryOverlays.cornerMarkerMaterial) {
        RYMTL* m = ryOverlays.cornerMarkerMaterial;
        RyPrim2DModePush(1, 0);
        // The marker shows the current screen copy, so its texture id is set again on each call.
        m->textureId = ryScreenCopyTexId;
        float k = -0.7f;
        // k is the right end of a triangle 0.3 high. Mode 1 makes it 0.16875 = 0.3 * 9 / 16 wide,
        // so both legs look equally long on a 16:9 screen; modes 2 and 0 do the same with 10 / 16
        // and 3 / 4.
        switch (ryFrameState.aspectMode) {
        case 1: k = -0.83125f; break;
        case 2: k = -0.8125f; break;
        case 0: k = -0.775f; break;
        default: break;
        }
        RyPrimBegin2D(RY_PRIM_TRIANGLELIST, 5, m, 3, 0);
        const float corners[3][2] = {{-1.0f, -1.0f}, {-1.0f, -0.7f}, {k, -1.0f}};
        for (const auto& p : corners)
            RyPrimVertex2D(p[0], p[1], nullptr, 0xFFFFFFFFu, 255);
        RyPrimEnd2D(0);
        RyPrim2DModePop(0);
    }

    RyBrightnessPanelDraw(&ryBrightnessPanel);
    if (ryOverlays.callback)
        ryOverlays.callback();
    RyMemGraphDraw(ryMemGraphRoot);
    RyDebugTextureView();

    // Closes the layer and appends its entry {255, layer, 255}; asserts
    // "alreadyInScene" when the layer was closed elsewhere.
    RyRndrEndScene();
}

void RyBrightnessPanelDraw(const RyBrightnessPanel* panel)
{
    // The check comes before the first push, so leaving here needs no pop.
    if (!panel || !panel->enabled)
        return;
    RyPrim2DModePush(2, 0);
    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    RyScreenCoordPush(3);
    if (RyQFnt* font = ryQFntState.defaultFont) {
        ryQFntState.spaceWidth = font->spaceWidth;
        if (font->horizontalFactor)
            *font->horizontalFactor = 0.7f;
        if (font->scale)
            *font->scale = (ryQFntState.flags & RY_QFONT_FLAG_3D) ? 0.7f : 0.35f;
    }
    FloatRect(0.8f, 0.58f, 0.12f, 0.08f, 0xFF000000u, nullptr);
    FloatRect(0.776f, 0.66f, 0.024f, 0.028f, 0xFF000000u, nullptr);
    FloatRect(0.92f, 0.66f, 0.024f, 0.028f, 0xFFFFFFFFu, nullptr);
    if (RyQFnt* font = ryQFntState.defaultFont; font && font->textState) {
        font->textState->colour = 0xFF00FFFFu;
        RyQFontPrintfAt(font, 0.62f, -0.44f, 0, "Contrast: %.1f%%", double(100.0f * panel->contrast));
        RyQFontPrintfAt(font, 0.62f, -0.54f, 0, "Brightness: %.1f%%", double(100.0f * panel->brightness));
    }
    for (int i = 0; i < 5; ++i) {
        const float value = panel->bars[i], reference = panel->references[i], gain = panel->gains[i];
        const float x = 0.8f + 0.024f * float(i);
        // Enlarges small errors: with gain 1 a difference of 0.01 gives 38, and one of 1 / 15 or
        // more reaches the full 255.
        const float scaled = std::fabs(reference - value) * gain * 15.0f * 255.0f;
        const uint32_t d = scaled >= 255.0f ? 255u : scaled > 0.0f ? uint32_t(scaled) : 0u;
        // This colour survives only if neither comparison below holds, which happens when a value
        // is NaN.
        uint32_t colour = 0xFF00C800u;
        // At or above the reference, the second-lowest byte falls as the lowest one rises, from
        // 0xFF00FF00 to 0xFF0000FF. Below it only the lowest byte rises, up to 0xFF00FFFF.
        if (value >= reference)
            colour = 0xFF000000u | ((255u - d) << 8) | d;
        else if (value < reference)
            colour = 0xFF00FF00u | d;
        // Bars stand on the line at 0.66: a value of 0.25 starts at 0.64 and is 0.02 high.
        FloatRect(x, 0.58f + 0.08f * (1.0f - value), 0.024f, 0.08f * value, colour, nullptr);
        // A small square centred above the bar, shown only when the enlarged error passes 50.
        if (d > 50)
            FloatRect(0.8f + 0.12f * (0.2f * float(i) + 0.05f), 0.564f, 0.012f, 0.012f, colour, nullptr);
        FloatRect(x, 0.58f + 0.08f * (1.0f - reference), 0.024f, 0.0016f, 0xFF3C3C3Cu, nullptr);
        // Gives the grey steps 12, 24, 48, 96 and 192.
        const uint32_t grey = (12u << i) & 0xFFu;
        FloatRect(x, 0.66f, 0.024f, 0.028f, 0xFF000000u | grey << 16 | grey << 8 | grey, nullptr);
    }
    RyScreenCoordPop();
    RyQFntPopFlags();
    RyPrim2DModePop(0);
}

namespace {

constexpr uint32_t kNotCalculated = RY_MEMWATCH_NO_VALUE;

// The engine's 64 debug colours (0xAABBGGRR).
uint32_t DebugColour(uint32_t index)
{
    static const uint32_t base[8] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu,
                                     0xFFFF00FFu, 0xFFFFFF00u, 0xFF0080FFu, 0xFFFF8080u};
    const uint32_t c = base[index % 8];
    // Indices 0 to 7 use the full colour and each further group of eight loses one eighth: index 9
    // is the second colour at 7 / 8, so its 255 becomes 223. The shade never reaches 0.
    const uint32_t shade = 8u - (index / 8) % 8u; // darker rows of the table
    const uint32_t r = (c & 0xFF) * shade / 8, g = ((c >> 8) & 0xFF) * shade / 8, b = ((c >> 16) & 0xFF) * shade / 8;
    return 0xFF000000u | b << 16 | g << 8 | r;
}

// State carried through the recursive walk of the tree. row counts all listed rows, also those
// outside the window of rows lines from first, and running sums the top-level totals passed so
// far.
struct MemGraphRows {
    int32_t first;
    int32_t rows;
    int32_t selected;
    int32_t row = 0;
    uint32_t running = 0;
    uint32_t total = 0;
    bool toggle = false;
};

// Reads the value as signed 32-bit and writes up to 32 bytes to out. 1234567 becomes "1,234,567"
// with padding in front, and 0xFFFFFFFF is shown as minus 1.
void Grouped(uint32_t value, char* out)
{
    // The 64-bit copy lets the lowest 32-bit value be negated without overflow.
    const int64_t v = int64_t(int32_t(value));
    const int64_t a = v < 0 ? -v : v;
    const char sign = v < 0 ? '-' : ' ';
    if (a >= 1000000)
        std::snprintf(out, 32, "%c%3d,%03d,%03d", sign, int(a / 1000000), int(a / 1000 % 1000), int(a % 1000));
    else if (a >= 1000)
        std::snprintf(out, 32, "%c%3d,%03d", sign, int(a / 1000), int(a % 1000));
    else
        std::snprintf(out, 32, "%c%3d", sign, int(a));
}

void DrawRow(const RYMEMWATCHNODE* node, int32_t depth, MemGraphRows& g)
{
    // Rows outside the window leave here, before their part of the strip is drawn as well.
    if (g.row < g.first || g.row >= g.first + g.rows)
        return;
    const int32_t L0 = (g.row - g.first) * 20 + 101, C0 = depth * 16 + 61;
    RyQFnt* font = ryQFntState.defaultFont;
    // The first pass draws in black as a shadow; the second draws one unit up and to the left in
    // the real colours.
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t L = L0 - pass, C = C0 - pass;
        const uint32_t black = 0xFF000000u;
        RyDrawRect((C - 20) * 16, L * 8 - 96, 256, 128, pass ? DebugColour(node->unused2 % 64) : black, nullptr);
        // Two crossing bars form a plus sign that marks a node with children, whether or not it is
        // open.
        if (node->child) {
            RyDrawRect((C - 13) * 16, L * 8 - 72, 32, 80, 0xFFFFFFFFu, nullptr);
            RyDrawRect((C - 17) * 16, L * 8 - 40, 160, 16, 0xFFFFFFFFu, nullptr);
        }
        // The highlight must come before the name, which is drawn over it.
        if (pass && g.row == g.selected && font) {
            const float width = RyQFontTextWidthA(font, node->name ? node->name : "");
            RyDrawRect(C * 16, L * 8 - 96, int32_t(width), 128, 0xFF0000FFu, nullptr);
        }
        if (!font || !font->textState)
            continue;
        font->textState->colour = pass ? 0xFFFFFFFFu : black;
        RyQFontPrintfAt(font, float(C * 16), float(L * 8), 16, "%s", node->name ? node->name : "");
        const uint32_t sizes[5] = {node->total, node->buffer, node->mem1, node->mem2, node->gfx};
        const int32_t columns[5] = {351, 421, 491, 561, 631};
        for (int k = 0; k < 5; ++k) {
            char text[32];
            // A node still being counted shows the word in the first column and dashes in the
            // others.
            if (node->total == kNotCalculated)
                std::snprintf(text, sizeof text, "%s", k == 0 ? "Calculating" : "-");
            else
                Grouped(sizes[k], text);
            RyQFontPrintfAt(font, float((columns[k] - pass) * 16), float(L * 8), 32, "%s", text);
        }
    }
    // Top-level nodes also fill a strip 560 wide. With a total of 1000, 250 already passed and a
    // node of 100, the part starts at 40 + 140 = 180 and is 56 wide. The test on g.total prevents
    // a division by zero.
    if (depth == 0 && g.total && node->total != kNotCalculated) {
        const float x = 40.0f + 560.0f * float(g.running) / float(g.total);
        const float w = 560.0f * float(node->total) / float(g.total);
        RyDrawQuadUV(x, 195.0f, 0.0f, w, 10.0f, 0, 0, 1, 1, DebugColour(node->unused2 % 64), nullptr);
        // At least one unit wide, so a tiny selected node can still be seen.
        if (g.row == g.selected)
            RyDrawQuadUV(x, 195.0f, 0.0f, std::max(w, 1.0f), 10.0f, 0, 0, 1, 1, 0xFF0000FFu, nullptr);
    }
}

void DrawList(RYMEMWATCHNODE* first, int32_t depth, MemGraphRows& g)
{
    std::vector<RYMEMWATCHNODE*> nodes;
    // The limit ends the walk even if the list links back on itself.
    for (RYMEMWATCHNODE* n = first; n && nodes.size() < 100000; n = n->next)
        nodes.push_back(n);
    // Largest first; "not calculated" sorts as the largest value.
    std::sort(nodes.begin(), nodes.end(),
              [](const RYMEMWATCHNODE* a, const RYMEMWATCHNODE* b) { return a->total > b->total; });
    for (RYMEMWATCHNODE* n : nodes) {
        DrawRow(n, depth, g);
        // Added after DrawRow, which needs the sum of the nodes before this one.
        if (depth == 0 && n->total != kNotCalculated)
            g.running += n->total;
        // The row number is taken before the children are visited, as they advance g.row
        // themselves.
        const int32_t row = g.row++;
        if (!n->child)
            continue;
        // A toggled node is not entered during this walk, so its children first appear on the next
        // draw. The depth limit bounds the recursion.
        if (g.toggle && row == g.selected)
            n->flags ^= RY_MEMWATCH_EXPANDED;
        else if ((n->flags & RY_MEMWATCH_EXPANDED) && depth < 32)
            DrawList(n->child, depth + 1, g);
    }
}

// Kept between draws as a float, because one step of the stick is less than a whole row.
float g_memGraphScroll = 0.0f;

} // namespace

void RyMemGraphDraw(RyMemWatchRoot* root)
{
    if (!root)
        return;
    // The dump is a one-time request, served even while the graph is hidden.
    if (ryOverlays.memGraphDump) {
        RyMemWatchWriteCsv(root, "memwatch");
        ryOverlays.memGraphDump = 0;
    }
    if (!ryOverlays.memGraphVisible)
        return;
    uint32_t total = 0, total2 = 0;
    int32_t count = 0;
    // count later limits the scroll position, and total is the full width of the strip.
    RyMemWatchCount(root->first, &total, &count, 0, &total2);

    RyQFntPushFlags(RY_QFONT_FLAGS_2D);
    RyScreenCoordPush(1);
    RyDrawRect(0, 240, 10240, 3104, 0x60000000u, ryOverlayMaterial);
    if (RyQFnt* font = ryQFntState.defaultFont; font && font->textState) {
        if (font->horizontalFactor)
            *font->horizontalFactor = 0.8f;
        if (font->scale)
            *font->scale = (ryQFntState.flags & RY_QFONT_FLAG_3D) ? 0.8f : 0.4f;
        static const char* const headings[5] = {"Total", "Buffer", "Mem1", "Mem2", "GFX"};
        static const int32_t columns[5] = {5120, 6240, 7360, 8480, 9600};
        // Black headings are drawn first, offset by 16 and 8, then white ones over them.
        for (int pass = 0; pass < 2; ++pass) {
            font->textState->colour = pass ? 0xFFFFFFFFu : 0xFF000000u;
            for (int k = 0; k < 5; ++k)
                RyQFontPrintfAt(font, float(columns[k] + (pass ? 0 : 16)), pass ? 640.0f : 648.0f, 16, "%s",
                                headings[k]);
        }
    }
    RyDrawRectOutline(40.0f, 195.0f, 560.0f, 10.0f, 0xFFFFFFFFu);

    // 128 is the rest position. A reading of 0 moves 0.64 rows down per draw, and 255 moves 0.635
    // rows up.
    g_memGraphScroll += (128.0f - float(ryOverlays.padAnalogue)) * 0.005f;
    // The inner limit keeps the range valid when count is 0, leaving the scroll at 0.
    g_memGraphScroll = std::min(std::max(g_memGraphScroll, 0.0f), float(std::max(count - 1, 0)));
    MemGraphRows g;
    // The selected row is the top one of the window, so scrolling moves both together.
    g.first = g.selected = int32_t(g_memGraphScroll);
    g.rows = 14;
    g.total = total;
    // Fires only on the draw where the button goes down; holding it would otherwise open and close
    // the node each time. The old state must be saved after this test.
    g.toggle = (ryOverlays.padButtons & 0x40u) && !(ryOverlays.padButtonsBefore & 0x40u);
    ryOverlays.padButtonsBefore = ryOverlays.padButtons;
    DrawList(root->first, 0, g);
    RyScreenCoordPop();
    RyQFntPopFlags();
}

void RyDebugTextureView()
{
    static RYMTL* material = nullptr;
    const int32_t i = ryOverlays.debugTexture;
    // A handle without a texture draws nothing and creates no material.
    if (!RyTexFromHandle(i))
        return;
    // The material is created on first use and reused on later calls; if creation fails, the next
    // call tries again.
    if (!material) {
        material = RyMtlCreateDefault(1);
        if (!material)
            return;
        // Clears the four bits 22 to 25 and then sets bit 25, leaving the other state bits alone.
        material->stateA = (material->stateA & ~(0xFu << 22)) | (1u << 25);
        RyMtlUpdate(material);
    }
    // The material is updated only when another texture is chosen.
    if (material->textureId != i) {
        material->textureId = i;
        RyMtlUpdate(material);
    }
    RyPrim2DModePush(2, 0);
    FloatRect(0.0f, 0.5f, 0.5f, 0.5f, 0x80808080u, material);
    RyPrim2DModePop(0);
}
