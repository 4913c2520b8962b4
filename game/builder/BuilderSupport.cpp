/*
 * Works out where pieces stand by comparing stud cells over a column of whole levels. Placement
 * records on the gizmos hold the level and stud box being compared, so a record must be current
 * before links are made. A link is a pair of nodes from a fixed pool, reached through list heads
 * in the two records. The support pass asks for a piece's resting level, sets the piece there or
 * removes it, and repeats until a whole walk moves nothing. Bulk removals mark the level changed
 * so that a later pass settles the rest. The last resting answer is cached in the editor.
 */
#include "game/builder/BuilderSupport.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/levels/GameWorld.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Null for a null gizmo or one without a record; callers take that as not placed and skip it.
BuilderPlacement* RecordOf(GizmoBase* g) { return g ? static_cast<BuilderPlacement*>(g->builderRecord) : nullptr; }

// A piece's cells on the stud grid at a pivot cell and level.
struct Footprint {
    const BuilderPiece* piece = nullptr;
    int32_t pivotX = 0, pivotZ = 0, level = 0;
    int32_t s = 0, c = 1;
    int32_t shift = 0;

    Footprint(const BuilderPiece* p, GizmoBase* g, int32_t px, int32_t pz, int32_t y, uint16_t yaw, bool useShift)
        : piece(p), pivotX(px), pivotZ(pz), level(y)
    {
        // The piece's rotation rule counts only when the gizmo has builderPiece set.
        // Builder_FitColumn picks the angle for its stud box by the same test, so box and cells
        // agree.
        const uint8_t rule = g && g->builderPiece ? p->rotation : 0;
        Builder_QuarterTurn(Builder_FootprintAngle(rule, yaw), &s, &c);
        shift = useShift && p->yShift != -1 ? p->yShift : 0;
    }
    int32_t Cells() const { return piece->mapSizeX * piece->mapSizeZ; }
    // A missing map reads as 0, so its cells count as occupied from offset 0. 0xFF is an empty
    // cell and must be tested before masking, or it would pass for offset 127.
    uint8_t Base(int32_t n) const { return piece->baseMap ? piece->baseMap[n] : 0; }
    uint8_t Height(int32_t n) const { return piece->heightMap ? piece->heightMap[n] : 0; }
    void Cell(int32_t n, int32_t* x, int32_t* z) const
    {
        // The maps run along z first: with mapSizeZ 4, entry 6 is column 1 in x and 2 in z.
        Builder_FootprintCell(n / piece->mapSizeZ, n % piece->mapSizeZ, piece->mapOffsetX, piece->mapOffsetZ, pivotX,
                              pivotZ, s, c, x, z);
    }
    // The non-empty cell over stud (x, z), or -1.
    int32_t CellAt(int32_t x, int32_t z) const
    {
        for (int32_t n = 0; n < Cells(); ++n) {
            if (Base(n) == 0xFF)
                continue;
            int32_t cx, cz;
            Cell(n, &cx, &cz);
            if (cx == x && cz == z)
                return n;
        }
        return -1;
    }
    // visit(n, m) for each non-empty cell n standing on the other's non-empty
    // cell m, in cell order; visit answers false to stop.
    template <class Visit>
    void ForShared(const Footprint& other, Visit&& visit) const
    {
        for (int32_t n = 0; n < Cells(); ++n) {
            if (Base(n) == 0xFF)
                continue;
            int32_t x, z;
            Cell(n, &x, &z);
            // Each lookup searches the other piece's cells again, so the cost is the product of
            // both cell counts. Callers therefore compare stud boxes with Overlap first.
            const int32_t m = other.CellAt(x, z);
            if (m >= 0 && !visit(n, m))
                return;
        }
    }
    // Bit 7 is a marker, not part of the offset. The shift lowers the bottom alone: level 10 with
    // base 2 and shift 3 gives a bottom of 9.
    int32_t Bottom(int32_t n, int32_t y) const { return y - shift + (Base(n) & 0x7F); }
    int32_t Top(int32_t n, int32_t y) const { return y + (Height(n) & 0x7F); }
    int32_t LowestBottom() const
    {
        int32_t v = 255;
        for (int32_t n = 0; n < Cells(); ++n)
            if (Base(n) != 0xFF)
                v = std::min(v, Base(n) & 0x7F);
        return v;
    }
    int32_t HighestTop() const
    {
        int32_t v = 0;
        for (int32_t n = 0; n < Cells(); ++n)
            if (Height(n) != 0xFF)
                v = std::max(v, Height(n) & 0x7F);
        return v;
    }
};

Footprint PlacedFootprint(const BuilderPiece* piece, GizmoBase* g, const BuilderPlacement& r)
{
    return Footprint(piece, g, r.studX, r.studZ, r.level, g->angleY, true);
}

