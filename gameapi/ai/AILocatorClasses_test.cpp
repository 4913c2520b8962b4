/*
 * Runs the editor-facing classes of the AI level data through a class registry and checks what
 * their helpers and property accessors do to live objects. Properties are looked up by class and
 * name, then read or written through an untyped object pointer. Helpers and several accessors
 * reach the AI data through a scene slot number, so tests put a level container into the global
 * slot table first. The destruction and graph tests also hang listeners on a framework and compare
 * the notices sent, in order. The last test calls the script distance conditions directly, with no
 * registry or slot.
 */
#include "gameapi/ai/AILocatorClasses.h"

#include "gameapi/ai/AILocatorConditions.h"
#include "gameapi/ai/AIPlaceablesOnGraph.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/ai/ConvexCells_test.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/editor/GrouperClass.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <string>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Vec4 = std::array<float, 4>;

// A scene slot with a level container (and so AI data) for the test.
class AISlot {
public:
    explicit AISlot(int32_t slot) : slot_(slot)
    {
        // The container goes into the global slot table because creation helpers and accessors are
        // handed a slot number, not a container.
        container_ = LevelContainer_Create("Level", nullptr);
        gLevelEditor.slots[slot].container = container_;
    }
    ~AISlot()
    {
        // The AI data is detached while its container still exists, and the table entry is cleared
        // before the delete so that the slot does not keep a dangling pointer.
        AIManager_Detach(container_);
        gLevelEditor.slots[slot_].container = nullptr;
        delete container_;
    }
    // Can be called repeatedly: tests fill lists through one call and count them through a later
    // one, so the attached data has to be the same object.
    AIManager* Data() { return AIManager_Attach(container_); }
    LevelContainer* Container() { return container_; }
    EdCreationContext Context() const { return EdCreationContext{1, slot_, 0}; }

private:
    int32_t slot_;
    LevelContainer* container_;
};

// Fixture for tests that need class definitions but no event listener. Its helpers look a property
// up by class and name and read it into a prefilled value, so a read that writes nothing shows up
// as a wrong number.
class AIClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        Placeable_DefineClass(registry.get());
        Grouper_DefineClass(registry.get());
        Area_DefineClass(registry.get());
        Locator_DefineClass(registry.get());
        Link_DefineClass(registry.get());
    }
    void TearDown() override
    {
        // Covers just the five classes from SetUp. Properties of a class that a test defines for
        // itself are not deleted here.
        for (const char* name : {"Placeable", "Grouper", "Area", "Locator", "Link"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), name));
    }
    EdRef* Property(const char* cls, const char* name)
    {
        return ed::test::FindProperty(EdClassRegistry_FindClass(registry.get(), cls), name);
    }
    Vec4 Get4(const char* cls, const char* name, void* object)
    {
        // The -9 fill matches no expected vector in these tests, so an accessor that leaves the
        // buffer alone fails the comparison.
        Vec4 v{-9, -9, -9, -9};
        EdRef* ref = Property(cls, name);
        EXPECT_NE(ref, nullptr) << name;
        // EXPECT_NE records a failure but carries on, so the pointer still has to be tested before
        // it is used.
        if (ref)
            ref->GetValue(object, ED_TYPE_VEC4, v.data(), 16);
        return v;
    }
    float GetFloat(const char* cls, const char* name, void* object)
    {
        // A missing property and a getter that writes nothing both come back as this sentinel,
        // which no test expects.
        float v = -12345.0f;
        if (EdRef* ref = Property(cls, name))
            ref->GetValue(object, ED_TYPE_FLOAT, &v, 4);
        return v;
    }

    // As a fixture member it outlives TearDown, which still looks classes up in it.
    ed::test::RegistryScope registry;
};

// Compares with a small tolerance, because box corners and extents are derived from the matrix and
// may carry rounding.
void ExpectVec(const Vec4& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v[0], x, 1e-5f);
    EXPECT_NEAR(v[1], y, 1e-5f);
    EXPECT_NEAR(v[2], z, 1e-5f);
    EXPECT_NEAR(v[3], w, 1e-5f);
}

TEST_F(AIClasses, GrouperSchemaAndNewGrouper)
{
    EdClassRecord* record = EdClassRegistry_FindClass(registry.get(), "Grouper");
    ASSERT_NE(record, nullptr);
    // The whole list is compared, so a property that is added, renamed or moved fails here.
    EXPECT_EQ(ed::test::PropertyNames(record),
              (std::vector<std::string>{"Placeable", "Rules", "Shape", "Extents", "BoxTopRightFar", "BoxTopRightNear",
                                        "BoxTopLeftFar", "BoxTopLeftNear", "BoxBottomRightFar", "BoxBottomRightNear",
                                        "BoxBottomLeftFar", "BoxBottomLeftNear", "Radius"}));
    // Masking first means that these three bits must all be set, while other flags may have any
    // value.
    EXPECT_EQ(record->classFlags & 0x8080001u, 0x8080001u);
    EXPECT_GE(GrouperHelper_Get()->placeableNumber, 0);

    AISlot slot(5);
    const EdCreationContext context = slot.Context();
    void* object = GrouperHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context);
    ASSERT_NE(object, nullptr);
    // The helper returns the address of the Placeable part as void*, which carries no type. It
    // must be cast back to Placeable before the downcast, so that the compiler can adjust the
    // address if the base does not lie at the start.
    Grouper* g = static_cast<Grouper*>(static_cast<Placeable*>(object));
    EXPECT_EQ(slot.Data()->groupers.First(), g);
    EXPECT_EQ(g->GetSceneSlot(), 5);
    EXPECT_EQ(g->shape, 0);
    EXPECT_EQ(g->rules, 0u);
    // A new box reaches from -1 to 1 on each axis. Extents reads 0.5 there, half of the matrix
    // diagonal of 1, which matches the setter: writing an extent of 1 stores 2.
    EXPECT_FLOAT_EQ(GetFloat("Grouper", "Radius", object), 1.0f);
    ExpectVec(Get4("Grouper", "BoxTopRightFar", object), 1, 1, 1, 1);
    ExpectVec(Get4("Grouper", "BoxBottomLeftNear", object), -1, -1, -1, 1);
    ExpectVec(Get4("Grouper", "BoxTopLeftNear", object), -1, 1, -1, 1);
    ExpectVec(Get4("Grouper", "Extents", object), 0.5f, 0.5f, 0.5f, 1.0f);

    GrouperHelper_Get()->DestroyObject(object, 0, 0, 0);
    // Destroying through the helper also takes the grouper out of the slot's list.
    EXPECT_EQ(slot.Data()->groupers.count, 0u);

    // Without a level container in the slot, or outside the table, nothing is made.
    for (int32_t s : {6, -1, 120}) {
        const EdCreationContext none{1, s, 0};
        EXPECT_EQ(GrouperHelper_Get()->CreateObject(nullptr, 0, 0, 0, &none), nullptr) << s;
    }
}

