/*
 * Draws formatted text over the current frame with a built-in bitmap font. Build scales the 256
 * glyphs into one atlas texture, with the text colour baked into its pixels, and records where
 * each glyph lies. Print builds the atlas on first use, turns the string into textured quads in
 * client memory and draws them with fixed-function OpenGL. A non-zero lineHeight_ marks the atlas
 * as built. Most state changes go through the shared state cache, so its records stay in step with
 * OpenGL.
 */
#include "Tevra/Source/Direct3D/COpenGLText.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Cell of the built-in font in font pixels: one blank row above the glyph,
// seven glyph rows, one row below the baseline.
constexpr int kGlyphWidth = 5;
constexpr int kCellAscent = 8;
constexpr int kCellDescent = 1;

COpenGLStateCache* Cache()
{
    return GLGetStateCache();
}

} // namespace

COpenGLText::COpenGLText() : fontName_("Monaco") {}

COpenGLText::~COpenGLText() = default;

// Size in pixels of the area Print draws to; it sets both the viewport and the scale of the text
// coordinates.
void COpenGLText::SetSize(uint32_t width, uint32_t height)
{
    width_ = width;
    height_ = height;
}

// Size and colour are read when the atlas is built, so set them before the first Print or
// EnsureBuilt.
void COpenGLText::SetFont(const CString& name, int32_t size, uint32_t colour)
{
    fontName_ = name;
    fontSize_ = size;
    colour_ = colour;
}

uint32_t COpenGLText::GetCharWidth() const
{
    return uint32_t(std::max(0.0f, std::ceil(averageAdvance_)));
}

uint32_t COpenGLText::GetLineHeight() const
{
    return uint32_t(std::max(0.0f, std::ceil(lineHeight_) + leading_));
}

// Lays out the glyph cells first, since the atlas size depends on them, then paints and uploads
// the atlas. A size of 0 or less returns early without setting lineHeight_, which Print takes as
// nothing to draw.
void COpenGLText::Build()
{
    if (fontSize_ <= 0)
        return;
    // The built-in font is scaled by whole pixels to come near the size.
    const int scale = std::max(1, int(std::lround(double(fontSize_) / double(kCellAscent + kCellDescent + 3))));
    const float ascender = float(kCellAscent * scale);
    const float descender = -float(kCellDescent * scale);
    leading_ = 0.0f;
    lineHeight_ = ascender - descender;
    const float rowHeight = lineHeight_ + leading_;

    // Measuring pass: 16 glyphs a row, 4 pixels apart.
    const float advance = float(kGlyphWidth * scale);
    float x = 0.0f, y = -descender, largest = 0.0f, total = 0.0f;
    for (unsigned i = 0; i < 256; ++i) {
        const float next = x + advance;
        // At scale 2 the advance is 10 and a row is 18 high, so glyph 17 gets x0 = 14, x1 = 24 and
        // y = 18. The full atlas is then 16 * 14 = 224 by 16 * 18 = 288.
        glyphs_[i] = {x, y + descender, next, y + descender};
        total += next - x;
        x = next + 4.0f;
        largest = std::max(largest, x);
        if (i % 16 == 15) {
            y += rowHeight;
            x = 0.0f;
        }
    }
    averageAdvance_ = total / 256.0f;

    // The atlas: each cell's rows stored bottom-up, as the quads sample them.
    atlasWidth_ = uint32_t(std::ceil(largest));
    atlasHeight_ = uint32_t(16.0f * rowHeight);
    atlas_.assign(size_t(atlasWidth_) * atlasHeight_, 0);
    // Moves alpha from the low byte to the top, as GL_BGRA with 8_8_8_8_REV expects: 0xFF000080
    // becomes 0x80FF0000.
    const uint32_t pixel = ((colour_ & 0xFF) << 24) | (colour_ >> 8);
    const int cellRows = int(lineHeight_);
    for (unsigned code = 0; code < 256; ++code) {
        const uint8_t* rows = TvrBitmapFontGlyph(uint8_t(code));
        if (!rows)
            continue;
        const int gx = int(glyphs_[code].x0);
        const int gy = int(glyphs_[code].y - leading_);
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < kGlyphWidth; ++c) {
                // Bit 4 is the leftmost of the five pixels in a row.
                if (!(rows[r] & (0x10 >> c)))
                    continue;
                for (int sy = 0; sy < scale; ++sy) {
                    // The + 1 skips the blank row at the top of the cell. At scale 2 the first
                    // glyph row starts 2 pixels down and lands on atlas row gy + 18 - 1 - 2 = gy +
                    // 15.
                    const int fromTop = (r + 1) * scale + sy;
                    const int row = gy + cellRows - 1 - fromTop;
                    if (row < 0 || row >= int(atlasHeight_))
                        continue;
                    for (int sx = 0; sx < scale; ++sx) {
                        const int col = gx + c * scale + sx;
                        if (col >= 0 && col < int(atlasWidth_))
                            atlas_[size_t(row) * atlasWidth_ + size_t(col)] = pixel;
                    }
                }
            }
        }
    }

    texture_.SetFormat(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
    texture_.SetMipLevels(1);
    texture_.SetFaceCount(1);
    texture_.SetSize(atlasWidth_, atlasHeight_);
    texture_.SetElementSize(4);
    texture_.SetWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    texture_.Prepare();
    texture_.Upload(0, 0, 0, 0, GLsizei(atlasWidth_), GLsizei(atlasHeight_), GLint(atlasWidth_), atlas_.data());
}

