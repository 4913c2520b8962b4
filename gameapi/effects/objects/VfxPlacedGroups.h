#pragma once

// A level's placed effects: the "VFX_Placed.cfg" file read into a group of
// the container's effect set, started at the start of play, stopped and
// started again as they leave and enter the cull distance ahead of the
// camera, stopped at the end of play.

#include "gameapi/framework/CSList.h"
#include "gameapi/effects/objects/EffectInstanceList.h"

#include <cstdint>

class VfxThing;

struct VfxPlacedGroup : CSListLink<VfxPlacedGroup> {
    int32_t id = -1; // the smallest id no other group of the set has
    int32_t running = 0; // 1 while the level is played
    char path[256] = {};
    EffectInstanceList nodes; // in file order
    VfxThing* owner = nullptr;
    VfxThing* owner2 = nullptr;
};

// Adds a group for the file and reads it; its id, or -1 without a set. A
// file that cannot be opened leaves an empty group.
int32_t VfxSet_AddPlacedGroup(VfxThing* thing, const char* path);
// Reads the group's file; 0 when it cannot be opened.
int32_t VfxPlacedGroup_Load(VfxPlacedGroup* group);
void VfxPlacedGroup_Start(VfxPlacedGroup* group);
void VfxPlacedGroup_Stop(VfxPlacedGroup* group);
// While running: nodes at the cull distance or farther from the centre's
// translation are stopped, nearer ones without an instance started.
void VfxPlacedGroup_Cull(VfxPlacedGroup* group, const float* cullCentre);
// Stops and frees the group of the id; 1 when it was found.
int32_t VfxSet_RemovePlacedGroup(VfxThing* thing, int32_t id);
VfxPlacedGroup* VfxSet_FindPlacedGroup(VfxThing* thing, int32_t id);
