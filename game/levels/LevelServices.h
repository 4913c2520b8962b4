#pragma once

// The neighbours the level catalogues call whose subsystems install them at
// start-up: gizmos and messages, players, world text, game sounds, saves,
// named level objects and the character system's lists. A null entry is not
// called and the caller goes on as if the neighbour had nothing to give.
// Tests point entries at recording doubles and give the table back.

#include <cstdint>

struct RyGScene;
struct RyParser;
struct WorldInfo;
struct CharIdEntry;
struct RyHSpecial;

struct LevelServices {
    // Gizmo framework: a gizmo of any type by name in the world (null: none),
    // and a gizmo's position (false: none).
    void* (*findGizmo)(WorldInfo* world, const char* name);
    bool (*gizmoPosition)(void* gizmo, float out[3]);
    // Clears a counted pickup's counted mark (bit 5 of its flags).
    void (*uncountGizmo)(void* gizmo);

    // Players: their centre (false: no player) and the game's fallback point.
    bool (*playersCentre)(float out[3]);
    void (*fallbackPosition)(float out[3]);
    // World text of a counter, the pickup effect of a saved counter, and a
    // game sound effect with its value.
    void (*showCounter)(const float position[3], int32_t collected, int32_t total, const uint8_t colour[3],
                        float scale);
    void (*startPickupEffect)(const float position[3], int32_t saveId);
    void (*playGameSfx)(int32_t id, float value);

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
