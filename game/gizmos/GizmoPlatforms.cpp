#include "game/gizmos/GizmoPlatforms.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AINavGroups.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kPlatformNodeGroup = "GenericPlatformNodeGroup";

// Two passes round the node. The platform node group's members would be
// joined next, each that passes a reach test from this node; the graph offers
// no reach test between two nodes, so none is joined.
void LinkAsPlatform(uint32_t graph, GizmoBase* gizmo, void* own)
{
    void* group = nullptr;
    GizmoPlatform_LinkSides(graph, gizmo, &group, own, GizmoPlatform_StaticPass(0));
    GizmoPlatform_LinkSides(graph, gizmo, &group, own, GizmoPlatform_StaticPass(1));
}

void StaticPlatform(uint32_t graph, void*, GizmoBase* gizmo, void* anim)
{
    if (void* own = GizmoAIGraph_PieceNode(graph, gizmo, anim))
        LinkAsPlatform(graph, gizmo, own);
}
void* PieceNode(uint32_t graph, GizmoBase* gizmo, void* anim) { return GizmoAIGraph_PieceNode(graph, gizmo, anim); }

void* NewGroup(uint32_t graph, const char* name) { return GizmoAIGraph_NewEdgeGroup(graph, name); }

// The piece's point `distance` along one of its local axes (0 x, 2 z), either way.
void AxisPoint(GizmoBase* gizmo, int32_t axis, float distance, float* out)
{
    float m[16];
    gizmo->GetMatrix(m);
    for (int i = 0; i < 3; ++i)
        out[i] = m[12 + i] + m[axis * 4 + i] * distance;
}

void* NodeAt(uint32_t graph, const float* point, float extent)
{
    return GizmoAIGraph_FindNodeAt(graph, point, extent, 1);
}

// The nodes either side of the blade along one axis, linked across it.
void* SawPair(uint32_t graph, GizmoBase* gizmo, const char* name, int32_t axis, float width)
{
    float front[3], back[3];
    AxisPoint(gizmo, axis, 0.4f, front);
    AxisPoint(gizmo, axis, -0.4f, back);
    void* a = NodeAt(graph, front, 0.4f);
    void* b = NodeAt(graph, back, 0.4f);
    if (!a || !b || a == b)
        return nullptr;
    void* group = NewGroup(graph, name);
    GizmoPlatform_LinkBoth(graph, gizmo, group, a, b, width);
    return group;
}

void SawFor(uint32_t graph, GizmoBase* gizmo, void* anim, float width)
{
    void* group = SawPair(graph, gizmo, gizmo->name, 0, width);
    if (group)
        GizmoAIGraph_PathController(graph, anim, group);
}
void Saw(uint32_t graph, void*, GizmoBase* gizmo, void* anim) { SawFor(graph, gizmo, anim, 0.1f); }
void FineSaw(uint32_t graph, void*, GizmoBase* gizmo, void* anim) { SawFor(graph, gizmo, anim, 0.01f); }
// Two blades: one pair across each local axis.
void DoubleSaw(uint32_t graph, void*, GizmoBase* gizmo, void* anim)
{
    char name[40];
    for (int32_t axis : {0, 2}) {
        std::snprintf(name, sizeof name, axis == 0 ? "%s_a" : "%s_b", gizmo->name);
        void* group = SawPair(graph, gizmo, name, axis, 0.01f);
        if (group)
            GizmoAIGraph_PathController(graph, anim, group);
    }
}

// Across the gate only (its front and back), switched by its first output:
// links are usable while it is open, blocked while shut.
void Gate(uint32_t graph, void*, GizmoBase* gizmo, void* anim)
{
    void* own = PieceNode(graph, gizmo, anim);
    if (!own)
        return;
    LinkSidesArgs a = GizmoPlatform_StaticPass(0);
    a.sideMask = 1 | 2;
    a.step = 0.6f;
    a.maxSteps = 4;
    void* group = nullptr;
    GizmoPlatform_LinkSides(graph, gizmo, &group, own, a);
    if (!group)
        return;
    auto* open = new EdgeGroupPacket();
    auto* shut = new EdgeGroupPacket();
    // A shut gate closes its links until it opens.
    shut->mask = kEdgeFlagPermBlock;
    GizmoAIGraph_AttachEvaluator(group, new GizmoEvaluator(open, shut, gizmo, 0));
}

