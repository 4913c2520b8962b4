#pragma once

// Picking a locator of a set for a character: at random, the nearest or the
// furthest, optionally only free entries and only those out of view. The
// chosen entry becomes the character's current locator and is marked with
// the character's index as its owner.

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

constexpr uint16_t kAILocatorFree = 0xFFFF;
constexpr uint16_t kAILocatorReserved = 0xFFFE;

// The game's answer, installed by the game because the framework never links
// it: whether a live character has this index and this locator as its current
// one. A null hook: no character holds any entry.
struct AILocatorSetHooks {
    int32_t (*holds)(uint16_t characterIndex, AIConvexLocator* locator) = nullptr;
};
extern AILocatorSetHooks gAILocatorSetHooks;
// Whether a sphere lies wholly outside the frame's current camera view.
bool AILocatorSet_OutOfView(const float* centre, float radius);

// Frees every entry whose owning character no longer holds it.
void AILocatorSet_ReleaseStale(AISystem* system, AIConvexLocatorSet* set);
void AILocatorSet_PickRandom(AISystem* system, AIConvexLocatorSet* set, AICreature* character, float range,
                             const float* point, float offScreenRadius, int32_t respectOwners);
void AILocatorSet_PickNearest(AISystem* system, AIConvexLocatorSet* set, AICreature* character, float range,
                              const float* a, const float* b, float offScreenRadius, int32_t respectOwners);
void AILocatorSet_PickFurthest(AISystem* system, AIConvexLocatorSet* set, AICreature* character, float range,
                               const float* a, const float* b, float offScreenRadius, int32_t respectOwners);
