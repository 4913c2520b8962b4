// The generic platform table's builders on the level's real navigation graph:
// builder-placed pieces found through their templates, their animation
// objects by name, floor cells found under the probes, dynamic links and
// named groups in the level's AI manager.

#include "game/gizmos/GizmoPlatforms.h"

#include "game/gizmos/BuilderPieceTestSupport_test.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

class RecordingTarget : public Evaluatorable {
public:
    void Apply(EvaluatorPacket* first, EvaluatorPacket*) override { applied.push_back(first->value); }
    std::vector<uint32_t> applied;
};

// A piece gizmo with an animation set and a special of the test's.
class SetGizmo : public TestGizmo {
public:
    GameAnimSet* GetAnimObject() override { return set; }
    KuboSpecial* GetSpecial() override { return special; }
    GameAnimSet* set = nullptr;
    KuboSpecial* special = nullptr;
};
class SetManager : public TestManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override { return new SetGizmo(); }
};
void RegisterSetType(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "Pieces";
    d->tag = "pc_";
    d->hooks.createManager = [](WorldInfo*) -> GizmoManager* { return new SetManager(); };
}
constexpr GizmoTypeTableRow kTypes[] = {{RegisterSetType, nullptr}, {nullptr, nullptr}};
constexpr uint32_t kFixUpFlag = 0x80000;

class PlatformTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedBits_[0] = gAIJumpBit;
        savedBits_[1] = gAIDoubleJumpBit;
        // The game's jump and double-jump link bits, apart from each other's.
        gAIJumpBit = 0x10;
        gAIDoubleJumpBit = 0x20;
        levelContainer = LevelContainer_Create("Level", nullptr);
        ai = AIManager_Attach(levelContainer);
        graph = new ConvexGraph;
        ai->graphs.Append(graph);
        container = levelContainer;
        GizmoFixture::SetUp();
        g = GizmoAIGraph_Begin(ai);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        if (world.pathControl)
            AIPathControlSys_Delete(world.pathControl);
        world.pathControl = nullptr;
        world.aiData = nullptr;
        AIManager_Detach(levelContainer);
        delete levelContainer;
        sets.clear();
        // The objects are the test's own, not the specials'.
        for (auto& s : specials)
            s->object = nullptr;
        specials.clear();
        objects.clear();
        gAIJumpBit = savedBits_[0];
        gAIDoubleJumpBit = savedBits_[1];
    }
    // A floor cell 0.1 across centred at the point.
    ConvexNode* Node(float x, float y, float z, bool linkable = true)
    {
        const float x0 = x - 0.05f, z0 = z - 0.05f, side = 0.1f;
        const float v[16] = {x0, y, z0, 1, x0, y, z0 + side, 1, x0 + side, y, z0 + side, 1, x0 + side, y, z0, 1};
        auto* n = new ConvexNode;
        n->SetVertices(v, 4);
        graph->AddNode(n);
        if (!linkable)
            n->flags &= ~kNodeEnabled;
        return n;
    }
    // A named rigid box 0.1 across at the point, as a special; the graph rides a cell on it.
    KuboSpecial* Object(const char* name, float x, float y, float z)
    {
        auto& object = objects.emplace_back(std::make_unique<RigidObject>(&context, RyHSpecial{}, 0));
        object->body = new RigidBody(MOTION_FIXED);
        object->body->SetGeom(new BoxGeom(KineVec(0.05f, 0.05f, 0.05f)));
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        object->SetMatrix(m);
        object->SetName(name);
        return specials.emplace_back(std::make_unique<KuboSpecial>(object.get())).get();
    }
    // The cell riding on the special's object, and where the builders see it.
    ConvexNode* Riding(KuboSpecial* s) { return ConvexGraph_GetDynamicNodeForObject(ai, s->object); }
    static std::vector<float> At(ConvexNode* n)
    {
        const float* c = GizmoAIGraph_NodeCentre(n);
        return {c[0], c[1], c[2]};
    }
    // A builder-placed piece at x, turned by the angle, with the set's objects in order.
    SetGizmo* Piece(const char* name, const char* piece, float x, uint16_t angleY = 0,
                    std::vector<KuboSpecial*> setObjects = {})
    {
        auto* p = static_cast<SetGizmo*>(Place(0, name));
        p->position[0] = x;
        p->angleY = angleY;
        if (piece)
            pieces.Place(p, piece);
        if (!setObjects.empty()) {
            auto& set = sets.emplace_back(std::make_unique<GameAnimSet>());
            GameAnimObj** tail = &set->objects;
            for (KuboSpecial* s : setObjects) {
                *tail = new GameAnimObj;
                (*tail)->special = s;
                tail = &(*tail)->next;
            }
            p->set = set.get();
        }
        return p;
    }
    // The level's path control, which the moving pieces' groups get controllers from.
    void WithPathControl()
    {
        data.world = ai;
        world.aiData = &data;
        world.pathControl = AIPathControlSys_Create();
    }
    // {target object's name, group name} of each path controller, in order.
    std::vector<std::pair<std::string, std::string>> Controllers() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const AIPathControlSys::Node* n = world.pathControl ? world.pathControl->head : nullptr; n; n = n->next)
            out.push_back({static_cast<KuboSpecial*>(n->controller->target)->Name(),
                           ShortString_Text(n->controller->edgeGroup->name)});
        return out;
    }
    static std::vector<ConvexEdge*> Links(const ConvexNode* from, const ConvexNode* to)
    {
        std::vector<ConvexEdge*> out;
        for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (e->Kind() != kConvexEdge && (!to || e->destination == to))
                out.push_back(e);
        return out;
    }
    static int LinksBetween(const ConvexNode* a, const ConvexNode* b)
    {
        return static_cast<int>(Links(a, b).size() + Links(b, a).size());
    }
    EdgeGroup* Group(const char* name) { return AIManager_FindEdgeGroup(ai, name); }
    static bool GroupHas(const EdgeGroup* group, const ConvexNode* node)
    {
        for (const ConvexEdge* e : group ? group->edges : std::vector<ConvexEdge*>{})
            if (e->source == node || e->destination == node)
                return true;
        return false;
    }

    LevelContainer* levelContainer = nullptr;
    AIManager* ai = nullptr;
    ConvexGraph* graph = nullptr;
    uint32_t g = 0;
    AILevelData data;
    PlacedPieces pieces;
    EdCreationContext context{1, 0, 0};
    std::vector<std::unique_ptr<RigidObject>> objects;
    std::vector<std::unique_ptr<KuboSpecial>> specials;
    std::vector<std::unique_ptr<GameAnimSet>> sets;

private:
    uint32_t savedBits_[2] = {};
};

TEST_F(PlatformTest, AnEvaluatorOnIndexTenFollowsTheActiveFlag)
{
    TestGizmo* gizmo = Place(0, "bridge");
    RecordingTarget target;
    GizmoEvaluator ten(new EvaluatorPacket{1}, new EvaluatorPacket{2}, gizmo, 10);
    GizmoEvaluator zero(new EvaluatorPacket{1}, new EvaluatorPacket{2}, gizmo, 0);
    GizmoEvaluator eleven(new EvaluatorPacket{1}, new EvaluatorPacket{2}, gizmo, 11);
    gizmo->outputs = 0;
    ten.Evaluate(&target, 0.1f);
    zero.Evaluate(&target, 0.1f);
    gizmo->SetActive(0);
    gizmo->outputs = 1;
    ten.Evaluate(&target, 0.1f);
    zero.Evaluate(&target, 0.1f);
    eleven.Evaluate(&target, 0.1f);
    EXPECT_EQ(target.applied, (std::vector<uint32_t>{1, 2, 2, 1, 2}));
    GizmoEvaluator none(new EvaluatorPacket{1}, new EvaluatorPacket{2}, nullptr, 0);
    none.Evaluate(&target, 0.1f);
    EXPECT_EQ(target.applied.size(), 5u);
}