// The plug's ledge nodes are chained both ways in their own group.
void SpearPlug(uint32_t graph, void*, GizmoBase* gizmo, void* anim)
{
    struct Chain {
        uint32_t graph;
        GizmoBase* gizmo;
        void* group;
        void* last;
    } chain{graph, gizmo, nullptr, nullptr};
    GizmoAIGraph_ForEachLedgeNode(graph, gizmo, [](void* node, void* context) {
        auto* c = static_cast<Chain*>(context);
        if (c->last && c->last != node) {
            if (!c->group)
                c->group = NewGroup(c->graph, "SpearPlugLedge");
            GizmoPlatform_LinkBoth(c->graph, c->gizmo, c->group, c->last, node, 0.1f);
        }
        c->last = node;
    }, &chain);
    if (void* own = PieceNode(graph, gizmo, anim)) {
        void* group = nullptr;
        GizmoPlatform_LinkSides(graph, gizmo, &group, own, GizmoPlatform_StaticPass(0));
    }
}

// The lid's node, a short way in front, joins its surroundings and moves with the lid.
void Flap(uint32_t graph, void*, GizmoBase* gizmo, void* anim)
{
    float front[3];
    AxisPoint(gizmo, 2, 0.2f, front);
    void* lid = NodeAt(graph, front, 0.2f);
    if (!lid)
        return;
    void* group = nullptr;
    GizmoPlatform_LinkSides(graph, gizmo, &group, lid, GizmoPlatform_StaticPass(0));
    if (group)
        GizmoAIGraph_PathController(graph, anim, group);
}

void Bench(uint32_t graph, void*, GizmoBase* gizmo, void*)
{
    struct Pass {
        uint32_t graph;
        GizmoBase* gizmo;
        void* group;
    } pass{graph, gizmo, nullptr};
    GizmoAIGraph_ForEachObjectNode(graph, gizmo, [](void* node, void* context) {
        auto* p = static_cast<Pass*>(context);
        GizmoPlatform_LinkSides(p->graph, p->gizmo, &p->group, node, GizmoPlatform_StaticPass(0));
        GizmoPlatform_LinkSides(p->graph, p->gizmo, &p->group, node, GizmoPlatform_StaticPass(1));
    }, &pass);
}

constexpr int32_t kMaxMovingParts = 8;
constexpr const char* kPartGroupName = "%s_%d";

// Four passes around the platform's rest place (near and far, then twice as
// wide), then each moving part joined to it in a group of its own.
void MovingPlatform(uint32_t graph, void*, GizmoBase* gizmo, void* anim)
{
    void* own = PieceNode(graph, gizmo, anim);
    if (!own)
        return;
    void* group = nullptr;
    for (int32_t pass = 0; pass < 4; ++pass) {
        LinkSidesArgs a = GizmoPlatform_StaticPass(pass & 1);
        if (pass >= 2) {
            a.lateral *= 2.0f;
            a.sameGroupTest = 1;
        }
        GizmoPlatform_LinkSides(graph, gizmo, &group, own, a);
    }
    void* parts[kMaxMovingParts];
    const int32_t n = GizmoAIGraph_MovingPartNodes(graph, gizmo, parts, kMaxMovingParts);
    char name[48];
    for (int32_t i = 0; i < n && i < kMaxMovingParts; ++i) {
        if (!parts[i] || parts[i] == own)
            continue;
        std::snprintf(name, sizeof name, kPartGroupName, gizmo->name, i);
        void* partGroup = NewGroup(graph, name);
        // No frames of the platform's animation are named for its parts: the group stays as built.
        GizmoPlatform_LinkBoth(graph, gizmo, partGroup, own, parts[i], 0.175f);
    }
}

void RefreshGroup(uint32_t graph, const char* name) { GizmoAIGraph_RefreshGroup(graph, name); }

void PlatformRefresh(uint32_t graph, void*, GizmoBase* gizmo, void*)
{
    RefreshGroup(graph, gizmo->name);
    char name[48];
    for (int32_t i = 0; i < kMaxMovingParts; ++i) {
        std::snprintf(name, sizeof name, kPartGroupName, gizmo->name, i);
        RefreshGroup(graph, name);
    }
}

void BenchRefresh(uint32_t graph, void*, GizmoBase* gizmo, void*) { RefreshGroup(graph, gizmo->name); }

// No marker model is given for the creature null piece: nothing is drawn.
void MarkerDraw(uint32_t, void*, GizmoBase*, void*) {}
} // namespace

