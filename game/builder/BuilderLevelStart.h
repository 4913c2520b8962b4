#pragma once

// The builder's part of every level start and restart: the pending mode is
// applied, the pieces get their placements and links, the walls, surface and
// races are reset, and build mode after a test play gets its level back.

#include <cstdint>

struct WorldInfo;
class BuilderEditor;

// skipCreatures: the level start's own argument (no piece creatures are made).
void Builder_OnLevelStart(BuilderEditor* builder, WorldInfo* world, int32_t skipCreatures);
