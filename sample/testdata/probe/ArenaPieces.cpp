/*
 * Follows the pieces of a broken-up body through the effect parts, gathering counts, distances and
 * landing heights in file-wide state. The watch runs once a frame and adds to that state until the
 * pieces have come and gone; the report then prints the totals. Nothing resets them, so they serve
 * one death per run.
 */
#include "sample/testdata/probe/ArenaPieces.h"

#include "sample/testdata/probe/Probe.h"

#include "game/characters/BreakUpPieces.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace probe {
namespace {

// A piece lands with a life of a few seconds; it set out with hundreds.
constexpr float kLandedLife = 20.0f;

// Frame numbers count from 0 at the first watched frame; -1 means it has not happened.
int gWatched = 0, gFirstAt = -1, gMost = 0, gLandedMost = 0, gGoneAt = -1;
float gBody[3] = {};
float gNearest = 1e9f, gFarthest = 0.0f, gLowestLanded = 1e9f, gHighestLanded = -1e9f;

} // namespace

void ArenaPiecesWatch(const CharacterInstance* prowler)
{
    if (!prowler || gGoneAt >= 0)
        return;
    // Kept from the first frame, so later distances are measured from one fixed place.
    if (gWatched++ == 0)
        std::copy(prowler->centre, prowler->centre + 3, gBody);
    int live = 0, landed = 0;
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        const EffectPart& part = effectParts.parts[i];
        // The owner is compared as an address only, so the same record must be passed each frame.
        if (!(part.flags & PART_FLAG_ACTIVE) || part.callbacks.onUpdate != Piece_Update ||
            part.owner != reinterpret_cast<uintptr_t>(prowler))
            continue;
        ++live;
        const float d = std::hypot(part.position[0] - gBody[0], part.position[2] - gBody[2]);
        // Stays open through the whole first frame with pieces, since gFirstAt is set after the
        // loop.
        if (gFirstAt < 0)
            gNearest = std::min(gNearest, d);
        gFarthest = std::max(gFarthest, d);
        if (part.lifeLeft < kLandedLife) {
            ++landed;
            gLowestLanded = std::min(gLowestLanded, part.position[1]);
            gHighestLanded = std::max(gHighestLanded, part.position[1]);
        }
    }
    if (live && gFirstAt < 0)
        gFirstAt = gWatched - 1;
    gMost = std::max(gMost, live);
    gLandedMost = std::max(gLandedMost, landed);
    // Frames before the first piece don't count as gone. Pieces first seen on the third call and
    // missing on the 200th give 2 and 199.
    if (!live && gFirstAt >= 0)
        gGoneAt = gWatched - 1;
}

void ArenaPiecesReport()
{
    char text[300];
    std::snprintf(text, sizeof text,
                  "pieces %d from frame %d nearest %.2f farthest %.2f landed %d between %.3f and %.3f gone at %d "
                  "of %d",
                  gMost, gFirstAt, double(gFirstAt >= 0 ? gNearest : -1.0f), double(gFarthest), gLandedMost,
                  double(gLandedMost ? gLowestLanded : 0.0f), double(gLandedMost ? gHighestLanded : 0.0f), gGoneAt,
                  gWatched);
    Saw("prowler pieces", text);
}

} // namespace probe