TEST_F(AIClasses, DraggingGrouperCornersAndExtents)
{
    // Built on the stack with no level container, since the box accessors need nothing but the
    // object's own matrix.
    Grouper g(0);
    void* object = static_cast<Placeable*>(&g);
    const float to[4] = {2, 1, 1, 1};
    // Dragging a corner keeps the opposite one in place. With x going from 1 to 2 and the far side
    // staying at -1, the width is 3, so the half width is 1.5 and the centre moves to 0.5.
    Property("Grouper", "BoxTopRightFar")->SetValue(object, ED_TYPE_VEC4, to, 16);
    EXPECT_FLOAT_EQ(g.matrix[0], 1.5f);
    EXPECT_FLOAT_EQ(g.matrix[5], 1.0f);
    EXPECT_FLOAT_EQ(g.matrix[10], 1.0f);
    ExpectVec({g.matrix[12], g.matrix[13], g.matrix[14], g.matrix[15]}, 0.5f, 0, 0, 1);
    ExpectVec(Get4("Grouper", "BoxBottomLeftNear", object), -1, -1, -1, 1);
    ExpectVec(Get4("Grouper", "BoxTopRightFar", object), 2, 1, 1, 1);

    // A left corner moving left grows the box the same way.
    Grouper h(0);
    void* other = static_cast<Placeable*>(&h);
    const float left[4] = {-3, 1, -1, 1};
    // The opposite corner stays at x = 1, so the width is 4, the half width 2 and the centre (-3 +
    // 1) / 2 = -1.
    Property("Grouper", "BoxTopLeftNear")->SetValue(other, ED_TYPE_VEC4, left, 16);
    EXPECT_FLOAT_EQ(h.matrix[0], 2.0f);
    EXPECT_FLOAT_EQ(h.matrix[12], -1.0f);
    ExpectVec(Get4("Grouper", "BoxBottomRightFar", other), 1, -1, 1, 1);

    // Extents on a rotated box: only the three diagonal elements change.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // A turn of 0.5 radians about the y axis with its translation in the last row. The sines at
    // elements 2 and 8 must survive the extents write.
    const float rotated[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 3, 4, 5, 1};
    std::memcpy(g.matrix, rotated, sizeof rotated);
    const float extents[4] = {1, 2, 3, 1};
    Property("Grouper", "Extents")->SetValue(object, ED_TYPE_VEC4, extents, 16);
    for (int i = 0; i < 16; ++i) {
        // The diagonal elements take twice the extents, 1, 2, 3 becoming 2, 4, 6, whatever
        // rotation they held before. The other thirteen elements keep their values.
        const float expected = i == 0 ? 2.0f : i == 5 ? 4.0f : i == 10 ? 6.0f : rotated[i];
        EXPECT_FLOAT_EQ(g.matrix[i], expected) << i;
    }
    // The position operation moves only the centre row.
    const float at[3] = {7, 8, 9};
    g.SetPosition(at);
    ExpectVec({g.matrix[12], g.matrix[13], g.matrix[14], g.matrix[15]}, 7, 8, 9, 1);
}