bool Overlap(const BuilderPlacement& a, const BuilderPlacement& b)
{
    // Both ends are included: 160..161 meets 161..162 but not 162..163. Levels are left to the
    // cell comparison.
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minZ <= b.maxZ && b.minZ <= a.maxZ;
}

BuilderLink* Node(BuilderEditor* b, uint32_t head)
{
    // A head is the pool index plus one, so 1 means linkPool[0] and 0 is left to mean an empty
    // list.
    return head >= 1 && head <= static_cast<uint32_t>(kBuilderLinkCount) ? &b->linkPool[head - 1] : nullptr;
}
uint32_t HeadOf(BuilderEditor* b, BuilderLink* n) { return n ? static_cast<uint32_t>(n - b->linkPool) + 1 : 0; }

bool ListNames(BuilderEditor* b, uint32_t head, GizmoBase* g)
{
    for (BuilderLink* n = Node(b, head); n; n = n->next)
        if (n->gizmo == g)
            return true;
    return false;
}

void Append(BuilderEditor* b, uint32_t& head, BuilderLink* node)
{
    node->next = nullptr;
    BuilderLink* last = Node(b, head);
    if (!last) {
        head = HeadOf(b, node);
        return;
    }
    while (last->next)
        last = last->next;
    last->next = node;
}

// Two nodes from the free list: lower's carried list names upper, upper's support list names lower.
void MakeLink(BuilderEditor* b, GizmoBase* lower, BuilderPlacement* lr, GizmoBase* upper, BuilderPlacement* ur)
{
    BuilderLink* first = b->linkFree;
    BuilderLink* second = first ? first->next : nullptr;
    // A link needs both nodes; with just one left, nothing is taken and the pieces stay unlinked.
    if (!second)
        return;
    // Must read second->next before Append overwrites it. linkCount counts nodes, so one link adds
    // 2.
    b->linkFree = second->next;
    b->linkCount += 2;
    first->gizmo = upper;
    second->gizmo = lower;
    first->partner = second;
    second->partner = first;
    Append(b, lr->carriedHead, first);
    Append(b, ur->supportHead, second);
}


void RemoveWithPartner(BuilderEditor* b, WorldInfo* world, GizmoBase* g)
{
    GizmoBase* partner = Builder_SocketPartner(world, g);
    // The cache compares gizmos by address. An entry for either one has to go, or a later gizmo at
    // the same address could be given the old answer.
    if (b->restGizmo == g || (partner && b->restGizmo == partner))
        b->restGizmo = nullptr;
    Builder_RemoveGizmo(b, world, g);
    Builder_ForgetGizmo(b, world, partner);
}

} // namespace

GizmoBase* Builder_SocketPartner(WorldInfo* world, GizmoBase* gizmo)
{
    if (!gizmo)
        return nullptr;
    if (auto* socket = dynamic_cast<GizmoSocket*>(gizmo))
        return socket->linked;
    return GizmoSocket_FindByObject(world, gizmo);
}

int32_t Builder_CountLinks(BuilderEditor* b, GizmoBase* g, bool carried, GizmoBase* other)
{
    BuilderPlacement* r = RecordOf(g);
    if (!b || !r)
        return 0;
    int32_t count = 0;
    // Repeated links to the same piece are counted each time; a null other counts the whole list.
    for (BuilderLink* n = Node(b, carried ? r->carriedHead : r->supportHead); n; n = n->next)
        if (!other || n->gizmo == other)
            ++count;
    return count;
}

void Builder_LinkSupports(BuilderEditor* b, GizmoBase* p)
{
    if (!b || !p || gBuilderMode != 1)
        return;
    BuilderPiece* pp = Builder_FindPiece(b, p);
    BuilderPlacement* pr = RecordOf(p);
    if (!pp || !pr)
        return;
    const Footprint pf = PlacedFootprint(pp, p, *pr);
    Builder_ForEachGizmo(gCurrentWorld, [&](GizmoBase* q) {
        BuilderPlacement* qr = RecordOf(q);
        if (q == p || !qr || !Overlap(*pr, *qr))
            return true;
        BuilderPiece* qp = Builder_FindPiece(b, q);
        if (!qp)
            return true;
        const Footprint qf = PlacedFootprint(qp, q, *qr);
        bool linked = false;
        pf.ForShared(qf, [&](int32_t n, int32_t m) {
            // p stands on q where the faces meet exactly: q at level 0 with height 3 and p at
            // level 3 with base 0 give 3 == 3. One plate of gap or overlap makes no link.
            if (pf.Bottom(n, pr->level) == qf.Top(m, qr->level)) {
                if (b->linkCount > kBuilderLinkLimit)
                    return false;
                // Asks whether q already stands on p, so that two pieces never carry each other. A
                // link in the same direction is not looked for: calling again without unlinking
                // appends a second one.
                if (!ListNames(b, qr->supportHead, p))
                    MakeLink(b, q, qr, p, pr);
                linked = true;
            }
            if (pf.Top(n, pr->level) == qf.Bottom(m, qr->level)) {
                if (b->linkCount <= kBuilderLinkLimit && !ListNames(b, pr->supportHead, q))
                    MakeLink(b, p, pr, q, qr);
                return false;
            }
            // One touching cell settles the pair, so a 2 x 2 contact makes a single link; a cell
            // without contact lets the search go on.
            return !linked;
        });
        return true;
    });
}

