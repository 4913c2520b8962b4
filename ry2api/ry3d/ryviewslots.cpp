/*
 * Keeps the viewer slots in one static array and measures squared distances from them. Callers
 * fill a slot through the pointer from RyViewRecord; the matrices stay theirs and must outlive
 * their use here.
 */
#include "ry2api/ry3d/ryviewslots.h"

namespace {

RyViewSlot gSlots[RY_VIEW_SLOTS];

float DistanceSq(const float* matrix, const float* point)
{
    const float dx = point[0] - matrix[12], dy = point[1] - matrix[13], dz = point[2] - matrix[14];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

RyViewSlot* RyViewRecord(int32_t slot)
{
    return slot >= 0 && slot < RY_VIEW_SLOTS ? &gSlots[slot] : nullptr;
}

void RyViewSlotsReset()
{
    for (RyViewSlot& s : gSlots)
        s = RyViewSlot{};
}

float RyViewSlotDistanceSq(int32_t slot, const float* point)
{
    const RyViewSlot* s = RyViewRecord(slot);
    if (!s || !s->matrix || !point)
        return -1.0f;
    float d = DistanceSq(s->matrix, point);
    // Follows one link only, not the linked slot's own link.
    if (s->linked && s->linked->matrix) {
        const float e = DistanceSq(s->linked->matrix, point);
        if (e < d)
            d = e;
    }
    return d;
}
