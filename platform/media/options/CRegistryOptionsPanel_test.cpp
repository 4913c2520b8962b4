// The registry panel's columns and the debug and testing panels over the
// settings store.
#include "platform/media/options/CDebugOptionsPanel.h"
#include "platform/media/options/CTestingOptionsPanel.h"
#include "platform/media/options/OptionsTestSupport.h"

#include "platform/foundation/system/TAssert.h"

using ry::test::OptionsTest;
using ry::test::Recorded;

namespace {

// Supplies the bounds for panels 600 wide and 474 high, the figures behind the positions expected
// below.
class RegistryPanelTest : public OptionsTest {
protected:
    // Panels at the window's origin: placements are relative to the panel.
    CRect Bounds() const { return CRect(0, 0, 600, 474); }
};

} // namespace

TEST_F(RegistryPanelTest, CheckBoxesStand28PixelsApartPerColumn)
{
    auto* panel = new CRegistryOptionsPanel(Window(), Bounds(), CString("Switches"), 0, false, false);
    const char* key = SetupKey();
    CRegistryCheckBox* first = panel->AddCheckBox(CString("One"), key, "One", true, true, false);
    CRegistryCheckBox* second = panel->AddCheckBox(CString("Two"), key, "Two", true, true, false);
    // Two boxes on the left do not bring up the vertical separator; the first box on the right
    // does.
    EXPECT_FALSE(panel->GetVerticalSeparator()->IsVisible());
    CRegistryCheckBox* right = panel->AddCheckBox(CString("Three"), key, "Three", true, false, false);
    EXPECT_TRUE(panel->GetVerticalSeparator()->IsVisible());
    CRegistryCheckBox* right2 = panel->AddCheckBox(CString("Four"), key, "Four", true, false, false);

    EXPECT_EQ(first->GetBounds().left, 20);
    EXPECT_EQ(first->GetBounds().top, 20);
    EXPECT_EQ(second->GetBounds().top - first->GetBounds().top, 28);
    const SInt16 column = SInt16((600 - 40) / 2);
    // The column is 280 wide, so the right-hand boxes start at 340.
    EXPECT_EQ(right->GetBounds().left, column + 60);
    // The right column keeps its own row counter, so its first box is level with the first on the
    // left, although two boxes were added before it.
    EXPECT_EQ(right->GetBounds().top, 20);
    EXPECT_EQ(right2->GetBounds().top - right->GetBounds().top, 28);
    for (CRegistryCheckBox* box : panel->GetCheckBoxes())
        EXPECT_LE(box->GetBounds().Width(), column);
    EXPECT_EQ(panel->FindCheckBox(CString("Three")), right);
    EXPECT_EQ(panel->FindCheckBox(CString("Five")), nullptr);

    // A single column puts every box at the left; hidden separators stay hidden.
    auto* single = new CRegistryOptionsPanel(Window(), Bounds(), CString("One column"), 100, true, true);
    // leftColumn is false here on purpose: the single-column setting must override it.
    CRegistryCheckBox* a = single->AddCheckBox(CString("A"), key, "A", true, false, false);
    CRegistryCheckBox* b = single->AddCheckBox(CString("B"), key, "B", true, false, false);
    EXPECT_EQ(a->GetBounds().left, 20);
    // The reserve of 100 plus 40 puts the first row at 140, and the next follows 28 lower, at 168.
    EXPECT_EQ(a->GetBounds().top, 140);
    EXPECT_EQ(b->GetBounds().top, 168);
    EXPECT_FALSE(single->GetVerticalSeparator()->IsVisible());
    // A reserve other than zero creates the horizontal separator, so it exists here, but
    // hideSeparators keeps it from being shown.
    ASSERT_NE(single->GetHorizontalSeparator(), nullptr);
    EXPECT_FALSE(single->GetHorizontalSeparator()->IsVisible());
}

TEST_F(RegistryPanelTest, EveryBoxSavesEvenAfterOneAsksForARelaunch)
{
    const char* key = SetupKey();
    auto* panel = new CRegistryOptionsPanel(Window(), Bounds(), CString("Switches"), 0, false, false);
    // The box that asks for a relaunch is added first, so a save loop that stopped at the first
    // true would leave "Plain" unwritten.
    CRegistryCheckBox* restart = panel->AddCheckBox(CString("R"), key, "Restart", false, true, true);
    CRegistryCheckBox* plain = panel->AddCheckBox(CString("P"), key, "Plain", false, true, false);
    panel->ReadSettings();
    // Nothing has changed since the read, so even the box marked for a relaunch does not ask for
    // one.
    EXPECT_FALSE(panel->WriteSettings());
    Click(restart);
    Click(plain);
    EXPECT_EQ(restart->GetValue(), 1);
    EXPECT_TRUE(panel->WriteSettings());
    EXPECT_EQ(Setting(key, "Restart"), 1u);
    EXPECT_EQ(Setting(key, "Plain"), 1u);
}

