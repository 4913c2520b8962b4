#pragma once

// Text the quick font really drew, read back from the engine's 2-D batches.
// While it lives the batches write into memory of its own (PrimReadBack),
// and the 2-D transform makes coordinate mode 0 the identity, so a glyph's corners come back in the font's own units. A font it
// watches gets a material of its own (colours kept whole), u coordinates equal
// to its glyph indices, and its space on a drawn glyph as wide as the space,
// so that every character of a run leaves one quad: a run's text, colour,
// pen, scale and font are all read from its batch. Text drawn in 3-D goes
// into the material's own list and is read from there, in the text's own
// units, after the 2-D runs of the same read. Everything it changes comes
// back when it goes; the immediate list is emptied on both sides.

#include "gameapi/gui/GUITestFont_test.h"
#include "ry2api/ry3d/PrimReadBackTestSupport_test.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gui::test {

class DrawnText : public ry::test::PrimReadBack {
public:
    struct Run {
        std::string text;            // UTF-8
        std::vector<uint16_t> codes; // one per glyph
        uint32_t colour; // as the font was given it: red in the low byte, alpha in the high one
        float x, y, scale;
        float horizontal; // the font's horizontal factor, over the aspect
        RyQFnt* font;
    };
    // The glyph a watched font's space is drawn with.
    static constexpr uint16_t kSpaceGlyph = 153;

    DrawnText() : PrimReadBack(1 << 22, 1 << 23)
    {
        // Mode 0 maps the 640 x 224 grid to clip space; this undoes it.
        std::memset(ryPrim2DTransform, 0, sizeof ryPrim2DTransform);
        ryPrim2DTransform[0] = 320.0f;
        ryPrim2DTransform[5] = -112.0f;
        ryPrim2DTransform[10] = ryPrim2DTransform[15] = 1.0f;
        ryPrim2DTransform[12] = 320.0f;
        ryPrim2DTransform[13] = 112.0f;
    }
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;

    // Reads the font's runs from now on; at most four fonts.
    void Watch(TestFont& f)
    {
        if (watched_.size() == materials_.size())
            return;
        RYMTL& m = materials_[watched_.size()];
        m = RYMTL{};
        m.kind = 168; // colours kept whole
        records_[watched_.size()] = RYDLISTMTL{};
        m.dlistRecord = &records_[watched_.size()];
        f.font.material = &m;
        for (uint16_t g = 0; g < f.glyphs.size(); ++g)
            f.glyphs[g].words[0] = FloatBits(float(g));
        for (RyQFntCode& c : f.codes)
            if (c.values[0] == ' ') {
                f.glyphs[kSpaceGlyph].words[2] = f.glyphs[c.values[1]].words[2];
                c.values[1] = kSpaceGlyph;
                f.back[kSpaceGlyph] = ' ';
            }
        watched_.push_back(&f);
    }

