#include "game/gizmos/GizmoPlatforms.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

GizmoNavHooks gGizmoNav{};

namespace {
constexpr const char* kPlatformNodeGroup = "GenericPlatformNodeGroup";

void StaticPlatform(uint32_t graph, void* piece, GizmoBase* gizmo, void*)
{
    void* own = gGizmoNav.pieceNode ? gGizmoNav.pieceNode(graph, piece) : nullptr;
    if (!own)
        return;
    void* group = nullptr;
    GizmoPlatform_LinkSides(graph, gizmo, &group, own, GizmoPlatform_StaticPass(0));
    GizmoPlatform_LinkSides(graph, gizmo, &group, own, GizmoPlatform_StaticPass(1));
    if (!gGizmoNav.forEachInNodeGroup || !gGizmoNav.dynamicLink)
        return;
    struct Join {
        uint32_t graph;
        void* own;
        void* group;
        GizmoBase* gizmo;
    } join{graph, own, group, gizmo};
    gGizmoNav.forEachInNodeGroup(graph, kPlatformNodeGroup, [](void* node, void* context) {
        auto* j = static_cast<Join*>(context);
        if (node == j->own || !gGizmoNav.reachable || !gGizmoNav.reachable(j->graph, j->own, node))
            return;
        const LinkSidesArgs a = GizmoPlatform_StaticPass(0);
        for (auto [from, to] : {std::pair{node, j->own}, std::pair{j->own, node}}) {
            void* link = gGizmoNav.dynamicLink(j->graph, from, to, a.toWidth, a.fromWidth, a.toFlags, 0.05f, j->gizmo,
                                               a.lineTest);
            if (link && j->group && gGizmoNav.addLinkToGroup)
                gGizmoNav.addLinkToGroup(j->group, link);
        }
    }, &join);
}
} // namespace

