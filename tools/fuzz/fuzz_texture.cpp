// Texture files: the header, every level of every face and the palette, read
// from memory and from a memory file into level buffers of exactly their size.
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

// Gives the texture reader callbacks that keep one texture here and hand out heap blocks for its
// levels and palette. The input is then read twice, through a memory cursor and through a file
// handle. The callbacks must be set before the first read, and they are removed at the end; the
// level blocks are dropped after each pass.
RyTexture g_texture;
// Each lock adds its own block, so pointers handed out earlier stay valid until the clear.
std::deque<std::vector<uint8_t>> g_levels;
std::vector<uint8_t> g_palette;

RyTexture* Create(uint32_t format, uint32_t w, uint32_t h, uint32_t levels, uint32_t flags, uint32_t)
{
    g_texture = RyTexture{};
    g_texture.format = format;
    g_texture.width = uint16_t(w);
    g_texture.height = uint16_t(h);
    g_texture.levels = uint8_t(levels ? levels : 1);
    g_texture.flags = flags;
    return &g_texture;
}
void* Lock(RyTexture* t, uint32_t level, uint32_t)
{
    uint32_t w = t->width, h = t->height;
    // Halves both sides once per level, never below 1: 8 by 2 becomes 4 by 1, then 2 by 1.
    for (uint32_t i = 0; i < level; ++i) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    g_levels.emplace_back(RyTexFileLevelSize(t->format, w, h));
    return g_levels.back().data();
}
void Unlock(RyTexture*) {}
void* Palette(RyTexture* t)
{
    g_palette.assign(RyTexFilePaletteSize(t->format), 0);
    return g_palette.data();
}
void Post(RyTexture*) {}
const RyTexReadOps kOps = {Create, Lock, Unlock, Palette, Post};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    RyTexReadSetOps(&kOps);
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* cursor = bytes.data();
    RyTexRead(&cursor, bytes.data() + bytes.size(), 0, 0);
    g_levels.clear();
    // An empty vector may return a null pointer, so empty input passes this byte's address with
    // length 0.
    uint8_t none = 0;
    uint32_t handle = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (handle) {
        RyTexReadFile(nullptr, handle, 0);
        RyFileClose(handle);
    }
    g_levels.clear();
    RyTexReadSetOps(nullptr);
    return 0;
}