TEST_F(AIClasses, AreaSetterTurnsEditorValuesIntoTheArea)
{
    AIConvexArea area;
    // An ASSERT inside a lambda returns from the lambda alone, so a missing property skips this
    // one write and the test goes on.
    auto set = [&](const char* name, int32_t type, const void* value) {
        EdRef* ref = Property("Area", name);
        ASSERT_NE(ref, nullptr) << name;
        ref->SetValue(&area, type, value, 0);
    };
    const float size[3] = {2, 1, 4};
    set("Size", ED_TYPE_VEC3, size);
    // Height and Radius have no storage of their own here: they overwrite size[1] and size[0]. The
    // size goes from {2, 1, 4} to {2, 3, 4} and then to {5, 3, 4}.
    const float height = 3.0f;
    set("Height", ED_TYPE_FLOAT, &height);
    EXPECT_EQ(std::vector<float>(area.size, area.size + 3), (std::vector<float>{2, 3, 4}));
    const float radius = 5.0f;
    set("Radius", ED_TYPE_FLOAT, &radius);
    EXPECT_EQ(std::vector<float>(area.size, area.size + 3), (std::vector<float>{5, 3, 4}));

    // A full turn is 65536 steps, so 90 degrees is 90 * 65536 / 360 = 16384, and -90 wraps to
    // 65536 - 16384 = 49152. NaN and 1e30 fit no integer, and C++ leaves a direct conversion
    // undefined, so their results, 0 and 0xFFFF, are fixed here.
    struct AngleCase {
        float degrees;
        uint16_t heading;
    } angles[] = {{90.0f, 16384}, {180.0f, 0x8000}, {0.0f, 0}, {-90.0f, 49152}, {NAN, 0}, {1e30f, 0xFFFF}};
    for (const AngleCase& c : angles) {
        set("Angle", ED_TYPE_FLOAT, &c.degrees);
        EXPECT_EQ(area.heading, c.heading) << c.degrees;
    }

    // The heading is taken from x and z of the matrix's first row. When one of them is zero the
    // expected result is either 0 or 0x8000; the diagonal (1, -1) gives 0x2000, an eighth of a
    // turn.
    struct RowCase {
        float x, z;
        uint16_t heading;
    } rows[] = {{-1, 0, 0x8000}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0x2000}, {0, 1, 0x8000}};
    for (const RowCase& c : rows) {
        const float m[16] = {c.x, 0, c.z, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        set("Rotation", ED_TYPE_MTX, m);
        // One step of slack allows for rounding in the angle calculation.
        EXPECT_NEAR(float(area.heading), float(c.heading), 1.0f) << c.x << "," << c.z;
    }

    // Scale: each size component times the length of the product's column.
    area.heading = 0;
    area.size[0] = 1;
    area.size[1] = 1;
    area.size[2] = 1;
    // With the heading back at zero and a size of one, the product is the scale matrix itself, so
    // its column lengths 2, 3 and 4 become the size directly. The row cases above had left the
    // heading at 0x8000.
    const float scale[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    set("Scale", ED_TYPE_MTX, scale);
    EXPECT_NEAR(area.size[0], 2.0f, 1e-5f);
    EXPECT_NEAR(area.size[1], 3.0f, 1e-5f);
    EXPECT_NEAR(area.size[2], 4.0f, 1e-5f);

    set("Name", ED_TYPE_STRING, "Courtyard");
    EXPECT_STREQ(ShortString_Text(area.name), "Courtyard");
    set("Name", ED_TYPE_STRING, nullptr);
    EXPECT_EQ(area.name, nullptr);
    // The buffer starts with text, so the getter has to write an empty string for a null name and
    // not just leave the buffer alone.
    char name[32] = "x";
    Property("Area", "Name")->GetValue(&area, ED_TYPE_STRING, name, sizeof name);
    EXPECT_STREQ(name, "");
}

// Records every destroy notice with the object it names, in order.
class DestroyNotices : public IFrameworkEventListener {
public:
    DestroyNotices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventObjectDestroying) {
            // The event's real type depends on the type number, so this cast is valid only inside
            // the check.
            auto* d = static_cast<FrameworkEventDestroyData*>(event);
            objects.push_back(d->object);
            classes.push_back(d->classNumber);
            owners.push_back(d->owner);
            // Samples the global flag at the moment of the notice, which lets a test tell whether
            // the notice came before or during the helper's destruction.
            destroyingDuring.push_back(gLevelEditor.destroying);
        }
        return 1;
    }
    std::vector<void*> objects;
    std::vector<int32_t> classes;
    std::vector<void*> owners;
    std::vector<uint8_t> destroyingDuring;
};

// Fixture for tests that watch destroy notices. The base fixture supplies the framework, and the
// listener member is attached to it for the length of one test.
class LocatorDestruction : public FrameworkTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the base tear-down last, so that the framework is used
        // only between the two.
        FrameworkTest::SetUp();
        // Points the global at the test's framework, so that notices sent through the global reach
        // the listener attached below.
        gGameFramework = framework;
        Locator_DefineClass(registry.get());
        Link_DefineClass(registry.get());
        CMListBase::PushBack(&framework->listeners, &notices);
    }
    void TearDown() override
    {
        // The list refers to a member of this fixture, so the listener is taken out before the
        // fixture goes away.
        CMListBase::RemoveItem(&framework->listeners, &notices);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "Locator"));
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "Link"));
        FrameworkTest::TearDown();
    }
    ed::test::RegistryScope registry;
    DestroyNotices notices;
};

