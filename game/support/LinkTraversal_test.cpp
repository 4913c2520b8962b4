// Link dispatch over a small character array, a recording navigator and a
// view that sees what the test says: the side rule, the begin table, the
// warp out of view and the traversal timer.
#include "game/support/LinkTraversal.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/support/GameMaths.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Navigator {
    AILinkState state;
    bool visible = false;
    bool rides = false;
    int32_t detached = 0, resets = 0, begun = 0;
};
// Neither the service lambdas nor JumpBegin can hold the fixture, so they reach its navigator
// through this pointer. It is valid only between SetUp and TearDown.
Navigator* gNav = nullptr;

constexpr uint32_t kJump = 1, kGoodies = 512, kBaddies = 1024;
int32_t JumpBegin(CharacterInstance*, int32_t)
{
    ++gNav->begun;
    return 1;
}
// The zero row with a null handler closes the table after its one jump entry.
constexpr LinkBeginRow kRows[] = {{kJump, JumpBegin}, {0, nullptr}};
int32_t Airborne(void*, CharacterInstance*) { return 1; }
constexpr LinkUpdateHandler kUpdates[] = {Airborne, Airborne};

class LinkDispatch : public ::testing::Test {
protected:
    // Every global is saved before it is replaced, since TearDown puts back exactly these copies.
    // The result is three characters with brains, a link bound to an object and an unseen view, so
    // a warp is permitted until a test changes one condition.
    void SetUp() override
    {
        savedTables = gLinkTraversalTables;
        savedServices = gLinkTraversalServices;
        savedAllowance = gAIWarpAllowance;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedFrame = Game_FrameTime;
        gNav = &nav;
        characters = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
        gCharacterInstances = characters.get();
        gCharacterCount = 3;
        // One update takes 0.1 off a timer, which is where the -0.1 expected in the timer test
        // comes from.
        Game_FrameTime = 0.1f;
        gAIWarpAllowance = 1.0f;
        gLinkTraversalTables = LinkTraversalTables{kRows, kUpdates, 2, nullptr, kGoodies, kBaddies};
        auto& s = gLinkTraversalServices;
        s = LinkTraversalServices{};
        s.linkState = [](CharacterInstance*, AILinkState* out) {
            *out = gNav->state;
            return true;
        };
        s.sphereVisible = [](const float*, float) { return gNav->visible; };
        s.bodyHeight = [](const CharacterInstance*) { return 0.5f; };
        s.detach = [](CharacterInstance*) { ++gNav->detached; };
        s.resetAction = [](CharacterInstance*) { ++gNav->resets; };
        s.ridesController = [](const CharacterInstance*) { return gNav->rides; };
        // Any non-null address serves as the link here, so the navigator lends its own.
        nav.state.link = &nav;
        nav.state.objectBound = 1;
        nav.state.dest[0] = 5.0f;
        nav.state.dest[2] = 2.0f;
        for (int32_t i = 0; i < 3; ++i) {
            characters[i].brain = reinterpret_cast<Brain*>(&nav); // present; only its existence counts
            characters[i].typeBlock.action.id = 4;
            *LinkTraversal_State(&characters[i]) = LinkTraversalState{};
        }
    }
    void TearDown() override
    {
        // The states are reset while this fixture's array is still the installed one. The array
        // itself is freed with the fixture, after gCharacterInstances has moved off it.
        for (int32_t i = 0; i < 3; ++i)
            *LinkTraversal_State(&characters[i]) = LinkTraversalState{};
        gLinkTraversalTables = savedTables;
        gLinkTraversalServices = savedServices;
        gAIWarpAllowance = savedAllowance;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrame;
        gNav = nullptr;
    }
    // Returns a reference to the live state, so tests both plant inputs and read results through
    // it.
    LinkTraversalState& T(int32_t i) { return *LinkTraversal_State(&characters[i]); }

    Navigator nav;
    std::unique_ptr<CharacterInstance[]> characters;
    LinkTraversalTables savedTables;
    LinkTraversalServices savedServices;
    float savedAllowance = 0.0f;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    float savedFrame = 0.0f;
};

