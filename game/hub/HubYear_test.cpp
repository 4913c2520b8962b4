// The year hubs' play start on real characters of the pool: the ghost
// guides stand at their locators, a ghost left from before is replaced, and
// a scripted guide target keeps the second ghost away.

#include "game/hub/HubScripts.h"

#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/ai/AIData.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using chartest::CharacterMakeTest;

// Sets up a level with two ghost locators and one character type under the ghosts' name, so that
// HubYear_BeginPlay can make real characters.
class HubYearTest : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        // Keep comes before the globals are overwritten, so that it sees their former values.
        Keep(gHubScripts);
        Keep(gGuideManager);
        gHubScripts = HubScriptState{};
        gGuideManager = nullptr;
        // Entry 2 carries the ghost type's name, which is why the test expects a typeId of 2.
        std::snprintf(world.entries[2].name, sizeof world.entries[2].name, "%s", kHubGhostType);
        levelWorld_.aiData = &data_;
        for (int32_t i = 0; i < 2; ++i) {
            // The first locator is at x 3, the second at x 4; the ghosts' positions are checked
            // against these.
            ai_test::AddLocator(data_, kHubGhostLocators[i], 3.0f + float(i), 0.0f, 1.0f);
        }
    }
    WorldInfo levelWorld_;
    AIManager data_;
};

TEST_F(HubYearTest, TheGhostsStandAtTheirLocatorsAndReplaceTheOnesBefore)
{
    HubYear_Start(&levelWorld_);
    ASSERT_NE(gHubScripts.yearUnlocked, nullptr);
    HubYear_BeginPlay(&levelWorld_);
    ASSERT_NE(gHubScripts.ghosts[0], nullptr);
    ASSERT_NE(gHubScripts.ghosts[1], nullptr);
    EXPECT_EQ(gHubScripts.ghosts[0]->position[0], 3.0f);
    EXPECT_EQ(gHubScripts.ghosts[1]->position[0], 4.0f);
    EXPECT_EQ(gHubScripts.ghosts[0]->typeId, 2);
    EXPECT_TRUE(gHubScripts.ghosts[0]->stateFlags & kCharGhost);

    CharacterInstance* const before = gHubScripts.ghosts[0];
    HubYear_BeginPlay(&levelWorld_);
    EXPECT_NE(gHubScripts.ghosts[0], before) << "the earlier ghost is replaced";
    // The replaced ghost can still be read through the old pointer; only its hit points have gone.
    EXPECT_EQ(before->hitPoints, 0) << "and goes through the death handling";
}

TEST_F(HubYearTest, AScriptedGuideTargetBringsTheFirstGhostToThePlayer)
{
    GuideManager guide;
    // The value stays 0: a non-null scriptedTarget is enough to count as a target.
    int32_t target = 0;
    guide.scriptedTarget = &target;
    gGuideManager = &guide;
    CharacterInstance* player = Make(1, 9.0f, 9.0f);
    PlayerSlots[0] = player;
    HubYear_BeginPlay(&levelWorld_);
    ASSERT_NE(gHubScripts.ghosts[0], nullptr);
    EXPECT_EQ(gHubScripts.ghosts[0]->position[0], 9.0f);
    EXPECT_EQ(gHubScripts.ghosts[1], nullptr) << "no second ghost while the guide leads";
    // guide is a local, so the global must drop it before the test returns.
    gGuideManager = nullptr;
}

} // namespace