// One link per side, never down past the height limit, a disabled cell
// skipped without using the side's link; the probe reaches base height plus
// step below the probe height, and no further.
TEST_F(PlatformTest, LinkSidesKeepsToItsLinksPerSideAndTheHeightLimit)
{
    TestGizmo* gizmo = Place(0, "plat");
    ConvexNode* own = Node(0, 0, 0);
    ConvexNode* near = Node(0, 0, 0.22f);
    ConvexNode* further = Node(0, 0, 0.44f);
    ConvexNode* blocked = Node(0, 0, -0.22f, false);
    ConvexNode* behind = Node(0, 0, -0.44f);
    ConvexNode* lowish = Node(0.22f, -0.2f, 0);
    ConvexNode* low = Node(-0.22f, -0.38f, 0); // found, but 0.38 below
    ConvexNode* pastLow = Node(-0.44f, 0, 0);
    void* group = nullptr;
    const LinkSidesArgs args = GizmoPlatform_StaticPass(0);
    EXPECT_EQ(GizmoPlatform_LinkSides(g, gizmo, &group, own, args), group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, Group("plat"));
    EXPECT_EQ(LinksBetween(own, near), 2);
    EXPECT_EQ(LinksBetween(own, further), 0) << "one link per side";
    EXPECT_EQ(LinksBetween(own, blocked), 0);
    EXPECT_EQ(LinksBetween(own, behind), 2) << "a disabled cell uses up no link";
    EXPECT_EQ(LinksBetween(own, lowish), 2);
    EXPECT_EQ(LinksBetween(own, low), 0) << "beyond the height limit";
    EXPECT_EQ(LinksBetween(own, pastLow), 0) << "the low cell took the side's link";
    EXPECT_EQ(static_cast<EdgeGroup*>(group)->edges.size(), 6u);

    // The link into the piece takes the to-width first; both carry the jump and double-jump bits.
    const auto in = Links(near, own), out = Links(own, near);
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<ConvexLink*>(in[0])->rootRadius, 0.2f);
    EXPECT_FLOAT_EQ(static_cast<ConvexLink*>(out[0])->rootRadius, 0.1f);
    EXPECT_EQ(in[0]->required, 0x30u);
    EXPECT_EQ(out[0]->required, 0x30u);
    EXPECT_EQ(in[0]->data, GizmoAIGraph_OwnerId(gizmo));

    // A cell just past the reach (0.72 below the probe) is not found; the next one is linked.
    ConvexNode* second = Node(5.0f, 0, 0);
    ConvexNode* deep = Node(4.78f, -0.42f, 0);
    ConvexNode* beyond = Node(4.56f, 0, 0);
    LinkSidesArgs west = args;
    west.sideMask = 8;
    GizmoPlatform_LinkSides(g, gizmo, &group, second, west);
    EXPECT_EQ(LinksBetween(second, deep), 0);
    EXPECT_EQ(LinksBetween(second, beyond), 2);

    // The static platform's passes.
    const LinkSidesArgs pass2 = GizmoPlatform_StaticPass(1);
    EXPECT_FLOAT_EQ(args.step, 0.4f);
    EXPECT_FLOAT_EQ(pass2.step, 1.8f);
    for (const LinkSidesArgs& a : {args, pass2}) {
        EXPECT_FLOAT_EQ(a.baseHeight, 0.3f);
        EXPECT_FLOAT_EQ(a.lateral, 0.22f);
        EXPECT_EQ(a.maxSteps, 5);
        EXPECT_FLOAT_EQ(a.toWidth, 0.2f);
        EXPECT_FLOAT_EQ(a.fromWidth, 0.1f);
        EXPECT_EQ(a.toFlags, 0x30u);
        EXPECT_EQ(a.fromFlags, 0x30u);
        EXPECT_FLOAT_EQ(a.heightLimit, 0.3f);
        EXPECT_EQ(a.sideMask, 15u);
        EXPECT_EQ(a.maxLinks, 1);
        EXPECT_EQ(a.searchFlag, 1);
        EXPECT_EQ(a.sameGroupTest, 0);
        EXPECT_EQ(a.firstStep, 0);
        EXPECT_EQ(a.lineTest, 1);
    }
}

