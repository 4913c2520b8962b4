#pragma once

#include "Tevra/Source/Direct3D/COpenGLTexture.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>
#include <vector>

// Text drawn as textured quads from a glyph atlas of the 256 character
// codes, 16 to a row. The glyphs come from a built-in bitmap font scaled to
// the font size.
class COpenGLText {
public:
    COpenGLText();
    virtual ~COpenGLText();
    COpenGLText(const COpenGLText&) = delete;
    COpenGLText& operator=(const COpenGLText&) = delete;

    void SetSize(uint32_t width, uint32_t height);
    void SetViewSize(uint32_t width, uint32_t height) { SetSize(width, height); }
    // Takes effect only until the atlas is built.
    void SetFont(const CString& name, int32_t size, uint32_t colour);
    uint32_t GetCharWidth() const;
    uint32_t GetLineHeight() const;
    void Build();
    // Builds the atlas on texture unit 0 unless it is built.
    void EnsureBuilt();
    void Print(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    struct Glyph {
        float x0, y, x1, y1;
    };
    const Glyph& GetGlyph(uint8_t code) const { return glyphs_[code]; }
    uint32_t GetAtlasWidth() const { return atlasWidth_; }
    uint32_t GetAtlasHeight() const { return atlasHeight_; }
    const std::vector<uint32_t>& GetAtlasPixels() const { return atlas_; }
    float GetLineHeightPart() const { return lineHeight_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    float lineHeight_ = 0.0f;
    float averageAdvance_ = 0.0f;
    float leading_ = 0.0f;
    CString fontName_;
    int32_t fontSize_ = 12;
    uint32_t colour_ = 0xFF0000FF;
    Glyph glyphs_[256] = {};
    COpenGLTexture texture_;
    uint32_t atlasWidth_ = 0;
    uint32_t atlasHeight_ = 0;
    std::vector<uint32_t> atlas_;  // A8R8G8B8 words, rows from the top
};

// The built-in font: 5 x 7 glyphs in a 6 x 9 cell; one byte a row, bit 4 the
// leftmost pixel. Null for a code without a glyph of its own.
const uint8_t* TvrBitmapFontGlyph(uint8_t code);
