// Scene files with the animation chunk readers installed: texture-animation
// blocks, animated-locator sets and skeletons, then every curve set sampled
// through its view, every skeleton turned into joint definitions and the
// scene updated (animated-texture set and locators).
#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Loads the input as a scene from a memory file, then drives whatever the loader accepted. Sample
// runs on the curve sets of texture animations and locators, skeletons become joint definitions,
// and the scene is stepped by three time deltas. The chunk readers are installed before the load,
// and the scene's heap blocks and arena slot are released last.
void Sample(RyAnimCurveSet* c)
{
    if (!c) return;
    RySceneAnimView view;
    if (!RySceneAnimViewInit(&view, c)) return;
    float m[16], opacity, out[4];
    // Joint 3 and curve 2 are asked for whatever the set's size, and 500 is meant to lie far
    // beyond a short animation.
    for (float t : {0.0f, 1.0f, 3.5f, 500.0f}) {
        RyAnimJointMatrixAt(&view, 0, t, m, &opacity);
        RyAnimJointMatrixAt(&view, 3, t, m, &opacity);
        RyCurveSetSample(c, 0, t, out);
        RyCurveSetSample(c, 2, t, out);
    }
    // The pose buffers are sized from jointCount, so whole-pose decoding is kept to data marked as
    // checked with at least one joint.
    if (view.data.checked && view.data.jointCount) {
        // Twelve floats and one mask byte a joint: 10 joints take 120 floats and 10 bytes.
        std::vector<float> channels(12 * static_cast<size_t>(view.data.jointCount));
        std::vector<uint8_t> masks(view.data.jointCount);
        RyAnimPose pose{view.data.jointCount, view.data.jointCount, 0, 0, channels.data(), masks.data()};
        RyAnimSampleVector(&view.data, 2.0f, &pose, view.data.jointCount, 0, nullptr, nullptr);
        RyAnimDecode(&view.data, 2.0f, &pose, view.data.jointCount, 0, nullptr, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    RyAnimChunkReadersInstall();
    std::vector<uint8_t> bytes(data, data + size);
    // An empty vector's data() may be null, so an empty input is opened on this byte's address
    // with length zero.
    uint8_t none = 0;
    uint32_t handle = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    RyGScene* scene = RySceneLoadFile(nullptr, nullptr, handle);
    if (!scene) return 0;
    for (uint32_t i = 0; scene->texAnimBlocks && i < scene->texAnimBlockCount; ++i)
        Sample(scene->texAnimBlocks[i].curveSet);
    if (RyLocatorAnimSet* set = scene->locatorAnims)
        for (uint32_t i = 0; set->curveSets.data && i < set->curveSets.count; ++i) Sample(&set->curveSets.data[i]);
    for (uint32_t i = 0; scene->skeletons && i < scene->skeletonCount; ++i) {
        // The extra entry keeps the array non-empty for a skeleton with no joints.
        std::vector<RyJointDef> defs(scene->skeletons[i].joints.count + 1);
        RySkeleton skeleton;
        RySkeletonFromRecord(&scene->skeletons[i], defs.data(), static_cast<uint32_t>(defs.size()), &skeleton);
    }
    for (float dt : {0.5f, 3.0f, 100.0f}) RySceneUpdate(scene, dt);
    // Copied out first, so the slot can be released without reading the scene after its blocks are
    // gone.
    RyArena* slot = scene->arenaSlot;
    RySceneReleaseHeapBlocks(scene);
    RySceneArenaSlotRelease(slot);
    return 0;
}
