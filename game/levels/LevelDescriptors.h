#pragma once

// The area and level descriptor tables: rows bound by name at start-up to
// the area and level records, whose ten callbacks the fixed call points run,
// the area's before the level's.

#include "game/app/KuboGame.h"

#include <cstdint>

using LevelDescriptor = GameHandlerEntry;

// The callback slots, in row order.
enum LevelCallbackSlot : int32_t {
    kSlotInit, kSlotStart, kSlotBeginPlay, kSlotUpdate, kSlotPlayUpdate, kSlotLateUpdate, kSlotEarlyUpdate,
    kSlotDrawHud, kSlotExit, kSlotUnload
};

void LevelTable_BindDescriptors(const LevelDescriptor* table);
// Binds the rows to areas, then marks the levels of hub areas as hub levels
// and those of bank areas as bank levels (unless "dont_use_bank").
void AreaTable_BindDescriptors(const LevelDescriptor* table);
// Runs the world's area callback of the slot, then its level callback.
void LevelDescriptors_Call(WorldInfo* world, int32_t slot);
// One of the two, when set.
void Area_CallSlot(WorldInfo* world, int32_t slot);
void Level_CallSlot(WorldInfo* world, int32_t slot);
// Start-up's names for the two bindings.
void Levels_InstallHandlers(const LevelDescriptor* table);
void Areas_InstallHandlers(const LevelDescriptor* table);
void Area_CallHook4(WorldInfo* world);
void Area_CallHook6(WorldInfo* world);
void Level_CallHook6(WorldInfo* world);

// The table bound when the game gives none: one row that binds nothing.
extern const LevelDescriptor kBuiltInLevelDescriptors[];
