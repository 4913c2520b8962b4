/*
 * Connects gizmos to the AI's navigation graph: it builds nodes, splines, locators and links for
 * them, and later finds, switches or moves what was built. GizmoAIGraph_Begin turns an AIManager
 * into a word that the build calls take, and GizmoAIGraph_Manager turns it back. What a gizmo
 * makes is marked with that gizmo's own word, so later calls find its links by walking the graph
 * and comparing words instead of keeping pointers. Word 0 stands for nothing in both tables. Most
 * public functions only forward to a helper in the unnamed namespaces, where the work and the null
 * tests are.
 */
#include "game/gizmos/GizmoAIGraph.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderAI.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLiftAI.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AILocatorLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/rycore/ryangle.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The step height of the AI's parameter record, which the passes read.
constexpr float kStepHeight = 0.4f;
// The edge flag of a switched-off link.
constexpr uint32_t kLinkDisabled = 0x80000000u;

// Words stand for addresses by their place in a list (place + 1); an address
// keeps its word, so an event's manager and a gizmo are found again.
class WordTable {
public:
    // Null gives 0 and is not stored, so 0 never names an address. The first new address gets word
    // 1, the next 2, and asking again for the first still gives 1. Entries are never taken out,
    // because removing one would shift the places that the later words stand for.
    uint32_t WordOf(const void* p)
    {
        if (!p)
            return 0;
        auto it = words_.find(p);
        if (it != words_.end())
            return it->second;
        addresses_.push_back(p);
        // Counted after the push, which is what makes the word place + 1: with two addresses
        // already stored, the third makes the size 3 and gets word 3.
        const uint32_t word = static_cast<uint32_t>(addresses_.size());
        words_[p] = word;
        return word;
    }
    const void* AddressOf(uint32_t word) const
    {
        // Word 1 reads place 0. Word 0 and words beyond the last one handed out give null instead
        // of reading outside the vector.
        return word >= 1 && word <= addresses_.size() ? addresses_[word - 1] : nullptr;
    }

private:
    std::vector<const void*> addresses_;
    std::unordered_map<const void*, uint32_t> words_;
};

// The manager table and the owner table count separately, so word 1 can stand for a manager here
// and for a gizmo in Owners. A word must go back to the table it came from. Both tables are made
// on first use and last for the whole run.
WordTable& Graphs()
{
    static WordTable t;
    return t;
}
WordTable& Owners()
{
    static WordTable t;
    return t;
}

// Null for word 0 or a word never handed out; many helpers below test for this and then do
// nothing.
AIManager* M(uint32_t graph) { return GizmoAIGraph_Manager(graph); }
// An unchecked cast: the pointer must have started as a ConvexNode, since callers outside hold
// nodes only as void pointers.
ConvexNode* N(void* node) { return static_cast<ConvexNode*>(node); }

// The point moved onto the cell under it (left as it is where that fails).
void OntoNode(ConvexNode* node, const float* from, float* out)
{
    // The projection changes its argument in place and takes a fourth component, so it works on a
    // local copy. The copy also lets from and out be the same array, which
    // GizmoAIGraph_DoorNodeBelow and TeleportLink rely on.
    float p[4] = {from[0], from[1], from[2], 1.0f};
    node->ProjectPoint(p);
    std::memcpy(out, p, 3 * sizeof(float));
}

void* NodeBelow(uint32_t graph, const float* from, float length, float* point)
{
    // The probe is a vector from the start point, so a length of 1000 searches up to 1000 units
    // straight down. The out point is written only when a cell is found; otherwise the caller's
    // point keeps its value.
    const float probe[3] = {0.0f, -length, 0.0f};
    ConvexNode* n = ConvexGraph_FindNodeBelow(M(graph), from, probe);
    if (n && point)
        OntoNode(n, from, point);
    return n;
}

EdgeGroup* NamedGroup(uint32_t graph, uint32_t autoGroup, uint8_t checks, const char* name)
{
    EdgeGroup* g = M(graph) ? ConvexGraph_NewEdgeGroup(M(graph), autoGroup, checks) : nullptr;
    // The name is more than a label: RefreshGroup finds the group by it, and PiecePathController
    // hands it to the controller it creates.
    if (g)
        g->SetName(name);
    return g;
}

ConvexDynamicLink* Link(uint32_t graph, void* from, void* to, const float* a, const float* b, float widthFrom,
                        float widthTo, uint32_t bits, float lifetime, const GizmoBase* owner, void* group,
                        uint8_t lineTest = 0)
{
    // The owner goes in as its word, and a null owner as 0. That word is what lets the switching
    // and following calls find a gizmo's links again.
    ConvexDynamicLink* link = ConvexDynamicLink_Create(M(graph), N(from), N(to), a, b, widthFrom, widthTo, 0.0f, 0.0f,
                                                       bits, lifetime, GizmoAIGraph_OwnerId(owner), lineTest);
    // The group is optional, and a link that could not be made is never listed in it.
    if (link && group)
        static_cast<EdgeGroup*>(group)->edges.push_back(link);
    return link;
}