TEST_F(LocatorDestruction, LinksOfTheLocatorGoFirstEachWithItsNotice)
{
    AISlot slot(3);
    const EdCreationContext context = slot.Context();
    AIConvexLocatorHelper* locators = AIConvexLocatorHelper_Get();
    AIConvexLocatorLinkHelper* links = AIConvexLocatorLinkHelper_Get();
    // As with groupers, the helper's void* is the address of the Placeable part and has to pass
    // through that type on its way to the locator.
    auto newLocator = [&] {
        return static_cast<AIConvexLocator*>(static_cast<Placeable*>(locators->CreateObject(nullptr, 0, 0, 0, &context)));
    };
    AIConvexLocator* hub = newLocator();
    AIConvexLocator* a = newLocator();
    AIConvexLocator* b = newLocator();
    ASSERT_TRUE(hub && a && b);
    // The hub was made first, yet the number 000 goes to the second locator.
    EXPECT_STREQ(a->GetName(), "Locator000");
    std::vector<AIConvexLocatorLink*> made;
    // The helper puts the new link into the slot's list with its ends still to be filled in. Links
    // are cast straight from void*, without the Placeable step that locators need.
    auto link = [&](AIConvexLocator* from, AIConvexLocator* to) {
        auto* l = static_cast<AIConvexLocatorLink*>(links->CreateObject(nullptr, 0, 0, 0, &context));
        l->root = from;
        l->destination = to;
        made.push_back(l);
        return l;
    };
    // Three links touch the hub, two as root and one as destination. The one called keep joins the
    // other two locators and sits between them in the list, so the removal has to step over it.
    AIConvexLocatorLink* l1 = link(hub, a);
    AIConvexLocatorLink* keep = link(a, b);
    AIConvexLocatorLink* l2 = link(b, hub);
    AIConvexLocatorLink* l3 = link(hub, b);
    ASSERT_EQ(slot.Data()->links.count, 4u);

    locators->DestroyObject(static_cast<Placeable*>(hub), 0, 0, 0);
    // Links go in list order, whichever end names the hub. The hub has no entry of its own,
    // because calling its helper directly sends no notice for the locator itself.
    EXPECT_EQ(notices.objects, (std::vector<void*>{l1, l2, l3}));
    // A notice carries the class as its index in the registry, not as a record pointer.
    const int32_t linkClass = EdClassRegistry_IndexOf(registry.get(), links->classRecord);
    EXPECT_EQ(notices.classes, (std::vector<int32_t>{linkClass, linkClass, linkClass}));
    // The flag must be down again once the nested destructions are over.
    EXPECT_EQ(gLevelEditor.destroying, 0);
    EXPECT_EQ(slot.Data()->links.count, 1u);
    EXPECT_EQ(slot.Data()->links.First(), keep);
    EXPECT_EQ(slot.Data()->locators.count, 2u);
    EXPECT_EQ(slot.Data()->locators.First(), a);
}

// Records every create notice with the object and class it names.
class CreateNotices : public IFrameworkEventListener {
public:
    CreateNotices() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventObjectCreated) {
            auto* d = static_cast<FrameworkEventCreateData*>(event);
            objects.push_back(d->object);
            classes.push_back(d->classNumber);
        }
        return 1;
    }
    std::vector<void*> objects;
    std::vector<int32_t> classes;
};

TEST_F(LocatorDestruction, SetUpMakesAndRemovesItsGraphPiecesThroughTheirClasses)
{
    // The fixture defines just Locator and Link. The graph pieces made and destroyed below belong
    // to these three further classes.
    ConvexEdge_DefineClass(registry.get());
    ConvexLink_DefineClass(registry.get());
    ConvexNode_DefineClass(registry.get());
    auto classOf = [&](const char* name) {
        return EdClassRegistry_IndexOf(registry.get(), EdClassRegistry_FindClass(registry.get(), name));
    };
    // A local listener, so it is unlinked near the end of the test, before it goes out of scope.
    CreateNotices created;
    CMListBase::PushBack(&framework->listeners, &created);
    AISlot slot(3);
    AIManager* manager = slot.Data();
    manager->sceneIndex = 3;
    ConvexGraph* graph = new ConvexGraph;
    graph->manager = manager;
    manager->graphs.Append(graph);
    // A cell is given by its low x and z corner and its side. These two cover x from 0 to 1 and
    // from 1 to 2, so locators at x = 0.5 and 1.5 with z = 0.5 stand inside one each.
    ConvexNode* left = ai::test::SquareCell(0.0f, 0.0f, 1.0f);
    ConvexNode* right = ai::test::SquareCell(1.0f, 0.0f, 1.0f);
    graph->AddNode(left);
    graph->AddNode(right);
    auto locator = [&](float x) {
        AIConvexLocator* l = new AIConvexLocator(3);
        const float p[3] = {x, 0.0f, 0.5f};
        l->SetPosition(p);
        manager->locators.Append(l);
        return l;
    };
    AIConvexLocator* a = locator(0.5f);
    AIConvexLocator* b = locator(1.5f);
    AIConvexLocatorLink* jump = new AIConvexLocatorLink;
    jump->root = a;
    jump->destination = b;
    manager->links.Append(jump);
    AIConvexLocatorLink* border = new AIConvexLocatorLink;
    border->root = b;
    border->destination = a;
    // The flag and the width set this link apart from the jump, which sets neither: set-up makes a
    // ConvexEdge for it and a ConvexLink for the jump.
    border->editorFlags = 0x02;
    border->width = 1.0f;
    manager->links.Append(border);

    // Only the link announces itself; the border edge is made silently.
    AIWorld_SetUpGraph(manager);
    ASSERT_NE(jump->madeEdge, nullptr);
    ASSERT_NE(border->madeEdge, nullptr);
    // The edge belongs to the cell under the link's root locator. The jump starts at x = 0.5 in
    // the left cell, the border at x = 1.5 in the right one.
    EXPECT_EQ(jump->madeEdge->source, left);
    EXPECT_EQ(border->madeEdge->source, right);
    // Notices carry the address of the AStarItem base, so the expected pointer needs the same cast
    // before it becomes void*.
    EXPECT_EQ(created.objects, std::vector<void*>{static_cast<AStarItem*>(jump->madeEdge)});
    EXPECT_EQ(created.classes, std::vector<int32_t>{classOf("ConvexLink")});
    EXPECT_TRUE(notices.objects.empty());

    // The next set-up destroys both through their classes, each announced
    // before its helper destroys it (the flag is raised only for the helper),
    // and makes them anew.
    void* oldLink = static_cast<AStarItem*>(jump->madeEdge);
    // Both addresses are saved because set-up replaces madeEdge. After that they are compared but
    // not followed, since the objects are gone.
    void* oldBorder = static_cast<AStarItem*>(border->madeEdge);
    // Marks the manager as not set up, so that the next call builds the graph pieces again.
    manager->setUp = 0;
    AIWorld_SetUpGraph(manager);
    EXPECT_EQ(notices.objects, (std::vector<void*>{oldLink, oldBorder}));
    EXPECT_EQ(notices.classes, (std::vector<int32_t>{classOf("ConvexLink"), classOf("ConvexEdge")}));
    EXPECT_EQ(notices.destroyingDuring, (std::vector<uint8_t>{0, 0}));
    // Each edge's notice names the node that owned it.
    EXPECT_EQ(notices.owners, (std::vector<void*>{left, right}));
    EXPECT_EQ(gLevelEditor.destroying, 0);
    // One notice from the first set-up and one from the second. The new border edge is silent
    // again, or there would be more.
    EXPECT_EQ(created.objects.size(), 2u);
    // One edge per cell shows that the old edges left their cells' lists and did not pile up
    // beside the new ones.
    EXPECT_EQ(left->edges.count, 1u);
    EXPECT_EQ(right->edges.count, 1u);

    // Code-made locator links and cells go the same way.
    AIConvexLocatorLink* madeLink = new AIConvexLocatorLink;
    madeLink->attributes |= kAIAutoCreated;
    manager->links.Append(madeLink);
    ConvexNode* madeCell = ai::test::SquareCell(5.0f, 5.0f, 1.0f);
    madeCell->attributes |= kAIAutoCreated;
    graph->AddNode(madeCell);
    // Just the two lists compared below are emptied. The owners and flag samples still hold the
    // earlier entries.
    notices.objects.clear();
    notices.classes.clear();
    AIWorld_RemoveAutoCreated(manager, 5);
    // Other pieces may be announced first, so the test looks at the last two notices. Stopping
    // here on a shorter list keeps size() - 2 from wrapping round.
    ASSERT_GE(notices.objects.size(), 2u);
    EXPECT_EQ(notices.objects[notices.objects.size() - 2], static_cast<void*>(madeLink));
    EXPECT_EQ(notices.classes[notices.classes.size() - 2], classOf("Link"));
    EXPECT_EQ(notices.objects.back(), static_cast<void*>(madeCell));
    EXPECT_EQ(notices.classes.back(), classOf("ConvexNode"));
    // The two hand-made links and the two first cells lack the auto-created mark and stay.
    EXPECT_EQ(manager->links.count, 2u);
    EXPECT_EQ(graph->nodes.count, 2u);

    CMListBase::RemoveItem(&framework->listeners, &created);
    for (const char* n : {"ConvexEdge", "ConvexLink", "ConvexNode"})
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), n));
}