TEST_F(LinkDispatch, AFriendNeverBeginsOrWarpsAlongALinkForBaddies)
{
    CharacterInstance& friendly = characters[0];
    // The jump bit is in both the capabilities and the link's flags, so only the side differs: a
    // kGoodies character against a kBaddies link. The view is unseen and the allowance is 1, so
    // the unmoved position is not owed to either of those.
    T(0).capabilities = kLinkPlain | kGoodies | kJump;
    T(0).brainFlags = kBrainLinkFree;
    nav.state.flags = kJump | kBaddies;
    EXPECT_EQ(LinkTraversal_EffectiveFlags(&friendly, nav.state), kLinkBlocked);
    EXPECT_EQ(LinkTraversal_Begin(&friendly, 0), 0);
    EXPECT_EQ(nav.begun, 0);
    EXPECT_EQ(friendly.position[0], 0.0f) << "the warp path refuses a blocked link";
    // An enemy with the same jump takes it.
    T(1).capabilities = kLinkPlain | kBaddies | kJump;
    EXPECT_EQ(LinkTraversal_Begin(&characters[1], 0), 1);
    EXPECT_EQ(nav.begun, 1);
}

TEST_F(LinkDispatch, OnlyAnUnseenCharacterIsWarpedAndARiderKeepsItsAction)
{
    CharacterInstance& c = characters[0];
    const float p[3] = {5.0f, 0.0f, 2.0f};
    // Each refusal below spoils one condition and then restores it, so a 0 can be traced to that
    // condition alone.
    nav.visible = true;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0);
    nav.visible = false;
    gAIWarpAllowance = 0.0f;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0);
    gAIWarpAllowance = 1.0f;
    nav.state.objectBound = 0;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 0) << "plain graph links are walked";
    nav.state.objectBound = 1;
    // A nonzero mode and a falling speed are planted so that the warp's clearing of both can be
    // seen.
    T(0).mode = 3;
    c.velocity[1] = -2.0f;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&c, p, nullptr), 1);
    EXPECT_EQ(c.position[0], 5.0f);
    EXPECT_EQ(c.centre[2], 2.0f);
    EXPECT_EQ(c.velocity[1], 0.0f);
    EXPECT_EQ(gLastWarpPoint[0], 5.0f);
    EXPECT_EQ(T(0).mode, 0);
    EXPECT_EQ(nav.detached, 1);
    EXPECT_EQ(nav.resets, 1);
    // The counters still read 1 from the first warp. For a rider the position changes but neither
    // detach nor resetAction runs, so they must not move.
    nav.rides = true;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[1], p, nullptr), 1);
    EXPECT_EQ(characters[1].position[0], 5.0f);
    EXPECT_EQ(nav.detached, 1);
    EXPECT_EQ(nav.resets, 1);
    // Never-warp and hidden characters stay, unless told to warp always.
    T(2).hidden = 2;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[2], p, nullptr), 0);
    T(2).warpAlways = 1.0f;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[2], p, nullptr), 1);
    // warpAlways is still 1.0 at this point, so the expected 0 shows that kCharNeverWarp wins over
    // it, while a hidden character gives way.
    T(2).flags2 = kCharNeverWarp;
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(&characters[2], p, nullptr), 0);
}

TEST_F(LinkDispatch, TheUpdateCountsEveryTimerDownAndStopsResetTheTraversal)
{
    // A visible character is not warped, so the traversal stays in place while the updates run.
    nav.visible = true;
    const float target[3] = {1.0f, 2.0f, 3.0f};
    LinkTraversal_StartMode(&characters[1], 1, target, nullptr);
    EXPECT_EQ(T(1).active, 1);
    EXPECT_TRUE(T(1).brainFlags & kBrainTraversing);
    for (int32_t i = 0; i < 3; ++i)
        LinkTraversal_Update(nullptr, &characters[i]);
    EXPECT_FLOAT_EQ(T(0).timer, -0.1f) << "also without a traversal";
    EXPECT_FLOAT_EQ(T(1).timer, -0.1f);
    // The timer is already below zero, yet the update still reports 1: running out of time does
    // not by itself end this traversal.
    EXPECT_EQ(LinkTraversal_Update(nullptr, &characters[1]), 1);
    LinkTraversal_Stop(&characters[1]);
    // A stop leaves the timer at 1.0, not zero, and clears the target along with the active mark.
    EXPECT_EQ(T(1).timer, 1.0f);
    EXPECT_EQ(T(1).active, 0);
    EXPECT_EQ(T(1).target[0], 0.0f);
    EXPECT_FALSE(T(1).brainFlags & kBrainTraversing);
    EXPECT_EQ(LinkTraversal_Update(nullptr, &characters[1]), 0);
    // A null character counts as free, while character 0, idle but with no brain flags set, does
    // not.
    EXPECT_EQ(Character_IsFreeForLink(nullptr), 1);
    EXPECT_EQ(Character_IsFreeForLink(&characters[0]), 0);
}

} // namespace
