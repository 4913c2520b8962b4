#pragma once

// The "Grouper" editor class: a box or sphere in a scene slot's AI data,
// whose eight corners and extents an editor drags to resize it.

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"

#include <cstdint>

// Locations of the grouper's keyed properties.
enum GrouperKey : uint32_t {
    kGrouperTopRightFar = 0x80000001,
    kGrouperTopRightNear = 0x80000002,
    kGrouperTopLeftNear = 0x80000003,
    kGrouperTopLeftFar = 0x80000004,
    kGrouperBottomRightFar = 0x80000005,
    kGrouperBottomRightNear = 0x80000006,
    kGrouperBottomLeftNear = 0x80000007,
    kGrouperBottomLeftFar = 0x80000008,
    kGrouperExtents = 0x80000009,
};

class GrouperHelper : public EdClassInterface {
public:
    // A grouper in the AI data of the context's scene slot (0 to 119 with a
    // level container); null for any other slot.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Unlinks it from its slot's grouper list (when listed) and deletes it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
GrouperHelper* GrouperHelper_Get();

class EdRefGrouper : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    // A corner (x, y, z, 1) or the extents (half the axis lengths, 1).
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    // Moving a corner resizes the box along its axes and moves its centre by
    // half the move; the extents set the diagonal of the axis rows.
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};
