/*
 * Works out from the shared split record which spheres can be skipped, which part of the unit
 * square belongs to each view and where each view aims. Regions are kept in gSplitViewRegions by
 * view number, not by slot, and are cut along gSplitScreenSteps.line, whose ends have to be set
 * before SplitView_SetRegions runs on a split screen. A slot may name no valid view, so its number
 * is checked before it indexes an array. The locator look-up at the end stands apart and uses none
 * of this state.
 */
#include "gameapi/splitview/SplitViewRoutines.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <algorithm>
#include <cmath>

namespace {

// Tests the array size as well as viewCount, so a larger count cannot lead past the arrays. s must
// not be null.
bool ValidView(const VirtualSplitScreen* s, int32_t view) { return view >= 0 && view < s->viewCount && view < kSplitViews; }

// Reduces the result to exactly 1 or 0, because SplitView_CullSphere joins results with a bitwise
// and: 2 & 1 would read as visible.
uint32_t Cull(const RYCAMERA* camera, const float* centre, float radius, const float* matrix)
{
    return RyViewCullSphere(camera, centre, radius, matrix) ? 1u : 0u;
}

int32_t SlotCount(const VirtualSplitScreen* s) { return s->activeSlots < kSplitSlots ? s->activeSlots : kSplitSlots; }

} // namespace

int32_t SplitView_CullSphere(VirtualSplitScreen* s, const float* centre, float radius, const float* matrix,
                             int32_t player)
{
    const float r = radius * 2.0f;
    const RYCAMERA* main = &ryFrameState.currentCamera;
    if (!s || s->activeSlots != 2 || s->transitionState == kSplitStateSplitting)
        return static_cast<int32_t>(Cull(main, centre, r, matrix));
    bool shared = false;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t v = s->slots[k].view;
        shared = shared || (ValidView(s, v) && s->views[v].splitWeight != 0.0f);
    }
    if (!shared)
        return static_cast<int32_t>(Cull(main, centre, r, matrix));
    // Starts as culled, and one view that sees the sphere clears it: 1 & 1 & 0 = 0. If no slot
    // passes the filter below, the 1 stands and the sphere is culled.
    uint32_t result = 1;
    for (int32_t k = 0; k < SlotCount(s); ++k) {
        const int32_t v = s->slots[k].view;
        if (!ValidView(s, v) || (player != -1 && s->slots[k].player != player))
            continue;
        result &= Cull(&s->views[v].camera, centre, r, matrix);
    }
    return static_cast<int32_t>(result);
}

SplitViewRegion gSplitViewRegions[kSplitViews] = {};

namespace {

void Bounds(SplitViewRegion& r)
{
    // The box starts inside out, so the first point sets all four sides; this relies on the points
    // lying between 0 and 1.
    r.corner[0] = r.corner[1] = 1.0f;
    r.corner[2] = r.corner[3] = 0.0f;
    for (int32_t i = 0; i < r.count; ++i) {
        r.corner[0] = std::min(r.corner[0], r.points[i][0]);
        r.corner[1] = std::min(r.corner[1], r.points[i][1]);
        r.corner[2] = std::max(r.corner[2], r.points[i][0]);
        r.corner[3] = std::max(r.corner[3], r.points[i][1]);
    }
    if (r.count == 0)
        r.corner[0] = r.corner[1] = r.corner[2] = r.corner[3] = 0.0f;
}

void WholeScreen(SplitViewRegion& r, int32_t mode)
{
    static const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    r.count = mode ? 4 : 0;
    for (int32_t i = 0; i < r.count; ++i) {
        r.points[i][0] = square[i][0];
        r.points[i][1] = square[i][1];
    }
    r.mode = mode;
    Bounds(r);
}

} // namespace

