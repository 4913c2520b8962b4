// Navigation of built constructions: the set-ups of the builder pieces
// "Locomote1", "Locomote3" and "Locomote4" on the level's AI graph, the
// per-frame switch of the node and edge groups named after the
// construction, and the debug display.

#include "game/locomote/GizmoLocomote.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "game/locomote/LocomoteBodies.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/hud/WorldText.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Ties constructions to the AI graph in two passes: one puts their nodes into a group named after
// the construction, the next builds links from those nodes. Which functions run depends on the
// kind number taken from the builder piece's name. The groups are kept in navNodeGroup and
// navEdgeGroup, which the per-frame update reads to open or close the route as the construction
// becomes complete or incomplete. Clearing the graph resets both pointers. The rest draws studs,
// states, angles and joins while gLocomoteDebug is set.
int32_t gLocomoteDebug = 0;
namespace {
// The debug display: floating world texts for one frame and the engine's debug lines.
void DebugText(const float* at, const char* text, uint8_t r, uint8_t g, uint8_t b)
{
    WorldText_AddSimple(text, at, 0.5f, nullptr, 0.5f, r, g, b, kWTOneFrame, 0.0f);
}
void DebugLine(const float* from, const float* to, uint32_t argb)
{
    if (gDebugLineHook)
        gDebugLineHook(from, to, argb);
}
void DebugArrow(const float* from, const float* direction, float length, uint32_t argb)
{
    float d[3] = {direction[0], direction[1], direction[2]};
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated test so that a NaN length is rejected along with zero, before the
    // division.
    if (!(n > 0.0f))
        return;
    const float to[3] = {from[0] + d[0] / n * length, from[1] + d[1] / n * length, from[2] + d[2] / n * length};
    DebugLine(from, to, argb);
}
} // namespace

namespace {
constexpr uint32_t kEdgeClosed = 0x80000000u;
// Node-group settings of the complete and incomplete states: members on, off.
constexpr uint8_t kNavModeOn = 0x20, kNavModeOff = 0x10;
constexpr float kMaxStepUp = 0.35f;
// Kept squared to compare directly with RyVecDistSqr: points 1.5 apart give 2.25, which is below
// 3.24 and close enough, while points 2 apart give 4.
constexpr float kLumpNeighbourSquared = 1.8f * 1.8f;
// A spline's flag byte bit the bridge sets.
constexpr uint8_t kBridgeSplineFlag = 0x2;


// Copies the translation row of the part's matrix. On a null part it returns false and leaves out
// untouched.
bool PartPosition(const LocomotePart* part, float* out)
{
    if (!part)
        return false;
    float m[16];
    LocomotePart_Matrix(part, m);
    std::memcpy(out, m + 12, 3 * sizeof(float));
    return true;
}

PlaceableBase* NavObject(const LocomotePart* part)
{
    // The graph keys a moving part's dynamic node by its scene object.
    return part && part->special ? part->special->object : nullptr;
}

ConvexNode* DynamicNode(AIManager* m, PlaceableBase* object)
{
    return m && object ? ConvexGraph_GetDynamicNodeForObject(m, object) : nullptr;
}

// The link builder's arguments: probe height and depth, step and count, the
// two widths, the start point, the direction mask, links per direction and the search mode.
LinkSidesArgs Probe(float height, float depth, float step, int32_t count, float widthA, float widthB,
                    const float* start, uint32_t mask, int32_t perDirection, int32_t searchMode)
{
    const uint32_t flags = GizmoLocomote_NavLinkFlags();
    return LinkSidesArgs{height, depth, step,  count,        widthA,     widthB, flags, flags, start,
                         0,      kMaxStepUp, mask, perDirection, searchMode, 0,      0};
}

// Adds the node to the group named after the construction and keeps that group for the per-frame
// switch. It also sets LOCO_COMPLETE_ALL_CLICKED on the construction. The two modes are indexed as
// GizmoLocomote_UpdateNavigation applies them, 0 for complete and 1 for incomplete; without
// setModes the group keeps the modes it has.
void JoinGroup(AIManager* m, GizmoLocomote* g, ConvexNode* node, bool setModes)
{
    ConvexGraph_AddToNodeGroup(m, g->name, node);
    g->options |= LOCO_COMPLETE_ALL_CLICKED;
    g->navNodeGroup = AIManager_FindNodeGroup(m, g->name);
    if (setModes && g->navNodeGroup) {
        g->navNodeGroup->modes[0] = kNavModeOn;
        g->navNodeGroup->modes[1] = kNavModeOff;
    }
}

EdgeGroup* NamedEdgeGroup(AIManager* m, const char* name)
{
    EdgeGroup* e = m ? ConvexGraph_NewEdgeGroup(m, 0, 0) : nullptr;
    if (e)
        e->SetName(name);
    return e;
}

// Links two nodes at their current positions and files the link under the construction's owner id.
// A missing node or manager gives null and creates nothing. Without a group the link still exists,
// but nothing that works through an edge group will reach it.
ConvexDynamicLink* Join(uint32_t graph, GizmoLocomote* g, ConvexNode* from, ConvexNode* to, float widthA,
                        float widthB, uint32_t flags, EdgeGroup* group)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    if (!m || !from || !to)
        return nullptr;
    float a[3], b[3];
    from->GetPosition(a);
    to->GetPosition(b);
    ConvexDynamicLink* link = ConvexDynamicLink_Create(m, from, to, a, b, widthA, widthB, 0.0f, 0.0f, flags, 0.05f,
                                                       GizmoAIGraph_OwnerId(g));
    if (link && group)
        group->edges.push_back(link);
    return link;
}

