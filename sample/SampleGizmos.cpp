/*
 * Swaps the gizmo, level-table and current-world globals for ones this object owns, and puts the
 * old ones back when it ends. The constructor saves first, then builds the level table, the type
 * registry and lastly the system that rests on them; the destructor destroys before it restores.
 * Because the globals are shared, objects that overlap must end in the reverse of the order they
 * were made.
 */
#include "sample/SampleGizmos.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/pickups/GizmoPickup.h"
#include "ry2api/rycore/rystring.h"
#include "sample/SampleData.h"

#include <cstring>
#include <iterator>

namespace sample {

namespace {
// Registration is given no row count, so the null row must stay last.
const GizmoTypeTableRow kSampleTypes[] = {
    {Door_Register, nullptr}, {Platform_Register, nullptr}, {GizmoPickup_Register, nullptr}, {nullptr, nullptr}};
} // namespace

SampleGizmos::SampleGizmos() : SampleGizmos(kSampleTypes) {}

SampleGizmos::SampleGizmos(const GizmoTypeTableRow* types)
{
    // What the destructor gives back is read before the first global changes; a type id added to
    // this list needs its line in the destructor too.
    savedTypes_ = gGizmoTypes;
    savedDoor_ = gGizmoDoor;
    savedDoorId_ = GizmoDoor_TypeId;
    savedPlatformId_ = GizmoPlatform_TypeId;
    savedPickupId_ = gGizmoPickupType;
    savedSwitchId_ = gGizSwitchType;
    savedLiftId_ = GizmoLift_TypeId;
    savedPushblockId_ = gGizmoPushblockType;
    savedLedgeId_ = GizmoLedge_TypeId;
    savedBlowUpId_ = gBlowUpTypeId;
    savedLightBeamId_ = GizmoLightBeam_TypeId;
    // Cleared so that the registration below does not find the registry just saved.
    gGizmoTypes = nullptr;
    // The writer's gizmos are records only: nothing of a level is looked up or made for them.
    gGizmoDoor = GizmoDoorHooks{};
    current_ = this;
    // The doors name the set's levels, found in a level table of the set's folders in their order.
    savedLevels_ = gLevels;
    savedLevelCount_ = gLevelCount;
    // Sized in full before gLevels takes its data pointer, since growing it later could move the
    // records and leave gLevels dangling.
    levels_.resize(std::size(kSampleLevels));
    for (size_t i = 0; i < levels_.size(); ++i) {
        RyStrNCpy(levels_[i].name, kSampleLevels[i].folder, int32_t(sizeof levels_[i].name));
        levels_[i].index = int16_t(i);
    }
    gLevels = levels_.data();
    gLevelCount = int32_t(levels_.size());
    arena_.assign(1 << 20, 0);
    // Rounds up to a 16-byte boundary: an address ending in 8 skips 16 - 8 = 8 bytes, and an
    // aligned one gives 16, which the outer mask turns into 0.
    cursor_ = arena_.data() + ((16 - (reinterpret_cast<uintptr_t>(arena_.data()) & 15)) & 15);
    end_ = arena_.data() + arena_.size();
    RegisterGizmoTypes(&cursor_, &end_, types, 512);
    levelArena_.assign(1 << 16, 0);
    world_.level = &levelRecord_;
    world_.levelIndex = 0;
    world_.bufferCursor = levelArena_.data();
    world_.bufferEnd = levelArena_.data() + levelArena_.size();
    sys_ = CreateGizmoSys(&world_, &cursor_, &end_);
    // The writer's level is the current one while it is written.
    world_.gizmoSys = sys_;
    savedCurrent_ = gCurrentWorld;
    gCurrentWorld = &world_;
}

SampleGizmos::~SampleGizmos()
{
    // Destroyed while this object's registry and world are still in the globals; the arenas are
    // members, so their memory outlasts this body.
    GizmoSys_Destroy(sys_);
    KUBOMessageSys_Destroy();
    gCurrentWorld = savedCurrent_;
    gGizmoTypes = savedTypes_;
    gGizmoDoor = savedDoor_;
    gLevels = savedLevels_;
    gLevelCount = savedLevelCount_;
    GizmoDoor_TypeId = savedDoorId_;
    GizmoPlatform_TypeId = savedPlatformId_;
    gGizmoPickupType = savedPickupId_;
    gGizSwitchType = savedSwitchId_;
    GizmoLift_TypeId = savedLiftId_;
    gGizmoPushblockType = savedPushblockId_;
    GizmoLedge_TypeId = savedLedgeId_;
    gBlowUpTypeId = savedBlowUpId_;
    GizmoLightBeam_TypeId = savedLightBeamId_;
    current_ = nullptr;
}

// Each getter reads its type id from a global at the call, so use it for types in the registered
// table and while this object's ids are in place.
GizmoManager* SampleGizmos::Doors() { return GizmoSys_GetManager(sys_, GizmoDoor_TypeId); }
GizmoManager* SampleGizmos::Platforms() { return GizmoSys_GetManager(sys_, GizmoPlatform_TypeId); }
GizmoManager* SampleGizmos::Pickups() { return GizmoSys_GetManager(sys_, gGizmoPickupType); }
GizmoManager* SampleGizmos::Switches() { return GizmoSys_GetManager(sys_, gGizSwitchType); }
GizmoManager* SampleGizmos::Lifts() { return GizmoSys_GetManager(sys_, GizmoLift_TypeId); }
GizmoManager* SampleGizmos::BlowUps() { return GizmoSys_GetManager(sys_, gBlowUpTypeId); }

} // namespace sample
