/*
 * Turns a split line into a clip plane and two outline polygons, one for each side of the screen.
 * Both polygons come from the same walk round the screen corners, with the side and the endpoint
 * order swapped.
 */
#include "ry2api/ry3d/ryviewsplit.h"

#include "ry2api/ry3d/ryview.h"

#include <cmath>

namespace {

void Append(RyViewPointList& list, float x, float y)
{
    if (list.count >= RY_VIEW_LIST_POINTS)
        return;
    float* p = list.points[list.count++];
    p[0] = x, p[1] = y, p[2] = 0.0f;
}

// The corners on one side of the line (a corner on it belongs to both), with
// the line's endpoints where the region first meets the line.
void BuildRegion(RyViewPointList& list, const float plane[4], bool negative, const float first[2],
                 const float second[2])
{
    // Walked in order round the screen, so the kept corners form an outline.
    static const float kCorners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    list.count = 0;
    // Starting as true keeps a first corner that is inside from counting as a return across the
    // line.
    bool endpoints = false, previousIn = true;
    for (const auto& c : kCorners) {
        const float f = plane[0] * c[0] + plane[1] * c[1] + plane[3];
        const bool in = negative ? f <= 0.0f : f >= 0.0f;
        if (in) {
            if (!previousIn && !endpoints) {
                Append(list, first[0], first[1]);
                Append(list, second[0], second[1]);
                endpoints = true;
            }
            Append(list, c[0], c[1]);
        }
        previousIn = in;
    }
    // The walk never came back in, so the endpoints close the outline: at most four corners plus
    // two points.
    if (!endpoints) {
        Append(list, first[0], first[1]);
        Append(list, second[0], second[1]);
    }
}

} // namespace

void RyViewSetSplitLine(RYVIEW* view, float x1, float y1, float x2, float y2)
{
    if (!view)
        return;
    view->clipEnabled = 1;
    float a = -(y2 - y1), b = x2 - x1;
    const float length = std::sqrt(a * a + b * b);
    // Equal endpoints give a zero plane, which puts every corner in both regions.
    if (length > 0.0f)
        a /= length, b /= length;
    else
        a = b = 0.0f;
    float* plane = view->clipPlane;
    plane[0] = a, plane[1] = b, plane[2] = 0.0f, plane[3] = -(x1 * a + y1 * b);
    const float p1[2] = {x1, y1}, p2[2] = {x2, y2};
    BuildRegion(view->points, plane, true, p1, p2);
    BuildRegion(view->secondPoints, plane, false, p2, p1);
}
