// Instancing placed objects of small classes whose helpers clone or build
// from a template: names, owner, scene nodes, animation and attached children.
#include "gameapi/scene/PlaceableInstance.h"

#include "gameapi/charsys/Animation.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneNodeAttach.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The level's slot in gLevelEditor. The context, the placed stubs and the playing animation all
// carry this number, so they have to agree on it to refer to the same level.
constexpr int32_t kSlot = 2;

// Parameters of the template path. The height ends up in matrix[13] of the built crate, which lets
// a test see that the template was really read.
struct CrateTemplate {
    float height;
};

// Crates clone with creation flag 4 and build from a template otherwise;
// the echo mode hands back what it was given, as a class that cannot clone may.
class CrateHelper : public EdClassInterface {
public:
    // kRefuses returns null for every request. kEchoes returns the very pointer it was given and
    // makes nothing. kCopies makes a new stub owned by the helper.
    enum Mode { kCopies, kRefuses, kEchoes };
    void* CreateObject(const void* parameters, int32_t, uint32_t flags, uint32_t, const EdCreationContext* context) override
    {
        if (mode == kRefuses || !parameters)
            return nullptr;
        if (mode == kEchoes)
            return const_cast<void*>(parameters);
        // Without a context the stub is made for slot -1.
        auto crate = std::make_unique<PlaceableStub>(context ? context->sceneSlot : -1);
        // The value is compared whole, not tested as a bit. Any other flags mean that parameters
        // points to a CrateTemplate, so the flags decide how the untyped pointer is read.
        if (flags == 4) {
            // The untyped pointer holds the address of the Placeable base, so it is cast back to
            // Placeable first and only then down to the stub. Going straight to the stub type
            // would rely on the base lying at its start.
            auto* source = static_cast<PlaceableStub*>(static_cast<Placeable*>(const_cast<void*>(parameters)));
            std::memcpy(crate->matrix, source->matrix, sizeof crate->matrix);
            cloned.push_back(crate.get());
        } else {
            crate->matrix[13] = static_cast<const CrateTemplate*>(parameters)->height;
            built.push_back(crate.get());
        }
        // The helper owns the stub. When the vector grows it moves only the unique_ptrs, so the
        // raw pointers in cloned and built, and those the tests hold, stay valid.
        objects.push_back(std::move(crate));
        // Handed out as the Placeable base, the same address that AsPlaceable and the clone branch
        // expect behind a void pointer.
        return static_cast<Placeable*>(objects.back().get());
    }
    Mode mode = kCopies;
    std::vector<std::unique_ptr<PlaceableStub>> objects;
    std::vector<PlaceableStub*> cloned;
    std::vector<PlaceableStub*> built;
};