// Visits the edges graph by graph and node by node. The next edge is read from the current one
// after the visit, so a visitor must not take the edge out of its list; callers that change the
// graph collect the edges first. There is no early exit, so a visitor that wants one edge has to
// ignore the rest itself.
template <typename Visit>
void ForEachEdge(AIManager* m, Visit visit)
{
    if (!m)
        return;
    for (ConvexGraph* g = m->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
                visit(e);
}

// ---- ledges ----

void* SplineOf(uint32_t graph, const float (*points)[3], int32_t count, const char* name, const GizmoBase* owner)
{
    // Sized in full before the loop because the list below holds pointers into it, and growing it
    // would leave them dangling. Three points take 12 floats, with the last starting at float 8; a
    // negative count is treated as 0. The floats live only until this function returns.
    std::vector<float> flat(static_cast<size_t>(count > 0 ? count : 0) * 4);
    PolygonPoints list;
    for (int32_t i = 0; i < count; ++i) {
        float* p = flat.data() + 4 * i;
        std::memcpy(p, points[i], 3 * sizeof(float));
        p[3] = 1.0f;
        list.push_back(p);
    }
    return AISpline_Create(M(graph), list, name, GizmoAIGraph_OwnerId(owner));
}

void AddToNodeGroup(uint32_t graph, const char* group, void* node)
{
    if (M(graph))
        ConvexGraph_AddToNodeGroup(M(graph), group, N(node));
}

// The index counts spline nodes only. With code-made nodes in the order plain, spline, plain,
// spline, index 1 gives the fourth. Both out values are optional and written only on a hit, so a
// caller can count up from 0 until null comes back.
void* Spline(uint32_t graph, int32_t index, void** owner, float* position)
{
    AIManager* m = M(graph);
    if (!m || index < 0)
        return nullptr;
    int32_t seen = 0;
    for (ConvexNode* n : m->codeMadeNodes) {
        // The order of the two tests matters: a node that is not a spline is skipped before the
        // counter moves.
        if (!(n->attributes & kAISplineNode) || seen++ != index)
            continue;
        if (owner)
            *owner = const_cast<void*>(GizmoAIGraph_Owner(ConvexNode_GetOwner(n)));
        if (position)
            n->GetPosition(position);
        return n;
    }
    return nullptr;
}

// Null for no node, for a node that is not a spline, and for a spline made without an owner.
void* SplineOwner(void* node)
{
    ConvexNode* n = N(node);
    return n && (n->attributes & kAISplineNode) ? const_cast<void*>(GizmoAIGraph_Owner(ConvexNode_GetOwner(n)))
                                                : nullptr;
}

void* NewPlainGroup(uint32_t graph, const char* name) { return NamedGroup(graph, 0, 0, name); }

float StepHeight(uint32_t) { return kStepHeight; }

// Opens or bars a group of links.
void SwitchLinks(EdgeGroup* links, int32_t on)
{
    if (on)
        EdgeGroup_ClearEdgeFlags(links, kLinkDisabled);
    else
        EdgeGroup_SetEdgeFlags(links, kLinkDisabled);
}

// Switches the links the ledge owns, and its node group.
void SwitchOwned(GizmoLedge* ledge, int32_t on)
{
    // The level is reached through the ledge's own manager, so a ledge that has none yet is left
    // alone.
    AIManager* m = ledge && ledge->manager ? GizmoAIGraph_LevelManager(ledge->manager->context) : nullptr;
    if (!m)
        return;
    // The ledge is not null here, so its word is never 0 and links without an owner cannot match.
    const uint32_t id = GizmoAIGraph_OwnerId(ledge);
    EdgeGroup owned;
    // The flag functions work on groups, so the matching edges are put in a group that exists for
    // this call only.
    owned.manager = m;
    ForEachEdge(m, [&](ConvexEdge* e) {
        if (e->data == id)
            owned.edges.push_back(e);
    });
    SwitchLinks(&owned, on);
    // The nodes are found by the ledge's name, not by owner. Only nodes added to a node group of
    // that name are switched; without such a group just the links change.
    if (NodeGroup* group = AIManager_FindNodeGroup(m, ledge->name)) {
        if (on)
            NodeGroup_EnableNodes(group);
        else
            NodeGroup_DisableNodes(group);
    }
}

// ---- builder pieces ----

// A moving piece's links follow its animated object: a path controller on
// that level object switches the group.
void PiecePathController(uint32_t graph, void* animObject, void* edgeGroup)
{
    // The controller is told its group by name, so a group without one cannot be driven and gets
    // no controller.
    const auto* group = static_cast<EdgeGroup*>(edgeGroup);
    if (!animObject || !group || !group->name)
        return;
    // A graph may belong to the level being loaded or to the one in play. Comparing managers picks
    // the level this graph really belongs to, so the controller is created with that level's path
    // control and AI data.
    for (WorldInfo* w : {gLoadingWorld, gCurrentWorld})
        if (w && w->pathControl && w->aiData && M(graph) && GizmoAIGraph_LevelManager(w) == M(graph)) {
            AIPathController_Create(w->pathControl, w->aiData, 0, 0, ShortString_Text(group->name), 0, nullptr, -1,
                                    -1, animObject);
            // Stops at the first match, so that one controller is made even when both pointers
            // name the same level.
            return;
        }
}

// A piece's node: the dynamic node of its scene object.
void* PieceNode(uint32_t graph, GizmoBase* gizmo, void* object)
{
    // An object given by the caller wins over the gizmo's own special, and must point to a
    // KuboSpecial. Without either, or without a scene object behind it, there is no node.
    KuboSpecial* special = object ? static_cast<KuboSpecial*>(object) : gizmo ? gizmo->GetSpecial() : nullptr;
    return M(graph) && special && special->object ? ConvexGraph_GetDynamicNodeForObject(M(graph), special->object)
                                                 : nullptr;
}

// The dynamic nodes of the objects of the gizmo's animation set, in set order.
template <typename Visit>
void ForEachObjectNodeOf(uint32_t graph, GizmoBase* gizmo, Visit visit)
{
    // A gizmo without an animation set gives an empty walk. Objects that have no special, no scene
    // object or no node are passed over, so the nodes visited can be fewer than the objects in the
    // set.
    GameAnimSet* set = M(graph) && gizmo ? gizmo->GetAnimObject() : nullptr;
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        if (o->special && o->special->object)
            if (ConvexNode* node = ConvexGraph_GetDynamicNodeForObject(M(graph), o->special->object))
                visit(node);
}

// The function pointer and context let callers outside use the walk without the template or the
// node type.
void ForEachObjectNode(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context), void* context)
{
    if (visit)
        ForEachObjectNodeOf(graph, gizmo, [&](ConvexNode* node) { visit(node, context); });
}