void Builder_RefreshPiece(BuilderEditor* b, GizmoBase* g, WorldInfo* world, int32_t markChanged, int32_t flatten)
{
    if (!b || !g)
        return;
    if (!world)
        world = gCurrentWorld;
    BuilderPiece* piece = Builder_FindPiece(b, g, world);
    // The order matters. The old links go first, or linking again would double them, and
    // Builder_LinkSupports compares the level and stud box that Builder_UpdatePlacement has just
    // written.
    Builder_UnlinkPieceLinks(b, g, 1, 1);
    Builder_ClearPlacement(b, g, world, flatten);
    Builder_UpdatePlacement(b, g, world);
    Builder_LinkSupports(b, g);
    // The terrain under the footprint goes to the piece's base, less its embedding.
    if (flatten && piece && piece->flatten)
        Builder_SetFootprintHeight(b, g, world, -piece->embed);
    if (markChanged)
        b->layoutDirty = 1;
}

// Works depth first: the pieces on the side it moves towards go before g, each with its own stack.
// Going up from levels 0, 3 and 6, the piece at 6 moves first. Links are made again after each
// move, so those to g form once g has arrived.
void Builder_MoveStack(BuilderEditor* b, GizmoBase* g, float dy)
{
    if (!b || !g || dy == 0.0f)
        return;
    BuilderPlacement* r = RecordOf(g);
    if (r) {
        const bool up = dy > 0.0f;
        // Going up, the ties to what lies beneath are cut; going down, the ties to what lies on
        // top. The other list is kept for the loop to read.
        Builder_UnlinkPieceLinks(b, g, up ? 0 : 1, up ? 1 : 0);
        // Moving the first piece drops its link to this one, so the list is read again each time.
        for (int32_t guard = 0; guard < kBuilderLinkCount; ++guard) {
            BuilderLink* first = Node(b, up ? r->carriedHead : r->supportHead);
            if (!first)
                break;
            GizmoBase* other = first->gizmo;
            Builder_MoveStack(b, other, dy);
            // The recursion may have removed gizmos, so the record is fetched again before its
            // list is read.
            r = RecordOf(g);
            if (!r)
                return;
            // The same link still heads the list, so the move did not drop it. Cutting it here
            // keeps the loop from moving that piece a second time.
            if (Node(b, up ? r->carriedHead : r->supportHead) == first && first->gizmo == other)
                Builder_UnlinkPieceLinks(b, g, up ? 1 : 0, up ? 0 : 1);
        }
    }
    float position[3] = {g->position[0], g->position[1] + dy, g->position[2]};
    g->SetPosition(position);
    Builder_UpdatePlacement(b, g, gCurrentWorld);
    b->layoutDirty = 1;
    r = RecordOf(g);
    // A top of 120 is the highest kept: a piece 3 high stays at level 117 and is removed at 118.
    // After the removal g must not be used.
    if (r && r->top < 121) {
        Builder_LinkSupports(b, g);
        return;
    }
    if (r)
        RemoveWithPartner(b, gCurrentWorld, g);
}

