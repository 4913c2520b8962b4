// Attaching scene nodes by description to placeables of a small class whose
// helper answers parent queries, and the names the nodes take.
#include "gameapi/scene/SceneNodeAttach.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Crates nest: the helper's parent query follows a map.
class CrateHelper : public EdPlaceableHelper {
public:
    CrateHelper() : EdPlaceableHelper(kManagerKine) {}
    void* GetParentObject(void* object) override
    {
        // An object without an entry has no parent, which ends the walk in SceneNode_UpdateName.
        auto it = parents.find(object);
        return it == parents.end() ? nullptr : it->second;
    }
    // Parents are crates too, so the walk comes back to this same helper for each level.
    EdClassRecord* GetOwnerClass() override { return classRecord; }
    std::map<void*, void*> parents;
};

// Registers two classes with an embedded placeable, one that lets nodes attach and one that does
// not, and puts a different container in each of slots 2 and 3.
class SceneNodeAttach : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 16, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        // Comes before SceneNode_DefineClass, which adds its "Placeable" property only when that
        // class is already registered.
        Placeable_DefineClass(&registry);
        crateRecord = EdClassRegistry_AddClass(&registry, "Crate", &helper, 0, nullptr, "Level Editor.Placeable", 1.0f);
        ASSERT_NE(crateRecord, nullptr);
        crateRecord->classFlags |= ED_CLASS_MANAGED; // bit 0: nodes may attach
        // GetOwnerClass returns this field; left null, it would stop the parent walk before the
        // first parent is named.
        helper.classRecord = crateRecord;
        EdClass_AddProperty(crateRecord, new EdRef(&registry, "Placeable", "Placeable", 0, 0, 0));
        sealedRecord = EdClassRegistry_AddClass(&registry, "Sealed", nullptr, 0, nullptr, "Level Editor", 1.0f);
        ASSERT_NE(sealedRecord, nullptr);
        // Sealed has the same placeable member as Crate but is not given ED_CLASS_MANAGED, so what
        // sets it apart is the flag and not a lacking member.
        EdClass_AddProperty(sealedRecord, new EdRef(&registry, "Placeable", "Placeable", 0, 0, 0));
        SceneNode_DefineClass(&registry);
        nodeRecord = EdClassRegistry_FindClass(&registry, "SceneNode");
        ASSERT_NE(nodeRecord, nullptr);
        gLevelEditor.slots[2].container = &level;
        gLevelEditor.slots[3].container = &other;
    }
    void TearDown() override
    {
        // Nodes go before the crates they point at, so no node outlives its target.
        nodes.clear();
        crates.clear();
        gLevelEditor.slots[2].container = nullptr;
        gLevelEditor.slots[3].container = nullptr;
        for (EdClassRecord* r : {nodeRecord, crateRecord, sealedRecord,
                                 EdClassRegistry_FindClass(&registry, "SceneNode Params"),
                                 EdClassRegistry_FindClass(&registry, "Placeable")})
            ed::test::DeleteProperties(r);
        // The helper is shared by all tests in the process; cleared here, it does not carry a
        // record of the freed registry into the next one.
        SceneNodeHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    PlaceableStub* Crate(const char* name, int32_t slot = 2)
    {
        // Slot 2 is also the default for nodes, so the containers match unless a test asks for
        // another slot.
        crates.push_back(std::make_unique<PlaceableStub>(slot));
        if (name)
            crates.back()->SetName(name);
        return crates.back().get();
    }
    SceneNode* Node(int32_t slot = 2)
    {
        const EdCreationContext context{1, slot, 0};
        nodes.push_back(std::make_unique<SceneNode>(&context));
        return nodes.back().get();
    }
    SceneNodeTarget To(Placeable* p, EdClassRecord* record = nullptr, uint32_t key = 0)
    {
        // Without a record the target is described as a crate; the key tells apart two
        // descriptions of the same object.
        return SceneNodeTarget{record ? record : crateRecord, p, key};
    }

    EdClassRegistry registry{};
    EdClassRecord* crateRecord = nullptr;
    EdClassRecord* sealedRecord = nullptr;
    EdClassRecord* nodeRecord = nullptr;
    CrateHelper helper;
    LevelContainer level{"Level", nullptr};
    LevelContainer other{"Other", nullptr};
    std::vector<std::unique_ptr<PlaceableStub>> crates;
    std::vector<std::unique_ptr<SceneNode>> nodes;
};

