// Scene nodes over real scene objects and a small placeable class: binding by
// name, the placement pass, renames and destructions of targets.
#include "gameapi/scene/SceneNode.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A placeable that records how it was placed.
class Crate : public PlaceableStub {
public:
    // Slot 2 is where the fixture puts its container, so crates and nodes share one level.
    explicit Crate(const char* text) : PlaceableStub(2) { SetName(text); }
    // Applies the matrix at once and keeps the step, so a test can read both the new position and
    // the fact that the pass placed the crate.
    void SetMatrixTimed(const float* m, float step, float) override
    {
        SetMatrix(m);
        steps.push_back(step);
    }
    int IsVisible() override { return visible; }
    void SetVisible(int v) override { visible = v; }
    std::vector<float> steps;
    int visible = 1;
};

// The manager of the crates (the physics objects' manager index).
class CrateManager : public EdClassManager {
public:
    const char* GetName() const override { return "CrateManager"; }
    // Null starts the iteration and null ends it. Objects travel as Placeable addresses, so the
    // comparison uses the same cast.
    void* NextObject(EdClassRecord*, void* current) override
    {
        if (crates.empty())
            return nullptr;
        if (!current)
            return static_cast<Placeable*>(crates.front().get());
        for (size_t i = 0; i + 1 < crates.size(); ++i)
            if (static_cast<Placeable*>(crates[i].get()) == current)
                return static_cast<Placeable*>(crates[i + 1].get());
        return nullptr;
    }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override { return index == 0 ? record : nullptr; }
    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override
    {
        // Erasing the entry also deletes the crate, so a test must not use its pointer afterwards.
        std::erase_if(crates, [&](const std::unique_ptr<Crate>& c) { return static_cast<Placeable*>(c.get()) == object; });
    }
    Crate* Add(const char* name, float x, float y, float z)
    {
        crates.push_back(std::make_unique<Crate>(name));
        // No rotation or scale; the position sits in elements 12 to 14, where Translation reads
        // it.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        crates.back()->SetMatrix(m);
        return crates.back().get();
    }
    // Held by pointer so that a Crate* returned by Add stays valid when the vector grows.
    std::vector<std::unique_ptr<Crate>> crates;
    EdClassRecord* record = nullptr;
};

// The smallest scene the tests need: a display record with one visible special called "Crate",
// placed at the origin.
struct Scene {
    Scene()
    {
        RySpecial& s = special;
        s.namePtr = "Crate";
        s.instance = -1;
        s.flags = RY_SPECIAL_VISIBLE;
        for (int r = 0; r < 4; ++r)
            s.matrix.m[r][r] = 1.0f;
        display.specialCount = 1;
        display.specials = &special;
        // The records point at members of this same object, so a Scene must stay where it was
        // built and not be copied.
        scene.displayRecord = &display;
    }
    RyGScene scene;
    RySceneDisplay display{};
    RySpecial special{};
};

