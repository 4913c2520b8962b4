// The display-mode control over a table of modes: which entries each popup
// offers and selects, the current-mode check box and the video memory test.
#include "platform/media/options/CDisplayModeControl.h"
#include "platform/media/options/OptionsTestSupport.h"

using ry::test::OptionsTest;

namespace {

// Supplies the control under test and the mode requests. The tests drive it through SetMode and
// ControlChanged, then read the outcome back from the popups and from GetMode.
class DisplayModeControlTest : public OptionsTest {
protected:
    // Both filters are null and the minimum defaults to 0, so by default a mode is left out only
    // for reasons that lie in the table of modes or the display itself. A fixed depth of 0 leaves
    // the depth free.
    CDisplayModeControl* Make(bool currentOption = true, SInt32 fixedDepth = 0, UInt32 minimumVideoMemory = 0)
    {
        return new CDisplayModeControl(Window(), CRect(20, 20, 420, 152), minimumVideoMemory, false, currentOption,
                                       CString("Main display"), CString("Resolution"), CString("Colours"),
                                       CString("Refresh"), nullptr, nullptr, 0, fixedDepth);
    }
    // The refresh is stored as 16.16 fixed point: 72.5 Hz becomes 72.5 x 65536 = 4751360. The
    // default of 0 names no rate.
    static DisplayModeSpec Spec(UInt32 width, UInt32 height, UInt32 depth, double refresh = 0)
    {
        DisplayModeSpec spec;
        spec.width = width;
        spec.height = height;
        spec.depth = depth;
        spec.refresh = UInt32(refresh * 65536.0);
        return spec;
    }
};

} // namespace

TEST_F(DisplayModeControlTest, TheLargestSizeNotAboveTheModeIsSelected)
{
    CDisplayModeControl* control = Make();
    control->SetMode(Spec(1000, 800, 32), true);
    ASSERT_EQ(control->GetResolutionEntries().size(), 2u);
    // Popup values count from 1, so item 1 is entry 0 of the resolution list.
    EXPECT_EQ(control->GetResolutionPopup()->GetValue(), 1);
    DisplayModeSpec mode;
    control->GetMode(mode);
    EXPECT_EQ(mode.width, 800u);
    EXPECT_EQ(mode.height, 600u);
    EXPECT_EQ(mode.depth, 32u);
    EXPECT_STREQ(control->GetResolutionPopup()->GetValueText().GetUTF8(), "800 x 600");
    // The remembered mode was the one asked for, so the control reads as modified.
    EXPECT_TRUE(control->IsModified());
}

TEST_F(DisplayModeControlTest, TheNearestRefreshIsSelectedAndTiesGoToTheHigherRate)
{
    // Each row is width, height, depth and refresh. The last row differs only in depth, to show
    // that rates are merged across depths.
    SetModes({{1024, 768, 32, 60}, {1024, 768, 32, 70}, {1024, 768, 32, 75}, {1024, 768, 16, 70}});
    struct Case {
        double wanted;
        // 72 is 2 away from 70 and 3 from 75, so 70 wins. 72.5 is 2.5 from both, and the tie goes
        // to 75. Rates outside the list, 0 and 100, end at the nearest end of it.
        float selected;
    } cases[] = {{72.0, 70.0f}, {72.5, 75.0f}, {60.0, 60.0f}, {0.0, 60.0f}, {100.0, 75.0f}};
    CDisplayModeControl* control = Make();
    for (const Case& c : cases) {
        control->SetMode(Spec(1024, 768, 32, c.wanted), false);
        // Depth 16's 70 Hz has the same text as depth 32's and is listed once.
        ASSERT_EQ(control->GetRefreshEntries().size(), 3u) << c.wanted;
        const SInt32 item = control->GetRefreshPopup()->GetValue();
        // Stops the test before an item of 0 turns into a huge index in the next line.
        ASSERT_GE(item, 1) << c.wanted;
        EXPECT_EQ(control->GetRefreshEntries()[size_t(item - 1)].refresh, c.selected) << c.wanted;
        DisplayModeSpec mode;
        control->GetMode(mode);
        // The mode holds the rate that was selected, not the one wanted. The shift is exact
        // because the listed rates are whole: 75 << 16 is 4915200.
        EXPECT_EQ(mode.refresh, UInt32(c.selected) << 16) << c.wanted;
        EXPECT_TRUE(control->GetRefreshPopup()->IsVisible());
    }
}