TEST_F(SceneNodeAttach, NodesAreNamedAfterTheTargetAndItsParents)
{
    PlaceableStub* street = Crate("Street");
    PlaceableStub* house = Crate("House");
    PlaceableStub* door = Crate("Door");
    // Only the door has an entry, so the walk collects Door and House, finds no parent for the
    // house and stops.
    helper.parents[door] = house;
    SceneNode* node = Node();
    SceneNodeTarget target = To(door);
    ASSERT_EQ(SceneNode_UpdateName(node, &target), 1);
    EXPECT_STREQ(node->Placeable::GetName(), "SceneNode.House#Door");
    EXPECT_EQ(door->GetSceneNode(), node);

    // One more link lengthens the same walk to Door, House, Street, which the name then lists from
    // the outside in.
    helper.parents[house] = street;
    SceneNode* second = Node();
    ASSERT_EQ(SceneNode_UpdateName(second, &target), 1); // takes the door from the first node
    EXPECT_STREQ(second->Placeable::GetName(), "SceneNode.Street#House#Door");
    // Both ends of the first link must change: the first node forgets the door, and the door names
    // the second node.
    EXPECT_EQ(node->target.object, nullptr);
    EXPECT_EQ(door->GetSceneNode(), second);

    // Detaching empties the name; unnamed targets are refused.
    ASSERT_EQ(SceneNode_UpdateName(second, nullptr), 1);
    EXPECT_EQ(door->GetSceneNode(), nullptr);
    EXPECT_EQ(second->Placeable::name, nullptr); // unnamed
    // One crate never gets a name and the other carries the placeholder text. Both are refused
    // before any attach, so the node stays unbound as the detach above left it.
    SceneNodeTarget unnamed = To(Crate(nullptr)), placeholder = To(Crate("No_Name"));
    EXPECT_EQ(SceneNode_UpdateName(second, &unnamed), 0);
    EXPECT_EQ(SceneNode_UpdateName(second, &placeholder), 0);
    EXPECT_FALSE(second->IsBound());
}

TEST_F(SceneNodeAttach, TargetsThatCannotTakeTheNodeLeaveItDetached)
{
    PlaceableStub* crate = Crate("Crate");
    SceneNode* node = Node();
    SceneNodeTarget first = To(crate);
    ASSERT_EQ(SceneNode_Attach(node, &first), 1);
    // Object and key both match, so this returns early with the link untouched.
    ASSERT_EQ(SceneNode_Attach(node, &first), 1); // already so
    EXPECT_EQ(crate->GetSceneNode(), node);

    struct Case {
        const char* what;
        SceneNodeTarget target;
    };
    SceneNode* nodeTarget = Node();
    // Each case meets a different check: the target's class is the scene node class, the class
    // flag is missing, or slot 3 holds another container than the node's slot 2.
    const Case cases[] = {
        {"a scene node", SceneNodeTarget{nodeRecord, static_cast<Placeable*>(nodeTarget), 0}},
        {"a class that allows no attaching", To(Crate("Sealed"), sealedRecord)},
        {"another level container", To(Crate("Far", 3))},
    };
    for (const Case& c : cases) {
        // Attaches again before each case, since the previous refusal left the node unbound;
        // otherwise the check that the old target let go would prove nothing.
        ASSERT_EQ(SceneNode_Attach(node, &first), 1);
        EXPECT_EQ(SceneNode_Attach(node, &c.target), 0) << c.what;
        EXPECT_FALSE(node->IsBound()) << c.what;
        EXPECT_EQ(crate->GetSceneNode(), nullptr) << c.what; // the old target let go
        EXPECT_EQ(static_cast<Placeable*>(c.target.object)->GetSceneNode(), nullptr) << c.what;
    }

    // A new sub-identifier on the same object attaches again; no object detaches.
    SceneNodeTarget keyed = To(crate, nullptr, 4);
    // The last refusal left the node unbound, so this goes through the whole attach and stores key
    // 4.
    ASSERT_EQ(SceneNode_Attach(node, &keyed), 1);
    EXPECT_EQ(node->target.key, 4u);
    // With neither class nor object the call ends right after the detach and returns 1, unlike a
    // refusal, which also leaves the node unbound but returns 0.
    SceneNodeTarget none{};
    EXPECT_EQ(SceneNode_Attach(node, &none), 1);
    EXPECT_FALSE(node->IsBound());
    EXPECT_EQ(crate->GetSceneNode(), nullptr);
}

} // namespace