// Only builder-placed pieces of the table are built and fixed up: a "_comp"
// piece clears the flag on every object of its set, an "_ob" piece only on
// its objects named "*_ob"; a row without the fix-up flag clears nothing.
TEST_F(PlatformTest, OnlyTablePiecesGetLinksAndFixUps)
{
    struct Case {
        const char* gizmo;
        const char* piece; // null: placed by hand
        bool obCleared, otherCleared;
    };
    const Case cases[] = {{"plain", "Unknown_ob", false, false},  {"wall", "WALL1_OB", true, false},
                          {"fire", "Fire1A_Comp", true, true},    {"tile", "Tile2x2Black_Ob", true, false},
                          {"marker", "CreatureNull4_Ob", false, false}, {"loose", nullptr, false, false},
                          {"plat", "StaticPlatform1_ob", true, false}};
    std::vector<std::pair<KuboSpecial*, KuboSpecial*>> objectsOf;
    SetGizmo* plat = nullptr;
    float x = 0.0f;
    for (const Case& c : cases) {
        // The set's first object is the one a "first" row builds on.
        KuboSpecial* other = Object((std::string(c.gizmo) + "Base").c_str(), x, -0.05f, 0);
        KuboSpecial* ob = Object((std::string(c.gizmo) + "Lid_ob").c_str(), x, 3.0f, 0);
        for (KuboSpecial* s : {other, ob})
            s->object->SetStateBit(kFixUpFlag, true);
        SetGizmo* p = Piece(c.gizmo, c.piece, x, 0, {other, ob});
        if (std::string(c.gizmo) == "plat")
            plat = p;
        objectsOf.push_back({ob, other});
        x += 10.0f;
    }
    ASSERT_NE(plat, nullptr);
    ConvexNode* platNode = Riding(plat->set->objects->special);
    const std::vector<float> top = At(platNode);
    // The floor beside every piece.
    std::vector<ConvexNode*> floors;
    for (float px = 0.0f; px < x; px += 10.0f)
        floors.push_back(Node(px, top[1], top[2] + 0.22f));

    EXPECT_EQ(GizmoPlatform_FindRow("wall1_ob"), 12);
    EXPECT_EQ(GizmoPlatform_FindRow("Unknown_ob"), -1);
    Manager(0)->OnGraphBuilt(g);
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto [ob, other] = objectsOf[i];
        EXPECT_EQ((ob->object->drawn.zoneWord & kFixUpFlag) == 0, cases[i].obCleared) << cases[i].gizmo;
        EXPECT_EQ((other->object->drawn.zoneWord & kFixUpFlag) == 0, cases[i].otherCleared) << cases[i].gizmo;
    }
    // Only the static platform built links, from the cell on its set's first object.
    for (size_t i = 0; i < floors.size(); ++i)
        EXPECT_EQ(LinksBetween(platNode, floors[i]), floors[i] == floors.back() ? 2 : 0) << i;
    int32_t links = 0;
    for (ConvexNode* f : floors)
        links += static_cast<int32_t>(Links(f, nullptr).size());
    EXPECT_EQ(links, 1);
}

