/*
 * Builds the triangles of a split-screen view's picture in screen space and draws them, as a
 * clipped ellipse, a rectangle or a polygon fan. The vertex functions hand each vertex to an emit
 * callback, so the same geometry can go to the renderer through PrimEmit or into a caller's own
 * list. Besides the view record they read gSplitViewFrame, whose reference point, divider and
 * layout must be set for the frame beforehand. SplitScreen_DrawViewOverlay is the way in: it
 * prepares viewport and target, checks whether the current view should show the split, and passes
 * one record to SplitView_Draw, which picks the shape.
 */
#include "gameapi/splitview/SplitViewShapes.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rygeometry.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

SplitViewFrame gSplitViewFrame = {};
// May stay null, in which case the overlay draws into whatever target is already selected.
void (*gSplitViewSelectTarget)() = nullptr;

namespace {

constexpr uint32_t kVertexFormat = 0x25;

// Both ends count, so a crossing exactly on a rim point or on the centre is accepted; a NaN fails
// both comparisons and is rejected.
bool Within(float v) { return v >= 0.0f && v <= 1.0f; }

// Collects the output of one ellipse: it works out the picture coordinate of each position, passes
// both on and counts them.
struct Ellipse {
    const SplitViewRecord* view;
    SplitViewEmit emit;
    void* context;
    int32_t count;
    void Vertex(float x, float y)
    {
        const float* c = view->centre;
        const float* r = gSplitViewFrame.reference;
        // The picture is moved so that the view's centre shows the reference point, then scaled
        // and offset. With scale 1 and offset 0, a vertex 0.1 right of the centre samples 0.1
        // right of the reference.
        const float uv[2] = {(r[0] + x - c[0]) * view->texture[0] + view->texture[2],
                             (r[1] + y - c[1]) * view->texture[1] + view->texture[3]};
        const float position[2] = {x, y};
        emit(context, position, uv);
        ++count;
    }
};

void PrimEmit(void*, const float* position, const float* uv)
{
    RyPrimVertex2D(position[0], position[1], uv, RyPrimColour(0xFF808080u, g_PrimContext[0].halveColours), 0);
}

} // namespace

// Walks the rim in 64 steps of 1024 angle units and emits a triangle from the centre for each
// step, cut back to the centre's side of the divider. A step the divider does not cross on the rim
// gives 3 vertices, a crossed one 6.
int32_t SplitView_EllipseVertices(const SplitViewRecord* view, float aspect, SplitViewEmit emit, void* context)
{
    Ellipse e{view, emit, context, 0};
    const float* C = view->centre;
    // Positions are fractions of the screen, so the width is divided by the aspect to look round:
    // size 1 at 16:9 gives a half width of 0.28125 against a half height of 0.5. A zero aspect
    // counts as 1.
    const float hw = view->size[0] * 0.5f / (aspect != 0.0f ? aspect : 1.0f);
    const float hh = view->size[1] * 0.5f;
    const float* R = gSplitViewFrame.reference;
    const float* A = gSplitViewFrame.dividerA;
    const float* B = gSplitViewFrame.dividerB;
    float L0[3], Ld[3];
    for (int i = 0; i < 3; ++i) {
        // Stretches the divider four times about the reference point so that it reaches past the
        // shape. With the reference at 0 and A, B at (0.025, -0.25) and (0.025, 0.25), it starts
        // at (0.1, -1) and runs by (0, 2).
        L0[i] = R[i] + 4.0f * (A[i] - R[i]);
        Ld[i] = 4.0f * (B[i] - A[i]);
    }
    const float c3[3] = {C[0], C[1], 0.0f};
    // The divider in the screen plane.
    L0[2] = Ld[2] = 0.0f;
    for (int32_t a = 0; a < 65536; a += 1024) {
        const float rA[3] = {RyCosAngle(a) * hw, RySinAngle(a) * hh, 0.0f};
        const float rB[3] = {RyCosAngle(a + 1024) * hw, RySinAngle(a + 1024) * hh, 0.0f};
        const float QA[3] = {C[0] + rA[0], C[1] + rA[1], 0.0f};
        const float rim[3] = {rB[0] - rA[0], rB[1] - rA[1], 0.0f};
        float t, u;
        // The rim chord crosses the divider, so one of its ends lies beyond the line and the
        // crossing becomes an extra corner.
        bool cut = RyLineLineIntersect(QA, rim, L0, Ld, &t, &u) && Within(t) && Within(u);
        const float X[2] = {QA[0] + t * rim[0], QA[1] + t * rim[1]};
        // Fractions of the two spokes from the centre to the rim; 1 keeps the rim point, less
        // pulls it back onto the divider.
        float tA = 1.0f, tB = 1.0f;
        if (RyLineLineIntersect(c3, rA, L0, Ld, &t, &u) && Within(t) && Within(u))
            tA = t;
        if (RyLineLineIntersect(c3, rB, L0, Ld, &t, &u) && Within(t) && Within(u))
            tB = t;
        const float Ax = C[0] + tA * rA[0], Ay = C[1] + tA * rA[1];
        const float Bx = C[0] + tB * rB[0], By = C[1] + tB * rB[1];
        if (cut) {
            // Two triangles share the spoke to the crossing X, which keeps the corner between rim
            // and divider; a single triangle would cut it off.
            e.Vertex(C[0], C[1]), e.Vertex(Ax, Ay), e.Vertex(X[0], X[1]);
            e.Vertex(C[0], C[1]), e.Vertex(X[0], X[1]), e.Vertex(Bx, By);
        } else {
            e.Vertex(C[0], C[1]), e.Vertex(Ax, Ay), e.Vertex(Bx, By);
        }
    }
    return e.count;
}

