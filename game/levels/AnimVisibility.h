#pragma once

// Animated objects that are hidden in the level scene while their animation
// runs and shown once it has finished (or the other way round, as the scene
// bit's owner decides): each entry turns its scene visibility bit off or on
// once per change.

#include <cstdint>

class KuboSpecial;
struct WorldInfo;

constexpr uint32_t kAnimVisibilityLooping = 0x1;
constexpr uint32_t kAnimVisibilityShown = 0x4;
constexpr uint32_t kAnimVisibilityHidden = 0x10;

struct AnimVisibilityEntry {
    KuboSpecial* special = nullptr;
    uint32_t flags = 0;
    int32_t visibilityIndex = -1;
};

// The current level's list (null: none); the level's loading fills it.
extern AnimVisibilityEntry* gAnimVisibility;
extern int32_t gAnimVisibilityCount;

// The scene's visibility bit of an index; an empty entry leaves the scene alone.
extern void (*gAnimVisibilitySetBit)(WorldInfo* world, int32_t index, int32_t visible);

// Runs over the list for the world (nothing without a world).
void WorldInfo_UpdateAnimVisibility(WorldInfo* world);
void WorldInfo_ResetAnimVisibility(WorldInfo* world);
