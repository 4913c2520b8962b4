// A level progress record read from arbitrary stored bytes, as a save slot's
// progress block gives them back: presence words, counts and every object's
// arrays, then the raw state; the record's shape is fixed, the bytes are not.
#include "game/gizmos/GizmoProgress.h"
#include "game/specials/SpecialProgress.h"
#include "game/progress/LevelProgress.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
GizmoProgress* Arrays(int32_t bits, int32_t ints)
{
    auto* p = new GizmoProgress(2);
    p->items[0]->AllocBits(bits);
    p->items[1]->AllocInts(ints);
    return p;
}

void Shape(LevelProgress* r)
{
    r->specials = new SpecialSystemProgress;
    r->specials->recordCount = 3;
    r->specials->records = new KuboSpecialProgress*[3]();
    r->specials->records[1] = KuboSpecialProgress_Create(kSpecialProgressAnimMatrix);
    r->specials->records[2] = KuboSpecialProgress_Create(kSpecialProgressNoAnimNoMatrix);
    r->gizmoCount = 3;
    r->gizmos = static_cast<GizmoProgress**>(RyMemAlloc(0, 3 * sizeof(GizmoProgress*), 16, "fuzz"));
    r->gizmos[0] = Arrays(9, 2);
    r->gizmos[1] = nullptr;
    r->gizmos[2] = Arrays(40, 0);
    r->flow = new GizmoProgress(6);
    r->flow->items[0]->AllocInts(1);
    for (int32_t b = 1; b < 6; ++b)
        r->flow->items[b]->AllocBits(12);
    r->anim = new GizmoProgress(1);
    r->anim->items[0]->AllocBytes(4);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // a memory file of at least one byte
    const uint32_t file = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(size), 0);
    if (!file)
        return 0;
    LevelProgress record;
    Shape(&record);
    {
        EdFileInputStream in(file, false);
        record.Serialise(&in);
    }
    RyFileClose(file);
    return 0;
}