void COpenGLText::EnsureBuilt()
{
    if (lineHeight_ != 0.0f)
        return;
    // Build prepares the texture on whichever unit is active, so unit 0 is selected first.
    if (COpenGLStateCache* cache = Cache())
        cache->SetActiveTexture(0);
    Build();
}

// Takes the top left corner of the text in pixels, with y growing downwards. Output longer than
// 1023 characters is cut, which also keeps the indices, at most 4091, within 16 bits.
void COpenGLText::Print(float x, float y, const char* format, ...)
{
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Unit 0 first: the atlas is made and bound there.
    cache->SetActiveTexture(0);
    cache->SetClientActiveTexture(0);
    cache->SetPixelStore(GL_UNPACK_ROW_LENGTH, 0);
    if (lineHeight_ == 0.0f)
        Build();
    if (lineHeight_ == 0.0f)
        return;
    texture_.Prepare();
    const GLenum target = texture_.GetTarget();
    const bool rectangle = target == GL_TEXTURE_RECTANGLE_ARB;
    // Must be read before the atlas target is enabled, which overwrites the record. Zero means no
    // target was enabled.
    const GLenum enabledTexture = cache->GetEnabledTexture(0);
    cache->EnableTexture(target, 0);
    // Replace takes colour and alpha from the atlas alone, so the current vertex colour does not
    // tint the text.
    cache->SetTexEnv(GL_TEXTURE_ENV_MODE, float(GL_REPLACE), 0);

    const size_t n = std::strlen(text);
    std::vector<float> vertices(n * 4 * 5);
    std::vector<uint16_t> indices(n * 4);

    GLint viewport[4] = {};
    GLCalls().GetIntegerv(GL_VIEWPORT, viewport);
    // What the device's state could hide the text with is switched off for
    // the call and put back afterwards.
    static const GLenum kSwitched[] = {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST,
                                       GL_SCISSOR_TEST, GL_FOG, GL_STENCIL_TEST};
    bool saved[sizeof kSwitched / sizeof kSwitched[0]];
    for (size_t i = 0; i < sizeof kSwitched / sizeof kSwitched[0]; ++i)
        saved[i] = glIsEnabled(kSwitched[i]);
    const bool blend = glIsEnabled(GL_BLEND);
    // The device sets its blend function only when its blend states change.
    GLint blendFunc[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLCalls().GetIntegerv(GL_BLEND_SRC_RGB, &blendFunc[0]);
    GLCalls().GetIntegerv(GL_BLEND_DST_RGB, &blendFunc[1]);
    GLCalls().GetIntegerv(GL_BLEND_SRC_ALPHA, &blendFunc[2]);
    GLCalls().GetIntegerv(GL_BLEND_DST_ALPHA, &blendFunc[3]);
    // The matrices and texture environment set here work only in the fixed-function pipeline, so
    // programs go off. Generic attribute arrays go off too, or the draw would also read from their
    // old pointers.
    cache->SetEnable(GL_VERTEX_PROGRAM_ARB, false);
    cache->SetEnable(GL_FRAGMENT_PROGRAM_ARB, false);
    const int32_t attributes = GLCapsGetInt(kGLLimitVertexAttributes);
    for (int32_t i = 0; i < attributes; ++i)
        cache->SetVertexAttribArray(GLuint(i), false);

    GLCalls().MatrixMode(GL_PROJECTION);
    GLCalls().PushMatrix();
    GLCalls().LoadIdentity();
    GLCalls().MatrixMode(GL_MODELVIEW);
    GLCalls().PushMatrix();
    GLCalls().LoadIdentity();
    const float w = float(width_), h = float(height_);
    if (w > 0 && h > 0) {
        // Maps pixels to clip space: at 640 by 480, (0, 0) becomes (-1, 1) and (640, 480) becomes
        // (1, -1).
        GLCalls().Scalef(2.0f / w, -2.0f / h, 1.0f);
        GLCalls().Translatef(-0.5f * w, -0.5f * h, 0.0f);
    }
    cache->SetViewport(0, 0, GLsizei(width_), GLsizei(height_));
    // With a buffer bound, the vertex and index pointers below would be taken as offsets into it.
    cache->BindBuffer(GL_ARRAY_BUFFER, 0);
    cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLenum capability : kSwitched)
        cache->SetEnable(capability, false);
    cache->SetEnable(GL_BLEND, true);
    cache->SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Coordinates are atlas pixels for a rectangle texture, fractions otherwise.
    const float su = rectangle || !atlasWidth_ ? 1.0f : 1.0f / float(atlasWidth_);
    const float sv = rectangle || !atlasHeight_ ? 1.0f : 1.0f / float(atlasHeight_);
    const float gh = lineHeight_;
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps characters above 127 from becoming negative indexes where char is signed.
        const Glyph& g = glyphs_[uint8_t(text[i])];
        const float gw = g.x1 - g.x0;
        const float t = g.y - leading_;
        // The top edge takes the larger v, t + gh, because the atlas rows are stored bottom-up.
        // Five floats per corner make the 20-byte stride used below.
        const float quad[4][5] = {{x, y, 0, g.x0 * su, (t + gh) * sv},
                                  {x + gw, y, 0, g.x1 * su, (t + gh) * sv},
                                  {x + gw, y + gh, 0, g.x1 * su, t * sv},
                                  {x, y + gh, 0, g.x0 * su, t * sv}};
        std::memcpy(&vertices[i * 20], quad, sizeof quad);
        for (int k = 0; k < 4; ++k)
            indices[i * 4 + size_t(k)] = uint16_t(i * 4 + size_t(k));
        // One extra pixel separates characters: at scale 2 a second glyph starts 11 pixels after
        // the first.
        x += gw + 1.0f;
    }
    if (n) {
        cache->SetClientState(GL_VERTEX_ARRAY, true);
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
        cache->SetVertexPointer(3, GL_FLOAT, 20, vertices.data());
        GLCalls().TexCoordPointer(2, GL_FLOAT, 20, vertices.data() + 3);
        GLCalls().DrawElements(GL_QUADS, GLsizei(n * 4), GL_UNSIGNED_SHORT, indices.data());
        // The arrays point into local vectors, so they are switched off before those are freed.
        cache->SetClientState(GL_VERTEX_ARRAY, false);
        cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);
    }
    GLCalls().MatrixMode(GL_PROJECTION);
    GLCalls().PopMatrix();
    GLCalls().MatrixMode(GL_MODELVIEW);
    GLCalls().PopMatrix();
    // Put back what the drawing changed.
    cache->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    for (size_t i = 0; i < sizeof kSwitched / sizeof kSwitched[0]; ++i)
        cache->SetEnable(kSwitched[i], saved[i]);
    cache->SetEnable(GL_BLEND, blend);
    cache->SetBlendFunc(GLenum(blendFunc[0]), GLenum(blendFunc[1]), GLenum(blendFunc[2]), GLenum(blendFunc[3]));
    if (enabledTexture)
        cache->EnableTexture(enabledTexture, 0);
    else
        cache->DisableTexture(0);
}
