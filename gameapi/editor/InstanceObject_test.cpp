// Instance objects: their name, matrix, copies and the unloading of a slot.
#include "gameapi/editor/InstanceObject.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The copies' class: plain placeables in a manager of their own.
class CopyManager : public EdClassManager {
public:
    const char* GetName() const override { return "CopyManager"; }
    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override
    {
        // Compares Placeable addresses, the form in which targets store their object; erasing the
        // entry also frees the copy.
        std::erase_if(copies, [&](const std::unique_ptr<PlaceableStub>& c) { return static_cast<Placeable*>(c.get()) == object; });
    }
    PlaceableStub* Add(float x)
    {
        copies.push_back(std::make_unique<PlaceableStub>(1));
        // Element 12 is the x translation, which the tests use to tell copies apart.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        copies.back()->SetMatrix(m);
        return copies.back().get();
    }
    std::vector<std::unique_ptr<PlaceableStub>> copies;
};

// Puts an instance manager and a manager of copies into one container at scene slot 1, so
// destroying an instance's target can find its way to CopyManager.
class Instances : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        InstanceObject_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "InstanceObject");
        ASSERT_NE(record, nullptr);
        // The copy class's helper names kManagerKine, the same manager slot that CopyManager takes
        // in the container below. The two have to agree for a target's destruction to reach the
        // copies.
        copyRecord = EdClassRegistry_AddClass(&registry, "Copy", &copyHelper, 0, nullptr, "Level Editor", 1.0f);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerInstanceObject, &manager));
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerKine, &copies));
        gLevelEditor.slots[1].container = &container;
    }
    void TearDown() override
    {
        // Instances go first, while the container is still in slot 1 and the class records exist,
        // because destroying one may also destroy its copy. It also leaves the manager's
        // destructor nothing to do; by then copies, declared after it, is already gone.
        while (manager.first)
            manager.DestroyObject(static_cast<Placeable*>(manager.first), 0, 0, 0);
        gLevelEditor.slots[1].container = nullptr;
        ed::test::DeleteProperties(record);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
        // The static helper would otherwise carry a pointer into this fixture's registry over to
        // the next test.
        InstanceObjectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    InstanceObject* Make(int slot)
    {
        EdCreationContext context{1, slot, 0};
        // CreateObject returns a Placeable address as void, so the cast goes back through
        // Placeable.
        return static_cast<InstanceObject*>(static_cast<Placeable*>(manager.CreateObject(nullptr, 0, 0, 0, &context)));
    }

    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    EdClassRecord* copyRecord = nullptr;
    EdPlaceableHelper copyHelper{kManagerKine};
    LevelContainer container{"Level", nullptr};
    InstanceObjectManager manager{&container};
    CopyManager copies;
};

TEST_F(Instances, ANewInstanceIsNamedAndReportsTheIdentityUntilItHasACopy)
{
    EXPECT_EQ(ed::test::PropertyNames(record),
              (std::vector<std::string>{"Placeable", "ClassObject Name", "Instance Mtx"}));
    InstanceObject* instance = Make(1);
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->GetName(), "InstObject");
    float m[16];
    ed::test::FindProperty(record, "Instance Mtx")->GetValue(static_cast<Placeable*>(instance), ED_TYPE_MTX, m, 64);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<float>(m, m + 16), std::vector<float>(identity, identity + 16));

    PlaceableStub* copy = copies.Add(7);
    // Tying the copy by hand is enough to switch GetMatrix and SetMatrix over to it.
    instance->target = SceneNodeTarget{copyRecord, static_cast<Placeable*>(copy), 0};
    instance->GetMatrix(m);
    // The 7 comes from the copy, as the instance's own matrix was still the identity; the write of
    // 9 below has to travel the other way.
    EXPECT_EQ(m[12], 7.0f);
    m[12] = 9.0f;
    instance->SetMatrix(m);
    EXPECT_EQ(copy->matrix[12], 9.0f);

    // The class object name is kept within its 64 characters.
    const std::string longName(100, 'n');
    ed::test::FindProperty(record, "ClassObject Name")
        ->SetValue(static_cast<Placeable*>(instance), ED_TYPE_STRING, longName.c_str(), 128);
    char text[128] = {};
    ed::test::FindProperty(record, "ClassObject Name")->GetValue(static_cast<Placeable*>(instance), ED_TYPE_STRING, text, 128);
    // 100 characters are offered with a limit of 128, but the 64-byte field caps both write and
    // read, leaving 63 and the terminator.
    EXPECT_EQ(std::string(text), std::string(63, 'n'));
}

TEST_F(Instances, DestroyingAnInstanceDestroysItsCopyAndASlotOnlyItsOwn)
{
    InstanceObject* a = Make(1);
    // This instance in slot 2 sits between the two of slot 1, so unloading has to unlink around
    // it.
    Make(2);
    InstanceObject* c = Make(1);
    a->target = SceneNodeTarget{copyRecord, static_cast<Placeable*>(copies.Add(1)), 0};
    // No instance targets this second copy, so it must survive the unload.
    copies.Add(2);
    (void)c;
    InstanceObjectHelper_Get()->UnloadScene(1);
    ASSERT_EQ(manager.count, 1);
    EXPECT_EQ(manager.first->GetSceneSlot(), 2);
    ASSERT_EQ(copies.copies.size(), 1u);
    EXPECT_EQ(copies.copies[0]->matrix[12], 2.0f);
    // The flag is raised around each destruction and must be down again afterwards.
    EXPECT_EQ(gLevelEditor.destroying, 0);
}

TEST_F(Instances, AChangedSourceDropsTheCopyAndKeepsThePlace)
{
    InstanceObject* instance = Make(1);
    int source = 0;
    // The source is only compared by address, so any object's address will do.
    instance->source = &source;
    instance->target = SceneNodeTarget{copyRecord, static_cast<Placeable*>(copies.Add(5)), 0};
    FrameworkEventObjectClassData changed;
    changed.object = &source;
    EXPECT_EQ(manager.HandleThingEvent(kEventInstanceSourceChanged, &changed), 1);
    EXPECT_TRUE(copies.copies.empty());
    EXPECT_EQ(instance->target.object, nullptr);
    float m[16];
    instance->GetMatrix(m);
    // The instance's own matrix was never set, so 5 can only have been taken from the copy before
    // it was destroyed.
    EXPECT_EQ(m[12], 5.0f);
}

} // namespace
