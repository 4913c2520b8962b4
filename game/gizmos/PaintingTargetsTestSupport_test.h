#pragma once

// The engine's render targets for a painting test, with no device: each
// target is a dynamic target record and textures without device objects.
// The pool starts empty and the process's pool comes back at the end; a test
// may take every free record (Exhaust) so that no target can be made.

#include "ry2api/ry3d/DevicelessTargetsTestSupport_test.h"
#include "ry2api/ry3d/rydyntarget.h"

#include <vector>

namespace gizmo_test {

class PaintingTargets : private ry::test::DevicelessTargets {
public:
    PaintingTargets() : DevicelessTargets(2 * RY_DYN_TARGETS + 1, 2 * RY_DYN_TARGETS + 8) {}
    ~PaintingTargets() { Refill(); }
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
    std::vector<RyDynTarget*> taken_;
};

} // namespace gizmo_test
