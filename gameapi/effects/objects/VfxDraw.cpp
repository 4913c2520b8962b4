/*
 * Draws a set's running effects for the current camera: first the specials of each running
 * instance, then the beams. A special is placed by its element, instance and parent matrices, then
 * by its eased parameters and camera facing. Beams take three passes: marks are cleared, strips
 * are drawn along the chains while each beam stores its first and last quads, and then the stored
 * quads are drawn, batched by definition. The passes share the marks in the Beam records and the
 * open batch in gQuadBatch, which is closed before the beam drawing returns.
 */
#include "gameapi/effects/objects/VfxDraw.h"

#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/GeometryHelpers.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "gameapi/gui/GUIQuadVertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kBeamVertexFormat = 37;
// The most joints one strip can hold; at two vertices a joint that is 254 vertices.
constexpr int32_t kStripEntries = 127;
constexpr uint16_t kVfxFlagFacing = 0x0004;
constexpr uint16_t kVfxFlagUpright = 0x0040;

// The definition of the open quad batch (none when no batch is open).
const EffectBeamType* gQuadBatch = nullptr;

// The fourth row of the camera's world matrix, where the translation sits.
const float* CameraPosition() { return ryFrameState.currentCamera.world + 12; }

// A beam vertex: the caller colour with the alpha, the second alpha doubled.
void Vertex(const float* p, float u, float v, uint32_t rgb, float alpha)
{
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 255.0f));
    const uint32_t stored = RyPrimColour((a << 24) | (rgb & 0xFFFFFF), g_PrimContext[0].halveColours);
    // An alpha of 100 gives a second alpha of 200; from 128 up it stays at 255.
    GUIQuad_Corner(p, stored, uint8_t(std::min(2 * a, 255u)), u, v);
}

// The top byte of the definition's colour scaled by the beam's current alpha: 128 at an output of
// 0.5 gives 64. The beam must have a definition.
float BaseAlpha(const Beam* b) { return float(b->definition->colour >> 24) * b->outputAlpha; }

// The rotation part of A applied to the first three rows of W.
void RotateRows(float* W, const float* A)
{
    float R[16];
    // Works on a copy, because the caller uses the same facing matrix for all elements of an
    // instance.
    std::memcpy(R, A, sizeof R);
    R[12] = R[13] = R[14] = 0.0f;
    float out[16];
    RyMtxMul(out, W, R);
    // Twelve floats only, so the position in the fourth row of W stays.
    std::memcpy(W, out, 12 * sizeof(float));
}

// One joint across the strip: its two edge points, the texture u there, and the distance along the
// beam that the trace fade needs.
struct StripEntry {
    float a[4], b[4];
    float u;
    float distance;
};

} // namespace

float VfxSpecial_Ease(int32_t easing, float t)
{
    // Maps t from 0 to 1 onto a quarter turn, 16384 of 65536 units. Easing 1 is one minus the
    // cosine and starts slowly (t = 0.5 gives about 0.29); easing 2 is the sine and ends slowly
    // (about 0.71). Other values leave t linear.
    const int32_t angle = int32_t(t * 16384.0f);
    if (easing == 1)
        return 1.0f - RySinAngle((angle + 16384) & 0xFFFF);
    if (easing == 2)
        return RySinAngle(angle & 0xFFFF);
    return t;
}

