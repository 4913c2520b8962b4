// Owner: SC
#include "ry2api/ry3d/ryscenegeometry.h"

#include "ry2api/ry3d/ryshadowsets.h"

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

// Tiled directional lights sort the box into their tiles; point lights into
// their faces or frusta. Both make the render sets they need on first use.
void RyShadowTestBoxSub5(uint32_t* mask, RyDynamicLight* light, const float* low, const float* high, int32_t update)
{
    if (!mask) return;
    *mask = 0;
    if (light && low && high) RyTiledShadowCaster(mask, light, low, high, update);
}

void RyShadowTestBoxKind1(uint32_t* mask, RyDynamicLight* light, const float* low, const float* high)
{
    if (!mask) return;
    *mask = 0;
    if (light && low && high) RyPointShadowCaster(mask, light, low, high);
}