TEST_F(DisplayModeControlTest, AFixedDepthHidesTheDepthPopupAndIsForcedAfterEveryChange)
{
    SetModes({{800, 600, 16, 60}, {800, 600, 32, 60}, {1024, 768, 16, 60}, {1024, 768, 32, 60}});
    CDisplayModeControl* fixed = Make(true, 32);
    CDisplayModeControl* free = Make(true, 0);
    fixed->SetMode(Spec(1024, 768, 16), true);
    free->SetMode(Spec(1024, 768, 16), true);
    EXPECT_FALSE(fixed->GetDepthPopup()->IsVisible());
    EXPECT_TRUE(free->GetDepthPopup()->IsVisible());

    // A row is the popup's best height plus 18, and the box adds 18 once more. With a popup 20
    // high a row is 38, giving 94 for two rows and 132 for three, so hiding the depth popup must
    // also shrink the box.
    const SInt16 row = SInt16(fixed->GetResolutionPopup()->GetBestRect().Height() + 18);
    EXPECT_EQ(fixed->GetBounds().Height(), 2 * row + 18);
    EXPECT_EQ(free->GetBounds().Height(), 3 * row + 18);

    // The depth popup of the fixed control cannot choose 16; every change puts 32 back.
    fixed->ControlChanged(fixed->GetResolutionPopup(), 1);
    DisplayModeSpec mode;
    fixed->GetMode(mode);
    EXPECT_EQ(mode.depth, 32u);
    EXPECT_EQ(mode.width, 800u);
    fixed->ControlChanged(fixed->GetDepthPopup(), 1);
    fixed->GetMode(mode);
    EXPECT_EQ(mode.depth, 32u);
    // Item 1 is depth 16 here, and without a fixed depth that choice stands.
    free->ControlChanged(free->GetDepthPopup(), 1);
    free->GetMode(mode);
    EXPECT_EQ(mode.depth, 16u);
}

TEST_F(DisplayModeControlTest, TheUseCurrentBytesFollowTheOptionAndTheCheckBox)
{
    DisplayModeSpec useCurrent = Spec(1024, 768, 32);
    useCurrent.useCurrentSize = useCurrent.useCurrentDepth = 1;

    // Without the option the control has no check box, so a request for the current mode must be
    // cleared, or the player could never leave it.
    CDisplayModeControl* plain = Make(false);
    plain->SetMode(useCurrent, true);
    DisplayModeSpec mode;
    plain->GetMode(mode);
    EXPECT_EQ(mode.useCurrentSize, 0);
    EXPECT_EQ(mode.useCurrentDepth, 0);
    EXPECT_TRUE(plain->GetResolutionPopup()->IsEnabled());
    EXPECT_FALSE(plain->HasCheckBox());

    CDisplayModeControl* boxed = Make(true);
    boxed->SetMode(useCurrent, true);
    ASSERT_TRUE(boxed->HasCheckBox());
    // The box reads the other way round from the bytes: 0 means the display's current mode is
    // used, and 1 means the popups decide.
    EXPECT_EQ(boxed->GetValue(), 0);
    EXPECT_FALSE(boxed->GetResolutionPopup()->IsEnabled());

    // The group box carries the check box itself, so it is passed as the control that changed.
    boxed->ControlChanged(boxed, 1);
    boxed->GetMode(mode);
    EXPECT_EQ(mode.useCurrentSize, 0);
    EXPECT_EQ(mode.useCurrentDepth, 0);
    for (CPopupButton* popup : {boxed->GetResolutionPopup(), boxed->GetDepthPopup(), boxed->GetRefreshPopup()})
        EXPECT_TRUE(popup->IsEnabled());

    // Clearing the box must bring back both bytes, not only disable the popups.
    boxed->ControlChanged(boxed, 0);
    boxed->GetMode(mode);
    EXPECT_EQ(mode.useCurrentSize, 1);
    EXPECT_EQ(mode.useCurrentDepth, 1);
    for (CPopupButton* popup : {boxed->GetResolutionPopup(), boxed->GetDepthPopup(), boxed->GetRefreshPopup()})
        EXPECT_FALSE(popup->IsEnabled());
}

