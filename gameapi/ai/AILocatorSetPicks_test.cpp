/*
 * Runs the three picks on locators at x = 1, 4 and 9 and checks which one becomes the script
 * instance's locator and how the set's marks change. The fixture installs its own index and holder
 * hooks, so ownership can be steered through one global pointer. One test moves the frame's camera
 * to exercise the view filter. Two short tests at the end cover following a character or a point,
 * and the menu condition without a framework.
 */
#include "gameapi/ai/AILocatorSetPicks.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The mark a pick is expected to leave on the entry it takes.
uint8_t Index(AICreature*) { return 4; }
// Character 7 still holds the locator it owns; nobody else holds anything.
AIConvexLocator* gHeld = nullptr;
int32_t Holds(uint16_t index, AIConvexLocator* l) { return index == 7 && l == gHeld; }

class LocatorPicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are globals, so TearDown puts the character access back and clears the holder
        // hook.
        saved_ = gAICharacterAccess;
        gAICharacterAccess.index = Index;
        gAILocatorSetHooks.holds = Holds;
        for (float x : {1.0f, 4.0f, 9.0f}) {
            auto l = std::make_unique<AIConvexLocator>();
            const float at[3] = {x, 0.0f, 0.0f};
            l->SetPosition(at);
            // The set keeps a plain pointer and locators_ owns the object. The pointer must be
            // read before the move below empties l.
            set_.members.push_back({l.get(), kAILocatorFree});
            locators_.push_back(std::move(l));
        }
        creature_.scriptInstance = &instance_;
    }
    void TearDown() override
    {
        gAICharacterAccess = saved_;
        gAILocatorSetHooks = {};
        gHeld = nullptr;
        set_.members.clear();
    }
    AICharacterAccess saved_;
    std::vector<std::unique_ptr<AIConvexLocator>> locators_;
    AIConvexLocatorSet set_;
    AICreature creature_{};
    AIScriptInstance instance_{};
};

TEST_F(LocatorPicks, NearestAndFurthestMarkTheirOwner)
{
    const float origin[3] = {0, 0, 0};
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.0f, origin, nullptr, 0.0f, 1);
    EXPECT_EQ(instance_.locator, locators_[0].get());
    EXPECT_EQ(set_.members[0].mark, 4);
    // Owned entries are passed over while their owner holds them; a stale owner is freed first.
    gHeld = nullptr;
    // Character 7 owns the entry but holds nothing, so the pick frees it first and may then take
    // it, although the entry was marked.
    set_.members[0].mark = 7;
    set_.members[1].mark = kAILocatorReserved;
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.0f, origin, nullptr, 0.0f, 1);
    EXPECT_EQ(instance_.locator, locators_[0].get()); // 7 no longer held it
    // Now 7 really holds the first locator. Its mark survives the release, and with the second
    // entry reserved only x = 9 is left.
    gHeld = locators_[0].get();
    set_.members[0].mark = 7;
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.0f, origin, nullptr, 0.0f, 1);
    EXPECT_EQ(instance_.locator, locators_[2].get()); // 0 held, 1 reserved
    EXPECT_EQ(set_.members[1].mark, kAILocatorReserved);
    // Furthest within a range (squared distances: 1, 16, 81).
    for (auto& m : set_.members)
        m.mark = kAILocatorFree;
    // The limit is 25, so 81 is out and 16 beats 1. Owners are ignored in this call.
    AILocatorSet_PickFurthest(nullptr, &set_, &creature_, 5.0f, origin, nullptr, 0.0f, 0);
    EXPECT_EQ(instance_.locator, locators_[1].get());
    // The limit is 0.25, below the smallest squared distance of 1.
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.5f, origin, nullptr, 0.0f, 0);
    EXPECT_EQ(instance_.locator, locators_[1].get()); // nothing within 0.5: unchanged
}

TEST_F(LocatorPicks, RandomPicksOnlyWithinRange)
{
    const float origin[3] = {0, 0, 0};
    for (int i = 0; i < 50; ++i) {
        // Cleared before each draw, so the checks below see this draw's result and not an earlier
        // one.
        instance_.locator = nullptr;
        for (auto& m : set_.members)
            m.mark = kAILocatorFree;
        // The limit is 16, which x = 4 meets exactly and still counts; x = 9 at 81 does not. Fifty
        // draws give a wrongly admitted entry many chances to appear.
        AILocatorSet_PickRandom(nullptr, &set_, &creature_, 4.0f, origin, 0.0f, 1);
        ASSERT_NE(instance_.locator, nullptr);
        EXPECT_NE(instance_.locator, locators_[2].get());
    }
    AICreature alone{};
    AILocatorSet_PickRandom(nullptr, &set_, &alone, 0.0f, origin, 0.0f, 0); // no script instance: nothing
}

