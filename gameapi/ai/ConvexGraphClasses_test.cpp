/*
 * Exercises the convex navigation graph's editor classes, then the time and animation evaluators,
 * through a live registry and a level container in scene slot 11. The accessor tests build nodes
 * and edges by hand, read or write them through properties looked up by name, and compare the
 * results with the raw fields. The helper test counts, walks and destroys objects by kind, while
 * the round trip saves a graph to a file, clears it, loads it again and relinks its edges. The
 * evaluator tests need no fixture: they record which of two packets each update applies.
 */
#include "gameapi/ai/ConvexGraphClasses.h"

#include "gameapi/ai/AIEvaluators.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh registry and container. Objects reach the helpers through `gLevelEditor`,
// so the slot filled here has to be the one the tests name in `DropEmptyGraphs(11)` and in the
// creation context.
class GraphClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The edge kinds are defined before the node, and the node before the graph that holds it.
        ConvexEdge_DefineClass(registry.get());
        ConvexLink_DefineClass(registry.get());
        ConvexDynamicLink_DefineClass(registry.get());
        ConvexNode_DefineClass(registry.get());
        ConvexGraph_DefineClass(registry.get());
        container = LevelContainer_Create("Level", nullptr);
        gLevelEditor.slots[11].container = container;
    }
    void TearDown() override
    {
        // The AI data is detached while the container still exists, and the slot is nulled before
        // the delete, so that a later walk over the slots cannot reach a freed container.
        AIManager_Detach(container);
        gLevelEditor.slots[11].container = nullptr;
        delete container;
        // The properties are found through the registry, so this has to happen here, before the
        // `registry` member is destroyed.
        for (const char* n : {"ConvexEdge", "ConvexLink", "ConvexDynamicLink", "ConvexNode", "ConvexGraph"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), n));
    }
    // A missing property is reported by class and name and null is still returned, since gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    EdRef* P(const char* cls, const char* name)
    {
        EdRef* ref = ed::test::FindProperty(EdClassRegistry_FindClass(registry.get(), cls), name);
        EXPECT_NE(ref, nullptr) << cls << "." << name;
        return ref;
    }
    // May be called repeatedly: the tests append through one call and read the counts through
    // another, so they rely on getting the same manager back.
    AIManager* Data() { return AIManager_Attach(container); }

    ed::test::RegistryScope registry;
    LevelContainer* container = nullptr;
};

