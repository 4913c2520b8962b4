#include "game/front-end/ControllerPage.h"
#include "game/front-end/PageStackTestSupport_test.h"

#include "game/front-end/MenuPages.h"
#include "game/controls/ControlsOverlay.h"
#include "game/controls/PadJoin.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {


// The page on the game's controls overlay: a page of one "done" row, port 0
// played with pad 4.
class ControllerPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), savedPorts_);
        for (RyPadPort& p : RyPadPorts)
            p = RyPadPort{-1, 0, 0};
        RyPadRecordsReset();
        RyPadRecords[4].connected = 1;
        RyPadPorts[0] = RyPadPort{4, 1, 1};
        definition_.pages = pages_;
        ControlsOverlay_Init(&definition_, nullptr, nullptr);
        gPadJoin = PadJoinRecord{};
        stack_.Open({1, kPageController}); // the controller page over page 1
    }
    void TearDown() override
    {
        ControlsOverlay_Clear();
        gPadJoin = PadJoinRecord{};
        gMenuPages = savedState_;
        RyPadRecordsReset();
        std::copy(std::begin(savedPorts_), std::end(savedPorts_), RyPadPorts);
    }
    // Frames of the page with pad 4 holding the buttons.
    void Frames(int32_t count, uint32_t buttons, float dt)
    {
        RyPadRecords[4].buttons = buttons;
        for (int32_t i = 0; i < count; ++i)
            ControllerPage_Update(dt);
    }
    // Opens the page and waits out the overlay's opening fade and input wait.
    void Open()
    {
        ControllerPage_Enter();
        ASSERT_EQ(ControlsOverlay_IsOpen(), 1);
        Frames(1, 0, 1.0f);
        Frames(4, 0, 0.1f);
    }
    void CloseWith(uint32_t button)
    {
        Frames(1, button, 0.1f);
        for (int32_t i = 0; i < 20 && ControlsOverlay_IsOpen(); ++i)
            Frames(1, 0, 0.25f);
        ASSERT_EQ(ControlsOverlay_IsOpen(), 0);
    }
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT];
    game::test::PageStack stack_{1, kPageController};
    // How many pages closed.
    int32_t Pops() const { return 2 - int32_t(stack_.Pages().size()); }
    MenuPagesState savedState_ = gMenuPages;
    ControlsOverlayRow rows_[2] = {{kOverlayRowCommand, 0, kOverlayDone, 0}, {0, 0, kOverlayRowEnd, 0}};
    ControlsOverlayRow* pages_[2] = {rows_, nullptr};
    ControlsOverlayDefinition definition_;
};

TEST_F(ControllerPageTest, EnteringOpensTheControlsOverlayForTwoPlayersWithTheAcceptSound)
{
    ControllerPage_Enter();
    EXPECT_EQ(ControlsOverlay_IsOpen(), 1);
    EXPECT_EQ(gControlsOverlay.players, 2);
    EXPECT_EQ(gControlsOverlay.assignPort, -1);
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
}

TEST_F(ControllerPageTest, WithNoPortChosenTheClosedOverlayPopsThePage)
{
    Open();
    EXPECT_EQ(Pops(), 0) << "still open";
    CloseWith(0x40); // cross on "done"
    EXPECT_EQ(Pops(), 0) << "the closing frame answers the overlay's result";
    Frames(1, 0, 0.1f);
    EXPECT_EQ(Pops(), 1);
    EXPECT_EQ(gPadJoin.confirmedPort, kNoJoinPort);
}

// A joining pad's port waits for the overlay: accepting confirms the port,
// backing out unassigns its pad; the answer itself does not close the page.
TEST_F(ControllerPageTest, AChosenPortIsConfirmedOrUnassignedByTheOverlaysAnswer)
{
    struct Case {
        uint32_t button;
        int8_t confirmed;
        int32_t padLeft;
    };
    for (const Case& c : {Case{0x40, 1, 5}, Case{0x20, kNoJoinPort, -1}}) {
        RyPadPorts[1] = RyPadPort{5, 1, 1};
        gPadJoin.pendingPort = 1;
        Open();
        CloseWith(c.button);
        EXPECT_EQ(gPadJoin.pendingPort, kNoJoinPort) << c.button;
        EXPECT_EQ(gPadJoin.confirmedPort, c.confirmed) << c.button;
        EXPECT_EQ(RyPadPorts[1].pad, c.padLeft) << c.button;
        EXPECT_EQ(Pops(), 0) << c.button;
        gPadJoin = PadJoinRecord{};
    }
}

} // namespace