// Visits constructions that have a builder piece and hands over the kind number. Names that match
// no known kind arrive as 0 rather than being skipped, so the callbacks must test the kind. A null
// manager visits nothing.
template <typename Run>
void ForEachConstruction(GizmoLocomoteManager* manager, Run run)
{
    for (GizmoBase* b = manager ? manager->gizmos.First() : nullptr; b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b))
            if (void* piece = GizmoPlatform_Piece(g))
                run(g, piece, GizmoLocomote_NavigationKind(GizmoPlatform_PieceName(piece)));
}

// The first piece's position and that position moved by the offset from the
// second base plate to the first; false without a first piece or two plates.
bool LumpPoints(const GizmoLocomote* g, float* first, float* moved, float* offset)
{
    float a[3], b[3];
    if (g->pieces.empty() || g->plates.size() < 2 || !PartPosition(g->pieces[0].get(), first) ||
        !PartPosition(g->plates[0].get(), a) || !PartPosition(g->plates[1].get(), b))
        return false;
    for (int i = 0; i < 3; ++i) {
        // With the first plate at x = 2 and the second at x = 5 the offset is -3, so a piece at x
        // = 5 gets a moved point at x = 2. In effect it is where the piece would be if it made the
        // same move as from the second plate to the first.
        offset[i] = a[i] - b[i];
        moved[i] = first[i] + offset[i];
    }
    return true;
}

} // namespace

uint32_t GizmoLocomote_NavLinkFlags() { return GizmoPlatform_LinkFlags(); }

uint32_t GizmoLocomote_NavChainFlags() { return gAIJumpBit | gAIDoubleJumpBit | gAIBigJumpBit; }

// Reduces a direction to one of four bits by its larger component: 1 for +z, 2 for -z, 4 for +x
// and 8 for -x. For example (-3, 1) gives 8 and (0.2, -1) gives 2. Equal sizes are decided by z,
// and a zero vector yields 2.
uint32_t GizmoLocomote_DirectionBit(float x, float z)
{
    if (std::fabs(x) > std::fabs(z))
        return x > 0.0f ? 4u : 8u;
    return z > 0.0f ? 1u : 2u;
}

const char* GizmoLocomote_BuilderPieceName(GizmoBase* gizmo)
{
    return GizmoPlatform_PieceName(GizmoPlatform_Piece(gizmo));
}

// Adds the nodes in the order of g->pieces. The order matters, since GizmoLocomote_LinkSteps
// chains neighbouring members and treats the first as the lower end and the last as the upper end.
// Pieces without a dynamic node are left out.
void GizmoLocomote_SetUpPieceNodes(uint32_t graph, void*, GizmoLocomote* g)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    if (!m || !g)
        return;
    for (const auto& p : g->pieces)
        if (ConvexNode* node = DynamicNode(m, NavObject(p.get())))
            JoinGroup(m, g, node, false);
}

