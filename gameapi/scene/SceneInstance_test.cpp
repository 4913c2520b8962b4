// Scene instances made from a template scene record, registered as cut
// scenes and released with their bone maps.
#include "gameapi/scene/SceneInstance.h"

#include "gameapi/charsys/BoneMapPool.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Counts the blocks in use on the global heap by validating it, so a count taken before and after
// a test shows whether every allocation was given back.
uint32_t UsedBlocks()
{
    RyMemHeapCheck check{};
    RyMemHeapValidate(RyMemGlobalHeap(), &check);
    return check.usedBlocks;
}

// Builds a template scene with 3 specials, 2 joints and 1 marker; the tests expect these three
// numbers back as node, part and attachment counts.
class SceneInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene record stores plain pointers into these vectors, so neither may be resized
        // after this point: growing one could move its data and leave the record pointing at freed
        // memory.
        specials.resize(3);
        joints.resize(2);
        scene.display.specials.data = specials.data();
        scene.display.specials.count = 3;
        scene.skeleton.joints = joints.data();
        scene.skeleton.jointCount = 2;
        scene.skeleton.markerCount = 1;
    }
    void TearDown() override
    {
        // Destroying an instance leaves its scene-table slot filled, so the slots are freed by
        // hand here. Without this, a later test would not find the first cut-scene name free. The
        // instance is already gone by then, so its pointer is only compared with null and not
        // followed.
        for (SceneSlot& slot : gLevelEditor.slots)
            if (slot.instance) {
                slot.state = kSceneSlotFree;
                slot.name[0] = slot.path[0] = 0;
                slot.instance = nullptr;
                slot.flags = 0;
                --gLevelEditor.slotsInUse;
            }
        gSceneInstancePartRelease = nullptr;
        gBoneMapPool = BoneMapPool{};
    }
    RYSCENE* Template() { return reinterpret_cast<RYSCENE*>(&scene); }

    RyGScene scene;
    std::vector<RySpecial> specials;
    std::vector<RySkeletonJoint> joints;
};