// A complex piece's ledges: the spline nodes each ledge among its parts owns, in part order.
void ForEachLedgeNode(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context), void* context)
{
    // Gives null for a gizmo of another kind and for a null gizmo, so both end at the test below.
    auto* complex = dynamic_cast<ComplexGizmo*>(gizmo);
    AIManager* m = M(graph);
    if (!complex || !m || !visit)
        return;
    for (GizmoBase* part : complex->parts) {
        if (!dynamic_cast<GizmoLedge*>(part))
            continue;
        // Each ledge part has its own word, so the code-made nodes are walked once for each ledge.
        // That gives part order, and the visitor must not add or remove code-made nodes meanwhile.
        const uint32_t owner = GizmoAIGraph_OwnerId(part);
        for (ConvexNode* n : m->codeMadeNodes)
            if ((n->attributes & kAISplineNode) && ConvexNode_GetOwner(n) == owner)
                visit(n, context);
    }
}

// A moving platform's parts: the nodes of its set's objects, at most max.
int32_t MovingPartNodes(uint32_t graph, GizmoBase* gizmo, void*, void** nodes, int32_t max)
{
    // Counts the nodes stored, not the nodes found: with five nodes and a max of 3, the first
    // three are stored and 3 is returned. A result equal to max can therefore mean that more
    // exist.
    int32_t n = 0;
    ForEachObjectNodeOf(graph, gizmo, [&](ConvexNode* node) {
        if (n < max)
            nodes[n++] = node;
    });
    return n;
}

// The piece's refresh: the dynamic links of its named group find their ends again.
void RefreshGroup(uint32_t graph, const char* name)
{
    AIManager* m = M(graph);
    EdgeGroup* group = m && name ? AIManager_FindEdgeGroup(m, name) : nullptr;
    if (!group)
        return;
    // Copied out before any update, because moving a link's end can change the lists it stands in.
    // Edges of other kinds in the group have no end to find again and are left out.
    std::vector<ConvexDynamicLink*> links;
    for (ConvexEdge* e : group->edges)
        if (auto* link = dynamic_cast<ConvexDynamicLink*>(e))
            links.push_back(link);
    for (ConvexDynamicLink* link : links)
        ConvexDynamicLink_UpdateEnd(link, m);
}

// ---- push blocks ----

// The edges the block owns.
std::vector<ConvexEdge*> BlockEdges(AIManager* m, const GizmoPushblock* block)
{
    // A list of its own, so callers may change the graph while going through it. The block must
    // not be null: its word would be 0, which matches the edges that have no owner.
    std::vector<ConvexEdge*> out;
    const uint32_t id = GizmoAIGraph_OwnerId(block);
    ForEachEdge(m, [&](ConvexEdge* e) {
        if (e->data == id)
            out.push_back(e);
    });
    return out;
}

} // namespace

// Switches links only; unlike SwitchOwned it leaves node groups alone. A nonzero open clears the
// barring flag and 0 sets it, so repeating a call changes nothing more.
void GizmoAIGraph_SetBlockLinksOpen(GizmoPushblock* block, int32_t open)
{
    AIManager* m = block && block->manager ? GizmoAIGraph_LevelManager(block->manager->context) : nullptr;
    if (!m)
        return;
    EdgeGroup owned;
    owned.manager = m;
    owned.edges = BlockEdges(m, block);
    SwitchLinks(&owned, open);
}

// Goes by owner where RefreshGroup goes by group name. Only the dynamic links among the block's
// edges are updated.
void GizmoAIGraph_FollowBlock(WorldInfo* level, GizmoPushblock* block)
{
    AIManager* m = block ? GizmoAIGraph_LevelManager(level) : nullptr;
    if (!m)
        return;
    // Collected first: a link that reaches another floor cell changes lists.
    for (ConvexEdge* e : BlockEdges(m, block))
        if (auto* link = dynamic_cast<ConvexDynamicLink*>(e))
            ConvexDynamicLink_UpdateEnd(link, m);
}

void GizmoAIGraph_MarkBlockNode(uint32_t graph, GizmoPushblock* block)
{
    // The returned node is dropped: the call is made for its effect on the graph.
    if (M(graph) && block && block->special && block->special->object)
        ConvexGraph_GetDynamicNodeForObject(M(graph), block->special->object);
}