TEST_F(LocatorDestruction, LocatorOfASlotWithoutAIDataIsOnlyDeleted)
{
    AISlot slot(4);
    AIManager* data = slot.Data();
    // This locator stays in slot 4's list and shows that destroying the other one leaves the list
    // alone.
    AIConvexLocator* listed = new AIConvexLocator(4);
    data->locators.Append(listed);
    // Its twin claims slot 9, which has no level container.
    AIConvexLocator* stray = new AIConvexLocator(9);
    AIConvexLocatorLinkHelper* links = AIConvexLocatorLinkHelper_Get();
    const EdCreationContext context = slot.Context();
    auto* l = static_cast<AIConvexLocatorLink*>(links->CreateObject(nullptr, 0, 0, 0, &context));
    // The link lives in slot 4 but names the locator of slot 9. It survives because the helper
    // looks for links in the locator's own slot, where there is no AI data.
    l->root = stray;
    AIConvexLocatorHelper_Get()->DestroyObject(static_cast<Placeable*>(stray), 0, 0, 0);
    EXPECT_TRUE(notices.objects.empty());
    EXPECT_EQ(data->locators.count, 1u);
    EXPECT_EQ(data->links.count, 1u);
    // The root still holds the address of the deleted locator, so it is cleared before the slot is
    // taken down.
    l->root = nullptr;
}

