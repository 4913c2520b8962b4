/*
 * Keeps, for each placed gizmo, a record of the stud rectangle and the levels it covers, and
 * answers from those records whether a cell is blocked. Builder_UpdatePlacement snaps the gizmo to
 * the grid, creates the record on first use and refills it; clearing empties its extents, and
 * releasing frees it. Builder_BlockAtCell reads the extents without computing them again, so a
 * gizmo that has moved or turned must be updated before the next query. The same updates also
 * write the road tutorial's check words in gBuilderTutorialTallies, and an embedded piece's
 * extents decide which terrain cells change height.
 */
#include "game/builder/BuilderPlacement.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderTutorial.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace {

// The chain's first piece of this name.
BuilderPiece* PieceNamed(WorldInfo* world, const char* name)
{
    // A missing world counts as an empty chain. Case is ignored, and the earliest of several
    // pieces with one name wins.
    for (BuilderPiece* piece = world ? world->builderPieces : nullptr; piece; piece = piece->next)
        if (strcasecmp(piece->name, name) == 0)
            return piece;
    return nullptr;
}

void AppendPlaced(BuilderEditor* builder, GizmoBase* gizmo) { Builder_ListAppend(builder->pendingList, gizmo); }

// Drops the tile mark from a cell: 130 becomes 2. An empty cell, 255, would come out as 127, so
// callers test for it first.
int32_t MapValue(uint8_t v) { return v >= 128 ? v - 128 : v; }

// The road tutorial's plate cells, the piece each wants and the angles that
// lie it the right way.
struct RoadCheck {
    // The piece is a part of a name, not a whole one. Angles count 65536 to the full turn, so
    // 16384 is a quarter; a piece that fits one way only lists the same angle twice.
    int8_t plateX, plateZ;
    const char* piece;
    uint16_t angles[2];
};
// A row's index is also its index in roadSlots, so the order of the rows must not change on its
// own.
constexpr RoadCheck kRoadChecks[4] = {{5, 0, "RoadStraight", {16384, 49152}},
                                      {6, 2, "RoadCurve", {49152, 49152}},
                                      {3, 3, "RoadStraight", {0, 32768}},
                                      {5, 4, "RoadCurve", {49152, 49152}}};

bool RoadTutorial(const BuilderEditor* b) { return b && b->tutorialActive && b->tutorialNumber == 5; }

// The snap without a carrier never marks a base plate; the class word does.

void CheckRoad(const BuilderSnap& snap, const GizmoBase* g, uint16_t angle)
{
    // The word becomes 1 for the right piece at a listed angle, 2 for the right piece turned
    // wrongly and 3 for another piece; 0 is left for an empty cell. A curve on cell (5, 0) gives 3
    // whatever its angle, as the name is tested first.
    const int32_t k = Builder_RoadCheckOfCell(snap.plateX, snap.plateZ);
    if (k < 0)
        return;
    const RoadCheck& c = kRoadChecks[k];
    int32_t& word = gBuilderTutorialTallies.roadSlots[k];
    if (!RyStrIStr(g->name, c.piece))
        word = 3;
    else
        word = angle == c.angles[0] || angle == c.angles[1] ? 1 : 2;
}

} // namespace

