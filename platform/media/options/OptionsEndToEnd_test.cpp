// The shell's options-dialog step on a first start, driven by real input
// through the X server: the tabs this game gets, a click on each tab, Play,
// and the settings file it leaves. Each tab is saved as a PNG in the working
// folder for a person to look at.
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/media/options/OptionsTestSupport.h"

#include "host/events/EventLoop.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

using ry::test::OptionsTest;
using ry::test::Recorded;

namespace {

// The game as it is, keeping the dialog it builds so that the test can drive it.
class WatchedGame : public CKUBODovanBrenikGame {
public:
    COptionsDialog* BuildOptionsDialog() override
    {
        COptionsDialog* built = CKUBODovanBrenikGame::BuildOptionsDialog();
        dialog = dynamic_cast<CGameOptionsDialog*>(built);
        return built;
    }
    CGameOptionsDialog* dialog = nullptr;
};

// The centre of a tab's label in the window's content.
bool TabCentre(ControlRef tabs, int page, int* x, int* y)
{
    auto* notebook = GTK_NOTEBOOK(host::ui::GetControlWidget(tabs));
    GtkWidget* pane = gtk_notebook_get_nth_page(notebook, page);
    if (!pane)
        return false;
    GtkWidget* label = gtk_notebook_get_tab_label(notebook, pane);
    GtkAllocation allocation{};
    gtk_widget_get_allocation(label, &allocation);
    return gtk_widget_translate_coordinates(label, gtk_widget_get_toplevel(label), allocation.width / 2,
                                            allocation.height / 2, x, y);
}

struct Drive {
    WatchedGame* game = nullptr;
    std::vector<std::string> titles;
    std::vector<SInt32> selected;
    std::vector<std::string> shots;
    bool played = false;
};

// Runs inside the dialog's modal loop: every tab in turn, then Play.
void DriveDialog(host::events::TimerId, void* data)
{
    auto* drive = static_cast<Drive*>(data);
    CGameOptionsDialog* dialog = drive->game->dialog;
    if (!dialog)
        return;
    WindowRef window = dialog->GetWindowRef();
    ControlRef tabs = dialog->GetTabs()->GetControlRef();
    for (COptionsPanel* panel : dialog->GetPanels())
        drive->titles.push_back(panel->GetValueText().GetStdString(kCFStringEncodingUTF8));
    for (int page = int(drive->titles.size()) - 1; page >= 0; --page) {
        int x = 0;
        int y = 0;
        if (!TabCentre(tabs, page, &x, &y))
            continue;
        host::ui::SynthesizeClick(window, x, y);
        host::ui::RunToolkitFor(0.2);
        drive->selected.push_back(dialog->GetTabs()->GetValue());
        const std::filesystem::path shot =
            std::filesystem::current_path() / ("OptionsDialog_tab" + std::to_string(page + 1) + ".png");
        if (host::ui::SaveWindowScreenshot(window, shot.string()))
            drive->shots.push_back(shot.string());
    }
    host::ui::SynthesizeControlClick(dialog->GetPlayButton()->GetControlRef());
    drive->played = true;
}

class OptionsEndToEndTest : public OptionsTest {};

} // namespace

TEST_F(OptionsEndToEndTest, AFirstStartShowsTheGamesTabsAndPlayStoresTheChoices)
{
    ASSERT_TRUE(host::ui::CanSynthesizeInput());
    WriteStrings("Startup", "\"3\" = \"Video\";\n\"25\" = \"Options\";\n\"26\" = \"Play\";\n\"31\" = \"Quit\";\n"
                            "\"32\" = \"Support\";\n\"56\" = \"Advanced\";\n\"59\" = \"About\";\n"
                            "\"66\" = \"Extras\";\n\"14\" = \"Show this window at every start\";\n");
    game_.reset();
    WatchedGame game;
    ASSERT_EQ(game.GetIntProperty(FourCharCodeOf("stfe")), 0x43);
    ASSERT_EQ(CDisplayManager::GetDisplayCount(), 1u);

    Drive drive;
    drive.game = &game;
    host::events::TimerId timer = 0;
    ASSERT_EQ(host::events::InstallTimer(0.5, 0, DriveDialog, &drive, &timer), noErr);
    EXPECT_EQ(game.SelectDisplayAndShowOptions(), noErr);
    host::events::RemoveTimer(timer);

    EXPECT_TRUE(drive.played);
    EXPECT_EQ(drive.titles, (std::vector<std::string>{"About", "Video", "Extras", "Support", "Advanced"}));
    EXPECT_EQ(drive.selected, (std::vector<SInt32>{5, 4, 3, 2, 1}));
    EXPECT_EQ(drive.shots.size(), 5u);
    EXPECT_TRUE(Recorded().relaunches.empty());

    // What reached the file on disk.
    const std::string file = ry::test::ReadFile(SupportFolder() / "Registry.xml");
    for (const char* name : {"GameOptionsDialogShown", "GameOptionsDialogShouldShow", "GameOptionsDialogLastTab",
                             "PickedDevice", "ScreenW", "ScreenH", "ScreenD", "ScreenR", "UseDesktopRes",
                             "FSAALevel", "GameCommandLine", "PauseiTunes", "SoftwareUpdatedCanCheck"})
        EXPECT_NE(file.find(name), std::string::npos) << name;
    EXPECT_EQ(Setting(SetupKey(), "GameOptionsDialogShown"), 1u);
    EXPECT_EQ(Setting(SetupKey(), "GameOptionsDialogShouldShow"), 1u);
    EXPECT_EQ(Setting(SetupKey(), "GameOptionsDialogLastTab"), 1u);
    // The game's first-start mode, 1024 x 768, is one the display lists.
    EXPECT_EQ(Setting(SetupKey(), "ScreenW"), 1024u);
    EXPECT_EQ(Setting(SetupKey(), "ScreenH"), 768u);
    EXPECT_EQ(Setting(SetupKey(), "ScreenD"), 32u);
    UInt8 picked[16] = {};
    ASSERT_TRUE(RegQuery16Bytes(HKEY_CURRENT_USER, kOptionsDirectDrawKey, "PickedDevice", picked));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(picked), 4), "dimd");
}