void* GizmoAIGraph_AreaBelow(uint32_t graph, const float* start, float depth)
{
    // No out point is asked for, so the start stays as the caller gave it.
    return NodeBelow(graph, start, depth, nullptr);
}

// Its far end keeps its offset from the area's node and finds the floor there.
void GizmoAIGraph_BlockLink(uint32_t graph, void* area, const float* point, int32_t areaFirst, GizmoPushblock* block,
                            const char* linkType, const char* secondLinkType)
{
    if (!M(graph) || !area || !point)
        return;
    float at[3];
    N(area)->GetPosition(at);
    // The offset is flat, since the height is found from the floor at the far end. A node at (2,
    // 1, 5) and a point at (3, 4, 7) give (1, 0, 2).
    const float offset[3] = {point[0] - at[0], 0.0f, point[2] - at[2]};
    // Both type names end up in one set of bits, so a single link carries the two types.
    const uint32_t bits = AINavLinkFlags_Find(linkType) | AINavLinkFlags_Find(secondLinkType);
    ConvexDynamicLink_CreateAtNode(M(graph), N(area), point, areaFirst ? 1 : 0, offset, bits,
                                   GizmoAIGraph_OwnerId(block));
}

namespace {

// ---- grapple points ----

// The point each node was last probed under, for the links across a grapple point.
std::unordered_map<const ConvexNode*, std::vector<float>>& ProbePoints()
{
    static std::unordered_map<const ConvexNode*, std::vector<float>> points;
    return points;
}

void* GrappleNodeBelow(uint32_t graph, const float* from, const float* direction)
{
    // The direction is passed on as it is, so its length sets the reach and it need not point
    // straight down, unlike in NodeBelow.
    return ConvexGraph_FindNodeBelow(M(graph), from, direction);
}

void SetProbePoint(void* node, const float* point)
{
    // Has to run before GrappleLink for the same node to have an effect there. A second call for a
    // node replaces its point.
    if (node && point)
        ProbePoints()[N(node)] = {point[0], point[1], point[2]};
}

void GrappleLink(uint32_t graph, void* from, void* to, float width, bool whipSwing, const GizmoBase* owner,
                 void* group)
{
    if (!from || !to)
        return;
    float a[3], b[3];
    // A node with a probe point gets its link end there, projected onto the cell; one without
    // falls back to the node's own position, which in a large cell can lie well away from the
    // grapple point.
    auto end = [&](ConvexNode* n, float* out) {
        auto it = ProbePoints().find(n);
        if (it != ProbePoints().end())
            OntoNode(n, it->second.data(), out);
        else
            n->GetPosition(out);
    };
    end(N(from), a);
    end(N(to), b);
    const uint32_t bits = AINavLinkFlags_Find(whipSwing ? "WhipSwing" : "Grapple");
    Link(graph, from, to, a, b, width, width, bits, 0.0f, owner, group);
}

// Either type counts as a grapple link, so callers test for a shared bit and not for equality.
uint32_t GrappleBits() { return AINavLinkFlags_Find("Grapple") | AINavLinkFlags_Find("WhipSwing"); }

void* GraphLink(uint32_t graph, int32_t index, float* a, float* b, bool* owned)
{
    const uint32_t bits = GrappleBits();
    ConvexEdge* found = nullptr;
    int32_t seen = 0;
    ForEachEdge(M(graph), [&](ConvexEdge* e) {
        // The counter moves only for matching links, as it stands last in the chain. For index 2
        // the first two matches are counted and passed over and the third is kept; after that the
        // first test rejects the rest. The index follows walk order, so it can shift when links
        // are added. If neither type name is known the bits are 0 and nothing matches.
        if (!found && bits && e->Kind() == kConvexLink && (e->required & bits) && seen++ == index)
            found = e;
    });
    if (!found)
        return nullptr;
    // The three out values are required, and are written only when a link was found.
    std::memcpy(a, found->min, 3 * sizeof(float));
    std::memcpy(b, found->max, 3 * sizeof(float));
    *owned = found->data != 0;
    return found;
}

void SetLinkOwner(void* link, const GizmoBase* owner)
{
    // A null owner writes 0, after which GraphLink reports the link as not owned.
    if (link)
        static_cast<ConvexEdge*>(link)->data = GizmoAIGraph_OwnerId(owner);
}

// ---- lifts ----

void DynamicNode(uint32_t graph, KuboSpecial* platform)
{
    if (M(graph) && platform && platform->object)
        ConvexGraph_GetDynamicNodeForObject(M(graph), platform->object);
}

void* LiftGroup(uint32_t graph, uint32_t autoGroup, uint8_t checks, float parameter, const char* name)
{
    EdgeGroup* g = NamedGroup(graph, autoGroup, checks, name);
    // Only an automatic group has a jump radius. For a plain group, or none at all, the cast gives
    // null and the parameter is ignored.
    if (auto* a = dynamic_cast<AutoEdgeGroup*>(g))
        a->jumpRadius = parameter;
    return g;
}

// The lift's probes search down for any cell, the platform's moving one included.
void* NodeAt(uint32_t graph, const float* from, float length, float* point)
{
    const float ray[3] = {0.0f, -length, 0.0f};
    // Follows NodeBelow except for the search: this one takes a search flag, set to 1 here, while
    // FindNodeAt leaves it to the caller.
    ConvexNode* n = M(graph) ? ConvexGraph_FindNodeAt(M(graph), from, ray, -1, 1) : nullptr;
    if (n && point)
        OntoNode(n, from, point);
    return n;
}

// The platform's render-instance box, whether or not it has a body.
bool PlatformExtents(KuboSpecial* platform, float* x, float* z)
{
    // The extents are written only when true is returned, so the caller must check the result
    // before using them.
    if (!platform || !platform->object || !platform->object->HasValidSpecial())
        return false;
    float lo[3] = {}, hi[3] = {};
    // The results are full widths, not half: a box from -1.5 to 2.5 along x gives 4.
    PlaceableInstance_GetBoundingBox(platform->object, lo, hi);
    *x = hi[0] - lo[0];
    *z = hi[2] - lo[2];
    return true;
}

void NodeJumpLinks(uint32_t graph, void* edgeGroup, GizmoLift* lift, KuboSpecial* platform, const float* basePoint)
{
    if (!platform || !platform->object)
        return;
    const uint32_t jump = AINavLinkFlags_Find("Jump");
    // The values are matched to the fields by position, so a change to the field order of
    // LinkSidesArgs has to be followed here.
    LinkSidesArgs args{0.5f, 0.3f, 0.35f, 4, 0.1f, 0.1f, jump, jump, basePoint, 1, 10000.0f, 15, 1, 1, 0, 0};
    // The builder takes the address of a group pointer and could replace it; with this local the
    // caller's own pointer stays as it was.
    void* group = edgeGroup;
    Gizmo_BuildNodeJumpLinks(graph, lift, &group, platform->object, args);
}

// ---- ladders ----

void* CreateLocator(uint32_t graph, const float* point, float size, float rise, const char* name)
{
    AIManager* m = M(graph);
    return m ? AIConvexLocatorHelper_Get()->CreateLocator(m, point, size, rise, 0, name, nullptr) : nullptr;
}

// ---- doors within the level ----

} // namespace