TEST_F(PlatformTest, SawsLinkTheNodesEitherSideOfTheirBladesUnderAPathController)
{
    WithPathControl();
    Piece("saw", "TrapSaw_ob", 0.0f, 0, {Object("TrapSawBlade", 0, 1, 0)});
    Piece("twin", "TrapSaw2_ob", 10.0f, 16384, {Object("Stand", 10, 1, 0), Object("TrapSawBlade2", 10, 1, 0)});
    ConvexNode* left = Node(-0.4f, -0.1f, 0);
    ConvexNode* right = Node(0.4f, -0.1f, 0);
    ConvexNode* twinX[2] = {Node(9.6f, -0.1f, 0), Node(10.4f, -0.1f, 0)};
    ConvexNode* twinZ[2] = {Node(10, -0.1f, -0.4f), Node(10, -0.1f, 0.4f)};
    Manager(0)->OnGraphBuilt(g);
    EXPECT_EQ(LinksBetween(left, right), 2);
    EXPECT_EQ(LinksBetween(twinX[0], twinX[1]), 2);
    EXPECT_EQ(LinksBetween(twinZ[0], twinZ[1]), 2);
    for (ConvexNode* n : {left, right, twinX[0], twinX[1], twinZ[0], twinZ[1]}) {
        const auto out = Links(n, nullptr);
        ASSERT_EQ(out.size(), 1u);
        const auto* l = static_cast<ConvexLink*>(out[0]);
        const float width = n == left || n == right ? 0.1f : 0.01f;
        EXPECT_FLOAT_EQ(l->rootRadius, width);
        EXPECT_FLOAT_EQ(l->destRadius, width);
    }
    // The twin's local x is the world's z after its quarter turn: its first group spans z.
    ASSERT_TRUE(Group("saw") && Group("twin_a") && Group("twin_b"));
    EXPECT_TRUE(GroupHas(Group("twin_a"), twinZ[0]));
    EXPECT_TRUE(GroupHas(Group("twin_b"), twinX[0]));
    EXPECT_EQ(Controllers(), (std::vector<std::pair<std::string, std::string>>{
                                 {"TrapSawBlade", "saw"}, {"TrapSawBlade2", "twin_a"}, {"TrapSawBlade2", "twin_b"}}));
}

// A gate links only through its front and back; its first output opens the
// links, and shut it closes them.
TEST_F(PlatformTest, GatesLinkOnlyThroughThemselvesAndCloseTheirLinksWhileShut)
{
    SetGizmo* gate = Piece("gate", "Gate_ob", 0.0f);
    gate->special = Object("GateDoor", 0, -0.05f, 0);
    ConvexNode* own = Riding(gate->special);
    const std::vector<float> at = At(own);
    ConvexNode* front = Node(at[0], at[1], at[2] + 0.22f);
    ConvexNode* back = Node(at[0], at[1], at[2] - 0.44f);
    ConvexNode* beside = Node(at[0] + 0.22f, at[1], at[2]);
    Manager(0)->OnGraphBuilt(g);
    EXPECT_EQ(LinksBetween(own, front), 2);
    EXPECT_EQ(LinksBetween(own, back), 2);
    EXPECT_EQ(LinksBetween(own, beside), 0);
    EdgeGroup* group = Group("gate");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GetEvaluator(), nullptr);
    ASSERT_EQ(group->edges.size(), 4u);

    gate->outputs = 0;
    group->Update(0.0f);
    for (const ConvexEdge* e : group->edges)
        EXPECT_NE(e->required & kEdgeFlagPermBlock, 0u) << "shut: closed";
    gate->outputs = 1;
    group->Update(0.0f);
    for (const ConvexEdge* e : group->edges)
        EXPECT_EQ(e->required & kEdgeFlagPermBlock, 0u) << "open";
}

