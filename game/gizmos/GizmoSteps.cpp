#include "game/gizmos/GizmoSteps.h"

#include "game/gizmos/GizmoTypes.h"
#include "game/support/KuboGame.h"
#include "game/support/PermBuffer.h"
#include "platform/foundation/system/Pending.h"

void Gizmos_Update() { PENDING("Gizmos_Update"); }
void Gizmos_SecondPass() { PENDING("Gizmos_SecondPass"); }
void Gizmos_RegisterGameTypes()
{
    const GizmoTypeTableRow* table = gKuboGame && gKuboGame->gizmo ? gKuboGame->gizmo->GetGizmoTypeTable() : nullptr;
    RegisterGizmoTypes(PermBuffer_Cursor(), PermBuffer_End(), table, kGizmoErrorTextSize);
}
void AIMessages_AreaChange() { PENDING("AIMessages_AreaChange"); }
void Painting_ViewUpdate() { PENDING("Painting_ViewUpdate"); }
void DoorSystem_InitPerm() { PENDING("DoorSystem_InitPerm"); }
void GizBlowup_InitLOS() { PENDING("GizBlowup_InitLOS"); }
void SecurityDoorSys_Init() { PENDING("SecurityDoorSys_Init"); }
void SpecialSystem_Step() { PENDING("SpecialSystem_Step"); }
void Grapple_InitMaterials() { PENDING("Grapple_InitMaterials"); }

int32_t Gizmos_RefusePause()
{
    PENDING("Gizmos_RefusePause");
    return 0;
}
void Gizmos_DrawPass2() { PENDING("Gizmos_DrawPass2"); }