const GenericPlatformRow kGenericPlatforms[kGenericPlatformRows] = {
    {"TrapSaw_ob", "TrapSawBlade", Saw, nullptr, 0},
    {"TrapSaw3_ob", "TrapSawBlade3", FineSaw, nullptr, 0},
    {"TrapSaw2_ob", "TrapSawBlade2", DoubleSaw, nullptr, 0},
    {"MovingPlatform2_ob", "MovingPlatform2", MovingPlatform, PlatformRefresh, 0},
    {"MovingPlatform1_ob", "MovingPlatform1", MovingPlatform, PlatformRefresh, 0},
    {"Gate_ob", nullptr, Gate, nullptr, 1},
    {"VaskorGate_ob", nullptr, Gate, nullptr, 1},
    {"SpearPlug_Comp", nullptr, SpearPlug, nullptr, 0},
    {"Trampa_Ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"Mushbounce1_ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"Flap_Ob", "FlapLid", Flap, nullptr, 0},
    {"WallOldArch_Ob", nullptr, Gate, nullptr, 1},
    {"Wall1_Ob", nullptr, nullptr, nullptr, 1},
    {"Fire1A_Comp", nullptr, nullptr, nullptr, 1},
    {"Fire1B_Comp", nullptr, nullptr, nullptr, 1},
    {"StaticPlatform1_ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"StaticPlatform2_ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"levibench1_", nullptr, Bench, BenchRefresh, 1},
    {"Tile2x2White_Ob", nullptr, nullptr, nullptr, 1},
    {"Tile2x2LGrey_Ob", nullptr, nullptr, nullptr, 1},
    {"Tile2x2DGrey_Ob", nullptr, nullptr, nullptr, 1},
    {"Tile2x2Black_Ob", nullptr, nullptr, nullptr, 1},
    {"CreatureNull4_Ob", nullptr, nullptr, MarkerDraw, 0},
};

bool GizmoEvaluator::Value() const
{
    if (outputIndex < 10)
        return gizmo->GetOutput(static_cast<int32_t>(outputIndex), 1) != 0;
    return outputIndex == 10 && (gizmo->flags & kGizmoActive);
}

void GizmoEvaluator::Evaluate(Evaluatorable* target, float)
{
    if (gizmo)
        Pass(target, Value());
}

LinkSidesArgs GizmoPlatform_StaticPass(int32_t pass)
{
    const uint32_t flags = GizmoPlatform_LinkFlags();
    return LinkSidesArgs{0.3f, pass == 0 ? 0.4f : 1.8f, 0.22f, 5, 0.2f, 0.1f, flags, flags, nullptr, 1, 0.3f, 15, 1, 1, 0, 0};
}

void GizmoPlatform_LinkBoth(uint32_t graph, GizmoBase* gizmo, void* group, void* a, void* b, float width)
{
    const uint32_t flags = GizmoPlatform_LinkFlags();
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        void* link = GizmoAIGraph_DynamicLink(graph, from, to, width, width, flags, 0.05f, gizmo, 1);
        if (link && group)
            GizmoAIGraph_AddLinkToGroup(group, link);
    }
}

uint32_t GizmoPlatform_LinkFlags() { return gAIJumpBit | gAIDoubleJumpBit; }

int32_t GizmoPlatform_FindRow(const char* pieceName)
{
    for (int32_t i = 0; pieceName && i < kGenericPlatformRows; ++i)
        if (RyStrICmp(kGenericPlatforms[i].pieceName, pieceName) == 0)
            return i;
    return -1;
}