// One level in slot 2 with three managers, for scene objects, crates and nodes, so that a name can
// be looked up among real objects of two classes. Tests create nodes through the manager and drive
// it with Update and HandleThingEvent.
class SceneNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 16, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        SceneObject_DefineClass(&registry);
        crateRecord = EdClassRegistry_AddClass(&registry, "RigidObject", &crateHelper, 0, nullptr,
                                               "Level Editor.Placeable", 1.0f);
        ASSERT_NE(crateRecord, nullptr);
        crateRecord->classFlags |= ED_CLASS_MANAGED;
        EdClass_AddProperty(crateRecord, new EdRef(&registry, "Placeable", "Placeable", 0, 0, 0));
        // The alias is what lets the tests write "Rigid#Crate" for an object of the class
        // "RigidObject".
        EdClassRegistry_AddAlias(&registry, "Rigid", "RigidObject");
        SceneNode_DefineClass(&registry);
        nodeRecord = EdClassRegistry_FindClass(&registry, "SceneNode");
        ASSERT_NE(nodeRecord, nullptr);

        crates.record = crateRecord;
        objects = std::make_unique<SceneObjectManager>(&container);
        nodes = std::make_unique<SceneNodeManager>(&container);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerSceneObject, objects.get()));
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerKine, &crates));
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerSceneNode, nodes.get()));
        gLevelEditor.slots[2].container = &container;
        gLevelEditor.slots[2].scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        EdCreationContext context{1, 2, 0};
        // The context carries only the slot number, so the slot's container and scene are filled
        // in before this call. The scene has one special, hence one object.
        ASSERT_EQ(objects->AddScene(&context), 1);
    }
    void TearDown() override
    {
        // Nodes first, while the crates and scene objects they are bound to still exist.
        nodes.reset();
        // The loop ends only because each call takes the first object off the list.
        while (objects->first)
            objects->DestroyObject(static_cast<Placeable*>(objects->first), 0, 0, 0);
        objects.reset();
        gLevelEditor.slots[2].container = nullptr;
        gLevelEditor.slots[2].scene = nullptr;
        for (EdClassRecord* r : {nodeRecord, crateRecord, EdClassRegistry_FindClass(&registry, "SceneNode Params"),
                                 EdClassRegistry_FindClass(&registry, "SceneObject"),
                                 EdClassRegistry_FindClass(&registry, "Placeable")})
            ed::test::DeleteProperties(r);
        // Both helpers outlive the fixture, so their records are cleared before the registry that
        // owns them is freed.
        SceneNodeHelper_Get()->classRecord = nullptr;
        SceneObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    SceneNode* Node(const char* name, SceneNode* parent = nullptr)
    {
        EdCreationContext context{1, 2, 0};
        return nodes->CreateNode(name, parent, &context);
    }
    // Counts all descendants depth first. Null means the whole tree, without the manager's root;
    // the recursion passes only real nodes, so it cannot start over from the root.
    int32_t NodeCount(SceneNode* node = nullptr)
    {
        int32_t n = 0;
        for (SceneNode* c = node ? node->firstChild : nodes->root->firstChild; c; c = c->nextSibling)
            n += 1 + NodeCount(c);
        return n;
    }
    static std::vector<float> Translation(Placeable* p)
    {
        float m[16];
        p->GetMatrix(m);
        return {m[12], m[13], m[14]};
    }

    EdClassRegistry registry{};
    EdClassRecord* crateRecord = nullptr;
    EdClassRecord* nodeRecord = nullptr;
    EdPlaceableHelper crateHelper{kManagerKine};
    LevelContainer container{"Level", nullptr};
    Scene scene;
    CrateManager crates;
    std::unique_ptr<SceneObjectManager> objects;
    std::unique_ptr<SceneNodeManager> nodes;
};

