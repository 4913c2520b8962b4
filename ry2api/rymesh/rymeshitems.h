#pragma once

// The mesh layer's display-list item builders for face-on geometry (sprite
// quad sets) and skinned render meshes.

#include <cstdint>

struct RyDListCmd;
struct RYDLIST;

// Face-on geometry built for the current view: the item's operand is the
// sprite quad set; appends a matrix pair from the engine's identity matrix
// (178) and the one-frame mesh (181). The sprite set's draw under its
// display-item name.
void RyDListAddFaceOnItem(const RyDListCmd* item, RYDLIST* list, const float* world, const float* second,
                          float opacity);
// A skinned render mesh: the item's operand is the mesh. joints: 4 x 4
// matrices (16 floats each) indexed by joint number; weights: a blend weight
// set (RyBlendWeightSet) or null. Appends the skinned matrix pair (140), the
// joint-matrix block (180) and the mesh (179); a blend-shaped mesh is drawn
// through its one-frame copy.
void RyDListAddSkinnedMesh(const RyDListCmd* item, RYDLIST* list, const float* world, const float* joints,
                           const float* weights, const float* previous, const float* previousJoints);
