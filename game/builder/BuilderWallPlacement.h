#pragma once

// Moves the level's left, right and back walls (with their segments) to the
// builder level record's custom positions, or to the terrain's own wall
// positions, and narrows the terrain's editable range to the cells between them.

struct WorldInfo;
class BuilderEditor;

void Builder_PlaceWalls(BuilderEditor* builder, WorldInfo* world);
