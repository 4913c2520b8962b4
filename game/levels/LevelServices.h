#pragma once

// What the level catalogues would hand to routines the game does not have:
// each entry is optional, and a null one is not called (the caller goes on as
// if the neighbour had nothing to give).

#include <cstdint>

struct WorldInfo;

struct LevelServices {
    // Clears the counted mark (bit 5 of its flags) of the world's counted
    // pickup of that name.
    void (*uncountGizmo)(WorldInfo* world, const char* name);
    // The game's fallback point when there is no player.
    void (*fallbackPosition)(float out[3]);
    // The pickup effect of a saved counter.
    void (*startPickupEffect)(const float position[3], int32_t saveId);
    // Character system: a character's definition byte for a link group.
    int32_t (*charLinkGroupByte)(int32_t character);
    // Game framework: the id of the framework object bound to a special's
    // matrix (-1 none), when the world has its framework objects.
    int32_t (*objectForMatrix)(WorldInfo* world, const float* matrix);
    // GUI: loads the front-end project before the titles level's mid-load.
    void (*guiLoadFrontEnd)();
    // Whether character alternatives are on (a game setting).
    bool (*alternativesEnabled)();
};
extern LevelServices gLevelServices;