void Builder_FitColumn(BuilderEditor* b, GizmoBase* g, const float* position, uint16_t yaw, int32_t* landing,
                       int32_t* clearance, int32_t flags)
{
    // Both arrays need kBuilderColumn entries. Zeroing them first makes a gizmo without a piece
    // blocked at every level.
    std::fill(landing, landing + kBuilderColumn, 0);
    std::fill(clearance, clearance + kBuilderColumn, 0);
    BuilderPiece* piece = g ? Builder_FindPiece(b, g) : nullptr;
    if (!piece)
        return;
    float snapped[3];
    BuilderSnap snap{};
    Builder_SnapToGrid(b, nullptr, g, position, snapped, &snap);
    const Footprint pf(piece, g, snap.studX, snap.studZ, snap.level, yaw, (flags & kFitIgnoreShift) == 0);
    const int32_t Y = pf.shift, lowest = pf.LowestBottom(), highest = pf.HighestTop();
    // Index 160 is level 120. With highest 3, lowest 0 and no shift, indices 0 to 157 are open,
    // which is levels -40 to 117.
    for (int32_t k = 0; k < kBuilderColumn; ++k)
        clearance[k] = (k + highest <= 160 && k + lowest - Y >= 0) ? 1 : 0;

    WorldInfo* world = gCurrentWorld;
    BuilderTerrain* terrain = world ? world->builderTerrain : nullptr;
    if (!terrain) {
        // Without terrain the ground is level 0 alone, at index 40.
        landing[-kBuilderColumnLow] = kLandTerrain;
    } else {
        int32_t highestRest = kBuilderColumnLow;
        for (int32_t n = 0; n < pf.Cells(); ++n) {
            if (pf.Base(n) == 0xFF)
                continue;
            int32_t x, z;
            pf.Cell(n, &x, &z);
            const float centre[3] = {(x - kBuilderStudOrigin + 0.5f) * Builder_StudSize(), 0.0f,
                                     (z - kBuilderStudOrigin + 0.5f) * Builder_StudSize()};
            int8_t t = 0;
            BuilderTerrain_QueryCell(terrain, centre, &t, 0);
            const int32_t bottom = pf.Base(n) & 0x7F;
            // t is the ground level under the cell's centre. Ground 5 under a base offset of 2,
            // with no shift, puts the pivot at 3.
            const int32_t rest = t - bottom + Y;
            highestRest = std::max(highestRest, rest);
            if (t - bottom >= kBuilderColumnLow && rest <= kBuilderColumnHigh)
                landing[rest - kBuilderColumnLow] = kLandTerrain;
        }
        // Below the highest contact some cell would be in the ground, so both answers are cleared
        // there. If the cells ask for levels 2 and 5, indices 0 to 44 go and level 5 remains.
        const int32_t floor = std::min(highestRest - kBuilderColumnLow, kBuilderColumn);
        for (int32_t k = 0; k < floor; ++k)
            landing[k] = clearance[k] = 0;
        // A piece with a yShift may rest at any height from there up, so the remaining column
        // counts as terrain.
        if (piece->yShift != -1)
            for (int32_t k = std::max(floor, 0); k < kBuilderColumn; ++k)
                landing[k] = kLandTerrain;
    }
    if (flags & kFitIgnorePieces)
        return;

    // Overlap reads only the x and z ranges, so the other members can stay zero.
    BuilderPlacement mine{};
    int32_t minX, maxX, minZ, maxZ;
    Builder_FootprintExtents(piece->mapSizeX, piece->mapSizeZ, piece->mapOffsetX, piece->mapOffsetZ, snap.studX,
                             snap.studZ, Builder_FootprintAngle(g->builderPiece ? piece->rotation : 0, yaw), &minX,
                             &maxX, &minZ, &maxZ);
    mine.minX = int16_t(minX), mine.maxX = int16_t(maxX), mine.minZ = int16_t(minZ), mine.maxZ = int16_t(maxZ);
    // Kept across the neighbours: once one of them blocks a level, the relabelling at the end of
    // the loop also runs for those after it.
    int32_t lowestBlocked = kBuilderColumn;
    for (auto* node = b ? static_cast<BuilderListNode*>(b->pendingList.head) : nullptr; node; node = node->next) {
        auto* q = static_cast<GizmoBase*>(node->item);
        BuilderPlacement* qr = RecordOf(q);
        if (q == g || !qr || !Overlap(mine, *qr))
            continue;
        if (Builder_IsBasePlate(q)) {
            // Cells are not compared for a base plate: its level becomes a landing and the levels
            // below it are closed.
            const int32_t k = qr->level - kBuilderColumnLow;
            if (k >= 0 && k < kBuilderColumn) {
                landing[k] = kLandPlate;
                std::fill(clearance, clearance + k, 0);
            }
            continue;
        }
        BuilderPiece* qp = Builder_FindPiece(b, q);
        if (!qp)
            continue;
        const Footprint qf = PlacedFootprint(qp, q, *qr);
        // Outside lo..hi the pieces neither touch nor meet. With both 3 high and q at level 0, lo
        // is -3, just under q, and hi is 3, just on top.
        const int32_t lo = std::clamp(qr->bottom - highest - qf.shift, kBuilderColumnLow, kBuilderColumnHigh);
        const int32_t hi = std::clamp(qr->top - (lowest - Y), kBuilderColumnLow, kBuilderColumnHigh);
        pf.ForShared(qf, [&](int32_t n, int32_t m) {
            const int32_t qTop = qf.Top(m, qr->level), qBottom = qf.Bottom(m, qr->level);
            // Free levels above a piece with a character become 2. Builder_CheckFit and
            // EvaluateRest rate such a level lower when they do not ask for a landing.
            if (qp->character != -1 && qTop < 121)
                for (int32_t k = std::max(qTop, kBuilderColumnLow) - kBuilderColumnLow; k < kBuilderColumn; ++k)
                    if (clearance[k])
                        clearance[k] = 2;
            // Bit 7 on either face rules out landing on this pair of cells, but the cells still
            // block each other.
            const bool marked = (pf.Base(n) & 0x80) || (qf.Height(m) & 0x80);
            for (int32_t y = lo; y <= hi; ++y) {
                if (!marked && y + pf.Base(n) == qr->level + qf.Height(m))
                    landing[y - kBuilderColumnLow] = kLandPiece;
                // The strict comparisons let faces touch. In the same example y < 3 and 0 < y + 3
                // block levels -2 to 2 and leave -3 and 3 free.
                if (pf.Bottom(n, y) < qTop && qBottom < pf.Top(n, y)) {
                    clearance[y - kBuilderColumnLow] = 0;
                    lowestBlocked = std::min(lowestBlocked, y - kBuilderColumnLow);
                }
            }
            return true;
        });
        if (lowestBlocked >= kBuilderColumn)
            continue;
        int32_t first = -1, last = -1;
        for (int32_t k = 0; k < kBuilderColumn; ++k)
            if (landing[k]) {
                if (first < 0)
                    first = k;
                last = k;
            }
        // Landings above the lowest blocked level stop counting as terrain or plate, so embedding
        // and flattening pieces do not accept a place on top of another piece as ground.
        for (int32_t k = std::max(lowestBlocked + 1, first); first >= 0 && k <= last; ++k)
            if (landing[k])
                landing[k] = kLandPiece;
    }
}