// Sets up one level with a node manager and an animation manager, and a registry with two managed
// classes. Crate and Rack differ in the hierarchical flag, and each has its own helper, so clones
// can be counted per class.
class PlaceableInstancing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 16, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        // Placeable is defined ahead of Crate and Rack, whose reference property names it.
        Placeable_DefineClass(&registry);
        crateRecord = AddClass("Crate", &crates, ED_CLASS_MANAGED);
        rackRecord = AddClass("Rack", &racks, ED_CLASS_MANAGED | kClassHierarchical);
        SceneNode_DefineClass(&registry);
        // The global editor only borrows the fixture's level, so TearDown has to clear this entry
        // again.
        gLevelEditor.slots[kSlot].container = &level;
        nodes.reset(static_cast<SceneNodeManager*>(SceneNodeManager_Create(&level)));
        ASSERT_TRUE(LevelContainer_SetManager(&level, kManagerSceneNode, nodes.get()));
        animations.reset(static_cast<AnimationManager*>(AnimationManager_Create(&level)));
        ASSERT_TRUE(LevelContainer_SetManager(&level, kManagerAnimation, animations.get()));
    }
    void TearDown() override
    {
        // The managers are taken out of the level before they are deleted, so the level does not
        // keep pointers to freed managers.
        LevelContainer_SetManager(&level, kManagerSceneNode, nullptr);
        LevelContainer_SetManager(&level, kManagerAnimation, nullptr);
        nodes.reset();
        animations.reset();
        gLevelEditor.slots[kSlot].container = nullptr;
        // The lookups by name need a live registry, so the properties are deleted before
        // EdClassRegistry_Free.
        for (EdClassRecord* r : {crateRecord, rackRecord, EdClassRegistry_FindClass(&registry, "SceneNode"),
                                 EdClassRegistry_FindClass(&registry, "SceneNode Params"),
                                 EdClassRegistry_FindClass(&registry, "Placeable")})
            ed::test::DeleteProperties(r);
        // The fixture does not own this helper. Its record belongs to the registry freed next, so
        // the pointer is cleared first and cannot carry over into the next test.
        SceneNodeHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    EdClassRecord* AddClass(const char* name, CrateHelper* helper, uint32_t flags)
    {
        EdClassRecord* record = EdClassRegistry_AddClass(&registry, name, helper, 0, nullptr, "Level Editor", 1.0f);
        if (!record)
            return nullptr;
        // The flags are added to those the registry has already set on the record.
        record->classFlags |= flags;
        helper->classRecord = record;
        EdClass_AddProperty(record, new EdRef(&registry, "Placeable", "Placeable", 0, 0, 0));
        return record;
    }
    // Adds the object straight to the helper's store without CreateObject. Originals therefore
    // never show up in cloned or built, and those lists count copies alone.
    PlaceableStub* Placed(CrateHelper& helper, const char* name)
    {
        helper.objects.push_back(std::make_unique<PlaceableStub>(kSlot));
        helper.objects.back()->SetName(name);
        return helper.objects.back().get();
    }
    // A node bound to the object, under the parent (the root for null).
    SceneNode* NodeFor(EdClassRecord* record, Placeable* object, SceneNode* parent = nullptr)
    {
        // The node starts without a target. The update below hands it the object, after which
        // NodeOf finds the node from the object.
        SceneNode* node = nodes->CreateNode(nullptr, parent, &context);
        const SceneNodeTarget target{record, object, 0};
        EXPECT_EQ(SceneNode_UpdateName(node, &target), 1);
        return node;
    }
    static Placeable* AsPlaceable(void* object) { return static_cast<Placeable*>(object); }
    // The placeable refers to its node through the node's class object part, so the result has to
    // be converted back to the SceneNode around it. A null object gives a null node.
    static SceneNode* NodeOf(void* object)
    {
        return object ? SceneNode::FromClassObject(AsPlaceable(object)->GetSceneNode()) : nullptr;
    }
    static std::string Name(void* object) { return AsPlaceable(object)->GetName() ? AsPlaceable(object)->GetName() : ""; }
    // The counter after "<base>_INST", -1 when the name is not of that form.
    static long Counter(void* object, const std::string& base)
    {
        const std::string name = Name(object), prefix = base + "_INST";
        // Something must follow the prefix: "Crate_INST" gives -1, while "Crate_INST12" gives 12
        // for the base "Crate".
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
            return -1;
        return std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    }

    EdClassRegistry registry{};
    EdClassRecord* crateRecord = nullptr;
    EdClassRecord* rackRecord = nullptr;
    CrateHelper crates;
    CrateHelper racks;
    LevelContainer level{"Level", nullptr};
    std::unique_ptr<SceneNodeManager> nodes;
    std::unique_ptr<AnimationManager> animations;
    const EdCreationContext context{1, kSlot, 0};
};

