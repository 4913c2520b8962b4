/*
 * Picks a display mode of the current mode's shape in one pass over the list, and writes the
 * caller's size only on success.
 */
#include "platform/foundation/system/SmallServices.h"

#include <cmath>
#include <cstdlib>

namespace {

float Ratio(uint32_t width, uint32_t height)
{
    return height ? float(width) / float(height) : 0.0f;
}

} // namespace

bool ChooseDisplayModeFrom(const DisplayModeShape& current, const std::vector<DisplayModeShape>& modes,
                           uint32_t& width, uint32_t& height, uint32_t depth, uint32_t minimumWidth,
                           uint32_t minimumHeight)
{
    const float currentRatio = Ratio(current.width, current.height);
    // A 1280x1024 display has ratio 1.25 and a 1024x768 request 1.333; the gap of 0.083 lets the
    // search go on.
    if (current.height == 0 || height == 0 || std::fabs(currentRatio - Ratio(width, height)) < 0.05f)
        return false;
    // The product is taken in 64 bits, since two 32-bit sizes can overflow 32.
    const uint64_t wanted = uint64_t(width) * height;
    const DisplayModeShape* best = nullptr;
    uint64_t bestDistance = 0;
    for (const DisplayModeShape& mode : modes) {
        if (mode.width < minimumWidth || mode.height < minimumHeight || mode.depth != depth || mode.height == 0)
            continue;
        if (!(std::fabs(Ratio(mode.width, mode.height) - currentRatio) < 0.05f))
            continue;
        const uint64_t pixels = uint64_t(mode.width) * mode.height;
        // The values are unsigned, so the smaller is subtracted from the larger. For 1024x768,
        // mode 1000x800 is 800000 - 786432 = 13568 pixels away.
        const uint64_t distance = pixels > wanted ? pixels - wanted : wanted - pixels;
        if (!best || distance < bestDistance) {
            best = &mode;
            bestDistance = distance;
        }
    }
    if (!best)
        return false;
    width = best->width;
    height = best->height;
    return true;
}

CSoftwareUpdate::CSoftwareUpdate() = default;
CSoftwareUpdate::~CSoftwareUpdate() = default;