// The point is both input and output: it drops onto the cell found within 1000 units below, or
// stays put when null is returned.
void* GizmoAIGraph_DoorNodeBelow(uint32_t graph, float* point) { return NodeBelow(graph, point, 1000.0f, point); }

void* GizmoAIGraph_DoorLocator(uint32_t graph, const char* name, const float* point, float size, float height)
{
    return CreateLocator(graph, point, size, height, name);
}

// An existing link only takes the new owner.
void GizmoAIGraph_DoorLink(void* from, void* to, GizmoDoor* owner)
{
    auto* a = static_cast<AIConvexLocator*>(from);
    auto* b = static_cast<AIConvexLocator*>(to);
    // No graph word comes in, so the manager is taken from the scene slot of the first locator. If
    // either end is null, no link is looked for.
    AIConvexLocatorLink* link =
        a && b ? AILocatorLink_Ensure(AI_GetSlotData(a->GetSceneSlot()), a, b, 0, AINavLinkFlags_Find("Door"), 0.0f)
               : nullptr;
    if (link)
        link->data = GizmoAIGraph_OwnerId(owner);
}

namespace {

// ---- teleport hatches ----

// The "UseHatch" link from the cell in front of one hatch to the cell in
// front of the other, between locators named after the hatches.
void* TeleportLink(uint32_t graph, GizmoTeleport* from, GizmoTeleport* to)
{
    AIManager* m = M(graph);
    if (!m || !from || !to)
        return nullptr;
    AIConvexLocator* ends[2] = {};
    GizmoTeleport* hatches[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
        // An offset in the hatch's own space, turned by its angle before its position is added. A
        // hatch at (10, 0, 4) with angle 0 gives (10, 0, 3.7).
        const float back[3] = {0.0f, 0.0f, -0.3f};
        float point[3];
        RyVecRotateY(point, back, hatches[i]->angleY);
        for (int k = 0; k < 3; ++k)
            point[k] += hatches[i]->position[k];
        // Also moves the point onto the cell, so the locator is placed on the floor. Both hatches
        // need a cell, or there is no link.
        if (!NodeBelow(graph, point, 1000.0f, point))
            return nullptr;
        ends[i] = static_cast<AIConvexLocator*>(
            CreateLocator(graph, point, kTeleportReach, hatches[i]->outerPoint[1], hatches[i]->name));
        if (!ends[i])
            return nullptr;
    }
    return AILocatorLink_Ensure(m, ends[0], ends[1], 0, AINavLinkFlags_Find("UseHatch"), 0.0f);
}

// A hatch link's graph edge barred (the permanent-block flag) or open again.
void SetTeleportLinkDisabled(void* link, bool disabled)
{
    auto* l = static_cast<AIConvexLocatorLink*>(link);
    // The flag sits on the graph edge made for the link, so a link without an edge has nothing to
    // switch.
    if (!l || !l->madeEdge)
        return;
    EdgeGroup edge;
    edge.edges.push_back(l->madeEdge);
    if (disabled)
        EdgeGroup_SetEdgeFlags(&edge, kEdgeFlagPermBlock);
    else
        EdgeGroup_ClearEdgeFlags(&edge, kEdgeFlagPermBlock);
}

// ---- the platforms' link builder ----

const float* NodeCentre(void* node)
{
    ConvexNode* n = N(node);
    if (!n)
        return nullptr;
    // Writes the position into the node and returns a pointer to that same field. The pointer is
    // good only while the node exists, and its values can change on a later call, so copy them to
    // keep them.
    n->GetPosition(n->position);
    return n->position;
}

bool NodeLinkable(void* node) { return node && N(node)->Enabled(); }

// Leaves the point as it is; unlike NodeAt it does not move it onto the cell.
void* FindNodeAt(uint32_t graph, const float* point, float extent, int32_t searchFlag)
{
    const float ray[3] = {0.0f, -extent, 0.0f};
    return M(graph) ? ConvexGraph_FindNodeAt(M(graph), point, ray, -1, searchFlag) : nullptr;
}

void* NewSideGroup(uint32_t graph)
{
    // Made directly and not through the graph, so whoever asked for it must release it with
    // FreeSideGroup.
    auto* g = new EdgeGroup;
    g->manager = M(graph);
    return g;
}

void FreeSideGroup(void* group) { delete static_cast<EdgeGroup*>(group); }

bool GroupHasNode(void* group, void* node)
{
    // Looks at both ends, so a node counts whether the links lead to it or away from it. The group
    // must not be null; the public wrapper tests that.
    for (ConvexEdge* e : static_cast<EdgeGroup*>(group)->edges)
        if (e->source == node || e->destination == node)
            return true;
    return false;
}

void* NavLink(uint32_t graph, void* from, void* to, float widthFrom, float widthTo, uint32_t flags, float lifetime,
              GizmoBase* owner, int32_t lineTest)
{
    const float* a = NodeCentre(from);
    const float* b = NodeCentre(to);
    if (!a || !b)
        return nullptr;
    // NodeCentre's pointers lead into the nodes themselves, so the points are copied before link
    // creation works on those nodes.
    const float fa[3] = {a[0], a[1], a[2]}, fb[3] = {b[0], b[1], b[2]};
    // Any nonzero value becomes 1 before narrowing; a plain cast would turn 256 into 0. No group
    // is passed, so the caller adds the link with AddLinkToGroup if it wants it in one.
    return Link(graph, from, to, fa, fb, widthFrom, widthTo, flags, lifetime, owner, nullptr,
                static_cast<uint8_t>(lineTest != 0));
}

void AddLinkToGroup(void* group, void* link)
{
    // A null link is ignored, so the result of a link call can be passed straight in.
    if (group && link)
        static_cast<EdgeGroup*>(group)->edges.push_back(static_cast<ConvexEdge*>(link));
}

// ---- tubes ----

// The tube's own node group follows its switch.
void EnableTubeGroup(WorldInfo* level, const char* name, bool on)
{
    AIManager* m = GizmoAIGraph_LevelManager(level);
    NodeGroup* group = m && name ? AIManager_FindNodeGroup(m, name) : nullptr;
    if (group && on)
        NodeGroup_EnableNodes(group);
    else if (group)
        NodeGroup_DisableNodes(group);
}

} // namespace

