#pragma once

// What a placed-effect thing draws itself: the specials of its running
// instances, animated over their life, and the camera-facing strips of its
// beams. Particles and timed effects draw themselves.

#include <cstdint>

class VfxThing;
struct Beam;
struct VfxElementNode;
struct VfxInstance;

void VfxThing_DrawEffects(VfxThing* thing, void* unused, int32_t mode);
inline void VfxThing_DrawMode0(VfxThing* thing, void* unused) { VfxThing_DrawEffects(thing, unused, 0); }
// 0 when the node does not draw in this pass, else 1.
int32_t VfxElementNode_DrawSpecial(VfxElementNode* node, VfxInstance* instance, const float* facing,
                                   const float* upright, VfxThing* thing, int32_t mode);
void VfxSet_DrawBeams(VfxThing* thing, int32_t mode);
// The eased time of a special's animation: 1 eases in (1 - cos), 2 out (sin).
float VfxSpecial_Ease(int32_t easing, float t);
// Two edge points a and b (4 floats each) re-widened to w about their middle.
void VfxBeam_SetEdgeWidth(float* a, float* b, float width);
// The edge pairs at p0 and p1 of one segment facing the camera; u advances by
// the segment's length in texture repeats.
void VfxBeam_SegmentQuad(const Beam* beam, const float* p0, const float* p1, float* u, float quad[4][4]);
