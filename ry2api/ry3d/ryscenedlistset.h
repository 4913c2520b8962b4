// Owner: SC
#pragma once

// A loaded scene's own display-list set: one record per scene material (its
// display-list record, the material's `dlistRecord`), one sort entry per
// material keyed as the global set's, a drawn bitmap and the render state as
// the state context. Made and registered into the scene build's chain when the
// scene joins the drawable display table, taken out and freed when it leaves.

struct RyGScene;
struct RYDLISTSET;

// Makes and registers the scene's set; false (and no set) for a scene with no
// materials, a full table or a refused set.
bool RySceneDListSetMake(RyGScene* scene);
// Unregisters and frees the scene's set and clears its materials' records.
void RySceneDListSetUnmake(RyGScene* scene);
// The scene's registered set, or null.
RYDLISTSET* RySceneDListSetOf(const RyGScene* scene);