// A moving platform links round its rest place and joins each moving part of
// its set in a group of its own; the second event refreshes its groups' links.
TEST_F(PlatformTest, MovingPlatformsJoinTheirPartsAndRefreshOnTheSecondEvent)
{
    KuboSpecial* base = Object("MovingPlatform1", 0, -0.05f, 0);
    KuboSpecial* parts[2] = {Object("RiserA", 0, 2, 0), Object("RiserB", 0, 4, 0)};
    Piece("lift", "MovingPlatform1_ob", 0.0f, 0, {base, parts[0], parts[1]});
    ConvexNode* own = Riding(base);
    const std::vector<float> at = At(own);
    ConvexNode* side = Node(at[0] + 0.44f, at[1], at[2]);
    ConvexNode* far = Node(at[0] - 2.0f, at[1], at[2]); // beyond every pass
    Manager(0)->OnGraphBuilt(g);
    // The later passes find the same ends again, and the graph keeps one link each way.
    EXPECT_EQ(LinksBetween(own, side), 2);
    EXPECT_EQ(LinksBetween(own, far), 0);
    for (int i = 0; i < 2; ++i) {
        ConvexNode* part = Riding(parts[i]);
        EXPECT_EQ(LinksBetween(own, part), 2) << i;
        for (const ConvexEdge* e : Links(own, part))
            EXPECT_FLOAT_EQ(static_cast<const ConvexLink*>(e)->rootRadius, 0.175f);
        const std::string name = "lift_" + std::to_string(i + 1); // by place in the set, the platform's own first
        ASSERT_NE(Group(name.c_str()), nullptr) << name;
        EXPECT_TRUE(GroupHas(Group(name.c_str()), part));
    }

    // Moved aside, the platform's side links are blocked until the refresh finds the floor again.
    EdgeGroup* group = Group("lift");
    ASSERT_NE(group, nullptr);
    for (ConvexEdge* e : group->edges)
        e->required |= kEdgeFlagPermBlock;
    Manager(0)->OnGraphEvent103(g);
    int32_t unblocked = 0;
    for (const ConvexEdge* e : group->edges)
        unblocked += (e->required & kEdgeFlagPermBlock) == 0;
    EXPECT_GT(unblocked, 0);
}

// The spear plug's ledges are chained (on the real ledges' splines elsewhere);
// a bench links round every object of its set, and a flap's lid, a short way
// in front, links round itself under a path controller on the lid.
TEST_F(PlatformTest, BenchesLinkEveryObjectAndFlapsTheirLid)
{
    WithPathControl();
    KuboSpecial* seats[2] = {Object("SeatA", 20, -0.05f, 0), Object("SeatB", 22, -0.05f, 0)};
    Piece("bench", "levibench1_", 20.0f, 0, {seats[0], seats[1]});
    Piece("flap", "Flap_Ob", 40.0f, 0, {Object("FlapLid", 40, 1, 0)});
    ConvexNode* seatNodes[2] = {Riding(seats[0]), Riding(seats[1])};
    const std::vector<float> a = At(seatNodes[0]), b = At(seatNodes[1]);
    ConvexNode* seatSides[2] = {Node(a[0], a[1], a[2] + 0.22f), Node(b[0], b[1], b[2] - 0.22f)};
    ConvexNode* lid = Node(40, -0.1f, 0.2f);
    ConvexNode* lidSide = Node(40.22f, -0.1f, 0.2f);
    Manager(0)->OnGraphBuilt(g);
    // Two passes per seat, as the static platform's; the second finds the same ends.
    EXPECT_EQ(LinksBetween(seatNodes[0], seatSides[0]), 2);
    EXPECT_EQ(LinksBetween(seatNodes[1], seatSides[1]), 2);
    EXPECT_EQ(LinksBetween(seatNodes[0], seatNodes[1]), 0);
    ASSERT_NE(Group("bench"), nullptr);
    EXPECT_EQ(Group("bench")->edges.size(), 4u);
    EXPECT_EQ(LinksBetween(lid, lidSide), 2);
    EXPECT_EQ(Controllers(), (std::vector<std::pair<std::string, std::string>>{{"FlapLid", "flap"}}));
}
} // namespace