int32_t Builder_CheckFit(BuilderEditor* b, GizmoBase* g, const float* position, uint16_t yaw, int32_t flags)
{
    BuilderPiece* piece = g ? Builder_FindPiece(b, g) : nullptr;
    if (!piece)
        return 0;
    if (piece->ignoreTiles)
        flags |= kFitIgnoreTiles;
    float snapped[3];
    BuilderSnap snap{};
    Builder_SnapToGrid(b, nullptr, g, position, snapped, &snap);
    const int32_t k = snap.level - kBuilderColumnLow;
    if (k < 0 || k >= kBuilderColumn)
        return 0;
    int32_t landing[kBuilderColumn], clearance[kBuilderColumn];
    Builder_FitColumn(b, g, position, yaw, landing, clearance, flags);
    const int32_t l = landing[k], c = clearance[k];
    if (c == 0)
        return 0;
    // With these flags no landing is needed: a free level is enough for 2, unless it lies above a
    // character piece.
    if (flags & (kFitIgnoreShift | kFitIgnoreTiles))
        return c == 2 ? 1 : 2;
    if (l == 0)
        return 1;
    // An embedding piece wants the terrain itself; a base plate or another piece gives it only 1.
    if (piece->embed > 0)
        return l == kLandTerrain ? 2 : 1;
    if (!piece->flatten)
        return 2;
    return l == kLandTerrain || l == kLandPlate ? 2 : 1;
}

void Builder_ForgetRestHeight(BuilderEditor* b)
{
    if (b)
        b->restGizmo = nullptr;
}

