// Compressed animation records from files, fixed up by the loader, then
// checked and sampled by every decoder and turned into joint matrices.
#include "ry2api/ry3d/ryanimdata.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryanim.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Gets one animation record from the input, either directly or, failing that, after RyAnimLoad has
// fixed the block up, and stops if neither works. The buffers are sized from its joint count, and
// one pose is shared: decoders fill it, then the skeleton evaluators turn it into matrices.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    RyLoadedBlock b{block.data(), static_cast<uint32_t>(block.size())};
    RyAnimData anim;
    bool ok = RyAnimDataFromBlock(b, 0, &anim);
    RyAnimLoaded loaded;
    if (!ok && RyAnimLoad(b, 7, &loaded)) ok = RyAnimDataFromBlock(b, loaded.root, &anim);
    if (!ok) return 0;
    const uint32_t n = anim.jointCount;
    // Room for one joint more than needed, so the buffers are not empty when the count is zero.
    std::vector<float> channels(12 * static_cast<size_t>(n) + 12);
    std::vector<uint8_t> masks(n + 1);
    RyAnimPose pose{n, static_cast<uint16_t>(n), 0, 0, channels.data(), masks.data()};
    std::vector<RyJointDef> joints(n);
    for (uint32_t j = 0; j < n; ++j) {
        // Builds a single chain: joint 0 gets 255 as its parent and joint 5 gets 4. Parents are
        // one byte, so the value wraps and joint 257 gets 0.
        joints[j].parent = j ? static_cast<uint8_t>((j - 1) & 0xFF) : 255;
        joints[j].flags = 0;
    }
    RySkeleton skeleton{static_cast<int32_t>(n), joints.data(), 0, nullptr};
    std::vector<float> out(16 * static_cast<size_t>(n) + 16);
    for (float t : {-1.0f, 0.0f, 2.5f, 1000.0f}) {
        RyAnimDecode(&anim, t, &pose, static_cast<int32_t>(n), 0, nullptr, nullptr);
        RyAnimBlendDecode(&anim, t, &pose, 0.5f, static_cast<int32_t>(n), 0, nullptr, nullptr);
        RySkeletonEvalMatrices(nullptr, &pose, &skeleton, out.data(), nullptr, nullptr, nullptr, nullptr);
        RyAnimSampleVector(&anim, t, &pose, static_cast<int32_t>(n), n / 2, nullptr, nullptr);
        RyAnimBlendDecode(&anim, t, &pose, 0.5f, static_cast<int32_t>(n), 0, nullptr, nullptr);
        // Not cleared inside the loop, so from the second time value on RySkeletonEvalMatrices is
        // called with it set too.
        pose.noScale = 1;
        RySkeletonEvalQuat(nullptr, &pose, &skeleton, out.data(), nullptr, nullptr, nullptr, nullptr);
    }
    return 0;
}
