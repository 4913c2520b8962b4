/*
 * Finds a character's bolt among the live slots, tests whether the camera sees a point past the
 * arena's wall, and looks for the bolt's orange in a picture read back. The first two read the
 * game's state at the moment of the call. The picture search works on the stored shot and its own
 * view-projection instead, so it needs a shot taken beforehand and positions from about that time.
 */
#include "sample/testdata/probe/ArenaBolts.h"

#include "sample/testdata/probe/Probe.h"
#include "sample/SampleArena.h"
#include "sample/SampleSpellBolt.h"

#include "ry2api/ry3d/ryframestate.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace probe {

const Bolt* LiveBoltOf(const CharacterInstance* owner)
{
    for (int32_t i = 0; gBolts && owner && i < kBoltSlots; ++i)
        if ((gBolts[i].state & kBoltLive) && gBolts[i].owner == owner)
            return &gBolts[i];
    return nullptr;
}

bool SightClearsWall(const float* point)
{
    const float* eye = ryFrameState.currentCamera.world + 12;
    // The segment's entry and exit of the box, one axis at a time.
    float enter = 0.0f, leave = 1.0f;
    // Each axis narrows the stretch of the segment inside the box. Starting from 0 to 1 keeps a
    // wall beyond the point from counting.
    for (int i = 0; i < 3; ++i) {
        const float low = sample::kArenaWall[i] - sample::kArenaWallHalf[i] - sample::kSpellBoltHalf[1];
        const float high = sample::kArenaWall[i] + sample::kArenaWallHalf[i] + sample::kSpellBoltHalf[1];
        const float d = point[i] - eye[i];
        // Nearly parallel to this axis's faces, where dividing by d would blow up: outside them
        // the segment misses, between them the axis sets no limit.
        if (std::fabs(d) < 1e-6f) {
            if (eye[i] < low || eye[i] > high)
                return true;
            continue;
        }
        float t0 = (low - eye[i]) / d, t1 = (high - eye[i]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return true;
    }
    return false;
}

bool BoltOrange(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    // Ratios rather than fixed levels, so shade keeps the match: 200,100,20 passes and so does its
    // half, 100,50,10. The floor on red drops near-black pixels.
    return r >= 40 && 4 * g < 3 * r && 6 * g > r && 3 * b < g;
}

std::string BoltInShot(const std::vector<std::array<float, 3>>& recent)
{
    constexpr int kReach = 24;
    int bestDistance = 1 << 30, bestCount = 0;
    UINT bestX = 0, bestY = 0;
    bool any = false;
    for (const auto& at : recent) {
        UINT x = 0, y = 0;
        if (!gShotHasView || !PixelOf(gShotViewProjection, at.data(), gShotWidth, gShotHeight, &x, &y))
            continue;
        int nearest = 1 << 30, count = 0;
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                const int px = int(x) + dx, py = int(y) + dy;
                if (px < 0 || py < 0 || px >= int(gShotWidth) || py >= int(gShotHeight))
                    continue;
                if (!BoltOrange(gShot[size_t(py) * gShotWidth + size_t(px)]))
                    continue;
                ++count;
                // Distance counts in square rings: an offset of 3 and -5 is 5.
                nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
            }
        // The first position that projects is taken even with no orange about it, which prints as
        // -1. Equal distances go to the higher count, and a full tie keeps the earlier position.
        if (!any || nearest < bestDistance || (nearest == bestDistance && count > bestCount)) {
            any = true;
            bestDistance = nearest, bestCount = count, bestX = x, bestY = y;
        }
    }
    if (!any)
        return "not in the picture";
    char text[160];
    std::snprintf(text, sizeof text, "at %u %u pixel %06x nearest orange %d orange %d", bestX, bestY,
                  gShot[size_t(bestY) * gShotWidth + bestX], bestDistance == (1 << 30) ? -1 : bestDistance, bestCount);
    return text;
}

} // namespace probe
