#pragma once

// The editor class "Placeable": the base part every placed object embeds
// (attributes, name, level file, platform, matrix), with the property
// reference that reads and writes a placeable's name and matrix through its
// own operations.

#include "gameapi/editor/EdRef.h"

#include <cstdint>

// Locations of the properties the reference handles itself.
enum EdPlaceableLocation : uint32_t {
    kPlaceableSceneSlot = 0x80000001,
    kPlaceableAttributes = 0x80000003,
    kPlaceableName = 0x80000004,
    kPlaceableMatrix = 0x80000006,
    kPlaceableRadius = 0x80000007,
};

class EdRefPlaceable : public EdRef {
public:
    using EdRef::EdRef;
    // The name (cut to the property's size, always terminated), the matrix
    // or the radius; nothing for other locations.
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    // The name (an empty text removes it), the attribute word, the scene slot
    // or the matrix (the identity when a rotation row has no length; value
    // kind 3 carries a time step and a second word after the 16 floats and
    // goes through the timed set); nothing for other locations.
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
    void* GetDataPtr(void* object) const override;
};