// Walks the four edges of the square, keeping each corner on the view's side and adding a point
// where an edge crosses the line, so the corners stay in order. One straight cut leaves at most
// five, and points holds eight. With a side normal only ends[0] places the cut, so the normal has
// to be perpendicular to the line for the new edge to follow it.
int32_t SplitView_ClipRegion(VirtualSplitScreen* s, int32_t view)
{
    if (!s || !ValidView(s, view))
        return 0;
    SplitViewRegion& r = gSplitViewRegions[view];
    const SplitLine& line = gSplitScreenSteps.line;
    const float ex = line.ends[1][0] - line.ends[0][0], ey = line.ends[1][1] - line.ends[0][1];
    const SplitScreenView& v = s->views[view];
    float nx = v.sideNormal[0], ny = v.sideNormal[1];
    if (nx == 0.0f && ny == 0.0f) {
        // The line's direction turned by a quarter. Its length is left as it is, since only the
        // sign of a distance and the ratio between two of them matter.
        nx = -ey;
        ny = ex;
        const float side = (v.drawnPoint[0] - line.ends[0][0]) * nx + (v.drawnPoint[1] - line.ends[0][1]) * ny;
        if (side < 0.0f) {
            nx = -nx;
            ny = -ny;
        }
    }
    // The square's corners, in order, cut by the half-plane n.(p - e0) >= 0.
    static const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto distance = [&](const float* p) { return (p[0] - line.ends[0][0]) * nx + (p[1] - line.ends[0][1]) * ny; };
    r.count = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const float* a = square[i];
        const float* b = square[(i + 1) % 4];
        const float da = distance(a), db = distance(b);
        if (da >= 0.0f) {
            r.points[r.count][0] = a[0];
            r.points[r.count][1] = a[1];
            ++r.count;
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            // The two corners lie on different sides, so da - db is not 0. With da = -0.5 and db =
            // 0.5, t is 0.5, the middle of the edge.
            const float t = da / (da - db);
            r.points[r.count][0] = a[0] + t * (b[0] - a[0]);
            r.points[r.count][1] = a[1] + t * (b[1] - a[1]);
            ++r.count;
        }
    }
    r.mode = r.count ? 1 : 0;
    Bounds(r);
    return r.count;
}

void SplitView_SetRegions(VirtualSplitScreen* s)
{
    if (!s)
        return;
    const int32_t first = s->slots[0].view, second = s->slots[1].view;
    if (s->activeSlots == 2 && s->lineClipped) {
        SplitView_ClipRegion(s, first);
        SplitView_ClipRegion(s, second);
        return;
    }
    const int32_t shown = ValidView(s, first) ? first : second;
    for (int32_t v : {first, second}) {
        if (!ValidView(s, v))
            continue;
        WholeScreen(gSplitViewRegions[v], v == shown ? 4 : 0);
        // Indices 0, 5, 10 and 15 are the diagonal, so the shown view gets an identity matrix.
        if (v == shown)
            for (int32_t i = 0; i < 16; ++i)
                s->views[v].matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

uint16_t SplitView_SplitAngle(float x)
{
    // The arcsine's series to x^9, in 16-bit angle units.
    const float x2 = x * x;
    const float series = x * (1.0f + x2 * (1.0f / 6.0f + x2 * (3.0f / 40.0f + x2 * (5.0f / 112.0f + x2 * 35.0f / 1152.0f))));
    // A quarter turn is 16384 units and a radian 65536 / (2 pi) = 10430.378; x = 0.5 gives 16384 -
    // 5461.2, cut to 10922. The step through int32_t allows for values that a uint16_t could not
    // hold.
    return static_cast<uint16_t>(static_cast<int32_t>(16384.0f - series * 10430.378f));
}

void SplitView_PlaceSplit(VirtualSplitScreen* s, float frameTime, const float* first, const float* second)
{
    (void)frameTime;
    if (!s || s->activeSlots != 2 || !first || !second)
        return;
    const float in[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    float out[6];
    RyViewProjectPoints(&ryFrameState.currentCamera, out, in, nullptr, 2);
    const float dx = out[3] - out[0], dy = out[4] - out[1];
    s->separation = std::sqrt(dx * dx + dy * dy);
    const float* positions[2] = {first, second};
    // Positions follow slot order: first goes to the view of slot 0, whatever player number that
    // slot holds.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t v = s->slots[k].view;
        if (!ValidView(s, v))
            continue;
        for (int32_t i = 0; i < 3; ++i)
            s->views[v].target[i] = positions[k][i];
        s->views[v].target[3] = 1.0f;
    }
}

int32_t SceneObject_GetJointMatrix(const AnimatedObject* object, int32_t index, float* out)
{
    // Every path that returns 0 leaves out untouched.
    if (!object || !out || object->resourceState != kModelResourceLoaded || !object->model)
        return 0;
    const AnimatedModel* model = object->model;
    // An out-of-range number or a null entry keeps the base model. A chosen variant brings its own
    // map and locators, and the checks below are made against those.
    if (object->variant != -1 && object->variant >= 0 && object->variant < model->variantCount && model->variants &&
        model->variants[object->variant])
        model = model->variants[object->variant];
    if (index < 0 || static_cast<uint32_t>(index) >= model->mapSize || !model->indexMap)
        return 0;
    if (!object->joints)
        return 0;
    const uint8_t locator = model->indexMap[index];
    if (!model->locators || locator >= model->locatorCount)
        return 0;
    RyLocatorGetMatrix(model->locators, model->locatorCount, locator, object->joints, object->jointCount, out);
    return 1;
}
