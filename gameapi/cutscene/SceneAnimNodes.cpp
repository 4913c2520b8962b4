/*
 * Samples the animated nodes of a scene animation and draws them. Evaluation stores visibility,
 * matrix and alpha in each node's state, and the draw reads ordinary nodes from there, so they
 * appear as their last evaluation left them. Track-driven nodes without an attached object are
 * sampled in the draw itself, and by evaluation only at the ends. Both paths look up the blend
 * source's node and sample it in the same way, so blending and placement agree. The draw records
 * its time in drawnTime, from which the next draw derives previous matrices.
 */
#include "gameapi/cutscene/SceneAnimNodes.h"

#include "gameapi/cutscene/CutsceneAnimation.h"
#include "gameapi/cutscene/SceneAnimEffects.h"
#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

namespace {

// The visibility track's value at t; false without a track.
bool StepVisibility(const CutObject* track, float t, uint8_t* visible)
{
    // Without a track *visible is left untouched, so the caller's stored visibility stands.
    if (!track)
        return false;
    *visible = CutObject_SampleVisibility(track, t, nullptr, nullptr) != 0 ? 1 : 0;
    return true;
}


// The blend source's node matching node i, or null: only while the blend
// has weight and its slot maps the node (actors follow the cameras in the map).
const SceneAnimNode* SourceNode(const SceneAnimInstance* p, int32_t i)
{
    const SceneAnimInstance* s = p->blendSource;
    if (!s || !s->nodes || !(p->blendWeight > 0.0f) || p->blendSlot == 255)
        return nullptr;
    const uint8_t* map = CutScene_GetBlendMap(p->blendSlot);
    if (!map || !p->current)
        return nullptr;
    const uint32_t actors = p->current->actorCount;
    if (static_cast<uint32_t>(i) >= actors)
        return nullptr;
    // Node i counts as actor i, and the map lists cameras first: with 2 cameras, node 1 reads
    // entry 3.
    const uint8_t k = map[p->current->cameraCount + i];
    // An entry at or past the source's node count means no match.
    return k < s->nodeCount ? &s->nodes[k] : nullptr;
}

// Visibility as evaluation steps it: the source's track at the source time
// when the blend is at least half way, else the node's own at t.
bool StepNodeVisibility(const SceneAnimInstance* p, const SceneAnimNode* n, const SceneAnimNode* src, float t,
                        uint8_t* visible)
{
    // Visibility cannot be mixed, so it switches at half weight. A source without a track does not
    // fall back to the node's own track; the stored visibility stays.
    if (src && p->blendWeight >= 0.5f)
        return StepVisibility(src->visibility, p->blendSource->evaluatedTime, visible);
    return StepVisibility(n->visibility, t, visible);
}

uint8_t AlphaByte(float alpha)
{
    // Clamped first, since 1.01 would give 258, too large for a byte. Adding 0.5 rounds to
    // nearest: 0.505 becomes 129.
    const float a = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    return static_cast<uint8_t>(a * 255.0f + 0.5f);
}

bool TrackDriven(const SceneAnimNode* n, const SceneAnimNodeState* st)
{
    return (n->flags & kSceneNodeTrackDriven) && !st->object;
}

} // namespace


void SceneAnim_SampleNode(const SceneAnimInstance* p, const SceneAnimNode* n, const SceneAnimNode* src, float t,
                          float* matrix, float* alpha)
{
    *alpha = 1.0f;
    if (n->transform) {
        // Transforms are mixed only when both nodes have one; otherwise the node's own is used
        // unblended.
        if (src && src->transform && p->blendSource)
            CutsceneObject_EvaluateBlended(n->transform, t, matrix, alpha, src->transform,
                                           p->blendSource->evaluatedTime, p->blendWeight);
        else
            CutsceneObject_EvaluateBlended(n->transform, t, matrix, alpha, nullptr, 0.0f, 0.0f);
    } else {
        // Static matrices are not mixed: at weight 0.6 the source's serves, at 0.4 the node's own.
        const SceneAnimNode* from = src && p->blendWeight >= 0.5f ? src : n;
        std::memcpy(matrix, from->matrix, sizeof from->matrix);
        *alpha = 1.0f;
    }
    // Placement comes last, after any blending, so both nodes are mixed in scene space.
    if (p->state & kSceneAnimPlaced)
        RyMtxMul(matrix, matrix, p->origin);
}

void SceneAnim_EvalNodes(SceneAnimInstance* p, int32_t frozen, int32_t atEnds, float t)
{
    if (!p || !p->nodes || !p->nodeStates)
        return;
    for (int32_t i = 0; i < p->nodeCount; ++i) {
        const SceneAnimNode* n = &p->nodes[i];
        SceneAnimNodeState* st = &p->nodeStates[i];
        if (!(n->flags & kSceneNodeAnimated))
            continue;
        const SceneAnimNode* src = SourceNode(p, i);
        // Track-driven nodes are evaluated when drawn, except at the ends.
        if (TrackDriven(n, st) && !atEnds)
            continue;
        uint8_t visible = st->visible;
        if (StepNodeVisibility(p, n, src, t, &visible)) {
            st->visible = visible;
            // The render object keeps updating while hidden, so it shows at once.
            RySpecialSetVisible(&st->special, visible, 1);
        }
        float alpha = 1.0f;
        // Sampled even while hidden, so the stored matrix is up to date when the node is shown
        // again.
        SceneAnim_SampleNode(p, n, src, t, st->matrix, &alpha);
        st->alpha = AlphaByte(alpha);
        if (st->visible && n->firstEffect != kSceneNodeNoEffect && n->effectCount)
            SceneAnim_EvalInstanceEffects(p, i, t, st->matrix, frozen);
    }
}

