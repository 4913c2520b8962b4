#pragma once

// Target records: the per-kind position, aim point, velocity and liveness
// queries, the line-of-sight test, and the per-player target lists that
// collect targets while a player aims.

#include "game/actions/TargetRecord.h"

#include <cstdint>

struct CharacterInstance;

// The point of the type's "target_locator" once the model's locators are placed; false without it.
bool Target_AimLocator(const CharacterInstance* character, float out[3]);

void Target_Clear(TargetRecord* record);
void Target_GetPosition(float out[3], int32_t subIndexHint, const TargetRecord* record);
void Target_GetVelocity(float out[3], const TargetRecord* record);
void Target_ComputeAimPoint(float out[3], int32_t unused, const TargetRecord* record);
int32_t Target_IsValid(const TargetRecord* record);
int32_t Target_HasCollisionObject(const TargetRecord* record);
int32_t Target_OwnsCollisionObject(intptr_t id, const TargetRecord* record);
// The visibility code 0..3 from the point.
int32_t Target_TestLineOfSight(uint16_t yawHint, const float from[3], const TargetRecord* record,
                               int32_t checkZones);
// 1 when the ids match (other id not -1) or a lies within the radius of b.
int32_t Target_IsWithinRadius(const void* object, const float* a, const float* b, intptr_t id, intptr_t otherId,
                              float radius);
// A sight ray (radius 0) from one point to another against the physics world: 1 on a hit, with
// the hit point and the hit object (-1 none).
int32_t Target_CastSightRay(const float from[3], const float to[3], float hit[3], intptr_t* hitId);
// The object id of the last ray cast's hit when it hit something, else -1.
intptr_t Collision_LastHitObject();

// The game-wide table of one list per player slot.
void TargetLists_Create(int32_t count, int32_t capacity);
void TargetLists_Destroy();
inline void TargetLists_Free() { TargetLists_Destroy(); }
TargetList* TargetLists_Get(int32_t index);
int32_t TargetLists_Count();
// Takes the object out of every list (before it is freed).
void TargetLists_RemoveObject(const void* object);
void TargetList_InsertAt(TargetList* list, int32_t index, const TargetListEntry* entry);
void TargetList_RemoveAt(TargetList* list, int32_t index);
void TargetList_PopFront(TargetList* list);
void TargetList_Clear(TargetList* list);
void TargetList_SetMarkerFrom(CharacterInstance* character, const void* argument, const TargetRecord* target);