const GenericPlatformRow kGenericPlatforms[kGenericPlatformRows] = {
    {"TrapSaw_ob", "TrapSawBlade", nullptr, nullptr, 0},
    {"TrapSaw3_ob", "TrapSawBlade3", nullptr, nullptr, 0},
    {"TrapSaw2_ob", "TrapSawBlade2", nullptr, nullptr, 0},
    {"MovingPlatform2_ob", "MovingPlatform2", nullptr, nullptr, 0},
    {"MovingPlatform1_ob", "MovingPlatform1", nullptr, nullptr, 0},
    {"Gate_ob", nullptr, nullptr, nullptr, 1},
    {"VaskorGate_ob", nullptr, nullptr, nullptr, 1},
    {"SpearPlug_Comp", nullptr, nullptr, nullptr, 0},
    {"Trampa_Ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"Mushbounce1_ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"Flap_Ob", "FlapLid", nullptr, nullptr, 0},
    {"WallOldArch_Ob", nullptr, nullptr, nullptr, 1},
    {"Wall1_Ob", nullptr, nullptr, nullptr, 1},
    {"Fire1A_Comp", nullptr, nullptr, nullptr, 1},
    {"Fire1B_Comp", nullptr, nullptr, nullptr, 1},
    {"StaticPlatform1_ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"StaticPlatform2_ob", "first", StaticPlatform, GizmoPlatform_AddToNodeGroup, 1},
    {"levibench1_", nullptr, nullptr, nullptr, 1},
    {"Tile2x2White_Ob", nullptr, nullptr, nullptr, 1},
    {"Tile2x2LGrey_Ob", nullptr, nullptr, nullptr, 1},
    {"Tile2x2DGrey_Ob", nullptr, nullptr, nullptr, 1},
    {"Tile2x2Black_Ob", nullptr, nullptr, nullptr, 1},
    {"CreatureNull4_Ob", nullptr, nullptr, nullptr, 0},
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
    return LinkSidesArgs{0.3f, pass == 0 ? 0.4f : 1.8f, 0.22f, 5, 0.2f, 0.1f, gGizmoNav.linkFlags, gGizmoNav.linkFlags,
                         nullptr, 1, 0.3f, 15, 1, 1, 0, 0};
}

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
    const float* own = ownNode && gGizmoNav.nodeCentre ? gGizmoNav.nodeCentre(ownNode) : nullptr;
    const float* centre = a.centre ? a.centre : own;
    if (!centre || !own || !gGizmoNav.findNodeAt || !gGizmoNav.dynamicLink)
        return edgeGroup ? *edgeGroup : nullptr;
    if (edgeGroup && !*edgeGroup && gGizmoNav.newEdgeGroup)
        *edgeGroup = gGizmoNav.newEdgeGroup(graph, gizmo ? gizmo->name : "");
    void* group = edgeGroup ? *edgeGroup : nullptr;
    const float probeHeight = centre[1] + a.baseHeight;
    const float extent = a.baseHeight + a.step;
    static constexpr float kDirections[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}; // (x, z) for sides 1, 2, 4, 8
    for (int32_t side = 0; side < 4; ++side) {
        if (!(a.sideMask & (1u << side)))
            continue;
        void* sideGroup = gGizmoNav.newSideGroup ? gGizmoNav.newSideGroup(graph) : nullptr;
        int32_t left = a.maxLinks;
        for (int32_t n = a.firstStep + 1; n <= a.maxSteps && left > 0; ++n) {
            const float probe[3] = {centre[0] + kDirections[side][0] * a.lateral * static_cast<float>(n), probeHeight,
                                    centre[2] + kDirections[side][1] * a.lateral * static_cast<float>(n)};
            void* node = gGizmoNav.findNodeAt(graph, probe, extent, a.searchFlag);
            if (!node || node == ownNode || (gGizmoNav.nodeLinkable && !gGizmoNav.nodeLinkable(node)))
                continue;
            void* seenIn = a.sameGroupTest ? group : sideGroup;
            if (seenIn && gGizmoNav.groupHasNode && gGizmoNav.groupHasNode(seenIn, node))
                continue;
            --left;
            const float* other = gGizmoNav.nodeCentre ? gGizmoNav.nodeCentre(node) : nullptr;
            if (!other || !(a.heightLimit > own[1] - other[1]))
                continue;
            void* in = gGizmoNav.dynamicLink(graph, node, ownNode, a.toWidth, a.fromWidth, a.toFlags, 0.05f, gizmo,
                                             a.lineTest);
            void* out = gGizmoNav.dynamicLink(graph, ownNode, node, a.fromWidth, a.toWidth, a.fromFlags, 0.05f, gizmo,
                                              a.lineTest);
            for (void* link : {in, out})
                if (link && gGizmoNav.addLinkToGroup)
                    for (void* g : {group, sideGroup})
                        if (g)
                            gGizmoNav.addLinkToGroup(g, link);
        }
        if (sideGroup && gGizmoNav.freeSideGroup)
            gGizmoNav.freeSideGroup(sideGroup);
    }
    return group;
}

void GizmoPlatform_AddToNodeGroup(uint32_t graph, void* piece, GizmoBase*, void*)
{
    void* node = gGizmoNav.pieceNode ? gGizmoNav.pieceNode(graph, piece) : nullptr;
    if (node && gGizmoNav.addToNodeGroup)
        gGizmoNav.addToNodeGroup(graph, kPlatformNodeGroup, node);
}

void GizmoPlatform_FixUp(GizmoBase* gizmo, const char* pieceName)
{
    const char* suffix = pieceName ? std::strrchr(pieceName, '_') : nullptr;
    if (!suffix)
        return;
    if (RyStrICmp(suffix, "_comp") == 0 && gGizmoNav.clearAnimSetFlag)
        gGizmoNav.clearAnimSetFlag(gizmo, 0x80000);
    else if (RyStrICmp(suffix, "_ob") == 0 && gGizmoNav.clearObPartsFlag)
        gGizmoNav.clearObPartsFlag(gizmo, 0x80000);
}

namespace {
template <typename Run>
void ForEachPiece(GizmoManager* manager, Run run)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        void* piece = gGizmoNav.piece ? gGizmoNav.piece(g) : nullptr;
        const char* name = piece && gGizmoNav.pieceName ? gGizmoNav.pieceName(piece) : nullptr;
        const int32_t row = GizmoPlatform_FindRow(name);
        if (row < 0)
            continue;
        const GenericPlatformRow& r = kGenericPlatforms[row];
        void* anim = nullptr;
        if (r.animName && gGizmoNav.animObject)
            anim = gGizmoNav.animObject(g, r.animName);
        if (!anim && r.animName && RyStrICmp(r.animName, "FIRST") == 0 && gGizmoNav.firstAnimObject)
            anim = gGizmoNav.firstAnimObject(g);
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
