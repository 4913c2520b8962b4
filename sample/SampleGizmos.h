#pragma once

// A sample level's gizmo system: the door, platform and pickup types (or the
// types a level asks for) registered over an arena of its own, a level record
// and a level table of the set's levels for the doors to name. The writer saves
// through it and the read-back loads through it; the gizmo framework's
// globals are given back afterwards.

#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include <cstdint>
#include <vector>

struct GizmoSys;
class GizmoManager;

namespace sample {

class SampleGizmos {
public:
    SampleGizmos();
    // The types of the null-ended table instead of the sample level's three.
    explicit SampleGizmos(const GizmoTypeTableRow* types);
    ~SampleGizmos();
    SampleGizmos(const SampleGizmos&) = delete;
    SampleGizmos& operator=(const SampleGizmos&) = delete;

    GizmoSys* System() { return sys_; }
    WorldInfo* World() { return &world_; }
    GizmoManager* Doors();
    GizmoManager* Platforms();
    GizmoManager* Pickups();
    GizmoManager* Switches();
    GizmoManager* Lifts();
    GizmoManager* BlowUps();

private:
    static inline SampleGizmos* current_ = nullptr;
    std::vector<uint8_t> arena_, levelArena_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    LevelRecord levelRecord_;
    WorldInfo world_;
    GizmoSys* sys_ = nullptr;
    GizmoTypeRegistry* savedTypes_ = nullptr;
    GizmoDoorHooks savedDoor_{};
    std::vector<LevelRecord> levels_;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0;
    WorldInfo* savedCurrent_ = nullptr;
    int32_t savedDoorId_ = -1, savedPlatformId_ = -1, savedPickupId_ = -1, savedSwitchId_ = -1, savedLiftId_ = -1;
    int32_t savedPushblockId_ = -1, savedLedgeId_ = -1;
    int32_t savedBlowUpId_ = -1;
    int32_t savedLightBeamId_ = -1;
};

} // namespace sample
