// Owner: CV
#pragma once

// The mesh layer's display-list item builders for face-on geometry and
// skinned render meshes.

#include <cstdint>

struct RyDListCmd;
struct RYDLIST;

// Face-on geometry built for the current view: a matrix command with the
// engine's identity matrix, then the geometry.
void RyDListAddFaceOnItem(const RyDListCmd* item, RYDLIST* list, const float* world, const float* second,
                          float opacity);
// A skinned render mesh with its joint palette.
void RyDListAddSkinnedMesh(const RyDListCmd* item, RYDLIST* list, const float* world, const float* joints,
                           const float* weights, const float* previous, const float* previousJoints);