void GizmoLocomote_SetUpLump(uint32_t graph, void*, GizmoLocomote* g)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    if (!m || !g)
        return;
    KuboSpecial* lump = GameAnimSet_FindObjectByName(g->pieceSet, "LocoLump4a");
    if (ConvexNode* node = lump ? DynamicNode(m, lump->object) : nullptr)
        JoinGroup(m, g, node, true);
}

// Covers the two base plates and the gap between them with one flat rectangular spline at the
// height of the highest corner. Plates spanning x from 0 to 1 and from 4 to 5 give a rectangle
// from 0 to 5. If either plate has no bounds, it returns before anything is created.
void GizmoLocomote_SetUpBridge(uint32_t graph, void*, GizmoLocomote* g)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    if (!m || !g || g->plates.size() < 2)
        return;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0, h = 0;
    int32_t corners = 0;
    for (int32_t k = 0; k < 2; ++k) {
        const LocomotePart* plate = g->plates[static_cast<size_t>(k)].get();
        float lo[3], hi[3], mat[16];
        if (!plate->special || !LocomoteSpecial_LocalBounds(plate->special, lo, hi))
            return;
        LocomotePart_Matrix(plate, mat);
        // Just the two opposite corners of the local box are carried into world space. For plates
        // lying flat and turned by quarter turns they still span the full x and z extent.
        for (const float* c : {lo, hi}) {
            float w[3];
            for (int i = 0; i < 3; ++i)
                w[i] = mat[i] * c[0] + mat[4 + i] * c[1] + mat[8 + i] * c[2] + mat[12 + i];
            // The first corner seeds the ranges, so that the zeros they start with do not pull the
            // rectangle toward the world origin.
            if (corners++ == 0) {
                minX = maxX = w[0];
                minZ = maxZ = w[2];
                h = w[1];
                continue;
            }
            minX = std::fmin(minX, w[0]);
            maxX = std::fmax(maxX, w[0]);
            minZ = std::fmin(minZ, w[2]);
            maxZ = std::fmax(maxZ, w[2]);
            h = std::fmax(h, w[1]);
        }
    }
    // The corners run around the rectangle's edge in order; swapping two of them would make the
    // outline cross itself.
    float points[4][4] = {{minX, h, minZ, 1}, {minX, h, maxZ, 1}, {maxX, h, maxZ, 1}, {maxX, h, minZ, 1}};
    ConvexNode* spline =
        AISpline_Create(m, {points[0], points[1], points[2], points[3]}, "LocomoteBridge", GizmoAIGraph_OwnerId(g));
    if (!spline)
        return;
    spline->flags |= kBridgeSplineFlag;
    JoinGroup(m, g, spline, true);
}

// Links both ends of the bridge to the graph around it. It needs the spline that
// GizmoLocomote_SetUpBridge placed first in the node group, so it does nothing unless that pass
// succeeded. From then on the bridge is switched through its edges alone.
void GizmoLocomote_LinkBridgeEnds(uint32_t graph, void*, GizmoLocomote* g)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    if (!m || !g || !g->navNodeGroup || g->navNodeGroup->nodes.empty() || g->plates.size() < 2)
        return;
    ConvexNode* spline = g->navNodeGroup->nodes[0];
    if (!spline || spline->vertexCount < 3)
        return;
    float a[3], b[3];
    if (!PartPosition(g->plates[0].get(), a) || !PartPosition(g->plates[1].get(), b))
        return; // a plate not there has no end to link
    const float axis[2] = {b[0] - a[0], b[2] - a[2]};
    // The bridge is treated as running along whichever world axis separates the plates more; the
    // other axis is ignored when the ends are chosen.
    const bool alongX = std::fabs(axis[0]) > std::fabs(axis[1]);
    // Each end is the middle of the spline's side beyond its plate; its one
    // direction points away from the other plate.
    float lo[3] = {}, hi[3] = {};
    for (int32_t i = 0; i < spline->vertexCount; ++i) {
        const float* v = spline->vertices + 4 * i;
        for (int c = 0; c < 3; ++c) {
            lo[c] = i == 0 ? v[c] : std::fmin(lo[c], v[c]);
            hi[c] = i == 0 ? v[c] : std::fmax(hi[c], v[c]);
        }
    }
    void* slot = g->navEdgeGroup;
    for (int32_t end = 0; end < 2; ++end) {
        // End 0 lies at the first plate and end 1 at the second, whichever way the axis points.
        // With plates at x = 0 and x = 4, end 0 gets sign -1, starts at the lowest x and probes
        // toward -x, while end 1 starts at the highest x and probes toward +x.
        const float sign = (end == 0 ? -1.0f : 1.0f) * ((alongX ? axis[0] : axis[1]) >= 0.0f ? 1.0f : -1.0f);
        const float away[2] = {alongX ? sign : 0.0f, alongX ? 0.0f : sign};
        float start[3] = {0.5f * (lo[0] + hi[0]), hi[1], 0.5f * (lo[2] + hi[2])};
        if (alongX)
            start[0] = sign > 0.0f ? hi[0] : lo[0];
        else
            start[2] = sign > 0.0f ? hi[2] : lo[2];
        // Both calls share one slot, so the links of the two ends are gathered in the same edge
        // group, which is stored on the construction after the loop.
        GizmoPlatform_LinkSides(graph, g, &slot, spline,
                                Probe(0.3f, 0.4f, 0.25f, 3, 0.1f, 0.1f, start,
                                      GizmoLocomote_DirectionBit(away[0], away[1]), 1, 1));
    }
    g->navEdgeGroup = static_cast<EdgeGroup*>(slot);
    // Only the links leaving the bridge stay switched by the construction;
    // the others leave the group's list and keep their place in the graph.
    if (g->navEdgeGroup) {
        auto& edges = g->navEdgeGroup->edges;
        edges.erase(std::remove_if(edges.begin(), edges.end(), [&](ConvexEdge* e) { return !e || e->source != spline; }),
                    edges.end());
    }
    // With the node group forgotten, the per-frame update leaves the spline's node modes alone. A
    // second call would also return at its first check until the set-up pass has run again.
    g->navNodeGroup = nullptr;
}