// Covers the node properties, then the graph values that depend on its nodes. The graph's list and
// the area's list are separate: a node can be in the first and merely point at the second.
TEST_F(GraphClasses, NodeAccessorsNameAndIndexNodes)
{
    AIConvexArea* area = new AIConvexArea;
    Data()->areas.Append(area);
    ConvexGraph* graph = new ConvexGraph;
    Data()->graphs.Append(graph);
    ConvexNode* listed[2];
    for (ConvexNode*& n : listed) {
        n = new ConvexNode;
        graph->AddNode(n);
        area->AddNode(n);
    }
    ConvexNode* outside = new ConvexNode;
    outside->index = 7;
    graph->AddNode(outside);
    outside->area = area; // names the area, which does not list it

    // Starts at a value no case expects, so a read that writes nothing is noticed.
    int16_t saveIndex = 99;
    P("ConvexNode", "Save Index")->GetElement(listed[1], ED_TYPE_SHORT, -1, &saveIndex);
    EXPECT_EQ(saveIndex, 1);
    // Reading the property also stores the computed place in the node's own field.
    EXPECT_EQ(listed[1]->saveIndex, 1);
    P("ConvexNode", "Save Index")->GetElement(outside, ED_TYPE_SHORT, -1, &saveIndex);
    EXPECT_EQ(saveIndex, -1);
    outside->area = nullptr;
    P("ConvexNode", "Save Index")->GetElement(outside, ED_TYPE_SHORT, -1, &saveIndex);
    EXPECT_EQ(saveIndex, -1);

    // The number is padded with zeros to four characters, sign included: 7 gives 0007 and -3 gives
    // -003. -32768 already takes six and is written in full.
    struct NameCase {
        int16_t index;
        const char* name;
    } names[] = {{7, "ConvexNode_0007"}, {1234, "ConvexNode_1234"}, {-3, "ConvexNode_-003"}, {-32768, "ConvexNode_-32768"}};
    for (const NameCase& c : names) {
        outside->index = c.index;
        char text[32] = {};
        P("ConvexNode", "Name")->GetElement(outside, ED_TYPE_STRING, -1, text);
        EXPECT_STREQ(text, c.name);
    }

    // Vertices: a count, then each vertex; reads stay inside the array.
    const int16_t count = 3;
    // The count has to be set first, because it fixes the range of indices that the element calls
    // below accept.
    P("ConvexNode", "Vertices Count")->SetValue(outside, ED_TYPE_SHORT, &count, 2);
    const float vertices[3][3] = {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}};
    for (int i = 0; i < 3; ++i)
        P("ConvexNode", "Vertices")->SetElement(outside, ED_TYPE_VEC3, i, vertices[i]);
    float v[3] = {-1, -1, -1};
    // Returns the bytes written: three floats of 4 bytes make 12. An index outside the array
    // returns 0.
    EXPECT_EQ(P("ConvexNode", "Vertices")->GetElement(outside, ED_TYPE_VEC3, 1, v), 12);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_EQ(P("ConvexNode", "Vertices")->GetElement(outside, ED_TYPE_VEC3, 3, v), 0);
    // Uses -2 because -1 is the index the single-value reads in this test pass.
    EXPECT_EQ(P("ConvexNode", "Vertices")->GetElement(outside, ED_TYPE_VEC3, -2, v), 0);
    float position[4] = {};
    P("ConvexNode", "Position")->GetElement(outside, ED_TYPE_VEC4, -1, position);
    // The position is the mean of the corners: x is (0 + 3 + 0) / 3 = 1 and z is (0 + 0 + 3) / 3 =
    // 1, with w set to 1.
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[2], 1.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    // A moved corner moves the cached centre.
    float centre3[3];
    // This first call fills the cache. Without it the check after the move would pass even if
    // writing a corner left an old centre in place.
    outside->GetPosition(centre3);
    const float moved[3] = {6, 0, 0};
    P("ConvexNode", "Vertices")->SetElement(outside, ED_TYPE_VEC3, 1, moved);
    outside->GetPosition(centre3);
    // (0 + 6 + 0) / 3 = 2, where a stale centre would still give 1.
    EXPECT_FLOAT_EQ(centre3[0], 2.0f);
    // More than 255 corners are refused; the polygon stays.
    const int16_t tooMany = 256;
    EXPECT_EQ(P("ConvexNode", "Vertices Count")->SetValue(outside, ED_TYPE_SHORT, &tooMany, 2), 0);
    EXPECT_EQ(outside->vertexCount, 3);

    char group[16] = "x";
    P("ConvexNode", "NodeGroupName")->GetElement(outside, ED_TYPE_STRING, -1, group);
    EXPECT_STREQ(group, "");

    int32_t nodes = 0;
    P("ConvexGraph", "NodeCount")->GetValue(graph, ED_TYPE_INT, &nodes, 4);
    // The two listed nodes and the outside one: membership of an area plays no part in the graph's
    // count.
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(ConvexNodeHelper_Get()->CountObjects(graph), 3);
    EXPECT_EQ(ConvexNodeHelper_Get()->GetParentObject(listed[0]), graph);
    // The graph's position is the middle of its bounds, not a mean of its nodes: x is (-2 + 4) / 2
    // = 1 and y is (0 + 2) / 2 = 1. The bounds left alone count as 0.
    graph->boundsMin[0] = -2;
    graph->boundsMax[0] = 4;
    graph->boundsMax[1] = 2;
    float centre[4] = {};
    P("ConvexGraph", "Position")->GetValue(graph, ED_TYPE_VEC4, centre, 16);
    EXPECT_EQ(std::vector<float>(centre, centre + 4), (std::vector<float>{1, 1, 0, 1}));
}

