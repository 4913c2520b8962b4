#pragma once

// A loaded definition's run-time tables: the action tables over its
// animation sets for one resource context, and the physics-block path of
// its model.

#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

struct ResContext;

void CharDef_BuildAnimTable(CharDefinition* definition, ResContext* context);
// Drops one use; at none (or forced) the definition lets go of everything
// its requests loaded: one load of each referenced set (a set at none
// releases its entries' resources), its model, its attachments' models and
// its sounds' samples.
void CharDef_Release(CharDefinition* definition, int force);
// The resources of an entry: its animations, its attachment animations and
// what its attachment triggers hold; the entry may be requested again.
void CharAnimEntry_ReleaseResources(CharAnimEntry* entry);

// The model path without its platform extension, plus ".kne"; false when it
// does not fit.
bool CharResource_PhysicsBlockPath(const char* modelPath, char* out, int32_t capacity);
