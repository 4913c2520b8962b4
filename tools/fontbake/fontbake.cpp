// Bakes the engine's built-in quick font from a TrueType face with FreeType:
// a font file (big-endian: a leading word, the description reference, the
// "NFNT" description chunk with its glyph, code and pair arrays) followed by
// the font texture as a texture file (DDS layout, 32-bit direct colour:
// white, with the glyph coverage as alpha). Written as a C++ source file
// holding the bytes.
// Usage: ry_fontbake <font.ttf> <pixel height> <output.cpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAtlas = 256;
constexpr uint32_t kPadding = 1;

struct Glyph {
    uint16_t code;
    float x, y, width;
};

void Be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Be16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void BeFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Be32(out, v);
}
void Le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The texture file: a DDS header for 32-bit direct colour, then the one level.
void AppendTexture(std::vector<uint8_t>& out, const std::vector<uint8_t>& coverage)
{
    const size_t start = out.size();
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    Le32(out, 124);
    Le32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    Le32(out, kAtlas);
    Le32(out, kAtlas);
    Le32(out, kAtlas * 4);
    Le32(out, 0);
    Le32(out, 1);
    for (int i = 0; i < 11; ++i)
        Le32(out, 0);
    Le32(out, 32);
    Le32(out, 0x40 | 0x1); // direct colour with alpha
    Le32(out, 0);
    Le32(out, 32);
    Le32(out, 0x00FF0000);
    Le32(out, 0x0000FF00);
    Le32(out, 0x000000FF);
    Le32(out, 0xFF000000);
    Le32(out, 0x1000);
    for (int i = 0; i < 4; ++i)
        Le32(out, 0);
    if (out.size() - start != 128) {
        std::fprintf(stderr, "ry_fontbake: texture header is %zu bytes\n", out.size() - start);
        std::exit(1);
    }
    for (uint8_t a : coverage)
        out.insert(out.end(), {255, 255, 255, a}); // B, G, R, A
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ry_fontbake <font.ttf> <pixel height> <output.cpp>\n");
        return 2;
    }
    const int pixels = std::atoi(argv[2]);
    FT_Library library;
    FT_Face face;
    if (pixels <= 0 || FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels))) {
        std::fprintf(stderr, "ry_fontbake: cannot load %s at %s pixels\n", argv[1], argv[2]);
        return 1;
    }

    const float ascender = float(face->size->metrics.ascender) / 64.0f;
    const float descender = float(face->size->metrics.descender) / 64.0f;
    const uint32_t cell = uint32_t(std::ceil(ascender - descender));
    std::vector<uint8_t> coverage(size_t(kAtlas) * kAtlas, 0);
    std::vector<Glyph> glyphs;
    uint32_t penX = kPadding, penY = kPadding;
    float spaceWidth = float(pixels) / 3.0f;

    // Printable ASCII and the printable Latin-1 range.
    std::vector<uint16_t> codes;
    for (uint16_t c = 33; c < 127; ++c)
        codes.push_back(c);
    for (uint16_t c = 161; c < 256; ++c)
        codes.push_back(c);
    if (!FT_Load_Char(face, ' ', FT_LOAD_DEFAULT))
        spaceWidth = float(face->glyph->advance.x) / 64.0f;

    for (uint16_t code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot g = face->glyph;
        const uint32_t advance = uint32_t(std::lround(float(g->advance.x) / 64.0f));
        const uint32_t width = std::max<uint32_t>(advance, uint32_t(std::max(0, g->bitmap_left)) + g->bitmap.width);
        if (penX + width + kPadding > kAtlas) {
            penX = kPadding;
            penY += cell + kPadding;
        }
        if (penY + cell + kPadding > kAtlas) {
            std::fprintf(stderr, "ry_fontbake: the glyphs do not fit a %ux%u texture\n", kAtlas, kAtlas);
            return 1;
        }
        const int top = int(std::lround(ascender)) - g->bitmap_top;
        for (uint32_t row = 0; row < g->bitmap.rows; ++row)
            for (uint32_t col = 0; col < g->bitmap.width; ++col) {
                const int x = int(penX) + std::max(0, g->bitmap_left) + int(col);
                const int y = int(penY) + top + int(row);
                if (x < 0 || y < 0 || x >= int(kAtlas) || y >= int(kAtlas) || y >= int(penY + cell))
                    continue;
                coverage[size_t(y) * kAtlas + size_t(x)] =
                    g->bitmap.buffer[row * uint32_t(std::abs(g->bitmap.pitch)) + col];
            }
        glyphs.push_back({code, float(penX), float(penY), float(width)});
        penX += width + kPadding;
    }

    // The text drawing takes glyph 32 for a space: the space is that glyph,
    // with no coverage, and code 32 leads to it.
    if (glyphs.size() < 32) {
        std::fprintf(stderr, "ry_fontbake: the face has too few glyphs\n");
        return 1;
    }
    glyphs.insert(glyphs.begin() + 32, Glyph{32, 0.0f, 0.0f, spaceWidth});
    std::vector<uint16_t> byCode(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
        byCode[i] = uint16_t(i);
    std::sort(byCode.begin(), byCode.end(), [&](uint16_t a, uint16_t b) { return glyphs[a].code < glyphs[b].code; });

    std::vector<uint8_t> file;
    Be32(file, 0);           // leading word
    Be32(file, 1);           // a new description object
    file.insert(file.end(), {'N', 'F', 'N', 'T'});
    Be32(file, 2);           // chunk version: with kerning pairs
    Be32(file, 0);           // header word
    Be16(file, 0);           // flags
    Be32(file, uint32_t(glyphs.size() * 12 + glyphs.size() * 4));
    Be32(file, uint32_t(glyphs.size()));
    Be32(file, uint32_t(glyphs.size()));
    BeFloat(file, float(cell));      // cell height
    BeFloat(file, ascender);         // baseline
    BeFloat(file, spaceWidth);
    BeFloat(file, 0.0f);             // spacing
    Be32(file, 0);
    Be32(file, uint32_t(glyphs.size())); // glyph array: new, n elements
    for (const Glyph& g : glyphs) {
        BeFloat(file, g.x);
        BeFloat(file, g.y);
        BeFloat(file, g.width);
    }
    Be32(file, uint32_t(glyphs.size())); // code array, sorted by code
    for (uint16_t i : byCode) {
        Be16(file, glyphs[i].code);
        Be16(file, i);
    }
    Be32(file, 0);                       // no kerning pairs
    AppendTexture(file, coverage);

    FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out, "// Generated by ry_fontbake: the engine's built-in quick font.\n\n");
    std::fprintf(out, "extern const unsigned char kRyBuiltInFont[] = {");
    for (size_t i = 0; i < file.size(); ++i)
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", file[i]);
    std::fprintf(out, "\n};\nextern const unsigned int kRyBuiltInFontSize = %zu;\n", file.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return std::fclose(out) == 0 ? 0 : 1;
}
