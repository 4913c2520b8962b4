#pragma once

// The level's resource list: the resources a level names for itself, loaded
// with it and stepped at its start.

struct WorldInfo;

// The level start's step over the world's resource list.
void LevelResourceList_Step(WorldInfo* world);
// The level start's reset of the world's resource list.
void LevelResourceList_Reset(WorldInfo* world);