// Makes a climbable route out of the stepped pieces: links from the ground to the first node, from
// the last node to the upper level, and a chain between them. The edge group made here is not
// stored in navEdgeGroup, so it is the node group that the per-frame update switches.
void GizmoLocomote_LinkSteps(uint32_t graph, void*, GizmoLocomote* g)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    if (!m || !g || !g->navNodeGroup || g->navNodeGroup->nodes.empty())
        return;
    // The cast to AutoEdgeGroup goes with the 1 passed here; NamedEdgeGroup passes 0 and treats
    // the result as a plain EdgeGroup. The two must be changed together.
    auto* steps = static_cast<AutoEdgeGroup*>(ConvexGraph_NewEdgeGroup(m, 1, 0));
    if (!steps)
        return;
    steps->jumpRadius = 0.14f;
    float xAxis[3] = {1, 0, 0}, zAxis[3] = {0, 0, 1};
    if (!g->plates.empty()) {
        float mat[16];
        LocomotePart_Matrix(g->plates[0].get(), mat);
        std::memcpy(xAxis, mat, sizeof xAxis);
        std::memcpy(zAxis, mat + 8, sizeof zAxis);
    }
    const float length = std::sqrt(xAxis[0] * xAxis[0] + xAxis[1] * xAxis[1] + xAxis[2] * xAxis[2]);
    float offset[3] = {0.6f, 0.0f, 0.0f};
    // The plate's x axis is normalised before scaling, so a scaled matrix does not stretch the 0.6
    // offset. A zero axis keeps the default along world x.
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            offset[i] = xAxis[i] / length * 0.6f;
    // Both directions across the steps are open at either end; each probe then adds its own way
    // out along the steps. With unrotated axes the lower probe gets 1 | 2 | 8 = 11 and the upper
    // one 1 | 2 | 4 = 7.
    const uint32_t sides = GizmoLocomote_DirectionBit(zAxis[0], zAxis[2]) | GizmoLocomote_DirectionBit(-zAxis[0], -zAxis[2]);
    const float below[3] = {g->position[0] - offset[0], g->position[1] - offset[1], g->position[2] - offset[2]};
    // The upper start is also raised by 0.65. For a construction at (10, 0, 5) with unrotated axes
    // the lower probe starts at (9.4, 0, 5) and the upper one at (10.6, 0.65, 5).
    const float above[3] = {g->position[0] + offset[0], g->position[1] + offset[1] + 0.65f, g->position[2] + offset[2]};
    auto& members = g->navNodeGroup->nodes;
    void* slot = steps;
    GizmoPlatform_LinkSides(graph, g, &slot, members.front(),
                            Probe(0.45f, 0.4f, 0.25f, 6, 0.1f, 0.1f, below,
                                  sides | GizmoLocomote_DirectionBit(-offset[0], -offset[2]), 1, 0));
    GizmoPlatform_LinkSides(graph, g, &slot, members.back(),
                            Probe(0.45f, 1.0f, 0.3f, 4, 0.1f, 0.1f, above,
                                  sides | GizmoLocomote_DirectionBit(offset[0], offset[2]), 2, 0));
    // Each neighbouring pair gets two links, one with the jump flags and one with none. A group
    // with a single node adds no chain, and both probes above then start from that same node.
    for (size_t i = 0; i + 1 < members.size(); ++i) {
        Join(graph, g, members[i], members[i + 1], 0.1f, 0.1f, GizmoLocomote_NavChainFlags(), steps);
        Join(graph, g, members[i], members[i + 1], 0.1f, 0.1f, 0, steps);
    }
}

