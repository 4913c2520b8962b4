#pragma once

// The break effects of an item type: what shows where an item is destroyed
// or explodes.

class GizItem;
struct ItemType;

// The item's type (or the type given without an item) plays its debris
// effects at the matrix; an item standing for a breakable plays that
// breakable's instead. Nothing without a type or a matrix.
void GizItem_PlayTypeEffects(GizItem* item, const ItemType* type, const float* matrix);
