#pragma once

// A loaded definition's run-time tables: the action tables over its
// animation sets for one resource context, and the physics-block path of
// its model.

#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

struct ResContext;

void CharDef_BuildAnimTable(CharDefinition* definition, ResContext* context);
// The model path without its platform extension, plus ".kne"; false when it
// does not fit.
bool CharResource_PhysicsBlockPath(const char* modelPath, char* out, int32_t capacity);