// A and B are the full and the upright camera facing, without translation. Returns 0 for a missing
// or finished node and for parameters meant for another mode; otherwise 1, even when the node
// holds nothing to draw.
int32_t VfxElementNode_DrawSpecial(VfxElementNode* node, VfxInstance* inst, const float* A, const float* B,
                                   VfxThing* thing, int32_t mode)
{
    if (!inst || !node || node->element == kVfxNodeFinished)
        return 0;
    const VfxDef* def = VfxData_Definition(inst->definition);
    // The definition is looked up anew by id, so the element index is checked against its command
    // count before use.
    if (node->nodeKind != kVfxNodeSpecial || !node->special || !def || node->element >= def->commandCount)
        return 1;
    const VfxElement& e = def->commands[node->element];
    const float age = inst->time - e.startTime;
    const float remaining = std::max(e.startTime + e.value - inst->time, 0.0f);
    const float fi = e.extra[0] > 0.0001f ? e.extra[0] : 0.0001f;
    const float fo = e.extra[1] > 0.0001f ? e.extra[1] : 0.0001f;
    // The smaller of fade-in and fade-out, not their product. With start 1, length 4, fade-in 0.5
    // and fade-out 1, time 1.25 gives 0.25 / 0.5 = 0.5, and time 4.5 gives 0.5 / 1 = 0.5. The
    // floor of 0.0001 on both times avoids a division by zero.
    const float fade = std::max(std::min(std::min(age / fi, 1.0f), remaining / fo), 0.0f);
    float scale = 1.0f, axes[3] = {1, 1, 1}, offset[3] = {0, 0, 0};
    int32_t angles[3] = {0, 0, 0};
    const VfxSpecialParams* P = e.params;
    if (P) {
        if (P->words[1] != mode)
            return 0;
        // An element of zero length stays at its starting values.
        const float t = VfxSpecial_Ease(P->words[0], e.value != 0.0f ? age / e.value : 0.0f);
        // The values lie in pairs of start and end: scale at 0, the three angles from 2, the
        // offsets from 8 and the axis scales from 14.
        auto mix = [&](int i) { return P->values[i] + (P->values[i + 1] - P->values[i]) * t; };
        scale = mix(0);
        for (int k = 0; k < 3; ++k) {
            // Degrees to angle units, 65536 to a full turn: 90 becomes 16384.
            angles[k] = int32_t(mix(2 + 2 * k) * 182.04445f);
            offset[k] = mix(8 + 2 * k);
            axes[k] = mix(14 + 2 * k);
        }
    }
    float W[16];
    RyMtxMul(W, e.matrix, inst->matrix);
    // The fourth column is forced back to 0, 0, 0, 1 whatever the element's matrix held there.
    W[3] = W[7] = W[11] = 0.0f;
    W[15] = 1.0f;
    // The parent is found by id on each draw; when it is gone the instance's own placement stands.
    if (inst->parent >= 0)
        if (const VfxInstance* parent = VfxInstance_Find(thing ? thing->set : nullptr, inst->parent))
            RyMtxMul(W, W, parent->matrix);
    if (angles[0] || angles[1] || angles[2] || scale != 1.0f || axes[0] != 1.0f || axes[1] != 1.0f ||
        axes[2] != 1.0f) {
        // Scale first, then the turns about x, y and z in that order.
        float S[16] = {scale * axes[0], 0, 0, 0, 0, scale * axes[1], 0, 0, 0, 0, scale * axes[2], 0, 0, 0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            if (!angles[k])
                continue;
            const float c = RyCosAngle(angles[k] & 0xFFFF), s = RySinAngle(angles[k] & 0xFFFF);
            float R[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            if (k == 0) {
                R[5] = c, R[6] = s, R[9] = -s, R[10] = c;
            } else if (k == 1) {
                R[0] = c, R[2] = -s, R[8] = s, R[10] = c;
            } else {
                R[0] = c, R[1] = s, R[4] = -s, R[5] = c;
            }
            RyMtxMul(S, S, R);
        }
        // S is applied after W and would swing the position about the origin, so the position is
        // kept and only the first three rows change.
        const float t[3] = {W[12], W[13], W[14]};
        float out[16];
        RyMtxMul(out, W, S);
        std::memcpy(W, out, 12 * sizeof(float));
        std::memcpy(W + 12, t, sizeof t);
    }
    // Full facing wins when both flags are set.
    const float* face = (e.flags & kVfxFlagFacing) ? A : (e.flags & kVfxFlagUpright) ? B : nullptr;
    if (face) {
        RotateRows(W, face);
        float o[3];
        // With a facing, the offset is measured along the facing's axes, so it moves with the
        // camera; without one it stays along the world's axes.
        for (int k = 0; k < 3; ++k)
            o[k] = offset[0] * face[k] + offset[1] * face[4 + k] + offset[2] * face[8 + k];
        std::memcpy(offset, o, sizeof o);
    }
    // Added last, so neither the scale nor the turns above affect the offset.
    for (int k = 0; k < 3; ++k)
        W[12 + k] += offset[k];
    if (P && P->flag) {
        const float* ambient = gGameFramework ? gGameFramework->options.ambientColour : ryCurrentLights.ambient;
        const float colour[3] = {ambient[0], ambient[1], ambient[2]};
        RyLightSetAmbient(colour);
    } else {
        // Needs the final position, so the lights are chosen after the offset is in.
        RyLightSetApplyAt(&ryLightSets, W + 12);
    }
    // A marked special is drawn without the fade and without the element's alpha factor.
    if (e.flags & kEffectFlagMarkedSpecial)
        RySpecialDraw(node->special, W, nullptr);
    else
        RySpecialDrawFaded(node->special, W, fade * e.secondFloat, nullptr);
    return 1;
}

// Moves both points along their own line, keeping the midpoint. Points at 0 and 4 with width 2 end
// at 1 and 3.
void VfxBeam_SetEdgeWidth(float* a, float* b, float width)
{
    float m[3], d[3];
    for (int k = 0; k < 3; ++k)
        m[k] = (a[k] + b[k]) * 0.5f;
    RyVecSub(d, b, a);
    RyVecNormalise(d, d);
    for (int k = 0; k < 3; ++k) {
        a[k] = m[k] - d[k] * width * 0.5f;
        b[k] = m[k] + d[k] * width * 0.5f;
    }
}

// Corners 0 and 1 lie either side of p0, corners 2 and 3 either side of p1. u is advanced by the
// segment's length in texture repeats: 3 units at 2 a repeat add 1.5.
void VfxBeam_SegmentQuad(const Beam* beam, const float* p0, const float* p1, float* u, float quad[4][4])
{
    const EffectBeamType& d = *beam->definition;
    float seg[3], m[3], v[3];
    RyVecSub(seg, p1, p0);
    *u += RyVecLength(seg) / (d.unitsPerRepeatU != 0.0f ? d.unitsPerRepeatU : 1.0f);
    for (int k = 0; k < 3; ++k)
        m[k] = (p0[k] + p1[k]) * 0.5f;
    RyVecSub(v, m, CameraPosition());
    float side[3], nv[3], ns[3];
    // At right angles to both the line of sight and the segment, so the quad turns its flat side
    // to the camera.
    RyVecCross(side, v, seg);
    RyVecNormalise(side, side);
    RyVecNormalise(nv, v);
    RyVecNormalise(ns, seg);
    // Narrows a segment seen at a slant: a cosine of 0.2 gives 0.8 of the width, and from 0.25 up
    // it stays at 0.75.
    const float k = std::max(1.0f - std::fabs(nv[0] * ns[0] + nv[1] * ns[1] + nv[2] * ns[2]), 0.75f);
    for (int i = 0; i < 3; ++i) {
        // Each segment tapers by itself from start to end width; DrawStrip evens out the joints
        // between them.
        quad[0][i] = p0[i] + side[i] * k * d.startWidth * 0.5f;
        quad[1][i] = p0[i] - side[i] * k * d.startWidth * 0.5f;
        quad[2][i] = p1[i] + side[i] * k * d.endWidth * 0.5f;
        quad[3][i] = p1[i] - side[i] * k * d.endWidth * 0.5f;
    }
    for (int q = 0; q < 4; ++q)
        quad[q][3] = 1.0f;
}

namespace {

BeamNode* NodeAt(RyListNode* l) { return reinterpret_cast<BeamNode*>(l); }

// The strip of one beam; u continues from the previous beam of a chain.
void DrawStrip(Beam* beam, float* u, const Beam* previous, const Beam* next)
{
    const EffectBeamType& d = *beam->definition;
    if (beam->nodes.count < 2)
        return;
    RyListNode* l = beam->nodes.first;
    // Skips the points before the visible start: with length 10 and a start fraction of 0.25, the
    // first point at 2.5 or further begins the strip.
    while (l && NodeAt(l)->distance < beam->length * beam->startFraction)
        l = l->next;
    if (!l || !l->next)
        return;
    StripEntry entries[kStripEntries];
    int32_t count = 0;
    float quad[4][4];
    float u0 = *u;
    VfxBeam_SegmentQuad(beam, NodeAt(l)->point, NodeAt(l->next)->point, u, quad);
    entries[0] = {{quad[0][0], quad[0][1], quad[0][2], 1}, {quad[1][0], quad[1][1], quad[1][2], 1},
                  u0 + beam->texturePhase, NodeAt(l)->distance};
    entries[1] = {{quad[2][0], quad[2][1], quad[2][2], 1}, {quad[3][0], quad[3][1], quad[3][2], 1},
                  *u + beam->texturePhase, NodeAt(l->next)->distance};
    count = 2;
    // The first point past the end fraction still closes the strip. Type 3 ignores the fraction
    // and runs to its last point.
    bool stop = NodeAt(l->next)->distance > beam->length * beam->endFraction && d.type != 3;
    for (RyListNode* p = l->next; !stop && p->next && count < kStripEntries; p = p->next) {
        VfxBeam_SegmentQuad(beam, NodeAt(p)->point, NodeAt(p->next)->point, u, quad);
        StripEntry& joint = entries[count - 1];
        // Two neighbouring quads meet here with different edges. The joint takes their average,
        // which can pull the edges together in a bend, so the width is set again afterwards.
        for (int k = 0; k < 3; ++k) {
            joint.a[k] = (joint.a[k] + quad[0][k]) * 0.5f;
            joint.b[k] = (joint.b[k] + quad[1][k]) * 0.5f;
        }
        VfxBeam_SetEdgeWidth(joint.a, joint.b, (d.startWidth + d.endWidth) * 0.5f);
        entries[count++] = {{quad[2][0], quad[2][1], quad[2][2], 1}, {quad[3][0], quad[3][1], quad[3][2], 1},
                            *u + beam->texturePhase, NodeAt(p->next)->distance};
        stop = NodeAt(p->next)->distance > beam->length * beam->endFraction && d.type != 3;
    }
    // With just two entries the first and last quads are the same.
    beam->firstU[0] = entries[0].u;
    beam->firstU[1] = entries[1].u;
    std::memcpy(beam->firstQuad[0], entries[0].a, sizeof entries[0].a);
    std::memcpy(beam->firstQuad[1], entries[0].b, sizeof entries[0].b);
    std::memcpy(beam->firstQuad[2], entries[1].a, sizeof entries[1].a);
    std::memcpy(beam->firstQuad[3], entries[1].b, sizeof entries[1].b);
    beam->hasFirstQuad = 1;
    beam->lastU[0] = entries[count - 2].u;
    beam->lastU[1] = entries[count - 1].u;
    std::memcpy(beam->lastQuad[0], entries[count - 2].a, sizeof entries[0].a);
    std::memcpy(beam->lastQuad[1], entries[count - 2].b, sizeof entries[0].b);
    std::memcpy(beam->lastQuad[2], entries[count - 1].a, sizeof entries[0].a);
    std::memcpy(beam->lastQuad[3], entries[count - 1].b, sizeof entries[0].b);
    beam->hasLastQuad = 1;
    // In a chain the strip leaves off its outer joint on a linked side: of five entries, a beam
    // with both neighbours draws 1 to 3.
    const int32_t from = previous ? 1 : 0, to = next ? count - 2 : count - 1;
    // A single joint spans no area, so nothing is drawn.
    if (!d.resolvedPart || (to - from + 1) * 2 <= 2)
        return;
    // Takes the whole repeats off, so a strip starting at u = 7.3 is drawn from 0.3.
    const float f = std::floor(entries[from].u);
    RyPrimBegin(1, kBeamVertexFormat, d.resolvedPart, nullptr, uint32_t((to - from + 1) * 2), 0, 0, nullptr);
    for (int32_t i = from; i <= to; ++i) {
        float k = 1.0f;
        if (d.type == 3) {
            if (i == from || i == to) {
                k = 0.0f;
            } else {
                // The trace fades with the fourth power behind its front. With front 10 and trace
                // length 5, a joint at 7.75 gives 1 - 2.25 / 4.5 = 0.5 and a factor of 0.0625;
                // joints 4.5 or more behind get 0.
                const float b = 1.0f - (beam->traceDistance - entries[i].distance) / (0.9f * d.traceLength);
                k = b < 0.0f ? 0.0f : b * b * b * b;
            }
        }
        const float alpha = BaseAlpha(beam) * k;
        Vertex(entries[i].b, entries[i].u - f, 1.0f, d.colour, alpha);
        Vertex(entries[i].a, entries[i].u - f, 0.0f, d.colour, alpha);
    }
    RyPrimEnd(0);
}

// Two triangles, the first with the alpha scaled by s0 and the second by s1. The batch stays open
// on return, so the caller must close the last one.
void DrawQuad(Beam* beam, float u0, float u1, float quad[4][4], float s0, float s1)
{
    const EffectBeamType& d = *beam->definition;
    if (!d.resolvedPart)
        return;
    // Quads of the same definition in a row share one primitive; a change of definition ends the
    // open one first.
    if (gQuadBatch != &d) {
        if (gQuadBatch)
            RyPrimEnd(0);
        RyPrimBegin(0, kBeamVertexFormat, d.resolvedPart, nullptr, 0, 0, 0, nullptr);
        gQuadBatch = &d;
    }
    const float a0 = BaseAlpha(beam) * s0, a1 = BaseAlpha(beam) * s1;
    // Both ends lose the same whole number, so the texture runs on across the quad: 2.75 and 3.5
    // become 0.75 and 1.5.
    const float t0 = u0 - std::floor(u0), t1 = u1 - std::floor(u0);
    Vertex(quad[1], t0, 1.0f, d.colour, a0);
    Vertex(quad[0], t0, 0.0f, d.colour, a0);
    Vertex(quad[2], t1, 0.0f, d.colour, a0);
    Vertex(quad[2], t1, 0.0f, d.colour, a1);
    Vertex(quad[3], t1, 1.0f, d.colour, a1);
    Vertex(quad[1], t0, 1.0f, d.colour, a1);
}

Beam* BeamAt(RyListNode* l) { return reinterpret_cast<Beam*>(l); }

} // namespace

void VfxSet_DrawBeams(VfxThing* thing, int32_t mode)
{
    VfxSet* set = thing ? thing->set : nullptr;
    if (!set || mode != 0)
        return;
    // The stored quads belong to the previous draw and must not reach the quad pass. Each beam
    // starts out with its first quad marked for drawing.
    for (RyListNode* l = set->beams.first; l; l = l->next) {
        Beam* b = BeamAt(l);
        b->drawn = 0;
        b->hasFirstQuad = b->hasLastQuad = 0;
        b->capFlags = 1;
    }
    for (RyListNode* l = set->beams.first; l; l = l->next) {
        Beam* c = BeamAt(l);
        // A beam already reached through a chain is not drawn twice.
        if (c->drawn || !c->definition)
            continue;
        // A first point at distance 6 with 4 units a repeat starts at 1.5, before the phase is
        // added.
        float u = c->nodes.first ? NodeAt(c->nodes.first)->distance / c->definition->unitsPerRepeatU + c->texturePhase
                                 : 0.0f;
        DrawStrip(c, &u, nullptr, c->chainNext);
        c->drawn = 1;
        // Guard against a cycle in the chain links.
        for (int32_t steps = 0; c->chainNext && !c->chainNext->drawn && c->chainNext->definition &&
                                steps < int32_t(set->beams.count);
             ++steps) {
            Beam* n = c->chainNext;
            DrawStrip(n, &u, c, n->chainNext);
            // The two ends are merged only where the first beam stops short of its end and the
            // next begins past its start.
            if (c->endFraction < 1.0f && n->startFraction > 0.0f && c->hasLastQuad && n->hasFirstQuad) {
                const float width = (c->definition->endWidth + n->definition->startWidth) * 0.5f;
                for (int i = 0; i < 2; ++i) {
                    float* far = c->lastQuad[2 + i];
                    float* near = n->firstQuad[i];
                    for (int k = 0; k < 3; ++k)
                        far[k] = near[k] = (far[k] + near[k]) * 0.5f;
                }
                VfxBeam_SetEdgeWidth(c->lastQuad[2], c->lastQuad[3], width);
                // Both beams get the same edge, so their quads meet without a gap.
                std::memcpy(n->firstQuad[0], c->lastQuad[2], sizeof n->firstQuad[0]);
                std::memcpy(n->firstQuad[1], c->lastQuad[3], sizeof n->firstQuad[1]);
                // A beam of two points has one segment, so its last quad must take the moved edge
                // as well.
                if (n->nodes.count == 2) {
                    std::memcpy(n->lastQuad[0], c->lastQuad[2], sizeof n->lastQuad[0]);
                    std::memcpy(n->lastQuad[1], c->lastQuad[3], sizeof n->lastQuad[1]);
                }
                if (c->hasLastQuad)
                    c->capFlags |= 2;
                if (n->hasFirstQuad && (n->nodes.count > 2 || !n->chainNext))
                    n->capFlags |= 1;
            }
            n->drawn = 1;
            c = n;
        }
    }
    // Comes after all the strips, because merging a joint can still change the stored quads, and
    // because a quad batch stays open between calls.
    for (RyListNode* l = set->beams.first; l; l = l->next) {
        Beam* b = BeamAt(l);
        if (!b->definition)
            continue;
        if ((b->capFlags & 1) && b->hasFirstQuad)
            DrawQuad(b, b->firstU[0], b->firstU[1], b->firstQuad, 1.0f, 1.0f);
        if ((b->capFlags & 2) && b->hasLastQuad)
            DrawQuad(b, b->lastU[0], b->lastU[1], b->lastQuad, 1.0f, 1.0f);
    }
    if (gQuadBatch) {
        RyPrimEnd(0);
        gQuadBatch = nullptr;
    }
}

void VfxThing_DrawEffects(VfxThing* thing, void*, int32_t mode)
{
    VfxSet* set = thing ? thing->set : nullptr;
    if (!set)
        return;
    // Drawing the specials changes the lighting, so it is saved here and popped at the end only if
    // the push succeeded.
    const bool pushed = RyLightingPush();
    for (VfxInstance& inst : set->instances) {
        if (!(inst.state & kVfxRunning) || inst.definition < 0)
            continue;
        // The facings are worked out at the instance's position; the translation is cleared
        // afterwards because DrawSpecial needs the rotation alone.
        float A[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(A + 12, inst.matrix + 12, 3 * sizeof(float));
        float B[16];
        std::memcpy(B, A, sizeof B);
        Mtx_FaceCamera(A);
        RyMtxFaceCameraUpright(B);
        A[12] = A[13] = A[14] = B[12] = B[13] = B[14] = 0.0f;
        for (VfxElementNode* n = inst.nodes.First(); n; n = CSListHeader<VfxElementNode>::Next(n))
            VfxElementNode_DrawSpecial(n, &inst, A, B, thing, mode);
    }
    // Beams come after the specials of all instances, still inside the pushed lighting.
    VfxSet_DrawBeams(thing, mode);
    if (pushed)
        RyLightingPop();
}