TEST_F(PlaceableInstancing, CopiesAreNamedByACounterAndGetANodeOfTheirOwn)
{
    PlaceableStub* crate = Placed(crates, "Crate");
    crate->matrix[12] = 4.0f;
    SceneNode* node = NodeFor(crateRecord, crate);
    // Taken after the source got its node, so the growth by two checked at the end comes from the
    // two copies.
    const int32_t before = nodes->root->childCount;
    const EdFoundObject source{crateRecord, crate, 0};

    void* first = Placeable_Instance(&source, &context, 0x1234, nullptr);
    void* second = Placeable_Instance(&source, &context, 0x99, nullptr);
    ASSERT_TRUE(first && second);
    // The counter runs over all instances made, including those of other tests in the same
    // process. Only its sign and the step of one between two copies can be relied on, not a fixed
    // start.
    ASSERT_GE(Counter(first, "Crate"), 0) << Name(first);
    EXPECT_EQ(Counter(second, "Crate"), Counter(first, "Crate") + 1) << Name(second);
    // Comparing the whole list shows that each call asked the class for one clone, in call order,
    // and returned that clone.
    EXPECT_EQ(crates.cloned, (std::vector<PlaceableStub*>{static_cast<PlaceableStub*>(AsPlaceable(first)),
                                                          static_cast<PlaceableStub*>(AsPlaceable(second))}));
    EXPECT_FLOAT_EQ(static_cast<PlaceableStub*>(AsPlaceable(first))->matrix[12], 4.0f);
    EXPECT_EQ(AsPlaceable(first)->spareWord2, 0x1234u);
    EXPECT_EQ(AsPlaceable(second)->spareWord2, 0x99u);
    EXPECT_STREQ(crate->GetName(), "Crate");

    // Each copy has its own node under the level's root, named after it.
    SceneNode* copyNode = NodeOf(first);
    ASSERT_NE(copyNode, nullptr);
    EXPECT_NE(copyNode, node);
    EXPECT_EQ(copyNode->target.object, first);
    EXPECT_EQ(copyNode->parent, nodes->root);
    EXPECT_EQ(std::string(copyNode->Placeable::GetName()), "SceneNode." + Name(first));
    EXPECT_EQ(NodeOf(crate), node); // the source keeps its node
    EXPECT_EQ(nodes->root->childCount, before + 2);
}

TEST_F(PlaceableInstancing, APlacedParentTakesTheNodeWithTheSourceNodesMatrix)
{
    PlaceableStub* holder = Placed(crates, "Holder");
    SceneNode* parent = NodeFor(crateRecord, holder);
    PlaceableStub* crate = Placed(crates, "Crate");
    SceneNode* node = NodeFor(crateRecord, crate);
    // Sixteen different values, so a matrix left at its default, transposed or copied only in part
    // would fail the byte comparison below.
    for (int i = 0; i < 16; ++i)
        node->local[i] = float(i + 1);
    const EdFoundObject source{crateRecord, crate, 0};
    // The source is its own root here, as in Placeable_Instance, but the parent node is given,
    // which is what makes the copy take over the local matrix.
    void* copy = Placeable_CreateInstance(&source, &source, &context, 0, parent, nullptr);
    ASSERT_NE(copy, nullptr);
    SceneNode* copyNode = NodeOf(copy);
    ASSERT_NE(copyNode, nullptr);
    EXPECT_EQ(copyNode->parent, parent);
    // The holder's node had no children, so being first child with a count of one means exactly
    // one node was attached.
    EXPECT_EQ(parent->firstChild, copyNode);
    EXPECT_EQ(parent->childCount, 1);
    EXPECT_EQ(std::memcmp(copyNode->local, node->local, sizeof node->local), 0);
}

