/*
 * Runs the visibility update on real specials in a small world and checks how releasing a held
 * instance changes the system's count. The fixture swaps in its own world, scene class and bit
 * setter, and puts the saved globals back afterwards. The setter logs each call as an index and
 * visible pair, so the tests can compare both the order and the number of calls.
 */
#include "game/levels/AnimVisibility.h"

#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The setter is a plain function pointer, so its lambda can't capture the fixture; it reaches the
// running test's log through this pointer.
std::vector<std::pair<int32_t, int32_t>>* gBits = nullptr;

// A world with one special system whose scene specials carry animations.
class WorldSpecials : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHooks_ = gSpecialHooks;
        savedClass_ = gSpecialSceneClass;
        savedWorld_ = gCurrentWorld;
        savedSetBit_ = gAnimVisibilitySetBit;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system_);
        world_.specialSystem = &system_;
        gCurrentWorld = &world_;
        gBits = &bits_;
        gAnimVisibilitySetBit = [](WorldInfo*, int32_t index, int32_t visible) {
            gBits->push_back({index, visible});
        };
    }
    void TearDown() override
    {
        // The specials are deleted while the test's scene class and world are still in place; only
        // then do the saved globals return.
        SpecialSystem_DeleteAll(&system_);
        gSpecialHooks = savedHooks_;
        gSpecialSceneClass = savedClass_;
        gCurrentWorld = savedWorld_;
        gAnimVisibilitySetBit = savedSetBit_;
        gBits = nullptr;
    }
    KuboSpecial* Animated(float time, uint16_t frames)
    {
        // The object's class is 3, the same value SetUp gives gSpecialSceneClass.
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = frames;
        object->anim->time = time;
        return SpecialSystem_CreateSpecial(&system_, object, 3);
    }

    SpecialSystem system_;
    WorldInfo world_;
    std::vector<std::pair<int32_t, int32_t>> bits_;
    SpecialHooks savedHooks_;
    int32_t savedClass_ = -1;
    WorldInfo* savedWorld_ = nullptr;
    void (*savedSetBit_)(WorldInfo*, int32_t, int32_t) = nullptr;
};

TEST_F(WorldSpecials, AnimatedObjectsAreHiddenWhileRunningAndShownOnceFinishedEachOnce)
{
    KuboSpecial* looping = Animated(5.0f, 30);
    KuboSpecial* once = Animated(0.5f, 30);
    AnimVisibilityEntry entries[2];
    entries[0] = {looping, kAnimVisibilityLooping, 7};
    entries[1] = {once, 0, 9};
    gAnimVisibility = entries;
    gAnimVisibilityCount = 2;

    WorldInfo_UpdateAnimVisibility();
    // The second run must add nothing: both entries already carry the hidden flag, as 5.0 is below
    // 30 frames and 0.5 is not past 1.0.
    WorldInfo_UpdateAnimVisibility();
    const std::vector<std::pair<int32_t, int32_t>> hidden = {{7, 0}, {9, 0}};
    EXPECT_EQ(bits_, hidden);
    EXPECT_EQ(entries[0].flags & (kAnimVisibilityHidden | kAnimVisibilityShown), kAnimVisibilityHidden);

    // The looping one finishes at its frame count, the other past frame 1.
    bits_.clear();
    looping->Anim()->time = 30.0f;
    // Exactly 1.0 is not yet past the limit, so only index 7 is shown in this run.
    once->Anim()->time = 1.0f;
    WorldInfo_UpdateAnimVisibility();
    EXPECT_EQ(bits_, (std::vector<std::pair<int32_t, int32_t>>{{7, 1}}));
    once->Anim()->time = 1.5f;
    WorldInfo_UpdateAnimVisibility();
    WorldInfo_UpdateAnimVisibility();
    EXPECT_EQ(bits_, (std::vector<std::pair<int32_t, int32_t>>{{7, 1}, {9, 1}}));
    EXPECT_EQ(entries[1].flags & (kAnimVisibilityHidden | kAnimVisibilityShown), kAnimVisibilityShown);

    // After a reset each entry sets its bit again.
    WorldInfo_ResetAnimVisibility(&world_);
    bits_.clear();
    WorldInfo_UpdateAnimVisibility();
    // Both animations are still finished, so without the reset this run would send nothing.
    EXPECT_EQ(bits_.size(), 2u);
    // The entries live on this test's stack and TearDown doesn't touch the list, so the pointer
    // must be cleared here.
    gAnimVisibility = nullptr;
    gAnimVisibilityCount = 0;
}

// The world's specials, and the instance a gizmo holds, stay until the
// level's unload, which runs after the gizmos let go of them.
TEST_F(WorldSpecials, AHeldSpecialStaysUntilItsGizmoLetsGo)
{
    KuboSpecial* held = SpecialSystem_GetInstance(&system_, Animated(0.0f, 1), nullptr, 7);
    Animated(0.0f, 1);
    // Two created specials plus the instance made from the first; releasing the instance leaves
    // the two.
    EXPECT_EQ(system_.specials.count, 3u);
    ASSERT_NE(held, nullptr);
    held->ReleaseInstance(); // as its gizmo does when the unload deletes it
    EXPECT_EQ(system_.specials.count, 2u);
}

} // namespace
