// Owner: E5B
#include "ry2api/ry3d/ryrenderstartup.h"

#include "platform/foundation/system/Pending.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryrendertables.h"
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
void RyRenderTargetCreate() { PENDING("RyRenderTargetCreate"); }
void RySpecialVertexUpdate() { PENDING("RySpecialVertexUpdate"); }
void RyDrawOverlays() { PENDING("RyDrawOverlays"); }
RyQFnt* RyBuiltInFontLoad()
{
    PENDING("RyBuiltInFontLoad");
    return nullptr;
}
int32_t RyDefaultTextureLoad()
{
    PENDING("RyDefaultTextureLoad");
    return -1;
}
void RyDefaultMaterialCreate(int32_t) { PENDING("RyDefaultMaterialCreate"); }
