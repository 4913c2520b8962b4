/*
 * Turns the packed state bits of a material into Direct3D render states for depth, alpha test,
 * blending and culling. The alpha reference also depends on ryAlphaRefScaling and the current
 * render target, and culling on ryCullReversal, so these must be set before the material is
 * applied. The chosen depth mode is published in ryCurrentDepthMode and ryMeshDrawValues.
 */
#include "ry2api/ry3d/rymtlstates.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include <algorithm>

uint8_t ryAlphaRefScaling = 0;
int32_t ryCullReversal = 0;
uint32_t ryCurrentDepthMode = 0;

namespace {

// The numbers equal Direct3D's own compare and cull constants, because they are passed on
// unchanged.
enum : DWORD { kLessEqual = 4, kGreater = 5, kGreaterEqual = 7, kAlways = 8 };
enum : DWORD { kCullNone = 1, kCullCW = 2, kCullCCW = 3 };

void AlphaTest(DWORD enable, DWORD reference, DWORD function)
{
    RySetRenderState(D3DRS_ALPHATESTENABLE, enable);
    RySetRenderState(D3DRS_ALPHAREF, reference);
    RySetRenderState(D3DRS_ALPHAFUNC, function);
}

// An alpha of 60 gives 120, or 132 with scaling active. From 128 the doubled value passes 255 and
// is clamped to the 8-bit range of the reference.
DWORD ScaledReference(uint32_t alpha)
{
    uint32_t r = 2 * alpha;
    if (ryAlphaRefScaling && ryCurrentRenderTarget != 5)
        r = uint32_t(float(r) * 1.1f);
    return std::min<uint32_t>(r, 255);
}

} // namespace

void RyMtlApplyDepthAlphaCull(const RYMTL* material)
{
    if (!material)
        return;
    const RYMTL& m = *material;
    const uint32_t d = (m.stateA >> 22) & 3u;
    ryCurrentDepthMode = d;
    ryMeshDrawValues.depthMode = d;
    switch (d) {
    case 0:
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZWRITEENABLE, 1);
        RySetRenderState(D3DRS_ZFUNC, kLessEqual);
        break;
    case 1:
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZWRITEENABLE, 0);
        RySetRenderState(D3DRS_ZFUNC, kLessEqual);
        break;
    case 2:
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZWRITEENABLE, 1);
        RySetRenderState(D3DRS_ZFUNC, kAlways);
        break;
    default:
        // The write and compare states keep their previous values, which have no effect while
        // depth is disabled.
        RySetRenderState(D3DRS_ZENABLE, 0);
        break;
    }

    // The order sets the priority: the flag in the second byte beats the one in the first, and
    // either beats the mode in bits 28 to 30.
    if (RyMtlAlphaFlagByte2(m) & 0x10) {
        AlphaTest(1, 2, kGreater);
    } else if (RyMtlAlphaFlagByte(m) & 0x08) {
        RySetRenderState(D3DRS_ALPHATESTENABLE, 1);
        RySetRenderState(D3DRS_ALPHAFUNC, kGreaterEqual);
        RySetRenderState(D3DRS_ALPHAREF, 128);
    } else {
        switch ((m.stateA >> 28) & 7u) {
        case 0:
        case 1:
            RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
            break;
        case 3:
            AlphaTest(1, ScaledReference(RyMtlAlphaRef(m)), kLessEqual);
            break;
        case 5:
            AlphaTest(1, ScaledReference(RyMtlAlphaRef(m)), kGreaterEqual);
            break;
        // Modes 2, 4, 6 and 7 arrive here and reject only pixels whose alpha is 0.
        default:
            AlphaTest(1, 0, kGreater);
            break;
        }
    }

    // Blending gets the plain alpha value, not the doubled and scaled reference of the alpha test.
    RyBlendModeSet((m.stateA >> 8) & 15u, RyMtlAlphaRef(m));

    switch (RyMtlCullMode(m)) {
    case 2:
        RySetRenderState(D3DRS_CULLMODE, kCullNone);
        break;
    case 0:
        RySetRenderState(D3DRS_CULLMODE, ryCullReversal ? kCullCW : kCullCCW);
        break;
    case 1:
        RySetRenderState(D3DRS_CULLMODE, ryCullReversal ? kCullCCW : kCullCW);
        break;
    // Mode 3 sends nothing, so the culling of the previous draw stays in force.
    default:
        break;
    }
}
