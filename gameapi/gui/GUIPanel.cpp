/*
 * Draws GUI rectangles as four-corner quads and loads, copies and draws the panels built on them.
 * A panel works out its corner colours, then picks one source: render target, alpha mask, bitmap
 * or flat colour. The quad routines choose a material by render order and hand over to a common
 * emitter, except for bitmaps, which go to the panel quad routine. Materials sit in one shared
 * resource block, and a missing one is passed on as null.
 */
#include "gameapi/gui/GUIPanel.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/TreeParser.h"

#include "gameapi/framework/FrameworkWorldDraw.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "gameapi/gui/GUIQuadVertex.h"

#include <cstring>

namespace {

constexpr uint32_t kTexturedFormat = 37, kFlatFormat = 5;
constexpr int32_t kGUIView = 2;

// Alpha and blue, green, red in the render core's order.
uint32_t Repack(uint32_t word)
{
    // Alpha and green stay in place while the outer two bytes swap: 0x80112233 becomes 0x80332211.
    return (word & 0xFF000000u) | (word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF);
}

void Emit(uint32_t format, const float* matrix, const float uv[4], const uint32_t colours[4], uint32_t horizontal,
          uint32_t vertical, RYMTL* material)
{
    float xa, xb, ya, yb;
    GUIQuad_AlignmentSpan(horizontal, &xa, &xb);
    GUIQuad_AlignmentSpan(vertical, &ya, &yb);
    // Corners, texture coordinates and colours share one index order: top-left, top-right,
    // bottom-left, bottom-right. Changing one of them alone would put colours or texels on the
    // wrong corner.
    const float corners[4][3] = {{xa, ya, 0}, {xb, ya, 0}, {xa, yb, 0}, {xb, yb, 0}};
    const float tex[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[0], uv[3]}, {uv[2], uv[3]}};
    // The view, the 2D mode and the primitive are opened as a nest and must be closed in reverse
    // order, so an early return between here and the last pop would leave the stacks unbalanced.
    RyViewStackPush(kGUIView, 0);
    RyPrim2DModePush(1, 0);
    RyPrimBegin(1, format, material, matrix, 4, 0, 0, nullptr);
    RyPrimContext& c = g_PrimContext[0];
    for (int i = 0; i < 4; ++i) {
        uint32_t stored = Repack(colours[i]);
        // Halves the three colour bytes and keeps alpha. The mask drops the bit each byte shifts
        // into the one below: 0x80FF4010 becomes 0x807F2008.
        if (c.halveColours)
            stored = (stored & 0xFF000000u) | (stored >> 1 & 0x7F7F7F);
        // Corner alpha is doubled and capped, so 128 is already full: 64 gives 128, and 128 gives
        // 256, held to 255. It comes from the incoming word, which the halving above doesn't
        // touch.
        const uint32_t alpha = colours[i] >> 24;
        GUIQuad_Corner(corners[i], stored, uint8_t(2 * alpha > 255 ? 255 : 2 * alpha), tex[i][0], tex[i][1]);
    }
    RyPrimEnd(0);
    RyPrim2DModePop(0);
    RyViewStackPop(kGUIView);
}

uint32_t Multiply(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    // Each byte is scaled with 255 as one, rounding down: 128 by 128 gives 64. A product never
    // exceeds 255, so nothing carries into the next channel.
    for (int i = 0; i < 4; ++i)
        out |= ((a >> (8 * i) & 255) * (b >> (8 * i) & 255) / 255) << (8 * i);
    return out;
}

} // namespace

GUIDrawResources& GUI_DrawResources()
{
    static GUIDrawResources resources;
    return resources;
}

void GUI_CreateQuadMaterials()
{
    GUIDrawResources& resources = GUI_DrawResources();
    for (int32_t order = 0; order < 16; ++order) {
        RYMTL*& m = resources.quadMaterials[order];
        // Orders that already have a material are skipped, so calling again only fills gaps. A
        // failed creation leaves its entry null and the loop goes on.
        if (m || !(m = RyMtlCreate(1, ryMtlDefaultLayer, 1, uint16_t(order))))
            continue;
        // No file says how GUI quads are drawn: as the engine draws its own
        // overlays (its default material: alpha blended, vertex coloured,
        // unlit, both faces, no depth test), one sort step per render order.
        const auto field = [m](unsigned shift, unsigned width, uint32_t value) {
            // Replaces just the bits of one field and cuts the value to its width, so neighbouring
            // state survives. Shift 22 with width 2 touches only 0x00C00000.
            const uint32_t mask = ((1u << width) - 1u) << shift;
            m->stateA = (m->stateA & ~mask) | ((value << shift) & mask);
        };
        field(20, 2, 2);
        field(22, 2, 3);
        field(26, 1, 1);
        RyMtlSetAlphaMode(*m, 1);
        RyMtlUpdate(m);
    }
}

