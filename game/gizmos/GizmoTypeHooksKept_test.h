#pragma once

// Keeps the hook tables that the game's gizmo-type start-ups fill and puts
// them back, so a test may run those start-ups and leave the program as it
// found it.

#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoWorld.h"

namespace gizmo_test {

class KeptGizmoTypeHooks {
public:
    ~KeptGizmoTypeHooks()
    {
        gGizmoBuildIt = buildIt_;
        gGizmoTube = tube_;
    }

private:
    GizmoBuildItHooks buildIt_ = gGizmoBuildIt;
    GizmoTubeHooks tube_ = gGizmoTube;
};

} // namespace gizmo_test