int32_t Builder_IsInsideTerrain(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw)
{
    // Works on the current world, as the caller passes none. The terrain is tested before the
    // gizmo and the position, so without a terrain even a null gizmo is inside.
    WorldInfo* world = gCurrentWorld;
    const BuilderTerrain* terrain = BuilderTerrain_Of(world);
    if (!terrain)
        return 1;
    const BuilderPiece* piece = gizmo ? Builder_FindPiece(builder, gizmo, world) : nullptr;
    if (!piece || !position)
        return 0;
    float snapped[3];
    BuilderSnap snap{};
    // Snaps the asked position and not the gizmo's own, and writes to locals only, so a place can
    // be tried without touching the gizmo's record.
    Builder_SnapToGrid(builder, nullptr, gizmo, position, snapped, &snap);
    int32_t minX, maxX, minZ, maxZ;
    Builder_FootprintExtents(piece->mapSizeX, piece->mapSizeZ, piece->mapOffsetX, piece->mapOffsetZ, snap.studX,
                             snap.studZ, yaw, &minX, &maxX, &minZ, &maxZ);
    const float S = Builder_StudSize();
    // The middle of a stud cell in world units: ten cells past the origin gives 10.5 studs. The
    // walls are compared with the middles of the outermost cells, not with their edges.
    auto centre = [S](int32_t n) { return (static_cast<float>(n - kBuilderStudOrigin) + 0.5f) * S; };
    // The walls of the level's record; a level without one keeps the terrain's.
    const BuilderLevelRecord* record = world ? world->builderRecord : nullptr;
    // The record can replace three of the sides. The front edge comes from the terrain in either
    // case.
    const float left = record ? record->wallLeftX : BuilderTerrain_GetLeftWallX(terrain);
    const float right = record ? record->wallRightX : BuilderTerrain_GetRightWallX(terrain);
    const float back = record ? record->wallBackZ : BuilderTerrain_GetBackWallZ(terrain);
    return centre(minX) >= left && centre(maxX) <= right && centre(minZ) >= BuilderTerrain_GetMinZ(terrain) &&
                   centre(maxZ) <= back
               ? 1
               : 0;
}

// Brings the gizmo's record in line with its present position and angle. The piece is looked up
// before anything is allocated, so a gizmo without one gets no record and joins no list.
void Builder_UpdatePlacement(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world)
{
    if (!gizmo)
        return;
    if (!world)
        world = gCurrentWorld;
    float pivot[3], snapped[3];
    BuilderSnap snap{};
    Builder_GetPivot(builder, gizmo, pivot);
    Builder_SnapToGrid(builder, nullptr, gizmo, pivot, snapped, &snap);
    BuilderPiece* piece = Builder_FindPiece(builder, gizmo, world);
    if (!piece) {
        // Falls back to the chain by name: that of the root template if there is one, otherwise
        // the gizmo's own.
        GizmoBase* root = GizmoBase::GetRootTemplate(gizmo);
        piece = PieceNamed(world, root ? root->name : gizmo->name);
    }
    if (!piece)
        return;
    auto* record = static_cast<BuilderPlacement*>(gizmo->builderRecord);
    if (!record) {
        // Zeroed memory gives the fields that are not filled below, such as the list heads, a
        // defined start. It comes from calloc, so Builder_ReleasePlacement must use free.
        record = static_cast<BuilderPlacement*>(std::calloc(1, sizeof(BuilderPlacement)));
        if (!record)
            return;
        // Appending only where the record is created keeps one list node per gizmo, however often
        // it is updated.
        if (builder)
            AppendPlaced(builder, gizmo);
        gizmo->builderRecord = record;
    }
    record->studX = snap.studX;
    record->level = snap.level;
    record->studZ = snap.studZ;
    record->plateX = snap.plateX;
    record->plateZ = snap.plateZ;
    // The piece's rotation rule applies only if the gizmo itself points to a piece; one found by
    // name alone is turned by rule 0.
    const uint8_t rule = gizmo->builderPiece ? piece->rotation : 0;
    const uint16_t angle = Builder_FootprintAngle(rule, gizmo->angleY);
    if (RoadTutorial(builder) && Builder_IsBasePlate(gizmo))
        CheckRoad(snap, gizmo, angle);
    int32_t minX, maxX, minZ, maxZ;
    Builder_FootprintExtents(piece->mapSizeX, piece->mapSizeZ, piece->mapOffsetX, piece->mapOffsetZ, record->studX,
                             record->studZ, angle, &minX, &maxX, &minZ, &maxZ);
    record->minX = static_cast<int16_t>(minX);
    record->maxX = static_cast<int16_t>(maxX);
    record->minZ = static_cast<int16_t>(minZ);
    record->maxZ = static_cast<int16_t>(maxZ);
    // The starting values lose to any filled cell. With level 3 and base cells 255, 2, 130 and 5,
    // the empty cell is skipped and 130 counts as 2, so the bottom is 5. If each height cell is
    // empty, highest stays 0 and the top equals the level.
    int32_t lowest = 255, highest = 0;
    const int32_t cells = piece->mapSizeX * piece->mapSizeZ;
    for (int32_t n = 0; n < cells; ++n) {
        if (piece->baseMap && piece->baseMap[n] != 255 && MapValue(piece->baseMap[n]) < lowest)
            lowest = MapValue(piece->baseMap[n]);
        if (piece->heightMap && piece->heightMap[n] != 255 && MapValue(piece->heightMap[n]) > highest)
            highest = MapValue(piece->heightMap[n]);
    }
    record->bottom = static_cast<int16_t>(record->level + lowest);
    record->top = static_cast<int16_t>(record->level + highest);
}