TEST_F(PlaceableInstancing, ATemplateBuildsTheCopyAndASourceWithoutNodeGivesNone)
{
    PlaceableStub* crate = Placed(crates, "Crate");
    // The crate is placed without NodeFor, so it has no node and the count under the root must not
    // change.
    const int32_t before = nodes->root->childCount;
    const CrateTemplate shape{2.5f};
    const EdFoundObject source{crateRecord, crate, 0};
    void* copy = Placeable_Instance(&source, &context, 0, &shape);
    ASSERT_NE(copy, nullptr);
    // The copy is in built and cloned stays empty: a given template replaces cloning altogether,
    // while the name still comes from the source.
    EXPECT_EQ(crates.built, (std::vector<PlaceableStub*>{static_cast<PlaceableStub*>(AsPlaceable(copy))}));
    EXPECT_TRUE(crates.cloned.empty());
    EXPECT_FLOAT_EQ(static_cast<PlaceableStub*>(AsPlaceable(copy))->matrix[13], 2.5f);
    EXPECT_GE(Counter(copy, "Crate"), 0) << Name(copy);
    EXPECT_EQ(NodeOf(copy), nullptr);
    EXPECT_EQ(nodes->root->childCount, before);
}

TEST_F(PlaceableInstancing, ACopyThatCannotBeMadeLeavesNoNodeBehind)
{
    PlaceableStub* crate = Placed(crates, "Crate");
    NodeFor(crateRecord, crate);
    const int32_t before = nodes->root->childCount;
    const EdFoundObject source{crateRecord, crate, 0};
    // The echo case returns the source itself. Accepting that as a copy would rename the original
    // and move its node, which is why name and node count are checked along with the null result.
    for (CrateHelper::Mode mode : {CrateHelper::kRefuses, CrateHelper::kEchoes}) {
        crates.mode = mode;
        EXPECT_EQ(Placeable_Instance(&source, &context, 0, nullptr), nullptr) << mode;
        EXPECT_EQ(nodes->root->childCount, before) << mode;
        EXPECT_STREQ(crate->GetName(), "Crate") << mode;
    }
    // A class without an object and a null source both have to be turned down.
    const EdFoundObject nothing{crateRecord, nullptr, 0};
    EXPECT_EQ(Placeable_Instance(&nothing, &context, 0, nullptr), nullptr);
    EXPECT_EQ(Placeable_Instance(nullptr, &context, 0, nullptr), nullptr);
}

TEST_F(PlaceableInstancing, HierarchicalClassesBringTheirAttachedChildren)
{
    // Both cases build the same shelf with two attached crates. Only the class of the shelf
    // differs, and children is the number of child nodes its copy should have.
    struct Case {
        const char* what;
        CrateHelper* helper;
        EdClassRecord** record;
        int32_t children;
    };
    const Case cases[] = {
        {"hierarchical", &racks, &rackRecord, 2},
        {"plain", &crates, &crateRecord, 0},
    };
    for (const Case& c : cases) {
        PlaceableStub* shelf = Placed(*c.helper, "Shelf");
        SceneNode* shelfNode = NodeFor(*c.record, shelf);
        PlaceableStub* box = Placed(crates, "Box");
        PlaceableStub* jar = Placed(crates, "Jar");
        NodeFor(crateRecord, box, shelfNode);
        NodeFor(crateRecord, jar, shelfNode);
        nodes->CreateNode(nullptr, shelfNode, &context); // attached to nothing: not copied
        // The crate helper keeps its list across both cases, so clones are counted as a
        // difference.
        const size_t clonesBefore = crates.cloned.size();

        const EdFoundObject source{*c.record, shelf, 0};
        void* copy = Placeable_Instance(&source, &context, 7, nullptr);
        ASSERT_NE(copy, nullptr) << c.what;
        SceneNode* copyNode = NodeOf(copy);
        ASSERT_NE(copyNode, nullptr) << c.what;
        ASSERT_EQ(copyNode->childCount, c.children) << c.what;
        // A plain shelf is itself a crate and adds one clone to this list, while a rack is counted
        // by its own helper. That gives 2 + 0 for the hierarchical case and 0 + 1 for the plain
        // one.
        const size_t shelfClone = c.helper == &crates ? 1 : 0;
        EXPECT_EQ(crates.cloned.size() - clonesBefore, size_t(c.children) + shelfClone) << c.what;
        // The copies must hang in the order in which the originals were attached. In the plain
        // case the loop below has nothing to visit.
        const char* names[] = {"Box", "Jar"};
        int i = 0;
        for (SceneNode* child = copyNode->firstChild; child; child = child->nextSibling, ++i) {
            void* childCopy = child->target.object;
            ASSERT_NE(childCopy, nullptr) << c.what;
            EXPECT_GE(Counter(childCopy, names[i]), 0) << Name(childCopy);
            // The owner word given for the shelf reaches the children as well.
            EXPECT_EQ(AsPlaceable(childCopy)->spareWord2, 7u);
            EXPECT_EQ(child->parent, copyNode);
        }
        EXPECT_EQ(shelfNode->childCount, 3) << c.what; // the source's own children stay
    }
}

