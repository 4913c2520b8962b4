#pragma once

// The two steps that bracket a builder level's load: the world's working
// level record, and the level start-up that reserves the builder's buffers,
// fills the level from a save slot or a premade ".sav" file (or starts a new
// one) and sets up the tutorial.

#include <cstdint>

struct WorldInfo;
struct BuilderLevelRecord;
class BuilderEditor;

constexpr uint32_t kBuilderEditBytes = 2097152;
constexpr uint32_t kBuilderWorkBytes = 262144;
// The workspace and file buffer must fit beside the level, with room to spare.
constexpr uint32_t kBuilderMinimumFree = 313344;
constexpr uint32_t kBuilderFullFree = 2410496;

// Gives the world its working record (from the level arena), from the
// progress data's 26 records (may be null) when the level names a slot.
void Builder_InitLevelRecord(BuilderEditor* builder, WorldInfo* world, BuilderLevelRecord* records);
// 0 when the builder level was refused (too little memory: mode word 0).
int32_t Builder_StartLevel(BuilderEditor* builder, WorldInfo* world);
// The text of "BUILDER_MYLEVEL" (or "MY LEVEL") into name, at most 20 characters.
void Builder_DefaultLevelName(char* name);
// The hint a save-slot level shows when its slot's level could not be loaded
// or built (a new level starts instead), and for how long.
constexpr const char* kSlotDamagedText = "This level's save is damaged. It was not loaded.";
constexpr float kSlotDamagedSeconds = 10.0f;

struct BuilderStartServices {
    // One wait step for the save system's load (about 100 ms).
    void (*waitStep)();
};
extern BuilderStartServices gBuilderStartServices;

// The builder's part at the end of a builder level's load, in the loader's
// order: the start-up above, the pieces of the level's sets (from the held
// text pak), the item tables, the stud markers of the default set and the
// terrain's area centre.
void Builder_FinishLevelLoad(WorldInfo* world);