// Links a lump to its surroundings by jumps and to other lumps nearby. It needs a first piece with
// a scene object and two base plates, and the jump links start from the moved point that
// LumpPoints works out.
void GizmoLocomote_LinkLumps(uint32_t graph, void*, GizmoLocomote* g)
{
    AIManager* m = GizmoAIGraph_Manager(graph);
    float first[3], start[3], offset[3];
    PlaceableBase* object = g && !g->pieces.empty() ? NavObject(g->pieces[0].get()) : nullptr;
    if (!m || !object || !LumpPoints(g, first, start, offset))
        return;
    g->navEdgeGroup = NamedEdgeGroup(m, g->name);
    // Every direction but the one toward the second base plate.
    const uint32_t mask = 0xFu & ~GizmoLocomote_DirectionBit(-offset[0], -offset[2]);
    void* slot = g->navEdgeGroup;
    Gizmo_BuildNodeJumpLinks(graph, g, &slot, object, Probe(0.3f, 0.4f, 0.18f, 10, 0.3f, 0.1f, start, mask, 1, 1));
    ConvexNode* own = DynamicNode(m, object);
    auto* manager = dynamic_cast<GizmoLocomoteManager*>(g->manager);
    ForEachConstruction(manager, [&](GizmoLocomote* other, void*, int32_t kind) {
        float otherFirst[3], otherMoved[3], otherOffset[3];
        PlaceableBase* otherObject = other->pieces.empty() ? nullptr : NavObject(other->pieces[0].get());
        if (other == g || kind != 4 || !otherObject || !LumpPoints(other, otherFirst, otherMoved, otherOffset))
            return;
        const float* mine[2] = {first, start};
        const float* theirs[2] = {otherFirst, otherMoved};
        // The distance between two lumps is the smallest among the four pairings of their first
        // and moved points, so lumps count as neighbours if they come close in either place.
        float nearest = RyVecDistSqr(first, otherFirst, nullptr);
        for (const float* a : mine)
            for (const float* b : theirs)
                nearest = std::fmin(nearest, RyVecDistSqr(a, b, nullptr));
        // The link goes into this construction's own edge group. The other lump makes its link
        // back when its own turn comes, so each end is opened and closed by the construction it
        // starts from.
        if (nearest < kLumpNeighbourSquared)
            Join(graph, g, own, DynamicNode(m, otherObject), 0.3f, 0.3f, GizmoLocomote_NavLinkFlags(), g->navEdgeGroup);
    });
}

void GizmoLocomoteManager_SetUpBuilderPieces(GizmoLocomoteManager* manager, uint32_t graph)
{
    ForEachConstruction(manager, [&](GizmoLocomote* g, void* piece, int32_t kind) {
        if (kind == 1)
            GizmoLocomote_SetUpPieceNodes(graph, piece, g);
        else if (kind == 3)
            GizmoLocomote_SetUpBridge(graph, piece, g);
        else if (kind == 4)
            GizmoLocomote_SetUpLump(graph, piece, g);
    });
}

// The second pass, which relies on the node groups made by
// GizmoLocomoteManager_SetUpBuilderPieces. Flag 19 is cleared on the objects of both sets before
// any links are built, also for constructions whose kind has no links.
void GizmoLocomoteManager_SetUpNavigation(GizmoLocomoteManager* manager, uint32_t graph)
{
    ForEachConstruction(manager, [&](GizmoLocomote* g, void* piece, int32_t kind) {
        for (GameAnimSet* set : {g->pieceSet, g->plateSet})
            if (set)
                GameAnimSet_SetObjectsFlag19(set, 0);
        if (kind == 1)
            GizmoLocomote_LinkSteps(graph, piece, g);
        else if (kind == 3)
            GizmoLocomote_LinkBridgeEnds(graph, piece, g);
        else if (kind == 4)
            GizmoLocomote_LinkLumps(graph, piece, g);
    });
}

