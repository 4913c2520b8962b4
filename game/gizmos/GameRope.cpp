/*
 * Draws a rope as one textured ribbon through a row of points. GameRope_DrawPoints does the work:
 * it adds up the distance along the points, gets a quad for each segment and sends all vertices in
 * one call. The other two entry points only fill a GameRopeLook and pass it on, one from a rope
 * type's row, the other for a straight line between two positions.
 */
#include "game/gizmos/GameRope.h"

#include "game/gizmos/GrappleRope.h"
#include "gameapi/framework/GeometryHelpers.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

bool gGameRopeWhip = false;

namespace {
// Scales the three low bytes and keeps the top one: a channel of 200 at brightness 128 gives 200 *
// 128 / 255 = 100.
uint32_t Shaded(uint32_t colour, uint8_t brightness)
{
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8)
        out |= (((colour >> shift) & 0xFFu) * brightness / 255u) << shift;
    return out;
}
} // namespace

int32_t GameRope_DrawPoints(const float* start, const GameRopePoint* points, int32_t count, int32_t whip,
                            const GameRopeLook& look)
{
    if (!start || !points || count <= 0)
        return 0;
    // Leaves one slot for the start point, which also keeps the vertices, two per point, within
    // their array.
    if (count > kGameRopeMaxPoints - 1)
        count = kGameRopeMaxPoints - 1;
    const float* at[kGameRopeMaxPoints];
    at[0] = start;
    for (int32_t i = 0; i < count; ++i)
        at[i + 1] = points[i].position;
    const int32_t n = count + 1;

    float along[kGameRopeMaxPoints];
    along[0] = 0.0f;
    for (int32_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + RyVecDist(at[i - 1], at[i], nullptr);
    const float total = along[n - 1];
    const float width = (look.width > 0.0f ? look.width : 0.5f) * kGameRopeWidthUnit;
    const float scale = whip ? look.scaleB : look.scaleA;
    // The texture stays put on the rope's free end while the rope pays out.
    const float offset = look.ropeLength > look.covered ? look.ropeLength - look.covered : 0.0f;

    RyPolyVertex v[2 * kGameRopeMaxPoints] = {};
    int32_t written = 0;
    auto put = [&](const float* p, int32_t i, float across) {
        RyPolyVertex& out = v[written++];
        for (int32_t k = 0; k < 3; ++k)
            out.position[k] = p[k];
        // The start has no colour of its own and borrows that of the first point.
        out.colour = Shaded(points[i > 0 ? i - 1 : 0].colour, look.brightness);
        out.uv[0] = across;
        out.uv[1] = (offset + along[i]) * scale;
    };
    for (int32_t i = 0; i + 1 < n; ++i) {
        // A whip narrows towards its tip by its fifth value.
        RibbonSettings s;
        // With a fifth value of 0.5 the width is 75% halfway along and 50% at the tip.
        const float narrow = whip && total > 0.0f ? look.fifth : 0.0f;
        s.startWidth = width * (1.0f - narrow * along[i] / (total > 0.0f ? total : 1.0f));
        s.endWidth = width * (1.0f - narrow * along[i + 1] / (total > 0.0f ? total : 1.0f));
        float u = 0.0f, quad[4][4];
        Ribbon_SegmentQuad(&s, at[i], at[i + 1], &u, quad);
        // Only the first segment adds its near edge; later ones continue from the previous far
        // edge, so three points give six vertices.
        if (i == 0) {
            put(quad[0], 0, 0.0f);
            put(quad[1], 0, 1.0f);
        }
        put(quad[2], i + 1, 0.0f);
        put(quad[3], i + 1, 1.0f);
    }
    if (written >= 3)
        RyPrimDrawPoly(v, written, nullptr, look.material);
    return n;
}

// The unnamed argument is ignored; gGameRopeWhip decides.
int32_t GameRope_DrawRow(const float* start, const GameRopePoint* points, int32_t count, int32_t,
                         const GrappleRopeType* row, float ropeLength, float covered, uint8_t brightness)
{
    if (!row)
        return 0;
    GameRopeLook look;
    look.material = row->material;
    look.width = row->width;
    look.scaleA = row->scaleA;
    look.scaleB = row->scaleB;
    look.ropeLength = ropeLength;
    look.covered = covered;
    look.brightness = brightness;
    look.fifth = row->fifth;
    return GameRope_DrawPoints(start, points, count, gGameRopeWhip ? 1 : 0, look);
}

// The four unnamed floats have no effect, and the look keeps its defaults beyond material and
// width.
int32_t Rope_Draw(const float* from, const float* to, float width, RYMTL* texture, float, float, float, float)
{
    if (!from || !to)
        return 0;
    GameRopePoint end;
    for (int32_t k = 0; k < 3; ++k)
        end.position[k] = to[k];
    GameRopeLook look;
    look.material = texture;
    look.width = width;
    return GameRope_DrawPoints(from, &end, 1, 0, look);
}