void* GizmoPlatform_LinkSides(uint32_t graph, GizmoBase* gizmo, void** edgeGroup, void* ownNode,
                              const LinkSidesArgs& a)
{
    const float* ownAt = GizmoAIGraph_NodeCentre(ownNode);
    if (!ownAt)
        return edgeGroup ? *edgeGroup : nullptr;
    const float own[3] = {ownAt[0], ownAt[1], ownAt[2]};
    const float* centre = a.centre ? a.centre : own;
    if (edgeGroup && !*edgeGroup)
        *edgeGroup = GizmoAIGraph_NewEdgeGroup(graph, gizmo ? gizmo->name : "");
    void* group = edgeGroup ? *edgeGroup : nullptr;
    const float probeHeight = centre[1] + a.baseHeight;
    const float extent = a.baseHeight + a.step;
    static constexpr float kDirections[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}; // (x, z) for sides 1, 2, 4, 8
    for (int32_t side = 0; side < 4; ++side) {
        if (!(a.sideMask & (1u << side)))
            continue;
        void* sideGroup = GizmoAIGraph_NewSideGroup(graph);
        int32_t left = a.maxLinks;
        for (int32_t n = a.firstStep + 1; n <= a.maxSteps && left > 0; ++n) {
            const float probe[3] = {centre[0] + kDirections[side][0] * a.lateral * static_cast<float>(n), probeHeight,
                                    centre[2] + kDirections[side][1] * a.lateral * static_cast<float>(n)};
            void* node = GizmoAIGraph_FindNodeAt(graph, probe, extent, a.searchFlag);
            if (!node || node == ownNode || !GizmoAIGraph_NodeLinkable(node))
                continue;
            void* seenIn = a.sameGroupTest ? group : sideGroup;
            if (GizmoAIGraph_GroupHasNode(seenIn, node))
                continue;
            --left;
            const float* other = GizmoAIGraph_NodeCentre(node);
            if (!other || !(a.heightLimit > own[1] - other[1]))
                continue;
            void* in = GizmoAIGraph_DynamicLink(graph, node, ownNode, a.toWidth, a.fromWidth, a.toFlags, 0.05f, gizmo,
                                                a.lineTest);
            void* out = GizmoAIGraph_DynamicLink(graph, ownNode, node, a.fromWidth, a.toWidth, a.fromFlags, 0.05f,
                                                 gizmo, a.lineTest);
            for (void* link : {in, out})
                if (link)
                    for (void* g : {group, sideGroup})
                        if (g)
                            GizmoAIGraph_AddLinkToGroup(g, link);
        }
        GizmoAIGraph_FreeSideGroup(sideGroup);
    }
    return group;
}

void GizmoPlatform_LinkPlatformEdges(uint32_t graph, GizmoBase* platform, KuboSpecial* top)
{
    if (void* own = top ? GizmoAIGraph_PieceNode(graph, platform, top) : nullptr)
        LinkAsPlatform(graph, platform, own);
}

void GizmoPlatform_AddToNodeGroup(uint32_t graph, void*, GizmoBase* gizmo, void* object)
{
    if (void* node = GizmoAIGraph_PieceNode(graph, gizmo, object))
        GizmoAIGraph_AddToNodeGroup(graph, kPlatformNodeGroup, node);
}

void GizmoPlatform_FixUp(GizmoBase* gizmo, const char* pieceName)
{
    const char* suffix = pieceName ? std::strrchr(pieceName, '_') : nullptr;
    if (!suffix)
        return;
    if (RyStrICmp(suffix, "_comp") == 0)
        GizmoPlatform_ClearAnimSetFlag(gizmo, 0x80000);
    else if (RyStrICmp(suffix, "_ob") == 0)
        GizmoPlatform_ClearObPartsFlag(gizmo, 0x80000);
}

namespace {
template <typename Run>
void ForEachPiece(GizmoManager* manager, Run run)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        void* piece = GizmoPlatform_Piece(g);
        const char* name = GizmoPlatform_PieceName(piece);
        const int32_t row = GizmoPlatform_FindRow(name);
        if (row < 0)
            continue;
        const GenericPlatformRow& r = kGenericPlatforms[row];
        void* anim = nullptr;
        if (r.animName)
            anim = GizmoPlatform_AnimObject(g, r.animName);
        if (!anim && r.animName && RyStrICmp(r.animName, "FIRST") == 0)
            anim = GizmoPlatform_FirstAnimObject(g);
        run(g, piece, name, r, anim);
    }
}
} // namespace

void GizmoPlatform_OnGraphBuilt(GizmoManager* manager, uint32_t graph)
{
    ForEachPiece(manager, [&](GizmoBase* g, void* piece, const char* name, const GenericPlatformRow& r, void* anim) {
        if (r.build)
            r.build(graph, piece, g, anim);
        if (r.fixUp)
            GizmoPlatform_FixUp(g, name);
    });
}

void GizmoPlatform_OnGraphEvent103(GizmoManager* manager, uint32_t graph)
{
    ForEachPiece(manager, [&](GizmoBase* g, void* piece, const char*, const GenericPlatformRow& r, void* anim) {
        if (r.second)
            r.second(graph, piece, g, anim);
    });
}