TEST_F(AIClasses, LinkAccessorsMeasureBetweenTheirLocators)
{
    AISlot slot(7);
    AIManager* data = slot.Data();
    AIConvexLocator* first = new AIConvexLocator(7);
    AIConvexLocator* second = new AIConvexLocator(7);
    // Kept out of the locator list on purpose, to see what index a link reports for a locator that
    // is not there.
    AIConvexLocator* absent = new AIConvexLocator(7);
    data->locators.Append(first);
    data->locators.Append(second);
    const float p1[3] = {0, 0, 0}, p2[3] = {3, 10, 4};
    first->SetPosition(p1);
    second->SetPosition(p2);
    AIConvexLocatorLink link;
    // The link was not made by the helper, so its slot is set by hand. The accessors use it to
    // find the locator list that indices refer to.
    link.sceneSlot = 7;
    link.root = second;
    link.destination = first;

    // The offset is 3 in x and 4 in z, a distance of 5, and the height of 10 does not count. Both
    // radii are taken off: 5 - 1 - 1.5 = 2.5. Radii of 3 and 3 overlap, and the result stops at 0.
    struct Case {
        float r1, r2, expected;
    } cases[] = {{0, 0, 5.0f}, {1, 1.5f, 2.5f}, {3, 3, 0.0f}};
    for (const Case& c : cases) {
        first->radius = c.r1;
        second->radius = c.r2;
        EXPECT_FLOAT_EQ(GetFloat("Link", "Shortest XZ Distance", &link), c.expected);
    }
    int32_t index = -7;
    // Reads give the locator's place in the slot's list. The root was appended second and so reads
    // 1, the destination 0.
    Property("Link", "Root Locator")->GetValue(&link, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, 1);
    Property("Link", "ToSaveID")->GetValue(&link, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, 0);
    link.destination = absent;
    Property("Link", "Destination Locator")->GetValue(&link, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, -1);
    link.destination = nullptr;
    EXPECT_FLOAT_EQ(GetFloat("Link", "Shortest XZ Distance", &link), 0.0f);

    // Without AI data in the link's slot, nothing is written.
    link.sceneSlot = 8;
    index = 42;
    // A return value of 0 reports that nothing was read, and the 42 must still be there.
    EXPECT_EQ(Property("Link", "Root Locator")->GetValue(&link, ED_TYPE_INT, &index, 4), 0);
    EXPECT_EQ(index, 42);

    // Names are cut to their property sizes.
    link.sceneSlot = 7;
    const std::string longName(300, 'n');
    Property("Link", "Name")->SetValue(&link, ED_TYPE_STRING, longName.c_str(), 0);
    Property("Link", "Edge Group")->SetValue(&link, ED_TYPE_STRING, longName.c_str(), 0);
    // Larger than the 300 characters written, so a shorter result shows the limit of the property
    // and not that of this buffer.
    char text[400];
    Property("Link", "Name")->GetValue(&link, ED_TYPE_STRING, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 249u);
    Property("Link", "Edge Group")->GetValue(&link, ED_TYPE_STRING, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 31u);

    // Setting a locator by index.
    const int32_t zero = 0;
    Property("Link", "Root Locator")->SetValue(&link, ED_TYPE_INT, &zero, 4);
    EXPECT_EQ(link.root, first);
    delete absent;
}

const char* NamedCharacter(int32_t id)
{
    return id == 3 ? "Guard" : nullptr;
}
// Second half of the chain: turns the name found above into an AI type, with -1 for a name it does
// not know.
int32_t TypeOfName(const char* name)
{
    return std::strcmp(name, "Guard") == 0 ? 12 : -1;
}

TEST_F(AIClasses, CreatureFieldsReadTheSpawner)
{
    AICreatureAppData_DefineClass(registry.get());
    CreatureAI_DefineClass(registry.get());
    EdClassRecord* record = EdClassRegistry_FindClass(registry.get(), "CreatureAI");
    ASSERT_NE(record, nullptr);
    const std::vector<std::string> names = ed::test::PropertyNames(record);
    const std::vector<std::string> expected{
        "Name", "Script Name", "Position", "Angle", "MtxRotation", "AI Type", "AI Type Name", "Item Type", "Locator",
        "Respawn Locator", "Locator Set", "Flags", "Creature Count", "Creatures per row", "Assigned Set",
        "Group Creature Valid Pos", "Group Row Spacing", "Group Column Spacing", "Script Parameter 0",
        "Script Parameter 1", "Script Parameter 2", "Script Parameter 3", "Activate Difficulty", "Activate Type",
        "Minimum Respawns", "Maximum Respawns", "Minimum Respawn Time", "Maximum Respawn Time", "Stagger Start",
        "View Distance", "Hearing Distance", "Min View Height", "Max View Height", "Zones", "LEDFile", "Game Data"};
    // Guards the iterator arithmetic below. Just the tail of the list is compared, so other
    // properties may come before these.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - long(expected.size()), names.end()), expected);

    AISlot slot(6);
    AIManager* data = slot.Data();
    AIConvexLocator* listed = new AIConvexLocator(6);
    // An unnamed locator goes in first, so the one under test has index 1 and cannot be confused
    // with an index left at 0.
    data->locators.Append(new AIConvexLocator(6));
    data->locators.Append(listed);
    AIConvexLocator unlisted(6);
    AIConvexCreature creature(6);
    // Accessors take the address of the Placeable part. Converting here means the later change to
    // void* passes on that address and not the creature's own.
    Placeable* object = &creature;
    char text[400];
    // No character-name hook: "NO CHARACTER".
    const AICreatureNameHooks saved = gAICreatureNameHooks;
    gAICreatureNameHooks = {};
    Property("CreatureAI", "AI Type Name")->GetValue(object, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "NO CHARACTER");
    int16_t type = 0;
    Property("CreatureAI", "AI Type")->GetValue(object, ED_TYPE_SHORT, &type, 2);
    EXPECT_EQ(type, -1);
    gAICreatureNameHooks.characterName = NamedCharacter;
    gAICreatureNameHooks.nameToAIType = TypeOfName;
    // With both hooks in place the type is found in two steps: id 3 gives "Guard", and "Guard"
    // gives 12.
    creature.characterId = 3;
    Property("CreatureAI", "AI Type Name")->GetValue(object, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "Guard");
    Property("CreatureAI", "AI Type")->GetValue(object, ED_TYPE_SHORT, &type, 2);
    EXPECT_EQ(type, 12);
    gAICreatureNameHooks = saved;

    // Locators by their place in the level's list; -1 when not listed.
    int32_t index = 0;
    creature.spawnLocator = listed;
    creature.respawnLocator = &unlisted;
    // Index 1 for the listed locator and -1 for the one on the stack. The locator set was not
    // assigned and also reads -1.
    Property("CreatureAI", "Locator")->GetValue(object, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, 1);
    Property("CreatureAI", "Respawn Locator")->GetValue(object, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, -1);
    Property("CreatureAI", "Locator Set")->GetValue(object, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, -1);
    const int32_t zero = 0, big = 9;
    Property("CreatureAI", "Respawn Locator")->SetValue(object, ED_TYPE_INT, &zero, 4);
    EXPECT_EQ(creature.respawnLocator, data->locators.First());
    // The list holds two locators, so index 9 matches none and the setter clears the pointer
    // instead of keeping the old one.
    Property("CreatureAI", "Locator")->SetValue(object, ED_TYPE_INT, &big, 4);
    EXPECT_EQ(creature.spawnLocator, nullptr);

    // Counts are 8 bits wide.
    const int32_t count = 0x123;
    Property("CreatureAI", "Creature Count")->SetValue(object, ED_TYPE_INT, &count, 4);
    // Only the low byte is kept: 0x123 becomes 0x23.
    EXPECT_EQ(creature.creatureCount, 0x23);
    Property("CreatureAI", "Creature Count")->GetValue(object, ED_TYPE_INT, &index, 4);
    EXPECT_EQ(index, 0x23);

    // Names are cut to their fields: 300 characters read back as 255.
    const std::string longName(300, 'c');
    Property("CreatureAI", "Name")->SetValue(object, ED_TYPE_STRING, longName.c_str(), 0);
    Property("CreatureAI", "Name")->GetValue(object, ED_TYPE_STRING, text, sizeof text);
    EXPECT_EQ(std::string(text), longName.substr(0, 255));
    Property("CreatureAI", "Script Name")->SetValue(object, ED_TYPE_STRING, longName.c_str(), 0);
    Property("CreatureAI", "Script Name")->GetValue(object, ED_TYPE_STRING, text, sizeof text);
    // The script name's field is much shorter, 15 characters plus the terminator.
    EXPECT_EQ(std::string(text), longName.substr(0, 15));

    // Angle and a member field.
    const float ninety = 90.0f;
    Property("CreatureAI", "Angle")->SetValue(object, ED_TYPE_FLOAT, &ninety, 4);
    // The yaw uses the same 65536 steps per turn as an area's heading, and the getter turns it
    // back into degrees.
    EXPECT_EQ(creature.yaw, 16384u);
    EXPECT_FLOAT_EQ(GetFloat("CreatureAI", "Angle", object), 90.0f);
    const float range = 12.5f;
    Property("CreatureAI", "View Distance")->SetValue(object, ED_TYPE_FLOAT, &range, 4);
    EXPECT_EQ(creature.viewDistance, 12.5f);

    // Without AI data in its slot nothing is read.
    AIConvexCreature elsewhere(9);
    index = 77;
    EXPECT_EQ(Property("CreatureAI", "Locator")->GetValue(static_cast<Placeable*>(&elsewhere), ED_TYPE_INT, &index, 4), 0);
    EXPECT_EQ(index, 77);
    ed::test::DeleteProperties(record);
}