namespace {

// Tries four searches in order: down through free levels to a suitable landing, up to one, then
// the lowest free level beneath, then the first free one above. Asked for level 1 inside a piece
// with top 3, it answers 3, or 10003 if that landing does not suit.
int32_t EvaluateRest(BuilderEditor* b, GizmoBase* g, const float* position, uint16_t yaw, int32_t flags)
{
    BuilderPiece* piece = Builder_FindPiece(b, g);
    if (!piece)
        return kRestNowhere;
    if (piece->ignoreTiles)
        flags |= kFitIgnoreTiles;
    float snapped[3];
    BuilderSnap snap{};
    Builder_SnapToGrid(b, nullptr, g, position, snapped, &snap);
    const int32_t y = snap.level;
    if (y < kBuilderColumnLow || y > kBuilderColumnHigh)
        return kRestNowhere;
    const bool plate = Builder_IsBasePlate(g);
    // In tutorial 5 a base plate may go on these four plate cells only, unless its name contains
    // "Tut" in any letter case.
    if (plate && b && b->tutorialActive && b->tutorialNumber == 5 && !strcasestr(piece->name, "Tut")) {
        static const int8_t kCells[4][2] = {{5, 0}, {5, 4}, {3, 3}, {6, 2}};
        bool allowed = false;
        for (const auto& cell : kCells)
            allowed = allowed || (snap.plateX == cell[0] && snap.plateZ == cell[1]);
        if (!allowed)
            return kRestNowhere;
    }
    int32_t landing[kBuilderColumn], clearance[kBuilderColumn];
    Builder_FitColumn(b, g, position, yaw, landing, clearance, flags);
    // Both take levels, not indices, and check no range; the loops keep k within -40 to 120.
    auto L = [&](int32_t level) { return landing[level - kBuilderColumnLow]; };
    auto C = [&](int32_t level) { return clearance[level - kBuilderColumnLow]; };
    const bool embed = piece->embed > 0, flatten = piece->flatten != 0;
    auto suitable = [&](int32_t k) {
        const int32_t l = L(k);
        return l != 0 && ((embed && l == kLandTerrain) || (!embed && !flatten) ||
                          (flatten && (l == kLandTerrain || l == kLandPlate)));
    };
    // A plain piece that ignores tiles may float, so its bare level comes back as a real rest. For
    // the others, or above a character piece, 10000 is added.
    auto hanging = [&](int32_t k) {
        return !flatten && !embed && (flags & kFitIgnoreTiles) && C(k) != 2 ? k : k + kRestUnsupported;
    };
    // Stops at the first blocked level, so a piece does not drop through another to the ground
    // below it.
    if (C(y) != 0)
        for (int32_t k = y; k >= kBuilderColumnLow && C(k) != 0; --k)
            if (suitable(k))
                return k;
    for (int32_t k = y + 1; k <= kBuilderColumnHigh; ++k)
        if (C(k) != 0 && suitable(k))
            return k;
    if (y > kBuilderColumnLow && C(y) != 0) {
        int32_t k = y;
        while (k - 1 >= kBuilderColumnLow && C(k - 1) != 0)
            --k;
        // There has to be a blocked level right below. If the free space reaches the column's
        // bottom, the search turns upward.
        if (k - 1 >= kBuilderColumnLow)
            return hanging(k);
    }
    for (int32_t k = y + 1; k <= kBuilderColumnHigh; ++k)
        if (C(k) != 0)
            return hanging(k);
    return kRestNowhere;
}

} // namespace

int32_t Builder_FindRestHeight(BuilderEditor* b, GizmoBase* g, const float* position, uint16_t yaw, int32_t flags)
{
    if (!g)
        return kRestNowhere;
    // Just the last question is kept. Placed pieces, terrain and piece settings are not part of
    // the key, so after a change to them restGizmo has to be cleared for a new answer.
    if (b && b->restGizmo == g && b->restPosition[0] == position[0] && b->restPosition[1] == position[1] &&
        b->restPosition[2] == position[2] && b->restYaw == yaw && b->restFlags == flags)
        return b->restResult;
    const int32_t result = EvaluateRest(b, g, position, yaw, flags);
    if (b) {
        b->restGizmo = g;
        std::memcpy(b->restPosition, position, sizeof b->restPosition);
        b->restYaw = yaw;
        b->restFlags = flags;
        b->restResult = result;
    }
    return result;
}

namespace {

bool InList(const BuilderPointerList& list, void* node)
{
    // Compares addresses without reading the node passed in, so it may be one that has already
    // been removed.
    for (auto* n = static_cast<BuilderListNode*>(list.head); n; n = n->next)
        if (n == node)
            return true;
    return false;
}

bool Meets(const BuilderPlacement& r, const int32_t* studs)
{
    // studs runs min x, min z, max x, max z, while levelBounds runs min x, max x, min z, max z.
    return !studs || (r.maxX >= studs[0] && r.minX <= studs[2] && r.maxZ >= studs[1] && r.minZ <= studs[3]);
}

} // namespace