// Cost, kind and wall bits share one flag word, so these checks also look for a write to one part
// disturbing another.
TEST_F(GraphClasses, EdgeFlagWordAccessors)
{
    ConvexEdge edge;
    auto setF = [&](const char* name, float value) { P("ConvexEdge", name)->SetValue(&edge, ED_TYPE_FLOAT, &value, 4); };
    // An extent below 0.1 sets the wall bit, negatives included, and 0.1 or more clears it. The
    // order alternates so that the bit has to be cleared as well as set.
    struct ExtentCase {
        float value;
        bool wall;
    } extents[] = {{0.05f, true}, {0.1f, false}, {0.0999f, true}, {-1.0f, true}, {5.0f, false}};
    for (const ExtentCase& c : extents) {
        setF("Min Extent", c.value);
        EXPECT_EQ((edge.flags & kEdgeMinWall) != 0, c.wall) << c.value;
        setF("Max Extent", c.value);
        EXPECT_EQ((edge.flags & kEdgeMaxWall) != 0, c.wall) << c.value;
    }
    // Just the lowest bit of the byte counts: 2 (binary 10) clears the wall and 3 (binary 11) sets
    // it.
    const uint8_t two = 2, three = 3;
    P("ConvexEdge", "Min Wall")->SetValue(&edge, ED_TYPE_CHAR, &two, 1);
    EXPECT_EQ(edge.flags & kEdgeMinWall, 0u);
    P("ConvexEdge", "Min Wall")->SetValue(&edge, ED_TYPE_CHAR, &three, 1);
    EXPECT_NE(edge.flags & kEdgeMinWall, 0u);
    uint8_t wall = 9;
    P("ConvexEdge", "Min Wall")->GetValue(&edge, ED_TYPE_CHAR, &wall, 1);
    // The flag reads back as 1, not as the value of its mask or the 3 that was written.
    EXPECT_EQ(wall, 1);

    // The cost is kept as a whole number from 0 to 255: 7.9 is cut to 7, 300 is held at 255, and
    // both -4 and NaN become 0.
    struct CostCase {
        float cost;
        uint32_t byte;
    } costs[] = {{7.9f, 7}, {300.0f, 255}, {-4.0f, 0}, {NAN, 0}};
    for (const CostCase& c : costs) {
        setF("Cost", c.cost);
        EXPECT_EQ(edge.flags & kEdgeCostMask, c.byte) << c.cost;
        EXPECT_EQ(edge.Kind(), uint32_t(kConvexEdge));
        // The wall bit set by the write of 3 above has to survive each cost write.
        EXPECT_NE(edge.flags & kEdgeMinWall, 0u);
    }

    // The destination's place in its area, or -1.
    AIConvexArea area;
    ConvexNode a, b;
    area.AddNode(&a);
    area.AddNode(&b);
    // Differs from the node's place in the area, which is 1, so the two properties cannot be
    // mistaken for each other.
    b.index = 12;
    edge.destination = &b;
    int16_t save = 0;
    P("ConvexEdge", "Destination Save Index")->GetValue(&edge, ED_TYPE_SHORT, &save, 2);
    EXPECT_EQ(save, 1);
    int32_t id = 0;
    P("ConvexEdge", "Destination Node ID")->GetValue(&edge, ED_TYPE_INT, &id, 4);
    EXPECT_EQ(id, 12);
    edge.destination = nullptr;
    P("ConvexEdge", "Destination Save Index")->GetValue(&edge, ED_TYPE_SHORT, &save, 2);
    EXPECT_EQ(save, -1);
    // With no destination the two properties differ: the save index writes -1, whereas the node ID
    // returns 0 and leaves the caller's value untouched.
    id = 55;
    EXPECT_EQ(P("ConvexEdge", "Destination Node ID")->GetValue(&edge, ED_TYPE_INT, &id, 4), 0);
    EXPECT_EQ(id, 55);

    // Root-is-dynamic: either bit reads 1; writing sets bit 14 and clears 15.
    ConvexDynamicLink dynamic;
    // Starts with just the second bit set, so the write below has to clear it as well as set the
    // first.
    dynamic.flags = kEdgeRootDynamic2;
    int32_t root = 0;
    P("ConvexDynamicLink", "Root Is Dynamic")->GetValue(&dynamic, ED_TYPE_INT, &root, 4);
    EXPECT_EQ(root, 1);
    const int32_t on = 5, off = 0;
    P("ConvexDynamicLink", "Root Is Dynamic")->SetValue(&dynamic, ED_TYPE_INT, &on, 4);
    EXPECT_EQ(dynamic.flags & (kEdgeRootDynamic | kEdgeRootDynamic2), kEdgeRootDynamic);
    // Both bits must end up clear, since either one alone would still read as 1.
    P("ConvexDynamicLink", "Root Is Dynamic")->SetValue(&dynamic, ED_TYPE_INT, &off, 4);
    P("ConvexDynamicLink", "Root Is Dynamic")->GetValue(&dynamic, ED_TYPE_INT, &root, 4);
    EXPECT_EQ(root, 0);
}

