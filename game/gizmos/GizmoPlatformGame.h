#pragma once

// The game's side of the platforms: the piece models of the level's scene,
// the top special each platform clones from the level's, and the top's
// visibility and matrix through the special system.

#include <cstdint>

struct WorldInfo;
struct RyHSpecial;
class KuboSpecial;

// The named piece model among the level's scenes (Level_FindNamedPosition); false leaves the handle empty.
bool GizmoPlatform_FindPiece(WorldInfo* level, RyHSpecial* handle, const char* modelName);
// A new top: an instance of the level special named as the top model; null when none.
KuboSpecial* GizmoPlatform_CloneTop(WorldInfo* level, const RyHSpecial* topModel);
void GizmoPlatform_ReleaseTop(KuboSpecial* top);
void GizmoPlatform_SetTopVisible(KuboSpecial* top, int32_t on);
// Sets the world matrix, carrying what stands on the top; with `stored` also its stored matrix.
void GizmoPlatform_SetTopMatrix(KuboSpecial* top, const float* matrix, bool stored);
void GizmoPlatform_SetTopSaveMatrix(KuboSpecial* top);
// Bit 19 of a builder-placed top's engine special (the scene object's kept bit), cleared before
// its node joins the platform node group.
void GizmoPlatform_ClearTopFlag19(KuboSpecial* top);