// Cursor, restart and moved flags live in the editor, so a call with a budget goes on where the
// last one stopped. changed falls to 0 only after a whole walk without a move, because a move can
// take the support from a piece already checked.
void Builder_SupportPass(BuilderEditor* b, WorldInfo* world, int32_t budget, const int32_t* studs)
{
    if (!b || !world || !world->gizmoSys || !b->changed)
        return;
    b->restGizmo = nullptr;
    // The bounds only ever widen during a walk, so a request to rebuild sets them back to -1, the
    // empty mark.
    if (b->rebuildNeeded) {
        b->supportRestart = 1;
        std::fill(b->levelBounds, b->levelBounds + 4, -1);
        b->rebuildNeeded = 0;
    }
    if (budget == -1)
        b->supportRestart = 1;
    const bool testing = gBuilderMode == 2 || gBuilderMode == 3;
    for (int32_t steps = 0; b->changed;) {
        if (budget != -1) {
            if (steps >= budget)
                return;
            ++steps;
        }
        if (b->supportRestart) {
            b->supportCursor = b->pendingList.head;
            b->supportMoved = 0;
            b->supportRestart = 0;
        }
        auto* node = static_cast<BuilderListNode*>(b->supportCursor);
        if (!node) {
            b->supportRestart = 1;
            if (!b->supportMoved)
                b->changed = 0;
            continue;
        }
        // Advanced before the piece is handled, since a removal may take this node away.
        b->supportCursor = node->next;
        auto* g = static_cast<GizmoBase*>(node->item);
        BuilderPlacement* r = RecordOf(g);
        if (!r || (r->minX == 0 && r->maxX == 0))
            continue;
        // Done before the area test, so the bounds cover placed pieces outside studs as well.
        if (b->levelBounds[0] == -1) {
            b->levelBounds[0] = r->minX, b->levelBounds[1] = r->maxX;
            b->levelBounds[2] = r->minZ, b->levelBounds[3] = r->maxZ;
        } else {
            b->levelBounds[0] = std::min<int32_t>(b->levelBounds[0], r->minX);
            b->levelBounds[1] = std::max<int32_t>(b->levelBounds[1], r->maxX);
            b->levelBounds[2] = std::min<int32_t>(b->levelBounds[2], r->minZ);
            b->levelBounds[3] = std::max<int32_t>(b->levelBounds[3], r->maxZ);
        }
        if (!Meets(*r, studs))
            continue;
        float pivot[3];
        Builder_GetPivot(b, g, pivot);
        const int32_t rest =
            Builder_FindRestHeight(b, g, pivot, g->angleY, Builder_IsBasePlate(g) ? kFitIgnorePieces | kFitIgnoreShift : 0);
        if (rest == r->level)
            continue;
        // Real levels end at 120, hanging answers start at 9960 (level -40 plus 10000) and nowhere
        // is 20000, so 9000 tells them apart.
        if (rest < 9000) {
            pivot[1] = static_cast<float>(rest) * Builder_PlateHeight();
            Builder_SetPivot(b, g, pivot);
            Builder_RefreshPiece(b, g, world, 0, 0);
        } else {
            RemoveWithPartner(b, world, g);
            // The partner's node may have been the cursor.
            if (b->supportCursor && !InList(b->pendingList, b->supportCursor))
                b->supportCursor = b->pendingList.head;
        }
        b->supportMoved = 1;
        if (!testing)
            b->layoutDirty = 1;
    }
}

void Builder_SettleArea(BuilderEditor* b, int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ)
{
    WorldInfo* world = gCurrentWorld;
    if (!b || !world)
        return;
    const int32_t studs[4] = {minX, minZ, maxX, maxZ};
    // Returns at once unless changed is set; the lifting below happens either way.
    Builder_SupportPass(b, world, -1, studs);
    // Pieces the raised terrain now pushes up go up with what they carry.
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        BuilderPlacement* r = RecordOf(g);
        if (!r || (r->minX == 0 && r->maxX == 0) || !Meets(*r, studs))
            return true;
        float pivot[3];
        Builder_GetPivot(b, g, pivot);
        // Asks about the terrain alone. A piece at level 0 whose ground now asks for 2 is raised
        // by two plate heights.
        const int32_t rest = Builder_FindRestHeight(b, g, pivot, g->angleY, kFitIgnorePieces);
        if (rest > r->level && rest < 9000)
            Builder_MoveStack(b, g, static_cast<float>(rest) * Builder_PlateHeight() - pivot[1]);
        return true;
    });
}

