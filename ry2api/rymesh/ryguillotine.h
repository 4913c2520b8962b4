#pragma once

// The rectangle packer's cut: the rest of a free rectangle, after an item
// took its corner, becomes two children, the largest free piece first.

#include "ry2api/ry3d/ryviewatlas.h"

// The item must fit the rectangle; both children copy its flag byte.
void RyGuillotineSplit(const RyPackNode* rect, const RyPackItem* item, RyPackNode* first, RyPackNode* second);
