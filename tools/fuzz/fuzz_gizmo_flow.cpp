// The flow text file (.git) over arbitrary bytes, read from a memory block
// into a level with one managed gizmo type and a small action table; the
// flow is then run for a few passes, written back and read again.
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "tools/fuzz/FuzzGizmoLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {
class FuzzManager : public GizmoManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override { return new (std::nothrow) GizmoBase(); }
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase*, const float*, uint16_t, uint16_t, uint16_t, int32_t) override
    {
        return CreateGizmo(this, level, nullptr, 0, 0);
    }
};
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) FuzzManager(); }
void RegisterA(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "FuzzA";
    d->hooks.createManager = MakeManager;
}
const GizmoTypeTableRow kTypes[] = {{RegisterA, "Alt"}, {nullptr, nullptr}};

int32_t gRuns = 0;
void Run(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc)
{
    for (int32_t i = 0; i < argc; ++i)
        gRuns += argv[i][0];
}
const GizmoActionRow kActions[] = {{"Say", Run, Run}, {"Go", Run, nullptr}, {nullptr, nullptr, nullptr}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (!FuzzGizmo_Register(kTypes))
        return 0;
    GIZFLOW_SetActionTable(kActions);
    FuzzGizmoLevel level;
    GizmoSys* sys = level.sys;
    WorldInfo& world = level.world;
    if (GizmoManager* m = GizmoSys_GetManager(sys, 0))
        for (const char* name : {"a", "b", "door"})
            if (GizmoBase* g = GizmoManager::CreateGizmo(m, &world, nullptr, 0, 0))
                std::snprintf(g->name, sizeof g->name, "%s", name);
    // An exact copy, so the reader meets the block's true end.
    std::vector<uint8_t> bytes(data, data + size);
    GIZFLOW* flow = GIZFLOW_Load(nullptr, sys, nullptr, 0, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (flow) {
        GIZFLOW_Reset(flow, nullptr, 0);
        for (int pass = 0; pass < 3; ++pass)
            GIZFLOW_Update(flow);
        flow->changed = 1;
        std::string text(1 << 16, '\0');
        const int32_t n = GIZFLOW_WriteText(flow, nullptr, text.data(), static_cast<uint32_t>(text.size()));
        if (n > 1)
            delete GIZFLOW_Load(nullptr, sys, nullptr, 0, 0, text.data(), static_cast<uint32_t>(n));
        delete flow;
    }
    return 0;
}
