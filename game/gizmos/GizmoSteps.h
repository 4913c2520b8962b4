#pragma once

// The gizmo system's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstddef>
#include <cstdint>

void Gizmos_Update();
void Gizmos_SecondPass();
void Gizmos_RegisterGameTypes();
void AIMessages_AreaChange();
// Every message back at its starting value (the same area played again).
void AIMessages_Restart();
// The door networks forget the doors of the area left.
void DoorNetwork_Reset();
void Painting_ViewUpdate();
void DoorSystem_InitPerm();
// The exploding objects' line-of-sight table, cleared, from the permanent
// buffer: one 64-bit mask per character slot (bit n: slot n seen) first.
constexpr size_t kBlowupLineOfSightBytes = 4352;
extern uint64_t* gBlowupLineOfSight;
void GizBlowup_InitLOS();
void SecurityDoorSys_Init();
void SpecialSystem_Step();
void Grapple_InitMaterials();

// Non-zero when the current world's gizmo managers refuse a pause.
int32_t Gizmos_RefusePause();
// The gizmo system's draw pass 2 for the current world at the fixed time step.
void Gizmos_DrawPass2();

// Per-level resets the level start runs.
void SpecialProgress_Apply(struct WorldInfo* world);