void GizmoLocomoteManager::OnGraphEvent103(uint32_t graph) { GizmoLocomoteManager_SetUpBuilderPieces(this, graph); }

void GizmoLocomoteManager::OnGraphBuilt(uint32_t graph) { GizmoLocomoteManager_SetUpNavigation(this, graph); }

// The groups go away with the graph, so the pointers must be dropped here; otherwise the next
// update would switch groups that no longer exist. With both null the update skips the
// construction until the graph is set up again.
void GizmoLocomoteManager::OnGraphCleared(uint32_t)
{
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b)) {
            g->navNodeGroup = nullptr;
            g->navEdgeGroup = nullptr;
        }
}

// Compares the whole name without regard to case: "locomote3" gives 3, while "Locomote2" and
// "Locomote10" give 0.
int32_t GizmoLocomote_NavigationKind(const char* name)
{
    if (!name)
        return 0;
    for (int32_t k : {1, 3, 4}) {
        char want[16];
        std::snprintf(want, sizeof want, "Locomote%d", k);
        if (strcasecmp(name, want) == 0)
            return k;
    }
    return 0;
}

// Applied on each update without remembering the previous result, so a construction that loses a
// piece closes its route again at the next call. Either group may be missing; bridges, for
// instance, have just the edge group once linked.
void GizmoLocomote_UpdateNavigation(GizmoLocomote* g, WorldInfo*)
{
    if (!g || (!g->navNodeGroup && !g->navEdgeGroup))
        return;
    const bool complete = GizmoLocomote_IsComplete(g) != 0;
    if (g->navNodeGroup)
        NodeGroup_ApplyMode(g->navNodeGroup, complete ? 0 : 1);
    if (g->navEdgeGroup) {
        if (complete)
            EdgeGroup_ClearEdgeFlags(g->navEdgeGroup, kEdgeClosed);
        else
            EdgeGroup_SetEdgeFlags(g->navEdgeGroup, kEdgeClosed);
    }
}

void GizmoLocomoteManager::Update(WorldInfo* level, float)
{
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b))
            GizmoLocomote_UpdateNavigation(g, level);
}

// ---- the debug display

void LocomotePiece_ModeText(GizmoLocomote* g, LocomotePiece* p, char* out, int32_t size)
{
    // Passing no output list asks for the count alone, which stops at 8 even when the piece has
    // more joins.
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, p, nullptr, 8, 0);
    Entity* body = LocomotePart_Body(p);
    const bool simulated = body && LocomoteBody_Simulated(body);
    // A body that is missing or not simulated reads as Kinematic with its join count, so a clicked
    // piece at rest might show "Kinematic: 2". A simulated one reads Glued with joins and Dynamic
    // without.
    if (!simulated)
        std::snprintf(out, static_cast<size_t>(size), "%s: %i", "Kinematic", n);
    else if (n == 0)
        std::snprintf(out, static_cast<size_t>(size) < 15 ? static_cast<size_t>(size) : 15, "%s", "Dynamic");
    else
        std::snprintf(out, static_cast<size_t>(size), "%s: %i", "Glued", n);
}

namespace {
void Text(const float* at, const char* text, uint8_t r, uint8_t g, uint8_t b) { DebugText(at, text, r, g, b); }

float AngleDegrees(const float* m)
{
    int32_t a;
    if (m[8] == 0.0f)
        a = m[10] >= 0.0f ? 0 : 32768;
    else
        a = static_cast<int32_t>(std::atan2(m[8], m[10]) * (32768.0f / 3.14159265f));
    return static_cast<float>(a) * 360.0f / 65536.0f;
}

void Angles(const LocomotePart* part, const char* format)
{
    float m[16];
    // Prefers the special's start matrix, so the label shows the starting angle at the starting
    // place; the current matrix is the fallback.
    if (!part->special || !LocomoteSpecial_StartMatrix(part->special, m))
        LocomotePart_Matrix(part, m);
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(AngleDegrees(m)));
    Text(m + 12, text, 0xFF, 0, 0);
}
} // namespace