void GUI_ReleaseQuadMaterials()
{
    for (RYMTL*& m : GUI_DrawResources().quadMaterials)
        if (m) {
            // Clearing the entry lets the create routine make it again and keeps a second release
            // from giving it back twice. The alpha-mask and render-target entries are left alone.
            RyMtlRelease(m);
            m = nullptr;
        }
}

int32_t GUIQuad_RenderOrder(int32_t order)
{
    // The draw layer is clamped like an explicit order: -1 with layer 20 gives 15, and an order of
    // -3 gives 0. The result can therefore index the 16-entry material arrays directly.
    if (order == -1)
        order = gGUIDrawLayer;
    return order < 0 ? 0 : order > 15 ? 15 : order;
}

void GUIQuad_Draw(const float* matrix, const float uv[4], const uint32_t colours[4], uint32_t horizontal,
                  uint32_t vertical, RYMTL* material)
{
    // The material goes through as given, even null; there is no fallback by render order here.
    Emit(kTexturedFormat, matrix, uv, colours, horizontal, vertical, material);
}

void GUIQuad_DrawTextured(const float* matrix, const float uv[4], const uint32_t colours[4], uint32_t horizontal,
                          uint32_t vertical, int32_t order, RYMTL* material)
{
    if (!material)
        material = GUI_DrawResources().quadMaterials[GUIQuad_RenderOrder(order)];
    Emit(kTexturedFormat, matrix, uv, colours, horizontal, vertical, material);
}

void GUIQuad_DrawFlat(const float* matrix, const uint32_t colours[4], uint32_t horizontal, uint32_t vertical,
                      int32_t order, RYMTL* material)
{
    if (!material)
        material = GUI_DrawResources().quadMaterials[GUIQuad_RenderOrder(order)];
    // The emitter reads four texture values whatever the format, so the flat quad supplies zeros.
    static const float kNoUV[4] = {0, 0, 0, 0};
    Emit(kFlatFormat, matrix, kNoUV, colours, horizontal, vertical, material);
}

void GUIQuad_DrawBitmap(GUIBitmap* bitmap, const float* matrix, const float uv[4], const uint32_t colours[4],
                        uint32_t horizontal, uint32_t vertical, int32_t order, RYMTL* material)
{
    if (!bitmap)
        return;
    // The render core's panel quad: it halves the colours once more and
    // welds corners while a CacheVerts clip is drawn.
    const GUIPanelTextureSet set = {bitmap->texture ? 1u : 0u, bitmap->layerMaterials, 16};
    RyViewStackPush(kGUIView, 0);
    GUIPanel_DrawQuad(&set, matrix, uv, colours, horizontal, vertical, uint32_t(GUIQuad_RenderOrder(order)),
                      material);
    RyViewStackPop(kGUIView);
}

void GUIDrawQuad::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIDrawQuad&>(source);
    std::memcpy(topLeftUV, other.topLeftUV, sizeof topLeftUV);
    std::memcpy(bottomRightUV, other.bottomRightUV, sizeof bottomRightUV);
    individualCornerColours = other.individualCornerColours;
    std::memcpy(cornerColours, other.cornerColours, sizeof cornerColours);
}

void GUIDrawQuad::RegisterCornerColours(ISerialiser* s)
{
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Corner Colours", 1);
    s->Bool("IndividualCornerColours", &individualCornerColours);
    // Names follow the index order of cornerColours, which is also the corner order used for
    // drawing.
    static const char* const kCorners[] = {"TopLeftColour", "TopRightColour", "BottomLeftColour", "BottomRightColour"};
    for (int i = 0; i < 4; ++i)
        s->Colour(kCorners[i], &cornerColours[i]);
}

void GUIDrawQuad::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->Vector2("topLeftUV", topLeftUV);
    s->Vector2("bottomRightUV", bottomRightUV);
    RegisterCornerColours(s);
}

GUIPanel::GUIPanel() : GUIDrawQuad("panel")
{
    scale[0] = scale[1] = scale[2] = 0.1f;
}