uint32_t GizmoAIGraph_Begin(AIManager* manager)
{
    // The same manager gives the same word on each call. For null the word is 0, which
    // GizmoAIGraph_Manager turns back into null.
    if (!manager)
        return 0;
    return Graphs().WordOf(manager);
}

void* GizmoAIGraph_NodeBelow(uint32_t graph, const float* from, float length, float* point)
{
    return NodeBelow(graph, from, length, point);
}

void* GizmoAIGraph_CreateLocator(uint32_t graph, const float* point, float size, float rise, const char* name)
{
    return CreateLocator(graph, point, size, rise, name);
}

void GizmoAIGraph_LinkLocators(uint32_t graph, void* from, void* to, uint32_t bits, float cost,
                               const GizmoBase* owner)
{
    AIConvexLocatorLink* link = AILocatorLink_Ensure(M(graph), static_cast<AIConvexLocator*>(from),
                                                     static_cast<AIConvexLocator*>(to), 0, bits, cost);
    // Written on the locator link, where SwitchOwnedLocatorLinks looks for it. If the link already
    // existed, it now belongs to this owner.
    if (link)
        link->data = GizmoAIGraph_OwnerId(owner);
}

void* GizmoAIGraph_NewEdgeGroup(uint32_t graph, const char* name) { return NewPlainGroup(graph, name); }

void* GizmoAIGraph_CreateSpline(uint32_t graph, const float (*points)[3], int32_t count, const char* name,
                                const GizmoBase* owner)
{
    return SplineOf(graph, points, count, name, owner);
}

void GizmoAIGraph_AddToNodeGroup(uint32_t graph, const char* group, void* node) { AddToNodeGroup(graph, group, node); }

void* GizmoAIGraph_Spline(uint32_t graph, int32_t index, void** owner, float* position)
{
    return Spline(graph, index, owner, position);
}

void* GizmoAIGraph_SplineOwner(void* node) { return SplineOwner(node); }

void GizmoAIGraph_Link(uint32_t graph, void* from, void* to, const float* fromPoint, const float* toPoint, float width,
                       uint32_t bits, float lifetime, const GizmoBase* owner, void* group)
{
    Link(graph, from, to, fromPoint, toPoint, width, width, bits, lifetime, owner, group);
}

void GizmoAIGraph_DynamicNode(uint32_t graph, KuboSpecial* platform) { DynamicNode(graph, platform); }

