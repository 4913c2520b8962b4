#pragma once

// The level instances of the current scene: small records the scene's
// objects and characters take, each with a kind (1-9) and a visibility.

#include <cstdint>

constexpr int32_t kLevelInstanceKindMax = 9;

// Makes count free instances for the current scene (0: no scene).
void LevelInstances_Reset(int32_t count);
// A free instance, initialised (kind 0, visible); -1 without a scene or a free one.
int32_t LevelInstance_Take();
void LevelInstance_Release(int32_t index);
// 1 when set, 0 for a bad index or kind.
int32_t LevelInstance_SetKind(int32_t index, int32_t kind);
int32_t LevelInstance_GetKind(int32_t index);
// The previous visibility; 0 for a bad index.
int32_t LevelInstance_SetVisible(int32_t index, int32_t visible);
