#pragma once

// The engine's render targets for a painting test, with no device: each
// target is a dynamic target record and textures without device objects.
// The pool starts empty and the process's pool comes back at the end; a test
// may take every free record (Exhaust) so that no target can be made.

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <cstring>
#include <vector>

namespace gizmo_test {

class PaintingTargets {
public:
    PaintingTargets()
    {
        ry::test::EnsureMainThread();
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        // The texture table another test left stays when it has room for every target's two textures.
        uint32_t free = 0;
        for (RyTexture* t = ryTexSystem.freeRecords; t; t = t->next)
            ++free;
        ownTable_ = !ryTexSystem.handles || free < 2 * RY_DYN_TARGETS + 1;
        if (ownTable_) {
            RyTexInit(kSlots);
            RyTexSetLevelMark(0);
        }
        std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
    }
    ~PaintingTargets()
    {
        Refill();
        if (ownTable_)
            for (uint32_t i = 0; i < kSlots; ++i)
                if (ryTexSystem.handles[i])
                    RyTexDestroy(ryTexSystem.handles[i]);
        RyTexReducePass();
        ryDynTargets = savedPool_;
        ryDevice = savedDevice_;
        ryDeviceRecord = savedRecord_;
    }
    PaintingTargets(const PaintingTargets&) = delete;
    PaintingTargets& operator=(const PaintingTargets&) = delete;

    // Every free record taken: no target can be made until Refill.
    void Exhaust()
    {
        while (RyDynTarget* r = RyDynTargetAlloc(1, 8, 8))
            taken_.push_back(r);
    }
    void Refill()
    {
        for (RyDynTarget* r : taken_)
            RyPooledNodeFree(r);
        taken_.clear();
    }
    // The records live in the pool (targets made and not released).
    static int32_t Live() { return ryDynTargets.count; }

private:
    static constexpr uint32_t kSlots = 2 * RY_DYN_TARGETS + 8;
    Tevra::IDirect3DDevice9* const savedDevice_ = ryDevice;
    const RYDEVICE savedRecord_ = ryDeviceRecord;
    const RyDynTargetPool savedPool_ = ryDynTargets;
    bool ownTable_ = false;
    std::vector<RyDynTarget*> taken_;
};

} // namespace gizmo_test
