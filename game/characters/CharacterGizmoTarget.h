#pragma once

// A character's search for a gizmo to use, throw at or interact with: every
// gizmo type of the level offers its best candidate and the nearest wins.

#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct CharacterInstance;
struct GizmoSys;

// Interaction kinds written into the low bits of the interaction word.
constexpr uint32_t kInteractBlowUp = 5;
constexpr uint32_t kInteractObstacle = 6;
constexpr uint32_t kInteractItem = 8;
constexpr uint32_t kInteractLocomote = 0x8B; // kind 11 with bit 7
constexpr uint32_t kCharStateHasInteraction = 0x1000;

// The game's target-cycling byte (set: the last target is only a fallback)
// and forget-target word (set: the last target is not remembered).
extern uint8_t gGizmoTargetCycling;
extern uint32_t gGizmoTargetForget;
// The locomote type's index, -1 until it registers.
extern int32_t gGizmoLocomoteType;

// 1 when a target was chosen (or the chosen type gives no kind), 0 when
// nothing was found or the search did not run. The exclusion list of type
// ids ends at a negative value.
int32_t Character_FindGizmoTarget(GizmoSys* gizmoSys, uintptr_t unused, CharacterInstance* character,
                                  const GizmoTargetSearch* search, const int32_t* excluded);
