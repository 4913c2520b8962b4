/*
 * Shows where a piece's footprint would land by drawing a coloured stud marker on each occupied
 * cell. The marker models are looked up once per scene into a shared global, which the drawing
 * step reads, so the lookup has to run for the current scene before anything is drawn. Working out
 * the markers is kept apart from drawing them: one function fills a caller's array with positions
 * and kinds, the other turns each entry into a draw call.
 */
#include "game/builder/BuilderMarkers.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderSupport.h"
#include "game/gizmos/GizmoBase.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>

BuilderStudMarkers gBuilderStudMarkers;

// The old handles are wiped before the scene is checked, so a null scene leaves none from the
// previous level behind.
void Builder_FindStudMarkers(RyGScene* scene)
{
    BuilderStudMarkers& m = gBuilderStudMarkers;
    m = BuilderStudMarkers{};
    if (!scene)
        return;
    char name[32];
    for (int32_t k = 0; k < kBuilderStudMarkers; ++k) {
        // Names count from 1 and the arrays from 0: red[2] holds "StudReqRed3".
        std::snprintf(name, sizeof name, "StudReqRed%d", k + 1);
        RySpecialFind(scene, &m.red[k], name);
        std::snprintf(name, sizeof name, "StudReqGreen%d", k + 1);
        RySpecialFind(scene, &m.green[k], name);
    }
    RySpecialFind(scene, &m.redBasePlate, "redbaseplate");
    RySpecialFind(scene, &m.underBasePlate, "underbaseplate");
}

// Returns how many markers were written to out, never more than capacity. Passing
// kBuilderRestingHeight as forcedHeight means no forced height; any other value sets the markers'
// y, keeps them green and stops the blinking.
int32_t Builder_FootprintMarkers(BuilderEditor* b, GizmoBase* g, const float* position, uint16_t yaw,
                                 float forcedHeight, float clock, BuilderFootprintMarker* out, int32_t capacity)
{
    if (!g || !position || position[1] == kBuilderRestingHeight)
        return 0;
    const BuilderPiece* piece = Builder_FindPiece(b, g);
    if (!piece)
        return 0;
    const bool basePlate = Builder_IsBasePlate(g);
    const int32_t flags = basePlate && !RyStrIStr(g->name, "Comp") ? 3 : 2;
    int32_t h = Builder_FindRestHeight(b, g, position, yaw, flags);
    float snapped[3];
    BuilderSnap snap{};
    Builder_SnapToGrid(b, nullptr, g, position, snapped, &snap);
    const bool forced = forcedHeight != kBuilderRestingHeight;
    bool valid = true;
    // No height was found, so there is nothing to show unless the caller forces one. This test
    // must come before the next, which would turn 20000 into 10000 plates.
    if (h == 20000) {
        if (!forced)
            return 0;
        valid = false;
    } else if (h >= 9001) {
        // An invalid resting height comes back with 10000 added: 10012 is 12 plates. The limit
        // lies below 10000 so that negative heights survive, such as 9998 for -2.
        h -= 10000;
        valid = false;
    }
    if (!Builder_IsInsideTerrain(b, g, position, yaw))
        valid = false;
    // An invalid footprint blinks: shown in the second quarter second of each half second.
    if (!valid && !forced && std::fmod(clock, 0.5f) < 0.25f)
        return 0;
    int32_t s, c;
    Builder_QuarterTurn(yaw, &s, &c);
    const float S = Builder_StudSize();
    const float y = forced ? forcedHeight : static_cast<float>(h) * Builder_PlateHeight();
    const bool plateCells = (snap.flags & 1) != 0;
    int32_t n = 0;
    for (int32_t i = 0; i < piece->mapSizeX; ++i)
        for (int32_t j = 0; j < piece->mapSizeZ; ++j) {
            // Maps are stored with z running fastest: in a 2 by 3 piece, i = 1 and j = 2 give cell
            // 5.
            const int32_t cell = i * piece->mapSizeZ + j;
            const uint8_t base = piece->baseMap ? piece->baseMap[cell] : 0;
            // 0xFF marks a cell the piece does not occupy. Without a base map every cell reads 0
            // and gets a marker.
            if (base == 0xFF)
                continue;
            if (n >= capacity)
                return n;
            int32_t x, z;
            Builder_FootprintCell(i, j, piece->mapOffsetX, piece->mapOffsetZ, snap.studX, snap.studZ, s, c, &x, &z);
            BuilderFootprintMarker& m = out[n++];
            // The half stud centres the marker in its cell: x two past the origin lands at 2.5
            // studs.
            m.position[0] = (static_cast<float>(x - kBuilderStudOrigin) + 0.5f) * S;
            m.position[1] = y;
            m.position[2] = (static_cast<float>(z - kBuilderStudOrigin) + 0.5f) * S;
            if (valid || forced) {
                // Green markers read the height map when the snap has its plate flag set,
                // otherwise the base map. The byte's top bit picks the model: 0x7F gives
                // kMarkerGreen3, 0x80 gives kMarkerGreen4.
                const uint8_t byte = plateCells && piece->heightMap ? piece->heightMap[cell] : base;
                m.kind = byte < 0x80 ? kMarkerGreen3 : kMarkerGreen4;
            } else {
                m.kind = base >= 0x80 ? kMarkerRed4 : kMarkerRed3;
            }
        }
    return n;
}

void Builder_DrawFootprint(BuilderEditor* b, GizmoBase* g, const float* position, uint16_t yaw, float forcedHeight)
{
    // Static, so the buffer is shared by all calls and refilled by each one.
    static BuilderFootprintMarker markers[kBuilderFootprintCells];
    const int32_t n =
        Builder_FootprintMarkers(b, g, position, yaw, forcedHeight, Builder_GameClock(), markers, kBuilderFootprintCells);
    if (n == 0)
        return;
    const BuilderStudMarkers& m = gBuilderStudMarkers;
    // Indexed by a marker's kind, so this order has to match the kMarker values.
    const RyHSpecial* shown[4] = {&m.green[2], &m.green[3], &m.red[2], &m.red[3]};
    const uint8_t saved = RyRenderSetFlagByte(0);
    for (int32_t i = 0; i < n; ++i) {
        // Identity plus a translation: yaw has already moved the cells, and the markers themselves
        // are not turned.
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        matrix[12] = markers[i].position[0];
        matrix[13] = markers[i].position[1];
        matrix[14] = markers[i].position[2];
        RySpecialDraw(shown[markers[i].kind], matrix, nullptr);
    }
    // Puts back the flag byte changed for the loop; the early return above happens before that
    // change.
    RyRenderSetFlagByte(saved);
}