TEST_F(SceneNodes, TheClassAndItsParameters)
{
    EXPECT_EQ(ed::test::PropertyNames(nodeRecord), (std::vector<std::string>{"Placeable", "ObjectName", "Local Mtx"}));
    // Masked, because the class definition sets ED_CLASS_MANAGED on top of these flags.
    EXPECT_EQ(nodeRecord->classFlags & 0x280A0021u, 0x280A0021u);
    const EdClassRecord* params = EdClassRegistry_FindClass(&registry, "SceneNode Params");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(nodeRecord->parameterClass, params);
    EXPECT_NE(params->classFlags & 0x10u, 0u);

    // Created through the class's parameter block; the name is cut at 64.
    const std::string longName(80, 'x');
    // The manager returns an untyped Placeable address, so the cast goes through Placeable before
    // SceneNode.
    auto* node = static_cast<SceneNode*>(static_cast<Placeable*>(
        nodes->CreateObject(longName.c_str(), int32_t(longName.size()), 0, 0, nullptr)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::string(node->ObjectName()), std::string(64, 'x'));
    char text[16] = {};
    // A limit of 16 includes the terminator, so 15 of the 64 characters come back.
    ed::test::FindProperty(nodeRecord, "ObjectName")->GetValue(static_cast<Placeable*>(node), ED_TYPE_STRING, text, 16);
    EXPECT_STREQ(text, "xxxxxxxxxxxxxxx");
    ed::test::FindProperty(nodeRecord, "ObjectName")->SetValue(static_cast<Placeable*>(node), ED_TYPE_STRING, "Crate", 128);
    EXPECT_STREQ(node->ObjectName(), "Crate");
    // One node was created, and the manager's own root does not add to the count.
    EXPECT_EQ(nodes->CountObjects(nodeRecord), 1);
}

TEST_F(SceneNodes, NamesBindTargetsAndUnnamedNodesWaitInModeOne)
{
    // The scene already has an object called "Crate", so this second one makes the name ambiguous
    // and the outcome shows the lookup order.
    crates.Add("Crate", 1, 2, 3);
    SceneNode* plain = Node("Crate");
    SceneNode* rigid = Node("Rigid#Crate");
    SceneNode* none = Node(nullptr);
    // A plain name finds the scene object first; the class prefix picks the rigid.
    EXPECT_EQ(plain->target.classRecord, EdClassRegistry_FindClass(&registry, "SceneObject"));
    EXPECT_EQ(plain->target.object, static_cast<Placeable*>(objects->first));
    EXPECT_EQ(rigid->target.classRecord, crateRecord);
    EXPECT_EQ(rigid->target.object, static_cast<Placeable*>(crates.crates[0].get()));
    EXPECT_EQ(crates.crates[0]->GetSceneNode(), static_cast<EdClassObject*>(rigid));
    // Having no name gives a node mode 1 and leaves it unbound; the named one is in mode 0.
    EXPECT_EQ(none->mode, 1);
    EXPECT_FALSE(none->IsBound());
    EXPECT_EQ(plain->mode, 0);
}

TEST_F(SceneNodes, ThePassDropsNodesThatFindNothingWithTheirChildren)
{
    crates.Add("Crate", 0, 0, 0);
    // Two branches of two nodes each. The first fails at its top, the second only at its child.
    SceneNode* lost = Node("No_Name");
    Node("Rigid#Crate", lost);
    SceneNode* kept = Node("Rigid#Crate");
    Node("Missing", kept);
    ASSERT_EQ(NodeCount(), 4);
    nodes->Update(nullptr, nullptr, 0);
    // Three of the four nodes go: the lost one, its child although that names a real crate, and
    // "Missing" under the kept node.
    EXPECT_EQ(NodeCount(), 1);
    EXPECT_EQ(nodes->root->firstChild, kept);
    // The dropped child asked for this crate too; it must end up with the surviving node.
    EXPECT_EQ(crates.crates[0]->GetSceneNode(), static_cast<EdClassObject*>(kept));
}

TEST_F(SceneNodes, ModeOneKeepsTheTargetAndThePassPlacesItUnderItsParent)
{
    Crate* base = crates.Add("Base", 10, 0, 0);
    Crate* top = crates.Add("Top", 3, 4, 5);
    SceneNode* parent = Node("Rigid#Base");
    // Created without a name to get mode 1, then named and resolved by hand, so that binding can
    // be checked apart from the pass.
    SceneNode* child = Node(nullptr, parent);
    child->SetObjectName("Top");
    ASSERT_TRUE(SceneNode_Resolve(child));
    // Resolving takes the target where it stands and works out the local matrix from it, without
    // moving the crate.
    EXPECT_EQ(Translation(top), (std::vector<float>{3, 4, 5}));
    // The local translation is parent minus child: 10 - 3 = 7, 0 - 4 = -4 and 0 - 5 = -5.
    EXPECT_EQ((std::vector<float>{child->local[12], child->local[13], child->local[14]}),
              (std::vector<float>{7, -4, -5}));

    // The parent moves: the child follows, stepped by a thirtieth of a second.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 0, 0, 1};
    base->SetMatrix(moved);
    // Hidden on the parent's crate only; the pass is expected to hand the state down to the
    // child's crate.
    base->visible = 0;
    nodes->Update(nullptr, nullptr, 0);
    // The kept offset is taken from the parent's new position: 20 - 7 = 13, 0 + 4 = 4 and 0 + 5 =
    // 5.
    EXPECT_EQ(Translation(top), (std::vector<float>{13, 4, 5}));
    EXPECT_EQ(top->steps, std::vector<float>{0.0333333f});
    EXPECT_EQ(top->visible, 0);
    // Top-level nodes are never placed.
    EXPECT_TRUE(base->steps.empty());
}

TEST_F(SceneNodes, ARenamedTargetRenamesItsNode)
{
    Crate* crate = crates.Add("Crate", 0, 0, 0);
    SceneNode* node = Node("Rigid#Crate");
    // The test sends the naming event itself below, as the manager learns of the new name through
    // HandleThingEvent.
    crate->SetName("Box");
    FrameworkEventObjectClassData named;
    named.object = static_cast<Placeable*>(crate);
    EXPECT_EQ(nodes->HandleThingEvent(kEventObjectNamed, &named), 0);
    // The node carries two names: the generated one with its prefix, and the plain object name
    // that it is looked up by.
    EXPECT_STREQ(node->GetName(), "SceneNode.Box");
    EXPECT_STREQ(node->ObjectName(), "Box");
}

TEST_F(SceneNodes, FindingByIdWalksTheStartSubtreeThenLaterSiblings)
{
    const void* a = static_cast<Placeable*>(crates.Add("A", 0, 0, 0));
    const void* b = static_cast<Placeable*>(crates.Add("B", 1, 0, 0));
    const void* c = static_cast<Placeable*>(crates.Add("C", 2, 0, 0));
    // The tree is A with child B, followed by its sibling C. The search compares the address of
    // the bound object, not the node's.
    SceneNode* first = Node("Rigid#A");
    SceneNode* child = Node("Rigid#B", first);
    SceneNode* second = Node("Rigid#C");
    // The searches below mean something only if all three nodes found their crates.
    ASSERT_TRUE(first->IsBound() && child->IsBound() && second->IsBound());
    EXPECT_EQ(SceneNode_FindById(nodes.get(), a, first), first);
    EXPECT_EQ(SceneNode_FindById(nodes.get(), b, first), child);
    EXPECT_EQ(SceneNode_FindById(nodes.get(), c, first), second);
    EXPECT_EQ(SceneNode_FindById(nodes.get(), a, second), nullptr); // earlier siblings are not searched
    EXPECT_EQ(SceneNode_FindById(nodes.get(), c, child), nullptr);  // nor the parent's later siblings
    // Without a start node nothing is searched, even though A is bound.
    EXPECT_EQ(SceneNode_FindById(nodes.get(), a, nullptr), nullptr);
}

TEST_F(SceneNodes, DestroyingATargetDestroysItsChildrensTargets)
{
    Crate* parentCrate = crates.Add("A", 0, 0, 0);
    crates.Add("B", 1, 0, 0);
    crates.Add("C", 2, 0, 0);
    SceneNode* parent = Node("Rigid#A");
    // B hangs below A while C stands alone, so only B's crate should go when A's is being
    // destroyed.
    Node("Rigid#B", parent);
    Node("Rigid#C");
    FrameworkEventDestroyData destroyed;
    destroyed.classNumber = EdClassRegistry_IndexOf(&registry, crateRecord);
    destroyed.object = static_cast<Placeable*>(parentCrate);
    EXPECT_EQ(nodes->HandleThingEvent(kEventObjectDestroying, &destroyed), 0);
    // The event removes B's crate but leaves A's to whoever is destroying it, so the list is now
    // A, C and index 1 is C.
    ASSERT_EQ(crates.crates.size(), 2u);
    EXPECT_STREQ(crates.crates[1]->GetName(), "C");
    // The child node is gone and A's node has let go of its crate, but the node itself stays until
    // the next pass.
    EXPECT_EQ(parent->childCount, 0);
    EXPECT_FALSE(parent->IsBound());
    EXPECT_EQ(parentCrate->GetSceneNode(), nullptr);
    // The object goes; the next pass finds no "A" and drops its node.
    crates.DestroyObject(static_cast<Placeable*>(parentCrate), 0, 0, 0);
    nodes->Update(nullptr, nullptr, 0);
    EXPECT_EQ(NodeCount(), 1);
}

TEST_F(SceneNodes, TheManagerTakesEveryNodeWithIt)
{
    Crate* crate = crates.Add("Crate", 0, 0, 0);
    SceneNode* node = Node("Rigid#Crate");
    // A child whose name matches nothing and an unnamed node join the bound one, so the manager is
    // destroyed with nodes in different states.
    Node("Other", node);
    Node(nullptr);
    nodes.reset();
    // The crate outlives the nodes, so its pointer must have been cleared on the way out.
    EXPECT_EQ(crate->GetSceneNode(), nullptr);
}

TEST_F(SceneNodes, TheHelperReportsRealParentsAndWritesTheObjectName)
{
    SceneNode* top = Node("Crate");
    SceneNode* middle = Node("Middle", top);
    SceneNode* bottom = Node(nullptr, middle);
    ASSERT_TRUE(top && middle && bottom);
    SceneNodeHelper* helper = SceneNodeHelper_Get();
    // A top-level node hangs below the manager's root, but the helper reports no parent for it, so
    // the root never shows up as a real one.
    EXPECT_EQ(helper->GetParentObject(static_cast<Placeable*>(top)), nullptr);
    EXPECT_EQ(helper->GetParentObject(static_cast<Placeable*>(middle)), static_cast<Placeable*>(top));
    EXPECT_EQ(helper->GetParentObject(static_cast<Placeable*>(bottom)), static_cast<Placeable*>(middle));
    EXPECT_EQ(helper->GetParentObject(static_cast<Placeable*>(nodes->root)), nullptr);
    EXPECT_EQ(helper->GetParentObject(nullptr), nullptr);

    struct Case {
        SceneNode* node;
        std::string expected;
    } cases[] = {{middle, "Middle"}, {bottom, ""}, {nullptr, ""}};
    for (const Case& c : cases) {
        // Filled with a visible character first, so leftover bytes show up if the name is not
        // terminated or not written at all.
        std::memset(helper->parameters, '#', sizeof helper->parameters);
        // The size is 64 for each case, even for an unnamed node or no node, which yield an empty
        // name.
        EXPECT_EQ(helper->WriteAppData(c.node ? static_cast<Placeable*>(c.node) : nullptr), 64);
        EXPECT_EQ(std::string(helper->parameters), c.expected);
    }
    const std::string longName(80, 'n');
    middle->SetObjectName(longName.c_str());
    EXPECT_EQ(helper->WriteAppData(static_cast<Placeable*>(middle)), 64);
    EXPECT_EQ(helper->parameters[63], '\0');
    // The 64-byte block keeps its last byte for the terminator, so 63 of the 80 characters remain.
    EXPECT_EQ(std::string(helper->parameters), longName.substr(0, 63));
}

} // namespace
