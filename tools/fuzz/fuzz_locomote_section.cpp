// The "GizLocomote" section of the gizmo file over arbitrary bytes, read
// through the buffered data file's memory source into a level with only the
// locomote type; the level's specials are the pieces and the plate the corpus
// names, found by the construction's real animation sets, so the plug ids and
// the fields after them are exercised.
#include "game/characters/CharacterGizmoTarget.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/scene/SceneObject.h"
#include "tools/fuzz/FuzzGizmoLevel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
const GizmoTypeTableRow kTypes[] = {{GizLocomote_Register, nullptr}, {nullptr, nullptr}};

// Plain scene objects made once, kept for every input.
SpecialSystem* LevelSpecials()
{
    static SpecialSystem* specials = [] {
        auto* list = new SpecialSystem;
        SpecialSystem_Init(list);
        for (const char* name : {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "bp"}) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(name);
            auto* special = new KuboSpecial(object);
            special->system = list;
            list->specials.Append(special);
        }
        return list;
    }();
    return specials;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (!FuzzGizmo_Register(kTypes))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t empty = 0;
    {
        GameAnimSys anims(LevelSpecials());
        FuzzGizmoLevel level;
        level.world.specialSystem = anims.specialSystem;
        level.world.animSys = &anims;
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.empty() ? &empty : bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (BufferedDataFile_Open("fuzz.giz", 0))
            LoadGizmoSysOpen(level.sys, &level.world);
        if (BufferedDataFile_IsOpen())
            BufferedDataFile_Close();
        // Whatever was read answers its queries.
        GizmoManager* m = GizmoSys_GetManager(level.sys, gGizmoLocomoteType);
        for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
            if (auto* l = dynamic_cast<GizmoLocomote*>(g)) {
                GizmoLocomote_IsComplete(l);
                for (int32_t k = 0; k < kLocoOutputs; ++k)
                    l->GetOutput(k, 1);
                if (l->PieceCount() > 64)
                    __builtin_trap();
            }
    }
    return 0;
}
