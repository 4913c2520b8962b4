#pragma once

// A level with a gizmo system for the gizmo readers' fuzz targets: the types
// are registered once from a permanent arena, each input gets a fresh system.

#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"

#include <cstdint>

// Registers the table once; false when the registry could not be made.
inline bool FuzzGizmo_Register(const GizmoTypeTableRow* table)
{
    alignas(16) static uint8_t perm[1 << 16];
    static const bool registered = [table] {
        uint8_t* cursor = perm;
        uint8_t* end = perm + sizeof perm;
        RegisterGizmoTypes(&cursor, &end, table, 256);
        return gGizmoTypes != nullptr;
    }();
    return registered;
}

struct FuzzGizmoLevel {
    FuzzGizmoLevel()
    {
        world.level = &record;
        uint8_t* cursor = arena;
        uint8_t* end = arena + sizeof arena;
        world.bufferCursor = levelArena; // the level buffer, apart from the system's
        world.bufferEnd = levelArena + sizeof levelArena;
        sys = CreateGizmoSys(&world, &cursor, &end);
    }
    FuzzGizmoLevel(const FuzzGizmoLevel&) = delete;
    FuzzGizmoLevel& operator=(const FuzzGizmoLevel&) = delete;
    ~FuzzGizmoLevel() { GizmoSys_Destroy(sys); }

    alignas(16) uint8_t arena[1 << 16] = {};
    alignas(16) uint8_t levelArena[1 << 12] = {};
    LevelRecord record;
    WorldInfo world;
    GizmoSys* sys = nullptr;
};