namespace {

bool RangeMeets(int32_t lo, int32_t hi, int32_t a, int32_t b) { return (lo >= a && lo <= b) || (hi >= a && hi <= b) || (lo <= a && hi >= b); }

void ClearOccupancy(BuilderEditor* b, GizmoBase* g)
{
    const BuilderPlacement* r = RecordOf(g);
    // One 16-bit row per z, one bit per x: plateX 3 clears the bit worth 8.
    if (r && Builder_IsBasePlate(g) && r->plateX >= 0 && r->plateX < 16 && r->plateZ >= 0 && r->plateZ < 16)
        b->plateRows[r->plateZ] = static_cast<uint16_t>(b->plateRows[r->plateZ] & ~(1u << r->plateX));
}

// The common end of a bulk removal: the gizmo and its partner go, and the level is owed a pass.
void RemovePiece(BuilderEditor* b, WorldInfo* world, GizmoBase* g)
{
    // Has to come before the removal, as it reads the piece's record.
    ClearOccupancy(b, g);
    RemoveWithPartner(b, world, g);
    b->changed = b->rebuildNeeded = b->layoutDirty = 1;
}

bool InRace(BuilderEditor* b, WorldInfo* world, GizmoBase* g)
{
    constexpr uint32_t kRace = kPieceRaceStart | kPieceRaceCheckpoint | kPieceRaceFinish;
    const BuilderPiece* piece = g ? Builder_FindPiece(b, g, world) : nullptr;
    if (piece && (piece->flags & kRace))
        return true;
    auto* socket = dynamic_cast<GizmoSocket*>(g);
    const BuilderPiece* linked = socket && socket->linked ? Builder_FindPiece(b, socket->linked, world) : nullptr;
    // A socket wired to a finish piece counts too, if it is an output socket or has no piece of
    // its own.
    return linked && (piece ? (piece->flags & kPieceSocketOutput) : true) && (linked->flags & kPieceRaceFinish);
}

void MarkGroups(BuilderEditor* b, GizmoBase* g, bool* marked)
{
    for (int32_t k = 0; k < kBuilderObstacleGroups; ++k)
        for (int32_t i = 0; i < b->obstacleGroups[k].gateCount && i < kBuilderGroupGates; ++i)
            if (b->obstacleGroups[k].gates[i] == g)
                marked[k] = true;
}

} // namespace

void Builder_ClearBasePlateCell(BuilderEditor* b, WorldInfo* world, int32_t cx, int32_t cz)
{
    if (!b || !world)
        return;
    // A cell is 32 studs wide, so cell 5 covers studs 160 to 191.
    const int32_t x0 = 32 * cx, x1 = x0 + 31, z0 = 32 * cz, z1 = z0 + 31;
    bool marked[kBuilderObstacleGroups] = {};
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        const BuilderPlacement* r = RecordOf(g);
        if (!r || (r->minX == 0 && r->maxX == 0) || !RangeMeets(r->minX, r->maxX, x0, x1) ||
            !RangeMeets(r->minZ, r->maxZ, z0, z1))
            return true;
        GizmoBase* partner = Builder_SocketPartner(world, g);
        // Marked before the removal, which takes the gizmo out of the gates. The partner may be
        // the gate, so it is looked up as well.
        for (GizmoBase* member : {g, partner})
            if (member && InRace(b, world, member))
                MarkGroups(b, member, marked);
        RemovePiece(b, world, g);
        return true;
    });
    // Left until the walk is over, because deleting a race also removes gates outside this cell.
    for (int32_t k = 0; k < kBuilderObstacleGroups; ++k)
        if (marked[k])
            Builder_DeleteGroup(b, world, &b->obstacleGroups[k]);
}

void Builder_ClearWallLine(BuilderEditor* b, WorldInfo* world, int32_t axis, int32_t line)
{
    if (!b)
        return;
    for (auto* node = static_cast<BuilderListNode*>(b->pendingList.head); node;) {
        auto* next = node->next;
        auto* g = static_cast<GizmoBase*>(node->item);
        const BuilderPlacement* r = RecordOf(g);
        const int32_t lo = r ? (axis ? r->minZ : r->minX) : 0, hi = r ? (axis ? r->maxZ : r->maxX) : 0;
        if (line >= lo && line <= hi) {
            // The partner may be the next node: walk on from the list's head.
            RemovePiece(b, world, g);
            // A null next is not in the list either, so removing the last node starts over too.
            // Each restart follows a removal, so the walk ends.
            next = InList(b->pendingList, next) ? next : static_cast<BuilderListNode*>(b->pendingList.head);
        }
        node = next;
    }
}

int32_t Builder_GetPiecesBounds(BuilderEditor* b, float* minimum, float* maximum)
{
    if (!b)
        return 0;
    b->changed = b->rebuildNeeded = 1; // the bounds are taken afresh
    // More than a measurement: the full pass may also move or remove pieces.
    Builder_SupportPass(b, gCurrentWorld, -1, nullptr);
    const int32_t* r = b->levelBounds;
    if (r[0] == -1 && r[1] == -1 && r[2] == -1 && r[3] == -1)
        return 0;
    const float s = Builder_StudSize();
    minimum[0] = float(r[0] - kBuilderStudOrigin) * s, minimum[1] = 0.0f, minimum[2] = float(r[2] - kBuilderStudOrigin) * s;
    // The bounds include their last stud, so the far edge needs one more: studs 160 to 164 with
    // the origin at 160 span 0 to 5 stud sizes.
    maximum[0] = float(r[1] - kBuilderStudOrigin + 1) * s, maximum[1] = 0.0f, maximum[2] = float(r[3] - kBuilderStudOrigin + 1) * s;
    return 1;
}