// The four edges are added with a link between the two plain edges, so a walk by kind has to step
// over a non-matching item and carry on.
TEST_F(GraphClasses, EdgeHelpersCountWalkCreateAndDestroyByKind)
{
    ConvexGraph* graph = new ConvexGraph;
    Data()->graphs.Append(graph);
    ConvexNode* node = new ConvexNode;
    graph->AddNode(node);
    node->AddEdge(new ConvexEdge);
    node->AddEdge(new ConvexLink);
    node->AddEdge(new ConvexEdge);
    node->AddEdge(new ConvexDynamicLink);

    EXPECT_EQ(ConvexEdgeHelper_Get()->CountObjects(node), 2);
    EXPECT_EQ(ConvexLinkHelper_Get()->CountObjects(node), 1);
    EXPECT_EQ(ConvexDynamicLinkHelper_Get()->CountObjects(node), 1);
    int walked = 0;
    // A null current starts the walk, and each result is passed back in to get the next. The node
    // argument stays the same throughout.
    for (void* e = ConvexEdgeHelper_Get()->NextObject(nullptr, node); e; e = ConvexEdgeHelper_Get()->NextObject(e, node)) {
        EXPECT_EQ(static_cast<AStarItem*>(e)->Kind(), uint32_t(kConvexEdge));
        ++walked;
    }
    EXPECT_EQ(walked, 2);
    // Without a node the walk covers every graph of every slot.
    walked = 0;
    for (void* e = ConvexEdgeHelper_Get()->NextObject(nullptr, nullptr); e;
         e = ConvexEdgeHelper_Get()->NextObject(e, nullptr))
        ++walked;
    // Still 2, because the single node here holds all the edges. They are found by way of slot 11,
    // which the fixture filled.
    EXPECT_EQ(walked, 2);

    // Without an owner being read nothing is made.
    EXPECT_EQ(ConvexEdgeHelper_Get()->CreateObject(nullptr, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(ConvexNodeHelper_Get()->CreateObject(nullptr, 0, 0, 0, nullptr), nullptr);

    void* link = ConvexLinkHelper_Get()->NextObject(nullptr, node);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(ConvexLinkHelper_Get()->GetParentObject(link), node);
    // Frees the link, so `link` must not be used after this. The node's list drops from four edges
    // to three.
    ConvexLinkHelper_Get()->DestroyObject(link, 0, 0, 0);
    EXPECT_EQ(node->edges.count, 3u);
    EXPECT_EQ(ConvexLinkHelper_Get()->CountObjects(node), 0);

    // Graphs without nodes are dropped; others stay.
    ConvexGraph* empty = new ConvexGraph;
    Data()->graphs.Append(empty);
    // `graph` still holds its node and is kept, while `empty` is deleted and must not be used
    // again.
    ConvexGraphHelper::DropEmptyGraphs(11);
    EXPECT_EQ(Data()->graphs.count, 1u);
    EXPECT_EQ(Data()->graphs.First(), graph);
    ConvexGraphHelper_Get()->DestroyObject(graph, 0, 0, 0);
    EXPECT_EQ(Data()->graphs.count, 0u);
}

// A graph of three cells with an edge and a link, written through the edit
// stream into a real file and read back into the same cells, edges and flags.
TEST_F(GraphClasses, GraphRoundTripsThroughAnEditStreamFile)
{
    AIManager* data = Data();
    // The same form as the header describes for creation parameters: 1, the scene slot, 0. The
    // slot has to be the fixture's for the graph to land in `data`.
    const EdCreationContext creation{1, 11, 0};
    ConvexGraph* graph = static_cast<ConvexGraph*>(ConvexGraphHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->manager, data);
    ConvexNode* cells[3];
    for (int i = 0; i < 3; ++i) {
        // Cell i is a 2 by 2 square from x = 2i to 2i + 2, raised by 0.25 per cell. Cell 1 spans x
        // 2 to 4 at height 0.25. Corners take four floats each, with w = 1.
        const float x0 = float(2 * i), y = 0.25f * float(i);
        const float v[16] = {x0, y, 0, 1, x0, y, 2, 1, x0 + 2, y, 2, 1, x0 + 2, y, 0, 1};
        cells[i] = new ConvexNode;
        cells[i]->SetVertices(v, 4);
        cells[i]->index = int16_t(i);
        cells[i]->saveIndex = int16_t(i);
        // Gives the cells 1, 2 and 4, so that cells read back in the wrong order are caught.
        cells[i]->zones = 1u << i;
        graph->AddNode(cells[i]);
    }
    auto* edge = new ConvexEdge;
    // The border shared by cells 0 and 1: x = 2, with z from 0 to 2.
    const float a[3] = {2, 0, 0}, b[3] = {2, 0, 2};
    std::memcpy(edge->min, a, sizeof a);
    std::memcpy(edge->max, b, sizeof b);
    edge->destination = cells[1];
    edge->required = 0x40000001u;
    edge->SetCost(17);
    // Or-ed in, because the cost just set lives in the same word and an assignment would wipe it.
    edge->flags |= kEdgeMinWall;
    cells[0]->AddEdge(edge);
    auto* link = new ConvexLink;
    link->attributes &= ~0x10000000u; // saved, as placed links are
    link->destination = cells[2];
    // The centres of cells 1 and 2: x is 3 for the span 2 to 4 and 5 for the span 4 to 6.
    const float root[4] = {3, 0.25f, 1, 1}, dest[4] = {5, 0.5f, 1, 1};
    std::memcpy(link->rootPosition, root, sizeof root);
    std::memcpy(link->destPosition, dest, sizeof dest);
    // The edge's own ends take three floats, so w is left out of the copy.
    std::memcpy(link->min, root, 3 * sizeof(float));
    std::memcpy(link->max, dest, 3 * sizeof(float));
    link->rootRadius = 0.3f;
    link->destRadius = 0.4f;
    link->required = 0x8u;
    cells[1]->AddEdge(link);

    // Declared outside the two blocks so that the write and the read happen under the same data
    // root.
    ed::test::DataRoot root_;
    {
        const uint32_t handle = RyFileOpen("graph.led", 1);
        ASSERT_NE(handle, 0u);
        EdFileOutputStream out(handle);
        EdSerialiseContext context;
        context.stream = &out;
        ASSERT_TRUE(ClassEditor_SerialiseAll(registry.get(), &context)) << context.error;
        EXPECT_FALSE(out.Failed());
        RyFileClose(handle);
    }
    // Empties the manager so that what is found later can only come from the file. `graph`,
    // `cells`, `edge` and `link` are not used past this point.
    AIWorld_ClearGraph(data, 0);
    ASSERT_EQ(data->graphs.count, 0u);
    {
        const uint32_t handle = RyFileOpen("graph.led", 0);
        ASSERT_NE(handle, 0u);
        EdFileInputStream in(handle);
        EdSerialiseContext context;
        context.stream = &in;
        // Loading creates objects, so it needs the target slot; the writing context above has no
        // such need.
        context.creation = &creation;
        ClassObjectList list;
        EdStreamOwner owner{};
        ASSERT_TRUE(list.LoadFromStream(registry.get(), &owner, &context)) << context.error;
        RyFileClose(handle);
    }
    // Runs after the whole load because the edges point forward, from cell 0 to 1 and from 1 to 2,
    // and a destination has to exist before an edge can point at it.
    AIManager_RelinkEdges(data);
    ASSERT_EQ(data->graphs.count, 1u);
    ConvexGraph* back = data->graphs.First();
    ASSERT_EQ(back->nodes.count, 3u);
    ConvexNode* n[3];
    n[0] = back->nodes.First();
    for (int i = 1; i < 3; ++i)
        n[i] = CSListHeader<ConvexNode>::Next(n[i - 1]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Asserted, not expected, because the checks below index into the vertex array.
        ASSERT_EQ(n[i]->vertexCount, 4);
        EXPECT_EQ(n[i]->vertices[0], float(2 * i));
        EXPECT_EQ(n[i]->vertices[1], 0.25f * float(i));
        // Four floats per corner, so this is z of the third corner, which is 2 in each cell.
        EXPECT_EQ(n[i]->vertices[4 * 2 + 2], 2.0f);
        EXPECT_EQ(n[i]->zones, 1u << i);
    }
    ASSERT_EQ(n[0]->edges.count, 1u);
    ConvexEdge* e = n[0]->edges.First();
    EXPECT_EQ(e->Kind(), kConvexEdge);
    EXPECT_EQ(e->destination, n[1]);
    EXPECT_EQ(e->required, 0x40000001u);
    EXPECT_EQ(e->GetCost(), 17.0f);
    EXPECT_TRUE(e->MinWall());
    EXPECT_FALSE(e->MaxWall());
    ASSERT_EQ(n[1]->edges.count, 1u);
    ConvexEdge* l = n[1]->edges.First();
    // Has to hold before the cast to `ConvexLink` below, hence the assert.
    ASSERT_EQ(l->Kind(), kConvexLink);
    EXPECT_EQ(l->destination, n[2]);
    EXPECT_EQ(l->required, 0x8u);
    const ConvexLink* readLink = static_cast<const ConvexLink*>(l);
    EXPECT_EQ(readLink->rootRadius, 0.3f);
    EXPECT_EQ(readLink->destRadius, 0.4f);
    // Selector 1 gives the root end and 2 the destination end, so the checks below expect the
    // root's x of 3 and the destination's height of 0.5.
    float ends[2][3];
    readLink->GetEndPoint(ends[0], nullptr, 1);
    readLink->GetEndPoint(ends[1], nullptr, 2);
    EXPECT_EQ(ends[0][0], 3.0f);
    EXPECT_EQ(ends[1][1], 0.5f);
    EXPECT_EQ(n[2]->edges.count, 0u);
}

// Compares ordered lists, so moving a property fails the test just as adding or removing one does.
TEST_F(GraphClasses, SchemasInRegistrationOrder)
{
    EXPECT_EQ(ed::test::PropertyNames(EdClassRegistry_FindClass(registry.get(), "ConvexLink")),
              (std::vector<std::string>{"Convex Edge", "Root Position", "Dest Position", "Position", "Root Radius",
                                        "Dest Radius", "Root Height", "Dest Height"}));
    EXPECT_EQ(ed::test::PropertyNames(EdClassRegistry_FindClass(registry.get(), "ConvexGraph")),
              (std::vector<std::string>{"NodeCount", "LEDFile", "Position", "UniqueID"}));
    EdClassRecord* node = EdClassRegistry_FindClass(registry.get(), "ConvexNode");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->childCount, 3);
    EXPECT_EQ(ed::test::PropertyNames(node).size(), 11u);
}

// ---- evaluators ----------------------------------------------------------------

class Switched : public Evaluatorable {
public:
    // Logs the value of the first packet it is handed, which shows the evaluator's choice at each
    // update.
    void Apply(EvaluatorPacket* first, EvaluatorPacket*) override { seen.push_back(first->value); }
    std::vector<uint32_t> seen;
};

class Frames : public EvaluatorFrameSource {
public:
    float GetFrame() const override { return frame; }
    float frame = 0.0f;
};

// The value is a letter in these tests, so that a run of choices can be compared as a string.
EvaluatorPacket* Packet(uint32_t v)
{
    auto* p = new EvaluatorPacket;
    p->value = v;
    return p;
}

// Time is advanced before the choice is made. B applies below 1.0 and A from 1.0 up to and
// including 2.0; going past 2.0 restarts at 0 and drops the excess, so 2.5 becomes 0 and not 0.5.
// Steps of 0.5 are exact in binary, which keeps these boundary cases reliable.
TEST(Evaluators, TimeEvaluatorSwitchesHalfWayThroughEachPeriod)
{
    Switched group;
    group.SetEvaluator(new TimeEvaluator(Packet('A'), Packet('B'), 2.0f, 1.0f));
    for (int i = 0; i < 10; ++i)
        group.Update(0.5f);
    // 0.5 B, 1.0 A, 1.5 A, 2.0 A, 2.5 -> 0 B, 0.5 B, 1.0 A, 1.5 A, 2.0 A, 2.5 -> 0 B
    EXPECT_EQ(std::string(group.seen.begin(), group.seen.end()), "BAAABBAAAB");

    // A disabled evaluator is not run.
    group.seen.clear();
    group.GetEvaluator()->SetEnabled(false);
    group.Update(0.5f);
    EXPECT_TRUE(group.seen.empty());
}

// The mask holds one bit per frame, lowest bit first, and a set bit selects A. Two bytes cover 16
// frames.
TEST(Evaluators, AnimEvaluatorFollowsTheFrameMask)
{
    Switched group;
    auto* anim = new AnimEvaluator(Packet('A'), Packet('B'), 2);
    group.SetEvaluator(anim);
    anim->SetRange(2, 4, true);
    anim->SetRange(3, 3, false);
    anim->SetRange(14, 40, true); // bits past the two bytes are skipped
    // Ranges include both ends. Bits 2 to 4 give 0x1C, and clearing bit 3 leaves 0x14. Of 14 to 40
    // just bits 14 and 15 fit, which are the top two of the second byte, 0xC0.
    EXPECT_EQ(anim->mask, (std::vector<uint8_t>{0x14, 0xC0}));

    group.Update(0.1f); // nothing watched
    EXPECT_TRUE(group.seen.empty());
    Frames frames;
    anim->watched = &frames;
    std::string got;
    // Frame numbers start at 1 and are cut to whole numbers, so frame n reads bit n - 1: 3.9 reads
    // bit 2 and gives A, 4.0 reads the cleared bit 3 and gives B. 16.5 reads the last bit, 15.
    // Frames outside the mask, NaN and huge values give B.
    for (float f : {0.0f, 1.0f, 3.0f, 3.9f, 4.0f, 5.0f, 6.0f, 15.0f, 16.5f, 17.0f, -5.0f, NAN, 1e20f}) {
        frames.frame = f;
        group.seen.clear();
        group.Update(0.1f);
        // `at` throws if the update applied nothing, so even the out-of-range frames have to apply
        // a packet.
        got += char(group.seen.at(0));
    }
    EXPECT_EQ(got, "BBAABABAABBBB");
}

} // namespace
