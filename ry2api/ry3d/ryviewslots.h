#pragma once

// The four viewer slots the engine measures distances from: each points at a
// matrix kept by its owner (translation in the fourth row) and may link a
// second slot whose matrix counts as well.

#include <cstdint>

constexpr int RY_VIEW_SLOTS = 4;

struct RyViewSlot {
    const float* matrix;
    RyViewSlot* linked;
    uint8_t enabled;
};

// Slot 0 to 3; null for another number.
RyViewSlot* RyViewRecord(int32_t slot);
// Clears every slot (no matrix, no link, disabled).
void RyViewSlotsReset();
// The squared distance from the point to the nearer of the slot's viewer and
// its linked slot's viewer; -1 when the slot has no matrix.
float RyViewSlotDistanceSq(int32_t slot, const float* point);
