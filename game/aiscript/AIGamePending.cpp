// The rows whose families are not built yet: each reports itself once and
// gives the neutral result (0.0, done, nothing).

#include "game/aiscript/AIGameHandlers.h"

#include "platform/foundation/system/Pending.h"

// clang-format off
int32_t AIAct_ResetVFX(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ResetVFX"); return 1; }
int32_t AIAct_SetAIOverrideControl(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetAIOverrideControl"); return 1; }
int32_t AIAct_SetVehicleImpact(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleImpact"); return 1; }
int32_t AIAct_SetVehicleDamageStage(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehicleDamageStage"); return 1; }
int32_t AIAct_SetVehiclePFX(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetVehiclePFX"); return 1; }
int32_t AIAct_SetControlSystem(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetControlSystem"); return 1; }
int32_t AIAct_AddPart(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddPart"); return 1; }
int32_t AIAct_AddPartDebris(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddPartDebris"); return 1; }
int32_t AIAct_UseCurrentSpeed(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_UseCurrentSpeed"); return 1; }
int32_t AIAct_SetGravityHeight(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetGravityHeight"); return 1; }
int32_t AIAct_ApplyGravity(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ApplyGravity"); return 1; }
int32_t AIAct_AddDebris(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddDebris"); return 1; }
int32_t AIAct_DontRaycastLOS(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DontRaycastLOS"); return 1; }
int32_t AIAct_SetForceBack(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetForceBack"); return 1; }
int32_t AIAct_RemoveThrownForceObjects(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RemoveThrownForceObjects"); return 1; }
int32_t AIAct_AddTorpedoPacket(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_AddTorpedoPacket"); return 1; }
int32_t AIAct_RestockTorpedos(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_RestockTorpedos"); return 1; }
int32_t AIAct_ThrowDetonator(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_ThrowDetonator"); return 1; }
int32_t AIAct_Vorzak(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_Vorzak"); return 1; }
int32_t AIAct_IsPhobia(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_IsPhobia"); return 1; }
int32_t AIAct_DisableWhip(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DisableWhip"); return 1; }
int32_t AIAct_SetNoLighting(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_SetNoLighting"); return 1; }
int32_t AIAct_DoAlterEgo(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_DoAlterEgo"); return 1; }
int32_t AIAct_NoTerrain(RY_AIACT_ARGS) { (void)system; (void)instance; (void)creature; (void)words; (void)count; (void)first; PENDING("AIAct_NoTerrain"); return 1; }
// clang-format on