void GUIPanel::Draw(const float* world, uint32_t& colour)
{
    const bool alphaMask = (panelFlags & 2u) != 0, renderTarget = (panelFlags & 1u) != 0;
    // A fully transparent colour ends the draw even if individual corner colours are opaque. Alpha
    // masks are still drawn.
    if ((colour >> 24) == 0 && !alphaMask)
        return;
    // The vertical coordinates are swapped: the default rectangle (0,0) to (1,1) becomes {0, 1, 1,
    // 0}, so the first corner samples (0,1) and the last (1,0).
    const float uv[4] = {topLeftUV[0], bottomRightUV[1], bottomRightUV[0], topLeftUV[1]};
    const int32_t order = GUIQuad_RenderOrder(RenderOrder());
    uint32_t corners[4];
    for (int i = 0; i < 4; ++i) {
        // Individual colours replace the object's colour, so its fade reaches them only with the
        // multiply flag. Masks and render targets use the corner colours unmultiplied even then.
        if (!individualCornerColours)
            corners[i] = colour;
        else if ((flags & GUIFlags::kMultiplyColour) && !alphaMask && !renderTarget)
            corners[i] = Multiply(cornerColours[i], colour);
        else
            corners[i] = cornerColours[i];
    }
    GUIDrawResources& resources = GUI_DrawResources();
    if (renderTarget) {
        const int32_t viewport = renderToTextureViewport;
        // A viewport outside 0-15, or one without a target, draws nothing; the panel doesn't fall
        // back to its bitmap or flat colour.
        RYMTL* target = viewport >= 0 && viewport < 16 ? resources.renderTargets[viewport] : nullptr;
        if (target)
            GUIQuad_DrawTextured(world, uv, corners, HorizontalAlign(), VerticalAlign(), order, target);
    } else if (alphaMask) {
        // If this order has no mask material, the textured routine uses the order's default quad
        // material.
        GUIQuad_DrawTextured(world, uv, corners, HorizontalAlign(), VerticalAlign(), order,
                             resources.alphaMaskMaterials[order]);
    } else if (bitmap) {
        GUIQuad_DrawBitmap(bitmap, world, uv, corners, HorizontalAlign(), VerticalAlign(), order, nullptr);
    } else {
        GUIQuad_DrawFlat(world, corners, HorizontalAlign(), VerticalAlign(), order, nullptr);
    }
}

GUIPanel::GUIPanel(const GUIPanel& other) : GUIDrawQuad(CopyShell{}, "panel")
{
    // The bitmap pointer is already null at this point, so the copy takes its own use without
    // giving back one it never held.
    CopyFrom(other);
}

GUIPanel::~GUIPanel()
{
    SetBitmap(nullptr);
}

void GUIPanel::SetBitmap(GUIBitmap* next)
{
    GUIBitmap_Hold(&bitmap, next);
}

void GUIPanel::CopyFrom(const ISerialise& source)
{
    GUIDrawQuad::CopyFrom(source);
    const auto& other = static_cast<const GUIPanel&>(source);
    panelFlags = other.panelFlags;
    renderToTextureViewport = other.renderToTextureViewport;
    // Goes through SetBitmap, not a plain pointer assignment, because each panel gives back a use
    // of its own when destroyed.
    SetBitmap(other.bitmap);
}

// The bitmap by name; an empty or unknown name leaves it as it is.
void GUIPanel::RegisterBitmap(ISerialiser* s)
{
    GUIFixedStringN<256> holder;
    // Starts with the current name so that saving writes it out. Only loading can change the
    // panel's bitmap.
    GUIFixedString_Assign(&holder, bitmap ? bitmap->Name() : "");
    s->FixedString("Bitmap", &holder);
    if (s->IsLoading() && holder.Length())
        if (auto* found = static_cast<GUIBitmap*>(GUI_Bitmaps().Find(holder.Text())))
            SetBitmap(found);
}

void GUIPanel::RegisterProperties(ISerialiser* s)
{
    // Files before 33.0 name the bitmap before the corner colours.
    if (s->GetVersion() < 33.0f) {
        // The quad base can't be called here, as it would read the corner colours ahead of the
        // bitmap. Its two UV properties are therefore repeated, and the render-target and mask
        // settings aren't exchanged.
        GUIDrawObject::RegisterProperties(s);
        s->Vector2("topLeftUV", topLeftUV);
        s->Vector2("bottomRightUV", bottomRightUV);
        RegisterBitmap(s);
        RegisterCornerColours(s);
        return;
    }
    GUIDrawQuad::RegisterProperties(s);
    RegisterBitmap(s);
    // The masks here and for UseAlphaMask must match the bits tested in Draw.
    ISerialiser_BitBool(s, "UseRenderToTexture", &panelFlags, 1u);
    s->Int("RenderToTextureViewport", &renderToTextureViewport);
    ISerialiser_BitBool(s, "UseAlphaMask", &panelFlags, 2u);
}

float* GUIDrawQuad::PropertyTarget(int32_t property)
{
    // Maps 9 and 10 to the top-left u and v, 11 and 12 to the bottom-right ones. The pointer leads
    // to the live member, so a write shows in the next draw.
    if (property == 9 || property == 10)
        return &topLeftUV[property - 9];
    if (property == 11 || property == 12)
        return &bottomRightUV[property - 11];
    return GUIDrawObject::PropertyTarget(property);
}
