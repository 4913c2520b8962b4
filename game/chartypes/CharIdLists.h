#pragma once

// Reordering the character id lists the area and level texts fill.

#include <cstdint>

struct CharIdEntry;

// Bosses first, each group keeping its order.
void CharIdList_BossesFirst(CharIdEntry* list, int32_t count);
