#pragma once

// The level builder's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Builder_Update();
void Builder_PieceStep();
// The world update's last step: the race and group gates of a built level in play.
void Builder_ObstacleGroupsStep();
void Builder_LevelEnd();
// Level unload of a builder level: the pieces let go of their instances and
// the builder forgets the level's state.
void Builder_LevelUnload(struct WorldInfo* world);
void Builder_EventStep();
void Builder_ResetLevelState();
// The builder's default scene, read once into the permanent buffer and kept
// in the scene table (null and -1 when its file is missing).
struct RyGScene;
constexpr const char kBuilderDefaultScenePath[] = "levels\\builder\\builderdefault\\builderdefault.gsc";
extern RyGScene* gBuilderDefaultScene;
extern int32_t gBuilderDefaultSceneSlot;
void Builder_LoadDefaultScene();

// Per-level resets the level start runs.
void BuilderHud_Reset(struct WorldInfo* world);