TEST_F(DisplayModeControlTest, WithoutAFittingModeOnly640By480IsOffered)
{
    // More memory asked for than the display has: nothing fits.
    CDisplayModeControl* control = Make(true, 0, 0x7FFFFFFF);
    control->SetMode(Spec(1024, 768, 32), true);
    EXPECT_TRUE(control->GetDepthEntries().empty());
    ASSERT_EQ(control->GetResolutionEntries().size(), 1u);
    EXPECT_EQ(control->GetResolutionEntries()[0].width, 640);
    EXPECT_EQ(control->GetResolutionEntries()[0].height, 480);
    // The fallback entry carries depth 16, yet the mode below reports depth 0, as the depth list
    // is empty.
    EXPECT_EQ(control->GetResolutionEntries()[0].depth, 16);
    EXPECT_EQ(control->GetResolutionPopup()->GetValue(), 1);
    DisplayModeSpec mode;
    control->GetMode(mode);
    EXPECT_EQ(mode.width, 640u);
    EXPECT_EQ(mode.height, 480u);
    EXPECT_EQ(mode.depth, 0u);
}

TEST_F(DisplayModeControlTest, TheVideoMemoryTestCountsBuffersPerLevel)
{
    // The table fits depth + 32 bits at level 0 and depth + level x (depth + 32) above it: 32 + 4
    // x 64 = 288 and 16 + 2 x 48 = 112. The extra buffer adds 32 bits in the depth 32 cases.
    struct Case {
        SInt32 depth;
        UInt32 level;
        bool extra;
        SInt32 bits;
    } cases[] = {
        {32, 0, false, 64}, {32, 0, true, 96}, {32, 4, false, 288}, {32, 4, true, 320}, {16, 2, false, 112},
        {16, 0, false, 48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDisplayModeControl::BitsForLevel(c.depth, c.level, c.extra), c.bits) << c.depth << " " << c.level;

    // The manager's rule: 2 x W x H x (B / 8 + 1) + minimum must fit the display's memory.
    const UInt32 memory = VideoMemory();
    ASSERT_GT(memory, 0u);
    // 288 bits give 37 bytes a pixel, so this is 2 x 480000 x 37 = 35520000 bytes.
    const UInt32 needed = 2u * 800 * 600 * (288 / 8 + 1);
    // The subtractions below are unsigned and would wrap round if the display had less memory than
    // this.
    ASSERT_GT(memory, needed);
    // This minimum uses up the memory to the last byte and still fits. One byte more must fail,
    // which pins the comparison down as inclusive.
    EXPECT_TRUE(CDisplayModeControl::FitsVideoMemory(800, 600, 32, 4, false, memory - needed));
    EXPECT_FALSE(CDisplayModeControl::FitsVideoMemory(800, 600, 32, 4, false, memory - needed + 1));
    // By the same rule this size takes 2 x 40000 x 600 x 9 = 432000000 bytes, and it must be
    // refused even with no minimum.
    EXPECT_FALSE(CDisplayModeControl::FitsVideoMemory(40000, 600, 32, 0, false, 0));
}