    // The runs drawn so far in order (those the caller erased stay erased).
    std::vector<Run>& Runs()
    {
        Refresh();
        return runs_;
    }
    // Forgets the runs so far.
    void Clear()
    {
        Refresh();
        runs_.clear();
    }
    // The 2-D batches of the immediate list, text and the rest.
    size_t Batches() const
    {
        size_t n = 0;
        for (const RyDListCmd& c : ry::test::Commands(ryDListImmediate))
            n += c.opcode == 147 && c.kind == 3;
        return n;
    }
    // Empties the immediate list and takes back its memory, for a caller
    // drawing many frames.
    void Reset()
    {
        Clear();
        for (RYDLISTMTL& r : records_)
            r.dyn_list.Reset();
        consumed3D_.fill(0);
        ResetMemory();
        seenHead_ = nullptr;
        consumed_ = 0;
    }

private:
    static float FloatBitsToFloat(uint32_t w)
    {
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    TestFont* Owner(const RYMTL* m) const
    {
        for (size_t i = 0; i < watched_.size(); ++i)
            if (m == &materials_[i])
                return watched_[i];
        return nullptr;
    }

    // One batch's glyphs: six corners each, the first the glyph's top left;
    // in 2-D the third is its bottom right, in 3-D the second its top right
    // and the third its bottom right.
    void Read(const RyRenderMesh* mesh, TestFont* owner, bool is3D)
    {
        constexpr uint32_t kTextFormat = 37; // the quick font's glyphs
        const PrimVertexFormat& f = g_PrimVertexFormats[kTextFormat];
        if (!mesh || mesh->bufferCount == 0 || !mesh->buffers[0].buffer || !f.stride)
            return;
        const RyVertexBufferData& block = mesh->buffers[0].buffer->block;
        if (!block.inShared || !ryDynamicVertexBuffer.base)
            return;
        const uint8_t* at = ryDynamicVertexBuffer.base + block.offset;
        const auto read = [&](uint32_t i, uint16_t component, float* out, size_t n) {
            std::memcpy(out, at + size_t(i) * f.stride + component, n * sizeof(float));
        };
        // 2-D corners went through coordinate mode 0 and the 2-D transform.
        const float sx = is3D ? 1.0f : 0.003125f * ryPrim2DTransform[0];
        const float sy = is3D ? 1.0f : -0.008928571f * ryPrim2DTransform[5];
        Run run{"", {}, 0, 0, 0, 0, 0, &owner->font};
        for (uint32_t q = 0; q + 6 <= mesh->vertexCount; q += 6) {
            float topLeft[3], topRight[3], bottomRight[3], uv[2];
            read(q, f.position, topLeft, 2);
            read(q + 1, f.position, topRight, 2);
            read(q + 2, f.position, bottomRight, 2);
            read(q, f.texcoord, uv, 2);
            const uint16_t glyph = uint16_t(std::lround(uv[0]));
            const auto it = owner->back.find(glyph);
            const uint16_t code = it != owner->back.end() ? it->second : uint16_t('?');
            run.codes.push_back(code);
            char bytes[4];
            *RyUtf8Encode(bytes, code) = 0;
            run.text += bytes;
            if (q != 0)
                continue;
            uint32_t stored;
            std::memcpy(&stored, at + f.colour, sizeof stored);
            run.colour = RyPrimColour(stored, 0); // its red and blue swap undoes itself
            run.x = topLeft[0] / sx;
            run.y = topLeft[1] / sy;
            const float height = is3D ? topLeft[1] - bottomRight[1] : (bottomRight[1] - topLeft[1]) / sy;
            run.scale = height / owner->font.cellHeight;
            const float width = glyph < owner->glyphs.size() ? FloatBitsToFloat(owner->glyphs[glyph].words[2]) : 0.0f;
            const float aspect = is3D || ryQFntState.aspect == 0.0f ? 1.0f : ryQFntState.aspect;
            const float drawn = is3D ? topRight[0] - topLeft[0] : (bottomRight[0] - topLeft[0]) / sx;
            run.horizontal = width != 0.0f ? drawn / width / aspect : 0.0f;
        }
        runs_.push_back(run);
    }

    // Appends the text batches not read before: the immediate list's, then
    // each watched material's own.
    void Refresh()
    {
        if (ryDListImmediate.head != seenHead_) {
            seenHead_ = ryDListImmediate.head;
            consumed_ = 0;
        }
        const RYMTL* material = nullptr;
        size_t batch = 0;
        for (const RyDListCmd& c : ry::test::Commands(ryDListImmediate)) {
            if (c.opcode == RY_DL_MATERIAL && c.kind == 3)
                material = RyDListOperandPtr<const RYMTL>(c.operand);
            if (c.opcode != 147 || c.kind != 3)
                continue;
            TestFont* owner = Owner(material);
            if (!owner || batch++ < consumed_)
                continue;
            ++consumed_;
            Read(RyDListOperandPtr<const RyRenderMesh>(c.operand), owner, false);
        }
        for (size_t i = 0; i < watched_.size(); ++i) {
            size_t n = 0;
            for (const RyDListCmd& c : ry::test::Commands(records_[i].dyn_list)) {
                if (c.opcode != RY_DL_GEOMETRY || c.kind != 3 || n++ < consumed3D_[i])
                    continue;
                ++consumed3D_[i];
                Read(RyDListOperandPtr<const RyRenderMesh>(c.operand), watched_[i], true);
            }
        }
    }

    std::array<RYMTL, 4> materials_{};
    std::array<RYDLISTMTL, 4> records_{};
    std::array<size_t, 4> consumed3D_{};
    std::vector<TestFont*> watched_;
    std::vector<Run> runs_;
    const RyDListCmd* seenHead_ = nullptr;
    size_t consumed_ = 0;
};

} // namespace gui::test