TEST_F(RegistryPanelTest, TheDebugPanelBindsItsElevenSwitches)
{
    auto* panel = new CDebugOptionsPanel(Window(), Bounds());
    const char* app[] = {"FullScreen", "CenterWindow", "RestoreResOnSuspend", "RestoreMouseOnSuspend",
                         "ShowAssertAlerts", "PauseOnSuspend", "PauseTimersOnSuspend", "PauseSoundOnSuspend",
                         "PauseMoviesOnSuspend"};
    const char* draw[] = {"BlankAllScreens", "FadeOnFullScreen"};
    // Must stop the test on failure, since the loop below indexes the list by the expected order.
    ASSERT_EQ(panel->GetCheckBoxes().size(), 11u);
    const std::vector<std::string> order = {"FullScreen",          "CenterWindow",         "BlankAllScreens",
                                            "FadeOnFullScreen",    "RestoreResOnSuspend",  "RestoreMouseOnSuspend",
                                            "ShowAssertAlerts",    "PauseOnSuspend",       "PauseTimersOnSuspend",
                                            "PauseSoundOnSuspend", "PauseMoviesOnSuspend"};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(panel->GetCheckBoxes()[i]->GetValueName().GetStdString(), order[i]);

    // Only this value is stored, so the read shows both paths: it comes back as 0, while
    // "FullScreen", with nothing stored, takes its default of 1.
    RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "PauseOnSuspend", false);
    panel->ReadSettings();
    panel->UpdateControls();
    EXPECT_EQ(panel->FindCheckBox(CString("PauseOnSuspend"))->GetValue(), 0);
    EXPECT_EQ(panel->FindCheckBox(CString("FullScreen"))->GetValue(), 1);

    Click(panel->FindCheckBox(CString("ShowAssertAlerts")));
    // Set to true just before the write, so that the false found afterwards can only come from the
    // panel applying its own switch.
    TAssert::SetShowAlerts(true);
    EXPECT_FALSE(panel->WriteSettings());
    EXPECT_FALSE(TAssert::GetShowAlerts());
    // These are checked for presence only, because their values differ by now: "PauseOnSuspend"
    // was stored as false and "ShowAssertAlerts" was clicked off.
    for (const char* name : app)
        EXPECT_TRUE(HasSetting(SetupKey(), name)) << name;
    // The two drawing switches go under a key of their own, not the one the other nine use.
    for (const char* name : draw)
        EXPECT_EQ(Setting(kOptionsDirectDrawKey, name), 1u) << name;
    EXPECT_EQ(Setting(SetupKey(), "ShowAssertAlerts"), 0u);
    // The alert flag is not part of the panel and would stay changed for later tests.
    TAssert::SetShowAlerts(true);
}

TEST_F(RegistryPanelTest, TheTestingPanelWritesItsValuesAndAsksForARelaunchOnANewFeed)
{
    // Gives the bundle a feed address, which the panel shows as long as the store holds none.
    WriteInfoPlist("<key>SUFeedURL</key><string>https://updates.example/feed.xml</string>");
    auto* panel = new CTestingOptionsPanel(Window(), Bounds());
    panel->ReadSettings();
    panel->UpdateControls();
    // Statistics off: their controls are hidden, their values still written.
    EXPECT_FALSE(panel->GetCornerPopup()->IsVisible());
    EXPECT_FALSE(panel->GetColourPicker()->IsVisible());
    EXPECT_STREQ(panel->GetFeedEditText()->GetValueText().GetUTF8(), "https://updates.example/feed.xml");
    EXPECT_FALSE(panel->WriteSettings());
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "ShowPerformanceStats"), 0u);
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "PerformanceStatsCorner"), 0u);
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "PerformanceStatsColor"), 0xff0000ffu);
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "TestVideos"), 0u);
    // The bundle's own address is kept by storing none.
    EXPECT_FALSE(HasSetting(SetupKey(), "SUFeedURL"));

    // Showing the statistics shows their controls; a corner and a new feed.
    panel->GetStatisticsCheckBox()->SetValue(1);
    // The test reports the change to the panel itself; this call is what must bring up the corner
    // and colour controls.
    panel->ControlChanged(panel->GetStatisticsCheckBox(), 1);
    EXPECT_TRUE(panel->GetCornerPopup()->IsVisible());
    panel->GetCornerPopup()->SetValue(3);
    panel->ControlChanged(panel->GetCornerPopup(), 3);
    panel->GetFeedEditText()->SetValueText(CString("https://beta.example/feed.xml"));
    EXPECT_TRUE(panel->WriteSettings());
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "ShowPerformanceStats"), 1u);
    // The popup counts from 1 and the store from 0, so choice 3 is written as 2.
    EXPECT_EQ(Setting(kOptionsDirect3DKey, "PerformanceStatsCorner"), 2u);
    EXPECT_EQ(StoredString(SetupKey(), "SUFeedURL"), "https://beta.example/feed.xml");

    // Read again with the stored feed: only a change asks for a relaunch.
    auto* again = new CTestingOptionsPanel(Window(), Bounds());
    again->ReadSettings();
    again->UpdateControls();
    EXPECT_STREQ(again->GetFeedEditText()->GetValueText().GetUTF8(), "https://beta.example/feed.xml");
    EXPECT_FALSE(again->WriteSettings());
    again->GetFeedEditText()->SetValueText(CString("https://updates.example/feed.xml"));
    // Going back to the bundle's address is a change as well, so it asks for a relaunch, and the
    // stored value is removed rather than overwritten.
    EXPECT_TRUE(again->WriteSettings());
    EXPECT_FALSE(HasSetting(SetupKey(), "SUFeedURL"));
}

TEST_F(RegistryPanelTest, TheAlertPreviewAsksFirst)
{
    auto* panel = new CTestingOptionsPanel(Window(), Bounds());
    // The answer must be in place before the button is handled. With answer 2 the only alert
    // recorded is the question itself, so nothing further was shown.
    Recorded().answer = 2;
    panel->ControlChanged(panel->GetAlertPreviewButton(), 0);
    EXPECT_EQ(Recorded().alerts, std::vector<SInt32>{26});
}
