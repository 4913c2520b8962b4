#include "game/gizmos/GizmoSteps.h"

#include "game/aiscript/AIGameConditions.h"

#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GrappleRope.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGame.h"
#include "game/progress/LevelProgress.h"
#include "game/basics/PermBuffer.h"
#include "game/specials/SpecialProgress.h"

void Gizmos_Update() { GizmoSys_Update(GizmoWorld_GizmoSys(gCurrentWorld), gCurrentWorld, Game_FrameTime); }
void Gizmos_SecondPass() { GizmoSys_PostUpdate(GizmoWorld_GizmoSys(gCurrentWorld), gCurrentWorld, Game_FrameTime); }
void Gizmos_RegisterGameTypes()
{
    const GizmoTypeTableRow* table = gKuboGame && gKuboGame->gizmo ? gKuboGame->gizmo->GetGizmoTypeTable() : nullptr;
    RegisterGizmoTypes(PermBuffer_Cursor(), PermBuffer_End(), table, kGizmoErrorTextSize);
}
// Run-wide messages survive an area change; the others go.
void AIMessages_AreaChange() { KUBOMessageSys::RemoveTransientMessages(KUBOMessageSys::Get()); }
void AIMessages_Restart() { KUBOMessageSys::ResetAllValues(); }
// The networks are read once for the run and the doors find theirs as they start: the door
// networks keep no per-level state here.
void DoorNetwork_Reset() {}
// A new view: the paintings list what their pictures show afresh.
void Painting_ViewUpdate() { GizmoPainting_RequestRebuild(); }
void DoorSystem_InitPerm() { DoorSystem_InitializePerm(&theDoorSystem, "levels\\door_networks.txt"); }
uint64_t* gBlowupLineOfSight = nullptr;
// The scripts read who sees whom from the same table.
void GizBlowup_InitLOS()
{
    gBlowupLineOfSight =
        static_cast<uint64_t*>(Game_BumpAlloc(PermBuffer_Cursor(), kBlowupLineOfSightBytes, alignof(uint64_t)));
    gAIGameWorld.lineOfSight = gBlowupLineOfSight;
}
void SecurityDoorSys_Init() { SecurityDoorSys_Init("SecurityDoorTypes.txt", PermBuffer_Cursor(), PermBuffer_End()); }
void Grapple_InitMaterials() { GrappleRope_InitMaterials(PermBuffer_Cursor()); }

// No gizmo type here answers the managers' pause query, so none refuses a pause.
int32_t Gizmos_RefusePause() { return 0; }
void Gizmos_DrawPass2() { GizmoSys_Draw(2, GizmoWorld_GizmoSys(gCurrentWorld), gCurrentWorld, gGameFixedTimeStep); }
// The level starting again puts its specials back as the played record holds them.
void SpecialProgress_Apply(struct WorldInfo* world)
{
    if (SpecialSystemProgress* specials = LevelProgress_GetSpecials(world, 0))
        SpecialSystem_RestoreAll(world->specialSystem, specials);
}
