/*
 * Tests a box against the view frustum by giving each of its eight corners a six-bit outcode and
 * combining the codes. The corners are moved into view space by one joined matrix, then judged
 * with the first pair of side slopes. A crossing result may lead to a second pass over the same
 * corners with the other slopes; the depth limits are the same in both passes.
 */
#include "ry2api/ry3d/ryfrustumbox.h"

#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

namespace {

uint32_t Outcode(const float* p, float sx, float sy, float nearDist, float farDist, bool nearTest)
{
    uint32_t code = 0;
    if (nearTest && p[2] < nearDist)
        code |= 0x20;
    if (p[2] > farDist)
        code |= 0x10;
    // The side limits scale with depth, so a corner behind the eye can be out on both sides at
    // once: (0, 0, -1) with slope 1 passes both 0 < 1 and 0 > -1.
    if (p[0] < -sx * p[2])
        code |= 0x01;
    if (p[0] > sx * p[2])
        code |= 0x02;
    if (p[1] < -sy * p[2])
        code |= 0x08;
    if (p[1] > sy * p[2])
        code |= 0x04;
    return code;
}

// 0 when every corner is out by one plane, 1 when all are in, 2 otherwise.
uint32_t Classify(const float (*corners)[3], float sx, float sy, float nearDist, float farDist, bool nearTest)
{
    uint32_t all = 0x3F, any = 0;
    for (int i = 0; i < 8; ++i) {
        const uint32_t code = Outcode(corners[i], sx, sy, nearDist, farDist, nearTest);
        all &= code;
        any |= code;
    }
    // A bit that survives the intersection is a plane with all eight corners beyond it. Corners
    // out by different planes leave 0 here, and the box counts as crossing.
    if (all)
        return 0;
    return any ? 2 : 1;
}

} // namespace

uint32_t RyFrustumClassifyBox(const RYCAMERA* camera, const float* min, const float* max, float* nearestDepth,
                              float farOverride, const float* objectMatrix, uint32_t flags)
{
    float v[16];
    if (objectMatrix && objectMatrix != RyMtxIdentity)
        RyMtxMul(v, objectMatrix, camera->view);
    else
        for (int i = 0; i < 16; ++i)
            v[i] = camera->view[i];
    const float farDist = farOverride != 0.0f ? farOverride : camera->farDist;
    float corners[8][3];
    float nearest = 3.4028235e38f;
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {(i & 1) ? max[0] : min[0], (i & 2) ? max[1] : min[1], (i & 4) ? max[2] : min[2]};
        RyVecMtxMul(corners[i], p, v);
        if (corners[i][2] < nearest)
            nearest = corners[i][2];
    }
    if (nearestDepth)
        *nearestDepth = nearest;
    const bool nearTest = !(flags & RY_FRUSTUM_NO_NEAR_TEST);
    const uint32_t first =
        Classify(corners, camera->tangents[0], camera->tangents[1], camera->nearDist, farDist, nearTest);
    if (first != 2 || (flags & RY_FRUSTUM_STOP_AT_CROSSING))
        return first;
    const uint32_t second =
        Classify(corners, camera->tangents[2], camera->tangents[3], camera->nearDist, farDist, nearTest);
    return second == 2 ? 2 : 1;
}
