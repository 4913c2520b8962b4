/*
 * Keeps one fixed-size value stack per view and one stack of drawing state, and records the
 * post-draw hook into a scene. The state stack copies shared font, transform and primitive-context
 * globals in and later writes them back. Both kinds of stack treat overflow alike: a push without
 * room only raises a drop count, and pops use up that count before touching kept entries, so
 * balanced push and pop pairs stay matched. The stacks are plain globals without a lock.
 */
#include "ry2api/ry3d/ryviewstack.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <cstring>

void (*RyPostDrawHook)() = nullptr;

int32_t RyPostDrawRecord()
{
    if (!RyPostDrawHook || ryFrameScenes.alreadyInScene)
        return -1;
    RyRndrBeginScene();
    RyPostDrawHook();
    // Not an entry of the frame's scene list: no view's pass draws it.
    ryFrameScenes.alreadyInScene = 0;
    return RyDListBuildScene();
}

namespace {

struct ViewStack {
    uint32_t values[RY_VIEW_STACK_DEPTH];
    int32_t depth;
    int32_t dropped; // pushes past the depth, matched by the pops that follow
};
ViewStack gViews[RY_VIEW_STACK_VIEWS];

struct SavedState {
    int32_t mode;
    uint32_t flags;
    float transform[16];
    uint32_t halve[RY_PRIM_CONTEXT_COUNT];
};
SavedState gStates[RyRenderStateStack::kDepth];
int32_t gStateDepth = 0;
int32_t gStateDropped = 0;

ViewStack* View(int32_t view)
{
    return view >= 0 && view < RY_VIEW_STACK_VIEWS ? &gViews[view] : nullptr;
}

} // namespace

void RyViewStackPush(int32_t view, uint32_t value)
{
    ViewStack* v = View(view);
    if (!v)
        return;
    if (v->depth == RY_VIEW_STACK_DEPTH) {
        ++v->dropped;
        return;
    }
    v->values[v->depth++] = value;
}

void RyViewStackPop(int32_t view)
{
    ViewStack* v = View(view);
    if (!v)
        return;
    // After 18 pushes 16 values are kept and dropped is 2, so two pops only lower dropped and the
    // third removes the sixteenth value.
    if (v->dropped > 0)
        --v->dropped;
    else if (v->depth > 0)
        --v->depth;
}

uint32_t RyViewStackTop(int32_t view)
{
    const ViewStack* v = View(view);
    // A zero may also be a pushed value; RyViewStackDepth tells the two apart.
    return v && v->depth ? v->values[v->depth - 1] : 0;
}

int32_t RyViewStackDepth(int32_t view)
{
    const ViewStack* v = View(view);
    return v ? v->depth : 0;
}

int32_t RyRenderStateStack::Push()
{
    if (gStateDepth == kDepth) {
        ++gStateDropped;
        return 0;
    }
    SavedState& s = gStates[gStateDepth++];
    s.mode = ryQFntState.mode;
    s.flags = ryQFntState.flags;
    std::memcpy(s.transform, ryPrim2DTransform, sizeof s.transform);
    for (int32_t i = 0; i < RY_PRIM_CONTEXT_COUNT; ++i)
        s.halve[i] = g_PrimContext[i].halveColours;
    return 1;
}

void RyRenderStateStack::Pop()
{
    if (gStateDropped > 0) {
        --gStateDropped;
        return;
    }
    if (gStateDepth == 0)
        return;
    const SavedState& s = gStates[--gStateDepth];
    if (ryQFntState.mode != s.mode)
        RyQFntSetMode(s.mode);
    // Written after the mode call, so the saved flags stand whatever that call does to them.
    ryQFntState.flags = s.flags;
    std::memcpy(ryPrim2DTransform, s.transform, sizeof s.transform);
    for (int32_t i = 0; i < RY_PRIM_CONTEXT_COUNT; ++i)
        g_PrimContext[i].halveColours = s.halve[i];
}

int32_t RyRenderStateStack::Depth()
{
    return gStateDepth;
}