TEST_F(PlaceableInstancing, AHierarchyInstancedUnderItsOwnNodeIsCopiedOnce)
{
    PlaceableStub* shelf = Placed(racks, "Shelf");
    SceneNode* shelfNode = NodeFor(rackRecord, shelf);
    NodeFor(crateRecord, Placed(crates, "Box"), shelfNode);
    const EdFoundObject source{rackRecord, shelf, 0};
    // The new node becomes a child of the very node whose children are being copied. If the walk
    // also took in that new child, the copy would be copied again, so one rack clone and one crate
    // clone are the limit.
    void* copy = Placeable_CreateInstance(&source, &source, &context, 0, shelfNode, nullptr);
    ASSERT_NE(copy, nullptr);
    SceneNode* copyNode = NodeOf(copy);
    ASSERT_NE(copyNode, nullptr);
    EXPECT_EQ(copyNode->parent, shelfNode);
    EXPECT_EQ(shelfNode->childCount, 2); // the box's node and the copy's
    EXPECT_EQ(copyNode->childCount, 1);
    EXPECT_EQ(racks.cloned.size(), 1u);
    EXPECT_EQ(crates.cloned.size(), 1u);
}

TEST_F(PlaceableInstancing, AnAnimatedSourceGivesTheCopyTheSameAnimationAtTheSameFrame)
{
    PlaceableStub* crate = Placed(crates, "Crate");
    PlaceableStub* still = Placed(crates, "Still");
    auto* animation = new Animation(crateRecord);
    animation->SetName("Spin");
    animation->EndFrame = 30.0f;
    animations->animations.Append(animation);
    AnimationInstance* playing = AnimationInstance_New();
    ASSERT_NE(playing, nullptr);
    // The instance is bound to the crate by class and object, and the crate has no scene node, so
    // the animation must be carried over without one.
    AnimationInstance_Init(playing, AnimationBinding{crateRecord, crate, nullptr}, animation);
    playing->sceneSlot = kSlot;
    playing->currentFrame = 7.0f;
    animations->instances.Append(playing);

    const EdFoundObject source{crateRecord, crate, 0};
    void* copy = Placeable_Instance(&source, &context, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(animations->instances.count, 2u);
    // Reading the successor of the playing instance expects the new one to be appended behind it.
    AnimationInstance* made = CSListHeader<AnimationInstance>::Next(playing);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->binding.object, copy);
    EXPECT_EQ(made->binding.targetClass, crateRecord);
    // Both instances share one Animation; only the playback state is separate, and it continues at
    // frame 7 rather than at the start.
    EXPECT_EQ(made->animation, animation);
    EXPECT_FLOAT_EQ(made->currentFrame, 7.0f);
    EXPECT_EQ(playing->binding.object, crate); // the source keeps its own

    // A source that plays nothing must not add an instance, so the count stays at two.
    const EdFoundObject quiet{crateRecord, still, 0};
    ASSERT_NE(Placeable_Instance(&quiet, &context, 0, nullptr), nullptr);
    EXPECT_EQ(animations->instances.count, 2u);
}

} // namespace