int32_t SplitView_RectOrPolygonVertices(const SplitViewRecord* view, SplitViewEmit emit, void* context)
{
    int32_t count = 0;
    if (gSplitViewFrame.layout == 2) {
        if (!view->points || view->pointCount < 3)
            return 0;
        // A fan around corner 0: five points give the triangles 0 1 2, 0 2 3 and 0 3 4, nine
        // vertices in all. The screen position doubles as picture coordinate, so centre, size and
        // texture are not used here.
        for (int32_t i = 2; i < view->pointCount; ++i)
            for (const float* p : {view->points[0], view->points[i - 1], view->points[i]}) {
                const float xy[2] = {p[0], p[1]};
                emit(context, xy, xy);
                ++count;
            }
        return count;
    }
    const float w = view->size[0] * 0.5f, h = view->size[1] * 0.5f;
    // Row by row, not around the outline. Unlike the ellipse, the rectangle takes its size without
    // the aspect and ignores the texture scale and offset.
    const float corners[4][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
    for (const auto& k : corners) {
        const float position[2] = {view->centre[0] + k[0], view->centre[1] + k[1]};
        const float uv[2] = {gSplitViewFrame.reference[0] + k[0], gSplitViewFrame.reference[1] + k[1]};
        emit(context, position, uv);
        ++count;
    }
    return count;
}

void SplitView_DrawEllipse(const SplitViewRecord* view)
{
    RyViewStackPush(2, 0);
    RyPrimBegin2D(0, kVertexFormat, view->material, 0, 0);
    SplitView_EllipseVertices(view, RyGetScreenAspect(), PrimEmit, nullptr);
    RyPrimEnd2D(0);
    RyViewStackPop(2);
}

void SplitView_DrawRectOrPolygon(const SplitViewRecord* view)
{
    RyViewStackPush(2, 0);
    if (gSplitViewFrame.layout == 2) {
        // Repeats the vertex function's own test so that no primitive is begun when there would be
        // no vertices to put in it.
        if (view->points && view->pointCount >= 3) {
            RyPrimBegin2D(0, kVertexFormat, view->material, 0, 0);
            SplitView_RectOrPolygonVertices(view, PrimEmit, nullptr);
            RyPrimEnd2D(0);
        }
    } else {
        // The rectangle announces its four vertices and uses another primitive type than the
        // triangle lists; both must match what the vertex function emits.
        RyPrimBegin2D(1, kVertexFormat, view->material, 4, 0);
        SplitView_RectOrPolygonVertices(view, PrimEmit, nullptr);
        RyPrimEnd2D(0);
    }
    RyViewStackPop(2);
}

void SplitView_Draw(const SplitViewRecord* view, int32_t)
{
    if (!view || !view->active)
        return;
    if (view->shape == 0)
        SplitView_DrawEllipse(view);
    else
        SplitView_DrawRectOrPolygon(view);
}

void SplitScreen_DrawViewOverlay(const SplitViewState* state)
{
    if (!state || gSplitViewFrame.overlayOff[0] || gSplitViewFrame.overlayOff[1] || state->modes[0] != 2)
        return;
    // Done before the view test, so the viewport and target are set even in a view that ends up
    // drawing nothing.
    RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
    if (gSplitViewSelectTarget)
        gSplitViewSelectTarget();
    // The split is drawn one view after the state's number: with viewNumber 0, only while the
    // current view is 1.
    if (ryCurrentView != state->viewNumber + 1 || state->modes[1] != 2)
        return;
    auto valid = [state](int8_t v) { return v >= 0 && v < state->viewCount; };
    if (!state->views || !valid(state->playerView[0]))
        return;
    // Either player's non-zero blend is enough to draw, but the record drawn is player 0's in both
    // cases, which is why that index was checked first.
    for (int player = 0; player < 2; ++player) {
        const int8_t v = state->playerView[player];
        if (valid(v) && state->views[v].blend != 0.0f) {
            SplitView_Draw(&state->views[state->playerView[0]], 0);
            return;
        }
    }
}
