#pragma once

// The item types a level's gizmos use: read from a text into the test's
// region, listed game-wide and given their gizmo templates in the world.
// The text must outlive the types (a static array does).

#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct WorldInfo;

namespace gizmo_test {

template <size_t N>
ItemTypeTable* LevelItemTypes(WorldInfo* world, uint8_t (&region)[N], const char* text)
{
    ItemTypes_RemoveAll();
    uint8_t* cursor = region;
    uint8_t* end = region + N;
    ItemTypeTable* types = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(text),
                                             static_cast<uint32_t>(std::strlen(text)), &cursor, &end);
    if (types) {
        ItemTypes_AddContainer(nullptr, types);
        GizItemManager_CreateTypeTemplates(world, types);
    }
    return types;
}

} // namespace gizmo_test
