#pragma once

// The level's split-screen layout: the level's own, or the one a player's camera zone asks for.

#include <cstdint>

struct VirtualSplitScreen;
struct WorldInfo;

// The split layout for the level: its own, else 1 or 2 from the first player
// standing in a camera zone flagged 0x10 or 0x20 (0: none).
int32_t SplitScreen_LayoutFor(const WorldInfo* world);
// In split mode 2, stores the layout in the split-screen state.
void SplitScreen_ChooseLayout(VirtualSplitScreen* state, const WorldInfo* world);
