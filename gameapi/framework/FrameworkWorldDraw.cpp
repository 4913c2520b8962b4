/*
 * Draws textured quads and text placed in the world, using the current camera and the primitive
 * and font modules. The two quad routines build four corners in the order top or first row, then
 * second row, and send them as one batch between a push and a pop of the 2D mode. Panel corners
 * can pass through a shared weld table, which GUIObject_SetWeldMode switches and empties, so the
 * mode has to be set before the panels are drawn. Text is measured first, then placed from its
 * size and alignment flags.
 */
#include "gameapi/framework/FrameworkWorldDraw.h"

#include "gameapi/framework/FrameworkCamera.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "gameapi/gui/GUIQuadVertex.h"

#include <cstring>
#include <vector>

GUIWeldTable g_guiWeld;
// The screen grab is drawn only while this is -1.
int32_t g_frameworkMenuState = -1;
int32_t g_frameworkCameraSlot = 0;

namespace {

constexpr uint32_t kFormat = 37; // position, colour (with normal), texture coordinates
// The tolerance applies to each axis: 1.004 welds to 1.000, 1.006 does not.
constexpr float kWeld = 0.005f;

// Moves p onto the first stored point within the tolerance, so nearly touching corners become
// identical. A welded point is not stored, which keeps a chain of close points from drifting away
// from the first. Once the table is full, unmatched points pass through unchanged.
void Weld(float p[3])
{
    GUIWeldTable& t = g_guiWeld;
    for (int32_t i = 0; i < t.count; ++i) {
        const float* q = t.points[i];
        bool near = true;
        for (int c = 0; c < 3 && near; ++c) near = q[c] - kWeld <= p[c] && p[c] <= q[c] + kWeld;
        if (near) {
            std::memcpy(p, q, 3 * sizeof(float));
            return;
        }
    }
    if (t.count < GUI_WELD_POINTS) {
        std::memcpy(t.points[t.count++], p, 3 * sizeof(float));
        if (t.count > t.largest) t.largest = t.count;
    }
}

} // namespace

// The table is emptied only when welding goes from off to on. Setting it again while it is on
// keeps the points, so objects drawn in succession can weld to each other.
void GUIObject_SetWeldMode(uint32_t objectFlags)
{
    const uint8_t on = (objectFlags & 0x40u) ? 1 : 0;
    if (on && !g_guiWeld.on) g_guiWeld.count = 0;
    g_guiWeld.on = on;
}

// Builds a quad that exactly fills the camera's view, just short of the far plane, and draws it
// with the grab's material.
void FrameworkScreenGrab_Draw(FrameworkScreenGrabThing* grab)
{
    if (!grab || g_frameworkMenuState != -1) return;
    const FrameworkCameraRef ref = {g_frameworkCameraSlot};
    FrameworkCamera_ApplyFullScreen(&ref);
    RyRndrEndScene();
    RyRndrBeginScene();
    RyViewSetVector(768, 0, 1.0f);
    RyRndrEndScene();
    RyRndrBeginScene();
    RyViewSetVector(1280, 0, 1.0f);

    // The screen is 2 units wide here, so 1 / width is half a pixel: the quad moves half a pixel
    // left and up. An empty back buffer gives no shift instead of a division by zero.
    const float hx = ryDeviceRecord.backBufferWidth ? -1.0f / float(ryDeviceRecord.backBufferWidth) : 0.0f;
    const float hy = ryDeviceRecord.backBufferHeight ? 1.0f / float(ryDeviceRecord.backBufferHeight) : 0.0f;
    const RYCAMERA& cam = ryFrameState.currentCamera;
    const float* P = cam.projection;
    // These values are divisors below. Leaving here needs no clean-up, since the 2D mode has not
    // been pushed yet.
    if (P[10] == 0.0f || P[10] == 1.0f || P[0] == 0.0f || P[5] == 0.0f) return;
    // Recovers the planes from the projection. With near 1 and far 100, P[10] is 1.0101 and P[14]
    // is -1.0101, which gives back 1 and 1 x 1.0101 / 0.0101 = 100.
    const float nearZ = -P[14] / P[10];
    const float farZ = nearZ * P[10] / (P[10] - 1.0f);
    float S[16];
    std::memcpy(S, RyMtxIdentity, sizeof S);
    // At depth d the view reaches d / P[0] sideways and d / P[5] upwards, so these scales stretch
    // the corners at -1 and 1 to the screen's edges at d = 0.9 x far.
    S[0] = 0.9f * farZ / P[0];
    S[5] = 0.9f * farZ / P[5];
    float inverse[16], M[16];
    // The rigid inverse holds only for a view made of rotation and translation. The scale comes
    // first in the product, so corners are stretched in view space and then taken to the world.
    RyMtxInvertRigid(inverse, cam.view);
    RyMtxMul(M, S, inverse);
    const float local[4][3] = {{hx - 1.0f, 1.0f + hy, 0.9f * farZ},
                               {1.0f + hx, 1.0f + hy, 0.9f * farZ},
                               {hx - 1.0f, hy - 1.0f, 0.9f * farZ},
                               {1.0f + hx, hy - 1.0f, 0.9f * farZ}};
    float world[4][3];
    for (int i = 0; i < 4; ++i) RyVecMtxMul(world[i], local[i], M);

    RyPrim2DModePush(1, 0);
    RyPrimBegin(1, kFormat, static_cast<RYMTL*>(grab->material), RyMtxIdentity, 4, 0, 0, nullptr);
    const uint32_t stored = g_PrimContext[0].halveColours ? 0x80404040u : 0x80808080u;
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) GUIQuad_Corner(world[i], stored, 255, uv[i][0], uv[i][1]);
    RyPrimEnd(0);
    RyPrim2DModePop(0);
}