void GizmoLocomote_DrawStuds(const LocomotePart* part, const std::vector<std::unique_ptr<LocomoteStud>>& studs,
                             size_t count)
{
    if (!part)
        return;
    float m[16], w[3];
    LocomotePart_Matrix(part, m);
    for (size_t i = 0; i < studs.size() && i < count; ++i) {
        LocomoteStud_World(studs[i].get(), m, w);
        // Kind 1 studs are drawn red and the others blue.
        Debug_DrawCross(w, 0.02f, studs[i]->kind == 1 ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

void GizmoLocomote_DrawDebug(GizmoLocomote* g)
{
    if (!g)
        return;
    for (const auto& plate : g->plates)
        Angles(plate.get(), "baseplate angle: %.1f");
    for (const auto& p : g->pieces)
        Angles(p.get(), "piece angle: %.1f");
    for (const auto& up : g->pieces) {
        LocomotePiece* p = up.get();
        float m[16];
        LocomotePart_Matrix(p, m);
        const float* at = m + 12;
        float lo[3], hi[3];
        if (p->special && LocomoteSpecial_LocalBounds(p->special, lo, hi))
            RyDrawBox(lo, hi, m, 0xFF0000FFu);
        GizmoLocomote_DrawStuds(p, p->studsA, kLocoMaxStuds);
        GizmoLocomote_DrawStuds(p, p->studsB, kLocoMaxStuds);
        char mode[32];
        LocomotePiece_ModeText(g, p, mode, sizeof mode);
        float centre[3] = {}, radius = 0.0f;
        if (p->special)
            LocomoteSpecial_BoundingSphere(p->special, centre, &radius);
        // Used to place the labels below the piece by its size. A sphere centred at 0.2 with
        // radius 0.8 gives 1, which puts the mode text 0.5 and "LOCAL" 1.0 under the position.
        // Without a special it stays 0 and the mode text falls on the state name.
        const float top = centre[1] + radius;
        const float modeAt[3] = {at[0], at[1] - 0.5f * top, at[2]};
        const float localAt[3] = {at[0], at[1] - (0.5f * top + 0.5f), at[2]};
        const bool lifting = p->status & LOCOPIECE_LIFTING, lowering = p->status & LOCOPIECE_LOWERING;
        // Lifting red, lowering yellow, else cyan; "LOCAL" always red.
        const uint8_t r = (lifting || lowering) ? 0xFF : 0, gr = lifting ? 0 : 0xFF, b = (lifting || lowering) ? 0 : 0xFF;
        Text(at, LocomotePiece_StateName(p->state), r, gr, b);
        Text(modeAt, mode, r, gr, b);
        Text(localAt, "LOCAL", 0xFF, 0, 0);
        if (p->body) {
            // The piece's own x axis is drawn green and its up axis red, one unit long whatever
            // the scale of the matrix.
            DebugArrow(at, m + 0, 1.0f, 0xFF00FF00u);
            DebugArrow(at, m + 4, 1.0f, 0xFFFF0000u);
        }
        LocomotePart* list[8];
        const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, p, list, 8, 0);
        for (int32_t i = 0; i < n; ++i)
            if (list[i]) {
                float o[16];
                LocomotePart_Matrix(list[i], o);
                DebugLine(at, o + 12, 0xFF00FF00u);
            }
        // Marks the translation of placeMatrix, the matrix a piece is set to when it enters
        // kLocoCorrected.
        Text(p->placeMatrix + 12, "Correct Pos", 0, 0xFF, 0);
    }
    for (const auto* set : {&g->plates, &g->extraPlates})
        for (const auto& plate : *set)
            GizmoLocomote_DrawStuds(plate.get(), plate->studs, kLocoMaxPlateStuds);
    if (!g->plates.empty()) {
        float m[16];
        LocomotePart_Matrix(g->plates[0].get(), m);
        char text[32];
        std::snprintf(text, sizeof text, "%s: %i", "Joins", static_cast<int32_t>(g->joins.size()));
        Text(m + 12, text, 0, 0xFF, 0);
    }
}

void GizmoLocomoteManager::Draw(WorldInfo*, float)
{
    if (!gLocomoteDebug)
        return;
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b))
            GizmoLocomote_DrawDebug(g);
}
