// Owner: SC
#include "ry2api/ry3d/ryscenegeometry.h"

#include "platform/foundation/system/Pending.h"

#include <cstring>

int32_t RyBlendAnimGetLength(const RyBlendAnimSet* set, int32_t track, int32_t channel)
{
    if (!set || !set->tracks || track < 0 || track >= set->trackCount) return 0;
    const RyBlendTrack& t = set->tracks[track];
    if (!t.channels || channel < 0 || channel >= t.channelCount) return 0;
    const RyBlendChannel& c = t.channels[channel];
    return c.keys && c.count > 0 ? c.count : 0;
}

void RySceneRecordInit(RySceneRecord* record)
{
    if (!record) return;
    std::memset(record, 0, sizeof *record);
    record->currentZone = -1;
    record->defaultZone = -1;
    record->cameraZone = -1;
}

void RySceneRecordFree(RySceneRecord* record)
{
    if (!record) return;
    RySceneRecordBind(record->file, nullptr);
    RySceneRecordInit(record);
}

namespace {

struct Binding {
    const RyGScene* scene;
    RySceneRecord* record;
};
constexpr int kBindings = 64;
Binding gBindings[kBindings];

} // namespace

bool RySceneRecordBind(RyGScene* scene, RySceneRecord* record)
{
    if (!scene) return false;
    Binding* free = nullptr;
    for (Binding& b : gBindings) {
        if (b.scene == scene) {
            if (!record) b = {};
            else b.record = record;
            return true;
        }
        if (!b.scene && !free) free = &b;
    }
    if (!record) return true;
    if (!free) return false;
    *free = {scene, record};
    record->file = scene;
    return true;
}

RySceneRecord* RySceneRecordOf(const RyGScene* scene)
{
    if (!scene) return nullptr;
    for (const Binding& b : gBindings)
        if (b.scene == scene) return b.record;
    return nullptr;
}

void RyShadowTestBoxSub5(uint32_t* mask, RyDynamicLight*, const float*, const float*, int32_t)
{
    PENDING("RyShadowTestBoxSub5");
    if (mask) *mask = 0;
}

void RyShadowTestBoxKind1(uint32_t* mask, RyDynamicLight*, const float*, const float*)
{
    PENDING("RyShadowTestBoxKind1");
    if (mask) *mask = 0;
}