TEST_F(AIClasses, CreaturePositionMovesTheSpawnerOntoTheGraph)
{
    AICreatureAppData_DefineClass(registry.get());
    CreatureAI_DefineClass(registry.get());
    EdClassRecord* record = EdClassRegistry_FindClass(registry.get(), "CreatureAI");
    ASSERT_NE(record, nullptr);
    AISlot slot(6);
    AIManager* data = slot.Data();
    ConvexGraph* graph = new ConvexGraph;
    data->graphs.Append(graph);
    graph->AddNode(ai::test::SquareCell(0.0f, 0.0f, 4.0f));
    AIConvexCreature creature(6);
    // The group layout has to be in place before the position is set, because the setter works out
    // at once which group places are valid.
    creature.creaturesPerRow = 3;
    creature.rowSpacing = 1.0f;
    creature.columnSpacing = 1.0f;
    Placeable* object = &creature;

    // Over the cell: four rows of three stand on it, the fifth row (one
    // behind the cell's near side) does not.
    const float over[3] = {2.0f, 0.0f, 3.5f};
    // The cell covers z from 0 to 4. With a spacing of 1 the rows stand at z = 3.5, 2.5, 1.5 and
    // 0.5, and the fifth at -0.5 is outside. Four rows of three give twelve set bits, 0xFFF.
    Property("CreatureAI", "Position")->SetValue(object, ED_TYPE_VEC3, over, 12);
    EXPECT_EQ(creature.position[2], 3.5f);
    EXPECT_EQ(creature.node, graph->nodes.First());
    EXPECT_EQ(creature.groupValid, 0xFFFu);
    // GetPosition writes four floats, the last being 1, so the buffer must have room for all of
    // them.
    float p[4] = {};
    creature.GetPosition(p);
    EXPECT_EQ(p[0], 2.0f);
    EXPECT_EQ(p[3], 1.0f);

    // Off the graph: nothing under it, every bit clear.
    const float away[3] = {20.0f, 0.0f, 20.0f};
    Property("CreatureAI", "Position")->SetValue(object, ED_TYPE_VEC3, away, 12);
    // The node and the bits are worked out afresh on every move, so nothing of the earlier place
    // may remain.
    EXPECT_EQ(creature.node, nullptr);
    EXPECT_EQ(creature.groupValid, 0u);

    // The set-matrix operation is the same move, to the translation row.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.0f, 0.0f, 1.0f, 1};
    creature.SetMatrix(m);
    EXPECT_EQ(creature.position[0], 1.0f);
    EXPECT_EQ(creature.node, graph->nodes.First());
    ed::test::DeleteProperties(record);
    ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "AI Creature App Data"));
}

