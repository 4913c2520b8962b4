#pragma once

// Portal doors: an animated door special of the level scene tied to the
// scene's object group behind it, declared by "portaldoor" lines of the
// level text and kept in the level buffer.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct WorldInfo;

struct PortalDoor {
    RyHSpecial door = {};
    uint16_t flags = 0; // bit 0 "trigger_at_end"; bits 1, 2 the game core's shown and hidden state
    uint8_t group = 0;
};
constexpr uint16_t kPortalDoorTriggerAtEnd = 1u << 0;
constexpr uint16_t kPortalDoorShown = 1u << 1;
constexpr uint16_t kPortalDoorHidden = 1u << 2;

// Looks a special up by name in a scene (non-zero: found); the engine's by default.
extern int (*gPortalDoorFindSpecial)(RyGScene* scene, RyHSpecial* handle, const char* name);

// Builds the world's list from the level text (NUL-terminated, at most 65535
// bytes read). The list starts at the cursor rounded to the entry alignment; with at least one
// door the cursor ends at the list's end rounded to 16, else the list is
// null. A door that no longer fits the buffer ends the list.
void PortalDoors_LoadFromText(WorldInfo* world, const char* text);
// Forgets which of the level's doors have shown or hidden their group, so the
// next update applies each door's state again.
void Level_ResetDoorPortalLinks(WorldInfo* level);
// The level is left: the current world's doors are forgotten (their entries go with the level
// buffer). The value is the leaving step's, unused here.
void PortalDoors_End(int32_t value);