// An explicit material wins over the set's; an index past the set's materials leaves it null and
// the quad is still submitted. A set with count 0 draws nothing, even with an explicit material.
void GUIPanel_DrawQuad(const GUIPanelTextureSet* set, const float* matrix, const float uv[4],
                       const uint32_t colours[4], uint32_t horizontal, uint32_t vertical, uint32_t materialIndex,
                       RYMTL* material)
{
    if (!set || set->count == 0 || !uv || !colours) return;
    RYMTL* m = material;
    if (!m && set->materials && materialIndex < set->materialCount) m = set->materials[materialIndex];
    float x0, x1, y0, y1;
    GUIQuad_AlignmentSpan(horizontal, &x0, &x1);
    GUIQuad_AlignmentSpan(vertical, &y0, &y1);
    float corners[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    RyPrim2DModePush(1, 0);
    const float* batchMatrix = matrix;
    // Panels with different matrices can only be matched in a common space, so the corners are
    // transformed here. The batch then gets no matrix, or it would be applied twice.
    if (g_guiWeld.on) {
        const float* w = matrix ? matrix : RyMtxIdentity;
        for (auto& c : corners) {
            float p[3];
            RyVecMtxMul(p, c, w);
            Weld(p);
            std::memcpy(c, p, sizeof p);
        }
        batchMatrix = nullptr;
    }
    RyPrimBegin(1, kFormat, m, batchMatrix, 4, 0, 0, nullptr);
    const float tex[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[0], uv[3]}, {uv[2], uv[3]}};
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = colours[i];
        const uint32_t alpha = c >> 24;
        // Halves the three colour channels in one shift; the mask drops the bit that falls in from
        // the neighbouring channel. 0xFF8040 becomes 0x7F4020.
        const uint32_t halved = (c & 0xFF000000u) | ((c >> 1) & 0x7F7F7Fu);
        const uint32_t stored = RyPrimColour(halved, g_PrimContext[0].halveColours);
        // Alpha is doubled and capped: 64 gives 128, and 128 or more gives 255.
        GUIQuad_Corner(corners[i], stored, uint8_t(2 * alpha > 255 ? 255 : 2 * alpha), tex[i][0], tex[i][1]);
    }
    RyPrimEnd(0);
    RyPrim2DModePop(0);
}

// Without flags the text is centred on the point. Flag 4 is tested before 1 and flag 2 before 8,
// so the former win. A 10 by 4 text at (0, 0) starts at (-5, -2) with no flags and at (0, -4) with
// 2 and 4.
void WorldText_Place(float width, float height, float x, float y, uint32_t flags, float* outX, float* outY)
{
    float py = y - height * 0.5f;
    if (flags & 4u) py = y - height;
    else if (flags & 1u) py = y;
    float px = x - width * 0.5f;
    if (flags & 2u) px = x;
    else if (flags & 8u) px = x - width;
    *outX = px;
    *outY = py;
}

void WorldText_Draw(RyQFnt* font, const char* text, float x, float y, uint32_t z, float scaleX, float scaleY,
                    uint32_t flags, uint32_t colour, const float* matrix, int viewRelative)
{
    // Both early returns come before the pushes, so there is nothing to pop.
    if (!text || !text[0]) return;
    RyQFnt* f = font ? font : ryQFntState.defaultFont;
    if (!f) return;
    RyQFntPushFlags(4);
    RyScreenCoordPush(4);
    // One 16-bit unit per byte plus the terminator: the conversion must not yield more units than
    // the text has bytes.
    std::vector<uint16_t> chars(std::strlen(text) + 1);
    RyQFontConvertText(f, text, chars.data());
    // The scale has to be set before measuring, because the width and height decide the placement.
    RyQFntSetScale(f, 0.004f * scaleX, 0.004f * scaleY);
    const float width = RyQFontTextWidth(f, chars.data());
    const float height = RyQFntGetLineHeight(f);
    float px, py;
    WorldText_Place(width, height, x, y, flags, &px, &py);
    float textMatrix[16];
    const float* m = matrix ? matrix : RyMtxIdentity;
    // With viewRelative the matrix is taken relative to the camera, whose world matrix then
    // carries the text along with it.
    if (viewRelative)
        RyMtxMul(textMatrix, m, ryFrameState.currentCamera.world);
    else
        std::memcpy(textMatrix, m, sizeof textMatrix);
    RyQFntSetMatrix(f, textMatrix);
    RyQFntSetColour(f, colour);
    RyQFntSetPosition(f, px, py, z);
    RyQFontPrintW(f, chars.data());
    // The pops run in the reverse order of the pushes.
    RyScreenCoordPop();
    RyQFntPopFlags();
}