void SceneAnim_ApplyNodeVisibility(SceneAnimInstance* p)
{
    if (!p || !p->nodes || !p->nodeStates)
        return;
    for (int32_t i = 0; i < p->nodeCount; ++i) {
        SceneAnimNodeState* st = &p->nodeStates[i];
        // Unlike evaluation, this also reaches nodes without a visibility track, whose state alone
        // says whether they show.
        if ((p->nodes[i].flags & kSceneNodeAnimated) && RySpecialIsValid(&st->special))
            RySpecialSetVisible(&st->special, st->visible, 1);
    }
}

void SceneAnim_Draw(SceneAnimInstance* p, int32_t frozen)
{
    if (!p)
        return;
    if ((p->state & kSceneAnimDisabled) || !(p->state & kSceneAnimAnimating) || !(p->state & kSceneAnimInView)) {
        // -1 marks a gap in drawing, so the next draw does not use a stale time for previous
        // matrices.
        p->drawnTime = -1.0f;
        return;
    }
    // With 20 frames and an evaluated time of 3, reverse evaluation draws frame 17.
    const float t = (p->state & kSceneAnimReverseEval) ? p->frames - p->evaluatedTime : p->evaluatedTime;
    // The engine's render mode asks for the previous frame's matrices too.
    const bool previousMode = RyRenderGetModeByte() != 0 && p->drawnTime != -1.0f;
    const CutsceneNodeHook nodeHook = cutSceneHooks.node.load();
    // Missing nodes only skip this loop; actor objects and free effects are still handled below.
    for (int32_t i = 0; p->nodes && p->nodeStates && i < p->nodeCount; ++i) {
        const SceneAnimNode* n = &p->nodes[i];
        SceneAnimNodeState* st = &p->nodeStates[i];
        if (!(n->flags & kSceneNodeAnimated) || !RySpecialIsValid(&st->special))
            continue;
        const SceneAnimNode* src = SourceNode(p, i);
        const bool driven = TrackDriven(n, st);
        if (driven) {
            uint8_t visible = st->visible;
            if (StepNodeVisibility(p, n, src, t, &visible))
                st->visible = visible;
        }
        if (!st->visible)
            continue;
        float matrix[16];
        float previous[16];
        const float* prev = nullptr;
        float alpha = 1.0f;
        if (driven) {
            SceneAnim_SampleNode(p, n, src, t, matrix, &alpha);
            st->alpha = AlphaByte(alpha);
            std::memcpy(st->matrix, matrix, sizeof matrix);
            if (previousMode) {
                float unused;
                // The previous matrix is sampled at the last drawn time but with the present blend
                // weight and source time.
                SceneAnim_SampleNode(p, n, src, p->drawnTime, previous, &unused);
                prev = previous;
            }
        } else {
            std::memcpy(matrix, st->matrix, sizeof matrix);
            alpha = 1.0f;
        }
        // Ordinary nodes ignore their stored alpha and fade only with the instance. A driven node
        // at 255 in an instance at 1.0 gives exactly 1 and takes the plain draw.
        const float opacity = (driven ? st->alpha / 255.0f : 1.0f) * p->alpha;
        if (opacity != 1.0f) {
            RySpecialDrawFaded(&st->special, matrix, opacity, prev);
        } else {
            RySpecialDraw(&st->special, matrix, prev);
        }
        if ((n->flags & kSceneNodeHookMask) && nodeHook)
            nodeHook(p, i, matrix);
        if (!driven && n->firstEffect != kSceneNodeNoEffect && n->effectCount)
            SceneAnim_EvalInstanceEffects(p, i, t, matrix, frozen);
    }
    // The actor objects, the late ones left to the late pass.
    const CutsceneDrawHook draw = cutSceneHooks.draw.load();
    if (draw && p->objectStates) {
        const int32_t count = SceneAnim_ActorCount(p);
        for (int32_t i = 0; i < count; ++i)
            if (!SceneAnim_IsLateActor(p, i))
                draw(i, p, t, frozen);
    }
    // Set only after the loop, which still needs the previous draw's time.
    p->drawnTime = t;
    // Compares the instance's own time, not the possibly reversed t: with 5 frames the end is 4.
    const bool heldAtEnd = (p->mode & kSceneAnimHoldAtEnd) && (p->time == p->marker1 || p->time == p->frames - 1.0f);
    // No animation marks its free effects static: they run with the clock unless held at the end.
    if (!heldAtEnd)
        SceneAnim_EvalInstanceEffects(p, -1, t, (p->state & kSceneAnimPlaced) ? p->origin : nullptr, frozen);
}
