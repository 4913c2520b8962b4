/*
 * Drives UpdatePointer directly with chosen time steps and manager input, then checks the pointer,
 * velocity and selection it leaves behind. The fixture engages the display and moves it past its
 * transition, since either condition would otherwise freeze the pointer. Input and the pending
 * level change are globals, so their old values are put back for later tests.
 */
#include "game/displays/PointerDisplay.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PointerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedX_ = theInteractiveDisplayManager.inputX;
        savedY_ = theInteractiveDisplayManager.inputY;
        display.Init("", nullptr, nullptr);
        display.SetEngaged(true);
        // Set after Init and SetEngaged so that InTransition no longer holds the pointer; the
        // swoop test lowers it again.
        display.stateTime = 5.0f; // past the engage swoop
    }
    void TearDown() override
    {
        theInteractiveDisplayManager.inputX = savedX_;
        theInteractiveDisplayManager.inputY = savedY_;
    }
    PointerDisplay display;

private:
    float savedX_ = 0.0f, savedY_ = 0.0f;
};

// Ten seconds of full right input. The cap of 0.5 is reached on the fourth frame; past 0.9 the
// input is dropped and each frame keeps 5/6 of the velocity, so the pointer coasts to rest near
// 0.95, short of the clamp at 1.
TEST_F(PointerDisplayTest, FullRightIsCappedAtTheMaximumSpeedAndStopsAtTheEdge)
{
    EXPECT_STREQ(display.GetTypeName(), "PointerDisplay");
    EXPECT_EQ(display.flags, kPointerEngaged | kPointerSnap | kPointerDarkBackground);
    theInteractiveDisplayManager.inputX = 1.0f;
    theInteractiveDisplayManager.inputY = 0.0f;
    float fastest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        display.UpdatePointer(1.0f / 60.0f);
        fastest = std::fmax(fastest, display.velocity[0]);
        EXPECT_LE(display.velocity[0], 0.5f + 1e-6f) << frame;
        EXPECT_LE(display.pointer[0], 1.0f) << frame;
    }
    EXPECT_NEAR(fastest, 0.5f, 1e-6f);
    EXPECT_GT(display.pointer[0], 0.9f);
    EXPECT_NEAR(display.velocity[0], 0.0f, 1e-3f); // the input is dropped near the edge
    EXPECT_FLOAT_EQ(display.pointer[1], 0.5f);
}

// Each half breaks one condition and keeps the other. An unfrozen step of 0.1 would reach the
// speed cap and move the pointer to 0.55.
TEST_F(PointerDisplayTest, FrozenDuringTheSwoopAndWhileDisengaged)
{
    theInteractiveDisplayManager.inputX = 1.0f;
    display.stateTime = 0.5f;
    display.UpdatePointer(0.1f);
    EXPECT_FLOAT_EQ(display.pointer[0], 0.5f);
    display.stateTime = 5.0f;
    display.SetEngaged(false);
    display.UpdatePointer(0.1f);
    EXPECT_FLOAT_EQ(display.pointer[0], 0.5f);
    EXPECT_FALSE(display.IsVisible());
}

TEST_F(PointerDisplayTest, TheLaterOfEqualHotspotsWinsAndAspectStretchesTheDistance)
{
    theInteractiveDisplayManager.inputX = theInteractiveDisplayManager.inputY = 0.0f;
    // Both lie 0.05 from the centred pointer, which makes an exact tie.
    const float left[4] = {0.45f, 0.5f, 0.0f, 1.0f}, right[4] = {0.55f, 0.5f, 0.0f, 1.0f};
    display.AddHotspot("first", left, 1);
    PointerHotspot* later = display.AddHotspot("second", right, 2);
    ASSERT_NE(later, nullptr);
    display.flags &= ~kPointerSnap;
    // A zero time step runs the hotspot search without moving the pointer.
    display.UpdatePointer(0.0f);
    EXPECT_EQ(display.selectedHotspot, later);
    later->enabled = 0;
    display.UpdatePointer(0.0f);
    ASSERT_NE(display.selectedHotspot, nullptr);
    EXPECT_EQ(display.selectedHotspot->userValue, 1u);
    display.FreeHotspots();

    // The gaps are 0.09 and 0.1; aspect 2 makes them 0.18 and 0.2, both beyond the radius.
    const float near[4] = {0.59f, 0.5f, 0.0f, 1.0f}, tenth[4] = {0.4f, 0.5f, 0.0f, 1.0f};
    display.AddHotspot("near", near, 3);
    display.UpdatePointer(0.0f);
    EXPECT_NE(display.selectedHotspot, nullptr); // inside the radius on a square display
    display.localULength = 2.0f;
    display.localVLength = 1.0f;
    display.AddHotspot("tenth", tenth, 4);
    display.UpdatePointer(0.0f);
    EXPECT_EQ(display.selectedHotspot, nullptr); // twice as far at aspect 2: neither is within 0.1

    // Back at aspect 1, "near" wins with 0.09 against 0.1, so the pull is 0.12 * 0.09 = 0.0108.
    display.localULength = 1.0f;
    display.flags |= kPointerSnap;
    display.UpdatePointer(0.1f); // the snap pulls 1.2 dt of the gap
    EXPECT_NEAR(display.pointer[0], 0.5f + 0.12f * 0.09f, 1e-6f);
}

// With the game's own entry a pending level change stops the pointer's updates.
TEST_F(PointerDisplayTest, APendingLevelChangeHoldsThePointer)
{
    const uint8_t keptPending = gLevelChangePending;
    gLevelChangePending = 0;
    EXPECT_TRUE(display.ShouldUpdate());
    gLevelChangePending = 1;
    EXPECT_FALSE(display.ShouldUpdate());
    gLevelChangePending = keptPending;
}

} // namespace