TEST_F(SceneInstanceTest, HeapInstancesAreSizedFromTheTemplateAndListedFirst)
{
    // Taken before the first allocation; the last check of the test compares with it once all
    // three instances are destroyed.
    const uint32_t before = UsedBlocks();
    // The base name has 25 characters, and the name field holds 15 and a terminator, so the first
    // 10 are dropped.
    SceneInstance* a = SceneInstance_Create(Template(), 1, 2, "AVeryLongInstanceBaseName", nullptr, 0, 5, 6, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "nstanceBaseName"); // the last 15 characters
    EXPECT_EQ(a->heapOwned, 1);
    EXPECT_EQ(a->templateScene, Template());
    EXPECT_EQ(a->scene, Template());
    EXPECT_EQ(a->ownerA, 1u);
    EXPECT_EQ(a->ownerB, 2u);
    EXPECT_EQ(a->scale[0], 1.0f);
    EXPECT_EQ(a->scale[1], 1.0f);
    EXPECT_EQ(a->nodeCount, 3u);
    EXPECT_EQ(a->partCount, 2);
    EXPECT_EQ(a->attachmentCount, 1u);
    ASSERT_NE(a->nodes, nullptr);
    ASSERT_NE(a->partEntries, nullptr);
    ASSERT_NE(a->attachments, nullptr);
    EXPECT_EQ(a->partEntries[1].word, 0u);
    EXPECT_EQ(a->sceneSlot, -1);
    EXPECT_EQ(a->boneMapSlot, kSceneInstanceNoBoneMap);

    SceneInstance* b = SceneInstance_Create(Template(), 0, 0, "b", nullptr, 0, 0, 0, nullptr);
    // Uses list 1 with neither template nor base name, which shows that the two lists have
    // separate heads and that both arguments may be null.
    SceneInstance* other = SceneInstance_Create(nullptr, 0, 0, nullptr, nullptr, 1, 0, 0, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(gSceneInstances[0], b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(gSceneInstances[1], other);
    EXPECT_EQ(other->nodes, nullptr); // no template: no per-node data

    // Destroying the head first checks that its successor becomes the new head and loses its link
    // back.
    SceneInstance_Destroy(b);
    EXPECT_EQ(gSceneInstances[0], a);
    EXPECT_EQ(a->prev, nullptr);
    SceneInstance_Destroy(a);
    SceneInstance_Destroy(other);
    EXPECT_EQ(gSceneInstances[0], nullptr);
    EXPECT_EQ(gSceneInstances[1], nullptr);
    EXPECT_EQ(UsedBlocks(), before);
}

TEST_F(SceneInstanceTest, ArenaInstancesAreAlignedAndCountTheirBytes)
{
    alignas(16) static uint8_t region[4096];
    // Starts the cursor off alignment on purpose: from offset 3 the next 16-byte boundary is
    // offset 16, so 13 bytes of padding come first.
    uint8_t* cursor = region + 3;
    SceneInstance* instance = SceneInstance_Create(Template(), 0, 0, "arena", &cursor, 0, 0, 0, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(instance) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(instance->partEntries) % 16, 0u);
    EXPECT_EQ(instance->heapOwned, 0);
    // The count runs from the cursor as it was passed in, so it includes the alignment padding as
    // well as the instance and its arrays.
    EXPECT_EQ(instance->arenaBytes, uint32_t(cursor - (region + 3)));
    // The last array has to lie behind the instance itself and end no later than the advanced
    // cursor.
    EXPECT_GE(reinterpret_cast<uint8_t*>(instance->attachments), reinterpret_cast<uint8_t*>(instance + 1));
    EXPECT_LE(reinterpret_cast<uint8_t*>(instance->attachments + 1), cursor);
    SceneInstance_Destroy(instance); // unlinked; the arena keeps the bytes
    EXPECT_EQ(gSceneInstances[0], nullptr);
}

TEST_F(SceneInstanceTest, APathRegistersTheInstanceUnderTheFirstFreeCutSceneName)
{
    SceneInstance* first = SceneInstance_Create(Template(), 0, 0, "Intro", nullptr, 0, 0, 0, "cuts\\intro.gsc");
    SceneInstance* second = SceneInstance_Create(Template(), 0, 0, "Intro", nullptr, 0, 0, 0, "cuts\\intro.gsc");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_GE(first->sceneSlot, 0);
    ASSERT_GE(second->sceneSlot, 0);
    // The instance's slot number indexes the table directly, so the slot is reached without a
    // search by name.
    const SceneSlot& a = gLevelEditor.slots[first->sceneSlot];
    const SceneSlot& b = gLevelEditor.slots[second->sceneSlot];
    EXPECT_STREQ(a.name, "IntroCUT1");
    EXPECT_STREQ(b.name, "IntroCUT2");
    EXPECT_EQ(a.instance, first);
    EXPECT_EQ(a.flags & (kSceneSlotActive | kSceneSlotVisible), kSceneSlotActive | kSceneSlotVisible);
    SceneInstance_Destroy(first);
    SceneInstance_Destroy(second);
}

// Kept outside the test because the hook is a plain function pointer: a lambda converts to one
// only when it captures nothing.
std::vector<std::pair<SceneInstancePart*, const void*>> released;

TEST_F(SceneInstanceTest, ReleaseLetsGoOfTheFollowedInstanceAndThePartsInUse)
{
    SceneInstance* leader = SceneInstance_Create(Template(), 0, 0, "leader", nullptr, 0, 0, 0, nullptr);
    SceneInstance* follower = SceneInstance_Create(Template(), 0, 0, "follower", nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(follower, nullptr);
    // Slot 0 covers entries 0 to 3 and slot 1 entries 4 and 5, 6 in use. Releasing slot 0 closes
    // the gap: slot 1 moves down by 4 to start at 0, and 2 entries stay in use.
    gBoneMapPool.slots[0] = {0, 4};
    gBoneMapPool.slots[1] = {4, 2};
    gBoneMapPool.used = 6;
    follower->followed = leader;
    follower->boneMapSlot = 0;
    // With every bit set, the check after the release shows both that the released bits are
    // cleared and that no other bit is touched.
    follower->flags = 0xFFFFFFFFu;
    // Entry 0 keeps a zero word and so counts as unused; the hook must be called once, for entry 1
    // and its matching joint record.
    follower->partEntries[1].word = 7;
    released.clear();
    gSceneInstancePartRelease = [](SceneInstancePart* entry, const void* record) {
        released.emplace_back(entry, record);
    };
    const SceneInstanceDescription keep{-1}, clear{0};
    follower->description = &keep;
    gSceneInstanceHookFlag = 1;

    SceneInstance_Release(follower);
    EXPECT_EQ(follower->flags, ~kSceneInstanceReleasedFlags);
    EXPECT_EQ(follower->followed, nullptr);
    EXPECT_EQ(follower->boneMapSlot, kSceneInstanceNoBoneMap);
    EXPECT_EQ(gBoneMapPool.slots[0].length, 0);
    EXPECT_EQ(gBoneMapPool.slots[1].start, 0);
    EXPECT_EQ(gBoneMapPool.used, 2u);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].first, &follower->partEntries[1]);
    EXPECT_EQ(released[0].second, &joints[1]);
    EXPECT_EQ(gSceneInstanceHookFlag, 1); // a negative mode keeps the flag

    // Following nobody, the slot is kept; a mode of 0 clears the flag.
    leader->boneMapSlot = 1;
    leader->description = &clear;
    SceneInstance_Release(leader);
    EXPECT_EQ(leader->boneMapSlot, 1);
    EXPECT_EQ(gSceneInstanceHookFlag, 0);

    // A slot number past the pool stops following and forgets the slot.
    follower->followed = leader;
    follower->boneMapSlot = 9;
    SceneInstance_Release(follower);
    EXPECT_EQ(follower->followed, nullptr);
    EXPECT_EQ(follower->boneMapSlot, kSceneInstanceNoBoneMap);
    SceneInstance_Destroy(leader);
    SceneInstance_Destroy(follower);
}

} // namespace
