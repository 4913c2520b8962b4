// The level configuration text's hack puzzle blocks over arbitrary bytes,
// read into a level with a watched type and the hack type, then prepared and
// run for a few frames.
#include "game/gizmos/GizmoHack.h"
#include "game/gizmos/GizmoManager.h"
#include "tools/fuzz/FuzzGizmoLevel.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace {
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoManager(); }
void RegisterWatched(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "Watched";
    d->hooks.createManager = MakeManager;
}
const GizmoTypeTableRow kTypes[] = {{RegisterWatched, nullptr}, {GizHack_Register, nullptr}, {nullptr, nullptr}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 17) || !FuzzGizmo_Register(kTypes))
        return 0;
    GizHack_SetTypeTable(kGizHackTypes);
    FuzzGizmoLevel level;
    GizmoManager* hacks = GizmoSys_GetManager(level.sys, gGizHackType);
    // The loader hands over zero-terminated text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    GizHackManager_LoadHacks(hacks, &level.world, text.c_str());
    if (hacks) {
        hacks->ResolveLinks(&level.world);
        for (int frame = 0; frame < 3; ++frame)
            hacks->PostUpdate(&level.world, 1.0f / 30);
    }
    return 0;
}