void* GizmoAIGraph_TeleportLink(uint32_t graph, GizmoTeleport* from, GizmoTeleport* to)
{
    return TeleportLink(graph, from, to);
}

void GizmoAIGraph_SetTeleportLinkDisabled(void* link, bool disabled) { SetTeleportLinkDisabled(link, disabled); }

void GizmoAIGraph_SetNodePosition(void* node, const float* point)
{
    if (!node || !point)
        return;
    // Copies as many bytes as the node's position field holds, so point must supply at least that
    // many floats.
    std::memcpy(N(node)->position, point, sizeof N(node)->position);
    N(node)->flags |= kNodePositionCached;
}

void GizmoAIGraph_NavLink(uint32_t graph, void* from, void* to, float widthFrom, float widthTo, const GizmoBase* owner,
                          uint32_t flags)
{
    // These links get a lifetime of 0 and no line test; GizmoAIGraph_DynamicLink leaves both to
    // the caller and also returns the link. The const is cast away only to fit the helper, which
    // passes the owner on as const.
    NavLink(graph, from, to, widthFrom, widthTo, flags, 0.0f, const_cast<GizmoBase*>(owner), 0);
}

void* GizmoAIGraph_NewAutoEdgeGroup(uint32_t graph, uint32_t autoGroup, uint8_t checks, float jumpRadius,
                                    const char* name)
{
    return LiftGroup(graph, autoGroup, checks, jumpRadius, name);
}

void* GizmoAIGraph_NodeAt(uint32_t graph, const float* from, float length, float* point)
{
    return NodeAt(graph, from, length, point);
}

bool GizmoAIGraph_PlatformExtents(KuboSpecial* platform, float* x, float* z) { return PlatformExtents(platform, x, z); }

void GizmoAIGraph_NodeJumpLinks(uint32_t graph, void* edgeGroup, GizmoLift* lift, KuboSpecial* platform,
                                const float* basePoint)
{
    NodeJumpLinks(graph, edgeGroup, lift, platform, basePoint);
}

float GizmoAIGraph_StepHeight(uint32_t graph) { return StepHeight(graph); }

void GizmoAIGraph_SwitchOwned(GizmoLedge* ledge, int32_t on) { SwitchOwned(ledge, on); }

void* GizmoAIGraph_NodeAlong(uint32_t graph, const float* from, const float* direction)
{
    return GrappleNodeBelow(graph, from, direction);
}

void GizmoAIGraph_SetProbePoint(void* node, const float* point) { SetProbePoint(node, point); }

void GizmoAIGraph_GrappleLink(uint32_t graph, void* from, void* to, float width, bool whipSwing,
                              const GizmoBase* owner, void* group)
{
    GrappleLink(graph, from, to, width, whipSwing, owner, group);
}

void* GizmoAIGraph_GrappleLinkAt(uint32_t graph, int32_t index, float* a, float* b, bool* owned)
{
    return GraphLink(graph, index, a, b, owned);
}

void GizmoAIGraph_SetLinkOwner(void* link, const GizmoBase* owner) { SetLinkOwner(link, owner); }

AIManager* GizmoAIGraph_Manager(uint32_t graph)
{
    // Casting back is right because GizmoAIGraph_Begin, which stores managers, is the only place
    // that adds to this table.
    return static_cast<AIManager*>(const_cast<void*>(Graphs().AddressOf(graph)));
}

AIManager* GizmoAIGraph_LevelManager(WorldInfo* level)
{
    LevelContainer* container = GizmoWorld_Container(level);
    return container ? container->aiManager : nullptr;
}

// Asking also registers: a gizmo seen for the first time gets a new word, which simply matches no
// link yet.
uint32_t GizmoAIGraph_OwnerId(const GizmoBase* gizmo) { return Owners().WordOf(gizmo); }

// Gives the address alone, without checking that the gizmo still exists. Use
// GizmoAIGraph_LiveOwner before reading through it.
const void* GizmoAIGraph_Owner(uint32_t owner) { return Owners().AddressOf(owner); }

// Searches the level's gizmos, type by type, for the stored address. That address is only compared
// and never read through, so an owner that has gone gives null. The cost grows with the number of
// gizmos in the level.
GizmoBase* GizmoAIGraph_LiveOwner(WorldInfo* level, uint32_t owner)
{
    const void* address = GizmoAIGraph_Owner(owner);
    GizmoSys* sys = address && level ? GizmoWorld_GizmoSys(level) : nullptr;
    for (int32_t type = 0; sys && type < GizmoTypes_Count(); ++type) {
        GizmoManager* manager = GizmoSys_GetManager(sys, type);
        for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
            if (g == address)
                return g;
    }
    return nullptr;
}

void GizmoAIGraph_LinkGizmos(WorldInfo* level, const AStarItem* link, GizmoBase** gizmo, GizmoLedge** ledge)
{
    *gizmo = link ? GizmoAIGraph_LiveOwner(level, link->data) : nullptr;
    // The two results can name different gizmos: the first owns the link itself, the second is the
    // ledge whose spline the link leads to. Both are always written, with null where there is no
    // link, no living owner or no ledge.
    const ConvexNode* dest = link ? link->destination : nullptr;
    *ledge = dest && (dest->attributes & kAISplineNode)
                 ? dynamic_cast<GizmoLedge*>(GizmoAIGraph_LiveOwner(level, ConvexNode_GetOwner(dest)))
                 : nullptr;
}

