#pragma once

// Ground reflections of what a cutscene draws: its animated scene objects
// (the node hook) and its actors share one test of the ground below a point
// and draw their mirror image in the override pass.

#include <cstdint>

struct CutScenePlayer;
struct RyHSpecial;

// The game's reflection switch (null, or 0: nothing is mirrored).
struct CutsceneReflectionServices {
    int32_t (*reflectionsOn)(); // optional: the game's reflection hook; null draws no reflections
};
extern CutsceneReflectionServices gCutsceneReflectionServices;
CutsceneReflectionServices CutsceneReflectionServices_Defaults();

// The matrix mirrored in the ground plane at that height: each axis row's y
// negated and the position's height reflected.
void Cutscene_MirrorInGround(const float* matrix, float ground, float* out);

// The ground height below the point when its surface type has the "reflect"
// flag, else kNoGroundHeight.
float Cutscene_ReflectingGround(const float* at);

// The node hook of level cutscenes: a scene object standing within the
// frame's reflection range of the viewer, over reflecting ground, is drawn
// again mirrored in the ground (a paired object of the special name table
// in place of its first-group partner).
void CutsceneActor_DrawReflection(CutScenePlayer* instance, int32_t node, const float* matrix);
