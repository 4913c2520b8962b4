// Owner: E5B
#include "ry2api/ry3d/ryrenderstartup.h"

#include "platform/foundation/system/Pending.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryrendertables.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/rythread_gen.h"

// The display-list global set is the material display scene: its registered
// table, records and header blocks are the display-list slots of materials.
void RyMtlDisplayInit(int32_t count)
{
    RyDListGlobalInit(count);
    ryDListGlobal.set.flags |= RY_DLSET_REGISTERED;
    if (ryMtlLock < 1)
        ryMtlLock = RyCriticalSectionCreate();
}
void RyMtlPoolInit(int32_t) { PENDING("RyMtlPoolInit"); }
void RyMtlSetupD() { PENDING("RyMtlSetupD"); }
void RyMtlSetupA() { PENDING("RyMtlSetupA"); }
void RyMtlSetupB(int32_t) { PENDING("RyMtlSetupB"); }
void RyMtlSetupC() { PENDING("RyMtlSetupC"); }
void RyFlatPrimInit() { PENDING("RyFlatPrimInit"); }
void* RyRenderSetCreate(int32_t entries)
{
    if (entries < 0)
        return nullptr;
    const int32_t slot = RyRenderSetCreate(nullptr, nullptr, nullptr, uint32_t(entries));
    return slot >= 0 ? ryRenderSets[slot] : nullptr;
}
void* RyDynMtlCreate(const int32_t*, int32_t, int32_t, int32_t)
{
    PENDING("RyDynMtlCreate");
    return nullptr;
}
void RyStartupMaterialsCreate() { PENDING("RyStartupMaterialsCreate"); }
RyRenderTargetState ryRenderTarget;

namespace {

uint32_t PowerOfTwoWithin(int32_t side)
{
    uint32_t p = 1;
    while (side > 0 && uint64_t(p) * 2 <= uint64_t(side))
        p *= 2;
    return p;
}

} // namespace

void RyRenderTargetSize(uint32_t configuredWidth, uint32_t configuredHeight, int32_t screenWidth,
                        int32_t screenHeight, uint32_t* width, uint32_t* height)
{
    uint32_t w = configuredWidth, h = configuredHeight;
    if (int64_t(w) > screenWidth || int64_t(h) > screenHeight) {
        w = PowerOfTwoWithin(screenWidth);
        h = PowerOfTwoWithin(screenHeight);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void RyRenderTargetCreate()
{
    RyRenderTargetState& t = ryRenderTarget;
    if (t.texture && t.textureId >= 0 && uint32_t(t.textureId) < ryTexSystem.capacity)
        RyTexDestroy(t.texture);
    t.texture = nullptr;
    t.textureId = -1;

    uint32_t width = 0, height = 0;
    RyRenderTargetSize(t.configuredWidth, t.configuredHeight, ryScreenWidth, ryScreenHeight, &width, &height);
    constexpr uint32_t kTargetFormat = 103;
    constexpr uint32_t kTargetFlags = 1;
    constexpr uint32_t kTargetUsage = 17;
    RyTexture* texture = RyTexCreate(kTargetFormat, width, height, 1, kTargetFlags, kTargetUsage);
    if (!texture)
        return;
    texture->hardware[0] = 0;
    texture->hardware[1] = 0x012449D0u;
    t.texture = texture;
    t.textureId = texture->id;
    for (RYMTL* m : t.materials) {
        if (!m)
            continue;
        m->textureId = texture->id;
        RyMtlUpdate(m);
    }
}
void RySpecialVertexUpdate() { PENDING("RySpecialVertexUpdate"); }
void RyDrawOverlays() { PENDING("RyDrawOverlays"); }
RyQFnt* RyBuiltInFontLoad()
{
    // The font file lies in the engine's own image; it is read as a memory file.
    const uint32_t handle =
        RyFileMemOpen(const_cast<unsigned char*>(kRyBuiltInFont), kRyBuiltInFontSize, 0);
    if (!handle)
        return nullptr;
    RyQFnt* font = RyQFntRead(handle, kRyBuiltInFontSize, nullptr);
    RyFileClose(handle);
    return font;
}
int32_t RyDefaultTextureLoad()
{
    PENDING("RyDefaultTextureLoad");
    return -1;
}
void RyDefaultMaterialCreate(int32_t) { PENDING("RyDefaultMaterialCreate"); }