int32_t Builder_RoadCheckOfCell(int32_t plateX, int32_t plateZ)
{
    // No two rows share a cell, so the first match is the only one.
    for (int32_t k = 0; k < 4; ++k)
        if (kRoadChecks[k].plateX == plateX && kRoadChecks[k].plateZ == plateZ)
            return k;
    return -1;
}

// Works from the stored extents, so the record must be filled and not yet cleared. Does nothing
// without a record or a terrain.
void Builder_SetFootprintHeight(BuilderEditor*, GizmoBase* g, WorldInfo* world, int32_t change)
{
    if (!world)
        world = gCurrentWorld;
    const auto* r = g ? static_cast<const BuilderPlacement*>(g->builderRecord) : nullptr;
    BuilderTerrain* terrain = world ? world->builderTerrain : nullptr;
    if (!r || !terrain)
        return;
    const float S = Builder_StudSize();
    // The middles of the two opposite corner cells. If either lies off the terrain, nothing is
    // changed, not even the part that would fit.
    const float corner[2][3] = {{(r->minX - kBuilderStudOrigin + 0.5f) * S, 0.0f, (r->minZ - kBuilderStudOrigin + 0.5f) * S},
                                {(r->maxX - kBuilderStudOrigin + 0.5f) * S, 0.0f, (r->maxZ - kBuilderStudOrigin + 0.5f) * S}};
    int32_t i0, j0, i1, j1;
    if (!BuilderTerrain_WorldToCell(terrain, corner[0], &i0, &j0) || !BuilderTerrain_WorldToCell(terrain, corner[1], &i1, &j1))
        return;
    // Terrain heights are signed bytes, so the sum is held to that range before the cast; 120 + 20
    // gives 127 and does not wrap.
    const int32_t height = std::clamp(r->bottom + change, -128, 127);
    // The corners may come back in either order, hence the minimum and the absolute difference.
    // Both ends are included: cells 3 and 5 make a start of 3 and a size of 3.
    BuilderTerrain_SetArea(terrain, std::min(i0, i1), std::min(j0, j1), std::abs(i1 - i0) + 1, std::abs(j1 - j0) + 1,
                           static_cast<int8_t>(height), 0, 1);
}

// The order matters: the road check needs the plate cell and the terrain needs the extents, so the
// zeroing comes last. The record stays allocated and listed.
void Builder_ClearPlacement(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world, int32_t restoreTerrain)
{
    auto* r = gizmo ? static_cast<BuilderPlacement*>(gizmo->builderRecord) : nullptr;
    if (!r)
        return;
    if (!world)
        world = gCurrentWorld;
    const BuilderPiece* piece = Builder_FindPiece(builder, gizmo, world);
    // Lifting a road plate empties the check of the cell it lay on.
    if (RoadTutorial(builder) && Builder_IsBasePlate(gizmo))
        if (const int32_t k = Builder_RoadCheckOfCell(r->plateX, r->plateZ); k >= 0)
            gBuilderTutorialTallies.roadSlots[k] = 0;
    // A rectangle with both x ends at 0 has been cleared already, so a second call does not change
    // the terrain again.
    if (restoreTerrain && piece && piece->embed != 0 && (r->minX != 0 || r->maxX != 0))
        Builder_SetFootprintHeight(builder, gizmo, world, piece->embed);
    // Only the extents go. The stud cell, the level and the plate cell keep their last values.
    r->minX = r->maxX = r->bottom = r->top = r->minZ = r->maxZ = 0;
}

