#pragma once

// How a run through a builder level ends (a goal or fail trigger, an exit
// door) and the builder's upkeep at every start of a level.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderLevelRecord;
class GizmoBase;
class BuilderEditor;

constexpr uint32_t kBuilderGoalFail = 0x400;
constexpr uint32_t kBuilderGoalPlayer1 = 0x800;
constexpr uint32_t kBuilderGoalPlayer2 = 0x1000;

// The seconds of the finished run the results panel shows, and the game's
// word that asks for the result screens of a stored level played as a level.
extern float gBuilderFinishingTime;
extern int32_t gBuilderResultScreens;

// 1 when the level has a goal of that player (kBuilderGoalPlayer1 or 2).
int32_t Builder_LevelHasGoal(BuilderEditor* builder, WorldInfo* world, uint32_t mask, GizmoBase* excluded);
void Builder_OnGoalTrigger(BuilderEditor* builder, WorldInfo* world, GizmoBase* trigger, BuilderLevelRecord* record);
// The game's trigger update, for a trigger that just started: one with a goal
// bit ends the run in a builder area, while the builder is not building, no
// menu is open and the world has a builder level record.
void Builder_OnTriggerStarted(WorldInfo* world, GizmoBase* trigger);
void Builder_OnExitDoor(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, GizmoBase* door);
void Builder_LevelUpkeep(BuilderEditor* builder, WorldInfo* world);
