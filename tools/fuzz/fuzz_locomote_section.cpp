// The "GizLocomote" section of the gizmo file over arbitrary bytes, read
// through the buffered data file's memory source into a level with only the
// locomote type; every named object reference resolves to one small scene
// object, so the plug ids and the fields after them are exercised.
#include "game/characters/CharacterGizmoTarget.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/locomote/GizmoLocomote.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "tools/fuzz/FuzzGizmoLevel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {
struct Set {
    std::vector<std::unique_ptr<float[]>> objects;
};
Set* Of(GameAnimSet* s) { return reinterpret_cast<Set*>(s); }

const GizmoTypeTableRow kTypes[] = {{GizLocomote_Register, nullptr}, {nullptr, nullptr}};

void InstallHooks()
{
    GizmoLocomoteHooks& h = gGizmoLocomote;
    h.createSet = [](WorldInfo*) { return reinterpret_cast<GameAnimSet*>(new Set()); };
    h.destroySet = [](GameAnimSet* s) { delete Of(s); };
    h.addObject = [](WorldInfo*, GameAnimSet* s, const GizmoObjectRef& o, const char*, const char*) {
        if (o.name[0] && Of(s)->objects.size() < 64) {
            Of(s)->objects.push_back(std::make_unique<float[]>(16));
            float* m = Of(s)->objects.back().get();
            m[0] = m[5] = m[10] = m[15] = 1.0f;
        }
    };
    h.objectCount = [](GameAnimSet* s) { return static_cast<int32_t>(Of(s)->objects.size()); };
    h.objectSpecial = [](GameAnimSet* s, int32_t i) {
        return reinterpret_cast<KuboSpecial*>(Of(s)->objects[static_cast<size_t>(i)].get());
    };
    h.matrix = [](KuboSpecial* s, float* out) {
        for (int i = 0; i < 16; ++i)
            out[i] = reinterpret_cast<float*>(s)[i];
        return true;
    };
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (!FuzzGizmo_Register(kTypes))
        return 0;
    InstallHooks();
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t empty = 0;
    {
        FuzzGizmoLevel level;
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