TEST_F(LocatorPicks, AnOffScreenPickPassesOverWhatTheFramesCameraSees)
{
    // The camera is global frame state, so it is kept here and put back at the end for other
    // tests.
    const RYCAMERA kept = ryFrameState.currentCamera;
    const float origin[3] = {0, 0, 0};
    // Returns the position by value; the temporary vector lives until the end of the full
    // expression, long enough for the call that takes its data pointer.
    auto at = [&](size_t i) {
        std::vector<float> p(3);
        locators_[i]->GetPosition(p.data());
        return p;
    };
    // Turned away from the line of locators: none is seen, so the nearest is taken.
    ryFrameState.currentCamera = ry::test::CameraAt(0.0f, 0.0f, -5.0f, 1.0f, 1.0f, true);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(AILocatorSet_OutOfView(at(i).data(), 0.1f)) << i;
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.0f, origin, nullptr, 0.1f, 1);
    EXPECT_EQ(instance_.locator, locators_[0].get());
    // Two in front of x = 1 looking along them: the view is two wide either side there, so x = 1 is seen
    // and passed over; x = 4 and x = 9 lie beyond its edge.
    for (auto& m : set_.members)
        m.mark = kAILocatorFree;
    // At the depth of the locators this view spans x from -1 to 3, so a sphere of 0.1 around x = 4
    // stays outside.
    ryFrameState.currentCamera = ry::test::CameraAt(1.0f, 0.0f, -2.0f, 1.0f, 1.0f);
    EXPECT_FALSE(AILocatorSet_OutOfView(at(0).data(), 0.1f));
    EXPECT_TRUE(AILocatorSet_OutOfView(at(1).data(), 0.1f));
    EXPECT_TRUE(AILocatorSet_OutOfView(at(2).data(), 0.1f));
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.0f, origin, nullptr, 0.1f, 1);
    EXPECT_EQ(instance_.locator, locators_[1].get());
    // Without an off-screen radius what the camera sees does not matter.
    for (auto& m : set_.members)
        m.mark = kAILocatorFree;
    AILocatorSet_PickNearest(nullptr, &set_, &creature_, 0.0f, origin, nullptr, 0.0f, 1);
    EXPECT_EQ(instance_.locator, locators_[0].get());
    ryFrameState.currentCamera = kept;
}

TEST(AIFollow, FollowsACharacterAtItsRadiusOrAPoint)
{
    AICreature follower{}, leader{};
    leader.position[0] = 3.0f;
    leader.moveRadius = 0.6f;
    // With no point given, the goal is the leader's position and the target radius is the leader's
    // move radius; the last argument becomes the goal radius.
    AICharacter_Follow(&follower, nullptr, &leader, kAIFollowOffPath, 2.0f);
    EXPECT_FLOAT_EQ(follower.goalPoint[0], 3.0f);
    EXPECT_FLOAT_EQ(follower.targetRadius, 0.6f);
    EXPECT_FLOAT_EQ(follower.goalRadius, 2.0f);
    EXPECT_EQ(follower.aiFlags & 0xF, 1u);
    // The same leader with this flag gives a target radius of zero instead of 0.6.
    AICharacter_Follow(&follower, nullptr, &leader, kAIFollowIgnoreRadius, 2.0f);
    EXPECT_FLOAT_EQ(follower.targetRadius, 0.0f);
    const float point[3] = {0.0f, 0.0f, 8.0f};
    // Without a character to follow, the goal is the point itself.
    AICharacter_Follow(&follower, point, nullptr, 0, 1.0f);
    EXPECT_FLOAT_EQ(follower.goalPoint[2], 8.0f);
}

TEST(AIMenuCondition, NoFrameworkShowsNoMenu)
{
    GameFramework* saved = gGameFramework;
    // Cleared just for this call and restored afterwards, since other tests share the global.
    gGameFramework = nullptr;
    EXPECT_EQ(AICondition_APIMenuOnScreen(nullptr, nullptr, nullptr, nullptr, 0), 0.0f);
    gGameFramework = saved;
}

} // namespace
