// Owner: SC
#include "ry2api/ry3d/ryscenegeometry.h"

#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryshadowsets.h"

#include <cstring>
#include <new>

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
    record->view = -1;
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

namespace {

// One allocation: the record, the block and the per-instance arrays.
struct MadeGeometry {
    RySceneRecord record;
    RySceneGeometry block;
    // The render state as the block was last drawn: its static instances are
    // gathered into the frame after the drawer may have moved the camera on.
    RyRenderState stateCopy;
    int32_t instances;
    float* thresholds;
    float (*boxes)[8];
    uint8_t* flags;
    uint32_t* used;
};

// The display's vertices are not kept on the host: every instance is given a
// box large enough to hold any level, so only the view's far distance cuts.
constexpr float kAnyBoxHalf = 1.0e5f;

struct MadeEntry {
    const RyGScene* scene;
    MadeGeometry* made;
};
MadeEntry gMade[kBindings];

void FreeMade(MadeGeometry* made)
{
    delete[] made->thresholds;
    delete[] made->boxes;
    delete[] made->flags;
    delete[] made->used;
    delete made;
}

} // namespace

bool RySceneGeometryMake(RyGScene* scene)
{
    if (!scene) return false;
    RySceneDisplay* display = scene->displayRecord;
    if (!display || !display->commands || !display->commandCount || !display->levels || !display->levelCount)
        return false;
    if (RySceneRecord* bound = RySceneRecordOf(scene)) return bound->geometry != nullptr;
    const int32_t n = int32_t(display->levelCount);
    const uint32_t materialCount = scene->materials && display->materials ? scene->materials->declaredCount : 0;
    auto* made = new (std::nothrow) MadeGeometry{};
    if (!made) return false;
    made->instances = n;
    made->thresholds = new (std::nothrow) float[size_t(n)]();
    made->boxes = new (std::nothrow) float[size_t(n)][8]();
    made->flags = new (std::nothrow) uint8_t[size_t(n)]();
    made->used = new (std::nothrow) uint32_t[materialCount / 32 + 1]();
    MadeEntry* slot = nullptr;
    for (MadeEntry& e : gMade)
        if (!e.scene) {
            slot = &e;
            break;
        }
    if (!slot || !made->thresholds || !made->boxes || !made->flags || !made->used) {
        FreeMade(made);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int c = 4; c < 7; ++c) made->boxes[i][c] = kAnyBoxHalf;
        // Every level casts shadows: its unbounded box reaches every shadow pass.
        made->flags[i] = RY_INST_PRESENT | RY_INST_NO_BOX_TEST | RY_INST_CASTER;
    }
    RySceneGeometry& b = made->block;
    static_assert(sizeof(RyDisplayCommand) == sizeof(RyDListCmd), "display commands are list commands");
    b.items = reinterpret_cast<const RyDListCmd*>(display->commands);
    b.itemCount = int32_t(display->commandCount);
    b.levelCount = n;
    b.levels = display->levels;
    b.thresholds = made->thresholds;
    b.boxes = made->boxes;
    b.instanceFlags = made->flags;
    b.instanceCount = n;
    b.materials = display->materials;
    b.materialCount = int32_t(materialCount);
    b.usedMaterials = made->used;
    b.specialCount = int32_t(display->specialCount);
    b.specials = display->specials;
    b.shadowFirst = b.shadowLast = b.shadowFirstInstance = -1;
    made->stateCopy = ryRenderState;
    b.stateCopy = &made->stateCopy;
    RySceneRecordInit(&made->record);
    made->record.geometry = &b;
    b.scene = &made->record;
    if (!RySceneRecordBind(scene, &made->record)) {
        FreeMade(made);
        return false;
    }
    *slot = {scene, made};
    // The scene's own display-list set states its lists from that copy.
    if (RYDLISTSET* set = RySceneDListSetOf(scene))
        set->stateContext = b.stateCopy;
    return true;
}

void RySceneGeometryUnmake(RyGScene* scene)
{
    if (!scene) return;
    for (MadeEntry& e : gMade) {
        if (e.scene != scene) continue;
        // A record bound over ours since stays bound.
        if (RySceneRecordOf(scene) == &e.made->record) RySceneRecordBind(scene, nullptr);
        if (RYDLISTSET* set = RySceneDListSetOf(scene))
            if (set->stateContext == &e.made->stateCopy)
                set->stateContext = &ryRenderState;
        FreeMade(e.made);
        e = {};
        return;
    }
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
