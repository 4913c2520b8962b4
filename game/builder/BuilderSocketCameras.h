#pragma once

// The builder frames the level's sock cameras closer and slower than the
// level loader does, so a built level's camera follows the players tightly.

struct WorldInfo;
class BuilderEditor;

void Builder_SetSocketCameras(BuilderEditor* builder, WorldInfo* world);