// Needs a gizmo but not a record, since freeing null does nothing. Setting the pointer to null
// lets a later update start over with a new record and a new list entry.
void Builder_ReleasePlacement(GizmoBase* gizmo)
{
    // The placed list must not outlive the gizmo it names.
    Builder_RemovePlaced(theBuilderEditor, gizmo);
    std::free(gizmo->builderRecord);
    gizmo->builderRecord = nullptr;
}

namespace {

// Whether a solid-stud piece has a base cell inside the query window.
bool HasSolidCellIn(const BuilderPiece* piece, const GizmoBase* gizmo, const BuilderPlacement& r, int32_t x,
                    int32_t z)
{
    if (!piece->baseMap)
        return false;
    int32_t s, c;
    // The rectangle alone is too coarse for these pieces, so each cell is turned with the gizmo
    // and placed on the grid one by one.
    Builder_QuarterTurn(gizmo->angleY, &s, &c);
    for (int32_t i = 0; i < piece->mapSizeX; ++i)
        for (int32_t j = 0; j < piece->mapSizeZ; ++j) {
            // From 128 up a cell carries the tile mark or is empty, and neither counts as solid.
            if (piece->baseMap[i * piece->mapSizeZ + j] >= 128)
                continue;
            int32_t cx, cz;
            Builder_FootprintCell(i, j, piece->mapOffsetX, piece->mapOffsetZ, r.studX, r.studZ, s, c, &cx, &cz);
            // The same window as in Builder_BlockAtCell: the asked cell and its neighbour one
            // lower on each axis.
            if (cx >= x - 1 && cx <= x && cz >= z - 1 && cz <= z)
                return true;
        }
    return false;
}

} // namespace

// Asks the records of each gizmo type in turn about the 2 x 2 cells that end at (x, z). Within a
// type a block beats a jump block, but a later type replaces the answer of an earlier one, so the
// order of the types matters.
int32_t Builder_BlockAtCell(int32_t x, int32_t z, float height)
{
    WorldInfo* world = gCurrentWorld;
    GizmoSys* sys = world ? world->gizmoSys : nullptr;
    if (!sys || !sys->slots)
        return kBuilderNoBlock;
    const float H = Builder_PlateHeight();
    const int32_t level = Builder_GridCell(height, H);
    int32_t result = kBuilderNoBlock;
    for (int32_t t = 0; t < GizmoTypes_Count(); ++t) {
        GizmoManager* manager = sys->slots[t].manager;
        if (!manager)
            continue;
        for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
            const auto* piece = static_cast<const BuilderPiece*>(g->builderPiece);
            if (!piece || piece->navMesh == 0)
                continue;
            // Stands in for a missing record. Its zero extents, like those of a cleared one, match
            // no cell beyond 1.
            static const BuilderPlacement kEmpty{};
            const BuilderPlacement& r = g->builderRecord ? *static_cast<const BuilderPlacement*>(g->builderRecord) : kEmpty;
            if (r.minX > x || r.maxX < x - 1 || r.minZ > z || r.maxZ < z - 1)
                continue;
            if (piece->navMesh == 3 && !HasSolidCellIn(piece, g, r, x, z))
                continue;
            // Passes over pieces whose bottom is more than 0.45 above the probe. A piece below it
            // gives a negative difference and still counts.
            if (static_cast<float>(r.bottom - level) * H > 0.45f)
                continue;
            if (piece->navMesh == 2) {
                // The search goes on, as a blocking piece later in this list must still be able to
                // win.
                result = kBuilderJumpBlock;
                continue;
            }
            result = kBuilderBlocked;
            // Ends this type's list only; the loop over the types continues.
            break;
        }
    }
    return result;
}

int32_t Builder_BlockAtPoint(float x, float z, float height)
{
    // A fixed half stud at the default scale, whatever the scale setting.
    const float p[3] = {x + 0.0381f, 0.0f, z + 0.0381f};
    int32_t studX, studZ;
    Builder_StudCellAt(p, &studX, &studZ);
    // A point off the grid on either axis has an answer of its own, so callers can tell it from a
    // free cell.
    if (studX == -1 || studZ == -1)
        return kBuilderNoCell;
    return Builder_BlockAtCell(studX, studZ, height);
}