const AStarItem* GizmoAIGraph_OwnedLink(WorldInfo* level, const GizmoBase* gizmo, uint32_t flag, uint32_t kind,
                                        float* start, float* dest)
{
    // Without a gizmo or a flag the owner stays 0 and the search is skipped, since 0 would match
    // links that nobody owns.
    const uint32_t owner = gizmo && flag ? GizmoAIGraph_OwnerId(gizmo) : 0;
    const AStarItem* found = nullptr;
    if (owner)
        ForEachEdge(GizmoAIGraph_LevelManager(level), [&](ConvexEdge* e) {
            // The kind must be equal, but one shared bit of the flag is enough. The first match in
            // walk order is kept.
            if (!found && e->Kind() == kind && (e->required & flag) && e->data == owner)
                found = e;
        });
    // Start and dest are left untouched when nothing is found, so check the result first.
    if (found) {
        ConvexLink_RootPoint(found, start);
        ConvexLink_DestPoint(found, dest);
    }
    return found;
}

void Gizmo_BuildNodeJumpLinks(uint32_t graph, GizmoBase* gizmo, void** edgeGroup, PlaceableBase* object,
                              const LinkSidesArgs& args)
{
    AIManager* m = M(graph);
    // The links start from the object's own dynamic node; without one nothing is built and the
    // caller's group pointer is not changed.
    ConvexNode* own = m && object ? ConvexGraph_GetDynamicNodeForObject(m, object) : nullptr;
    if (own)
        GizmoPlatform_LinkSides(graph, gizmo, edgeGroup, own, args);
}

void GizmoAIGraph_SwitchOwnedLocatorLinks(GizmoBase* gizmo, int32_t on)
{
    AIManager* m = gizmo && gizmo->manager ? GizmoAIGraph_LevelManager(gizmo->manager->context) : nullptr;
    if (!m)
        return;
    const uint32_t id = GizmoAIGraph_OwnerId(gizmo);
    EdgeGroup owned;
    owned.manager = m;
    // Here the owner's word is read from the locator link and the flag goes on the edge made for
    // it, whereas SwitchOwned compares the word on the edge itself. Links that have no edge are
    // skipped.
    for (AIConvexLocatorLink* l = m->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l))
        if (l->data == id && l->madeEdge)
            owned.edges.push_back(l->madeEdge);
    SwitchLinks(&owned, on);
}

void GizmoAIGraph_PathController(uint32_t graph, void* animObject, void* edgeGroup)
{
    PiecePathController(graph, animObject, edgeGroup);
}

void GizmoAIGraph_RefreshGroup(uint32_t graph, const char* name) { RefreshGroup(graph, name); }

void* GizmoAIGraph_PieceNode(uint32_t graph, GizmoBase* gizmo, void* object) { return PieceNode(graph, gizmo, object); }

void GizmoAIGraph_ForEachObjectNode(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context),
                                    void* context)
{
    ForEachObjectNode(graph, gizmo, visit, context);
}

void GizmoAIGraph_ForEachLedgeNode(uint32_t graph, GizmoBase* gizmo, void (*visit)(void* node, void* context),
                                   void* context)
{
    ForEachLedgeNode(graph, gizmo, visit, context);
}

int32_t GizmoAIGraph_MovingPartNodes(uint32_t graph, GizmoBase* gizmo, void** nodes, int32_t max)
{
    return MovingPartNodes(graph, gizmo, nullptr, nodes, max);
}

const float* GizmoAIGraph_NodeCentre(void* node) { return NodeCentre(node); }

bool GizmoAIGraph_NodeLinkable(void* node) { return NodeLinkable(node); }

void* GizmoAIGraph_FindNodeAt(uint32_t graph, const float* point, float extent, int32_t searchFlag)
{
    return FindNodeAt(graph, point, extent, searchFlag);
}

void* GizmoAIGraph_NewSideGroup(uint32_t graph) { return NewSideGroup(graph); }

void GizmoAIGraph_FreeSideGroup(void* group) { FreeSideGroup(group); }

// A null group counts as having no nodes.
bool GizmoAIGraph_GroupHasNode(void* group, void* node) { return group && GroupHasNode(group, node); }

void* GizmoAIGraph_DynamicLink(uint32_t graph, void* from, void* to, float widthFrom, float widthTo, uint32_t flags,
                               float lifetime, GizmoBase* owner, int32_t lineTest)
{
    return NavLink(graph, from, to, widthFrom, widthTo, flags, lifetime, owner, lineTest);
}

void GizmoAIGraph_AddLinkToGroup(void* group, void* link) { AddLinkToGroup(group, link); }

// The group runs the evaluator from now on (and deletes it).
void GizmoAIGraph_AttachEvaluator(void* edgeGroup, Evaluator* evaluator)
{
    // The evaluator is taken over in both cases: without a group it is deleted here, so the caller
    // must never free it, nor use it after a call without a group.
    if (edgeGroup)
        static_cast<EdgeGroup*>(edgeGroup)->SetEvaluator(evaluator);
    else
        delete evaluator;
}

void GizmoTube_EnableNodeGroup(WorldInfo* level, const char* name, bool on)
{
    EnableTubeGroup(level, name, on);
}