TEST_F(AIClasses, PlaceablesAreFoundByNameAcrossTheirClasses)
{
    AICreatureAppData_DefineClass(registry.get());
    CreatureAI_DefineClass(registry.get());
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), "Gate"), nullptr); // nothing placed
    // The search has to cover several slots, and in each of them locators as well as spawners.
    AISlot first(4), second(7);
    AIConvexLocator* gate = new AIConvexLocator(4);
    gate->SetName("Gate");
    first.Data()->locators.Append(gate);
    AIConvexLocator* other = new AIConvexLocator(7);
    other->SetName("Tower");
    second.Data()->locators.Append(other);
    AIConvexCreature* boss = new AIConvexCreature(7);
    boss->SetName("Boss");
    second.Data()->spawners.Append(boss);
    AIConvexLocator* twin = new AIConvexLocator(7);
    // Differs from the first gate in case alone and sits in a later slot, so the lookup below also
    // shows which of two matches wins.
    twin->SetName("gate");
    second.Data()->locators.Append(twin);

    // Case is ignored, and the locator in slot 4 is found ahead of its twin in slot 7.
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), "GATE"), static_cast<PlaceableBase*>(gate));
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), "tower"), static_cast<PlaceableBase*>(other));
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), "boss"), static_cast<PlaceableBase*>(boss));
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), "Nobody"), nullptr);
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), nullptr), nullptr);
    // A locator whose slot word names another slot is still walked past.
    gate->SetSceneSlot(7);
    EXPECT_EQ(PlaceableClasses_FindByName(registry.get(), "Boss"), static_cast<PlaceableBase*>(boss));
    // Makes the locator's slot agree again with the list that holds it.
    gate->SetSceneSlot(4);
    // Zero-initialised, so it has no classes to walk and the search ends with null although the
    // slots are filled.
    EdClassRegistry empty{};
    EXPECT_EQ(PlaceableClasses_FindByName(&empty, "Gate"), nullptr);
    ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "CreatureAI"));
    ed::test::DeleteProperties(EdClassRegistry_FindClass(registry.get(), "AI Creature App Data"));
}

TEST(LocatorConditions, DistancesAndMissingParts)
{
    AIConvexLocator locator;
    // The points are chosen for whole distances. From the locator at (1, 2, 3), the first player
    // is 5 away and the second 1. The opponent at (4, 7, 7) is 3 and 4 off in x and z, so 5 across
    // and 5 up. The creature at (1, 6, 6) is 3 across and 4 up.
    const float at[3] = {1, 2, 3};
    locator.SetPosition(at);
    AICharacter p1{"one", {1, 2, 8}, nullptr};
    AICharacter p2{"two", {1, 2, 4}, nullptr};
    AIPlayer first{&p1, nullptr}, second{&p2, nullptr};
    AISystem system{};
    AICreature opponent{};
    opponent.position[0] = 4;
    opponent.position[1] = 7;
    opponent.position[2] = 7;
    AICreature me{};
    me.position[0] = 1;
    me.position[1] = 6;
    me.position[2] = 6;
    me.opponent = &opponent;
    AIScriptInstance instance{};
    // The conditions take their locator as an integer argument prepared beforehand, which is the
    // address of the locator itself.
    const uintptr_t given = reinterpret_cast<uintptr_t>(&locator);

    // Nothing to measure from.
    EXPECT_EQ(AICondition_PlayerToLocator(&system, &instance, &me, nullptr, given), FLT_MAX);
    // The system exists but has no players yet, so the nearest distance stays at its starting
    // value.
    EXPECT_EQ(AICondition_NearestPlayerToLocator(&system, &instance, &me, nullptr, given), FLT_MAX);
    EXPECT_EQ(AICondition_LocatorRangeXZ(&system, &instance, &me, nullptr, 0), FLT_MAX);
    // The height condition answers 0 when a part is missing, while the others answer FLT_MAX.
    EXPECT_EQ(AICondition_LocatorRangeY(&system, &instance, &me, nullptr, 0), 0.0f);
    EXPECT_EQ(AICondition_LocatorRangeY(&system, &instance, nullptr, nullptr, given), 0.0f);
    EXPECT_EQ(AICondition_OpponentToLocatorXZ(&system, &instance, nullptr, nullptr, given), FLT_MAX);
    EXPECT_EQ(AICondition_OpponentToLocatorY(&system, &instance, nullptr, nullptr, given), FLT_MAX);

    system.firstPlayer = &first;
    system.secondPlayer = &second;
    EXPECT_FLOAT_EQ(AICondition_PlayerToLocator(&system, &instance, &me, nullptr, given), 5.0f);
    // The second player is nearer, 1 against 5, so the minimum must not stop at the first.
    EXPECT_FLOAT_EQ(AICondition_NearestPlayerToLocator(&system, &instance, &me, nullptr, given), 1.0f);
    // The script's current locator stands in for a missing one.
    instance.locator = &locator;
    EXPECT_FLOAT_EQ(AICondition_LocatorRangeXZ(&system, &instance, &me, nullptr, 0), 3.0f);
    EXPECT_FLOAT_EQ(AICondition_LocatorRangeY(&system, &instance, &me, nullptr, 0), 4.0f);
    EXPECT_FLOAT_EQ(AICondition_OpponentToLocatorXZ(&system, &instance, &me, nullptr, 0), 5.0f);
    EXPECT_FLOAT_EQ(AICondition_OpponentToLocatorY(&system, &instance, &me, nullptr, 0), 5.0f);
}

} // namespace
