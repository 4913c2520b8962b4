// The options dialog: its window and controls, the last tab, and what Play
// and Quit write and start, with panels that count their writes.
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/media/options/OptionsTestSupport.h"

#include "host/events/EventLoop.h"

#include <filesystem>

using ry::test::OptionsTest;
using ry::test::Recorded;

namespace {

// A panel that counts its reads and writes and asks for a relaunch when told.
class CountingPanel : public COptionsPanel {
public:
    CountingPanel(WindowRef window, const CRect& bounds, const char* title, bool relaunch)
        : COptionsPanel(window, bounds, CString(title)), relaunch_(relaunch)
    {
    }
    void ReadSettings() override { ++reads; }
    void UpdateControls() override { ++updates; }
    // The return value is the panel's request for a relaunch; the count goes up whatever the
    // answer, so a test can tell a skipped panel from one that declined.
    bool WriteSettings() override
    {
        ++writes;
        return relaunch_;
    }
    int reads = 0, updates = 0, writes = 0;

private:
    bool relaunch_;
};

class GameOptionsDialogTest : public OptionsTest {
protected:
    // Construction and CreateControls are two steps. A test that needs stored values must write
    // them before this call, because the check box and the hint already reflect the store when it
    // returns.
    std::unique_ptr<CGameOptionsDialog> MakeDialog()
    {
        auto dialog = std::make_unique<CGameOptionsDialog>();
        dialog->CreateControls();
        return dialog;
    }
    // The returned pointer is borrowed: tests use it only while the dialog lives and do not delete
    // it.
    CountingPanel* AddCounting(CGameOptionsDialog& dialog, const char* title, bool relaunch)
    {
        auto* panel = new CountingPanel(dialog.GetWindowRef(), CRect(40, 40, 640, 514), title, relaunch);
        dialog.AddPanel(panel);
        return panel;
    }
    UInt32 Stored(const char* name) { return Setting(SetupKey(), name); }
};

} // namespace

TEST_F(GameOptionsDialogTest, TheWindowHoldsTabsButtonsAndTheShowBox)
{
    auto dialog = MakeDialog();
    WindowRef window = dialog->GetWindowRef();
    EXPECT_EQ(host::ui::GetWindowClass(window), 4u);
    const CRect bounds = dialog->GetBounds(33);
    EXPECT_EQ(bounds.Width(), 680);
    EXPECT_EQ(bounds.Height(), 650);

    // Play at the right, then Quit, then the hint, all along the bottom.
    const CRect play = dialog->GetPlayButton()->GetBounds();
    const CRect quit = dialog->GetQuitButton()->GetBounds();
    const CRect hint = dialog->GetHint()->GetBounds();
    EXPECT_EQ(play.right, 680 - 20);
    EXPECT_EQ(quit.right, play.left - 20);
    // The hint is held only to an upper limit, so it may be narrower, but it must keep 20 pixels
    // clear of Quit.
    EXPECT_LE(hint.right, quit.left - 20);
    EXPECT_EQ(play.bottom, 650 - 24);

    // A first start: the box is on and the hint hidden.
    EXPECT_EQ(dialog->GetShowCheckBox()->GetValue(), 1);
    EXPECT_FALSE(dialog->GetHint()->IsVisible());

    // The tabs follow the order the panels are added in.
    AddCounting(*dialog, "First", false);
    AddCounting(*dialog, "Second", false);
    EXPECT_EQ(host::ui::CountSubControls(dialog->GetTabs()->GetControlRef()), 2);
    for (COptionsPanel* panel : dialog->GetPanels()) {
        auto* counting = static_cast<CountingPanel*>(panel);
        // Adding a panel reads its settings and updates its controls exactly once, before the
        // dialog ever runs.
        EXPECT_EQ(counting->reads, 1);
        EXPECT_EQ(counting->updates, 1);
    }
}

TEST_F(GameOptionsDialogTest, TheStoredChoiceSetsTheBoxAndTheHint)
{
    // The stored choice counts only once the dialog has been shown. With Shown false, a stored
    // ShouldShow of false is ignored and the box is on; with Shown true, a missing ShouldShow
    // counts as off, as the last case has it.
    struct Case {
        bool writeShown;
        bool shown;
        bool writeShould;
        bool should;
        SInt32 box;
    } cases[] = {
        {false, false, false, false, 1}, {true, false, true, false, 1}, {true, true, true, false, 0},
        {true, true, true, true, 1},     {true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts without the key, so a value it does not write is really missing and not
        // left from the case before.
        RegDeleteKeyA(HKEY_CURRENT_USER, SetupKey());
        if (c.writeShown)
            RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameOptionsDialogShown", c.shown);
        if (c.writeShould)
            RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameOptionsDialogShouldShow", c.should);
        auto dialog = MakeDialog();
        EXPECT_EQ(dialog->GetShowCheckBox()->GetValue(), c.box) << c.shown << c.should;
        // The hint is the reverse of the box: it is visible exactly when the box is off.
        EXPECT_EQ(dialog->GetHint()->IsVisible(), c.box == 0) << c.shown << c.should;
    }
}

TEST_F(GameOptionsDialogTest, QuitWritesEveryPanelAndTheThreeValues)
{
    auto dialog = MakeDialog();
    CountingPanel* first = AddCounting(*dialog, "First", false);
    CountingPanel* second = AddCounting(*dialog, "Second", true);
    // Tabs count from 1, so this picks "Second", and the same number 2 must turn up in the store.
    dialog->GetTabs()->SelectTab(2);
    dialog->GetShowCheckBox()->SetValue(0);
    dialog->Quit();
    EXPECT_EQ(first->writes, 1);
    EXPECT_EQ(second->writes, 1);
    EXPECT_FALSE(dialog->GetResult());
    EXPECT_EQ(Stored("GameOptionsDialogShown"), 1u);
    EXPECT_EQ(Stored("GameOptionsDialogShouldShow"), 0u);
    EXPECT_EQ(Stored("GameOptionsDialogLastTab"), 2u);
    // Quit never relaunches, whatever the panels answered.
    EXPECT_TRUE(Recorded().relaunches.empty());
    EXPECT_TRUE(Recorded().alerts.empty());
    // The store reached its file.
    EXPECT_TRUE(std::filesystem::exists(SupportFolder() / "Registry.xml"));
}

TEST_F(GameOptionsDialogTest, PlayStartsTheGameUnlessAPanelAsksForARelaunch)
{
    {
        auto dialog = MakeDialog();
        // With no panels nothing can ask for a relaunch, so Play succeeds. The last tab is still
        // stored as 1, and the untouched box gives a ShouldShow of 1.
        dialog->Play();
        EXPECT_TRUE(dialog->GetResult());
        EXPECT_EQ(Stored("GameOptionsDialogShown"), 1u);
        EXPECT_EQ(Stored("GameOptionsDialogShouldShow"), 1u);
        EXPECT_EQ(Stored("GameOptionsDialogLastTab"), 1u);
        EXPECT_TRUE(Recorded().relaunches.empty());
    }
    {
        auto dialog = MakeDialog();
        // The first and last panels ask and the middle one does not. Each must still be written
        // once, so the answers have to be gathered without stopping at the first true.
        CountingPanel* panels[3] = {AddCounting(*dialog, "A", true), AddCounting(*dialog, "B", false),
                                    AddCounting(*dialog, "C", true)};
        dialog->Play();
        for (CountingPanel* panel : panels)
            EXPECT_EQ(panel->writes, 1);
        EXPECT_FALSE(dialog->GetResult());
        // Two panels asked, yet there is one alert and one relaunch: the requests are merged.
        EXPECT_EQ(Recorded().alerts, std::vector<SInt32>{32});
        EXPECT_EQ(Recorded().relaunches, std::vector<UInt32>{3});
    }
}

TEST_F(GameOptionsDialogTest, TheLastTabIsSelectedAgainWithinTheTabs)
{
    // With three tabs, only 1 to 3 are valid. A stored 0, 4 or 0xFFFFFFFF falls back to tab 1, as
    // does a missing value; the last one would be -1 if taken as signed.
    struct Case {
        bool stored;
        UInt32 tab;
        SInt32 selected;
    } cases[] = {{false, 0, 1}, {true, 0, 1}, {true, 2, 2}, {true, 3, 3}, {true, 4, 1}, {true, 0xFFFFFFFF, 1}};
    for (const Case& c : cases) {
        RegDeleteKeyA(HKEY_CURRENT_USER, SetupKey());
        if (c.stored)
            RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "GameOptionsDialogLastTab", c.tab);
        auto dialog = MakeDialog();
        AddCounting(*dialog, "A", false);
        AddCounting(*dialog, "B", false);
        AddCounting(*dialog, "C", false);
        // Quit as soon as the modal loop runs.
        host::events::TimerId timer = 0;
        // Installed before RunDialog because that call blocks. The lambda captures nothing, so it
        // can serve as a plain function pointer, and the dialog travels as the void pointer, cast
        // back to the exact type it came from.
        host::events::InstallTimer(
            0.05, 0, [](host::events::TimerId, void* d) { static_cast<CGameOptionsDialog*>(d)->Quit(); },
            dialog.get(), &timer);
        EXPECT_FALSE(dialog->RunDialog());
        EXPECT_EQ(dialog->GetTabs()->GetValue(), c.selected) << c.tab;
        // Quit stores the tab really selected, so an invalid stored number is replaced: 4 becomes
        // 1.
        EXPECT_EQ(Stored("GameOptionsDialogLastTab"), UInt32(c.selected)) << c.tab;
    }
}

namespace {

// The game with the testing panel asked for or not.
class TestPanelGame : public CKUBODovanBrenikGame {
public:
    explicit TestPanelGame(bool testing) : testing_(testing) {}
    // Only the one code is answered here; others go to the base class, so the rest of the game's
    // behaviour stays as it is.
    SInt32 GetIntProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("test"))
            return testing_ ? 1 : 0;
        return CKUBODovanBrenikGame::GetIntProperty(code);
    }

private:
    bool testing_;
};

} // namespace

TEST_F(GameOptionsDialogTest, TheShellsFactoryAddsThePanelsItsCaseCalls)
{
    // The panels take their titles from these strings, which lets the expected tab lists below be
    // compared by exact text.
    WriteStrings("Startup", "\"1\" = \"Display\";\n\"3\" = \"Video\";\n\"16\" = \"Testing\";\n\"32\" = \"Support\";\n"
                            "\"56\" = \"Advanced\";\n\"59\" = \"About\";\n\"66\" = \"Extras\";\n");
    // Against the first case, a second display adds "Display", the launcher argument removes
    // "Advanced", and the testing property appends "Testing" at the end.
    struct Case {
        int displays;
        bool launcher;
        bool testing;
        std::vector<std::string> tabs;
    } cases[] = {
        {1, false, false, {"About", "Video", "Extras", "Support", "Advanced"}},
        {2, false, false, {"About", "Display", "Video", "Extras", "Support", "Advanced"}},
        {1, true, false, {"About", "Video", "Extras", "Support"}},
        {1, false, true, {"About", "Video", "Extras", "Support", "Advanced", "Testing"}},
    };
    // The fixture's own game goes first, so each pass builds its TestPanelGame without it.
    game_.reset();
    for (const Case& c : cases) {
        backend_.displays = c.displays == 2 ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{1};
        SetModes(backend_.modes);
        CArgumentList arguments;
        if (c.launcher)
            arguments.Add(CString("-grhost"));
        // The snapshot outlives the pass, so it is taken again each time, with an empty list when
        // no launcher is wanted; otherwise the argument of the third case would carry over into
        // the fourth. It must precede the building of the dialog.
        CGameRanger::SnapshotArguments(arguments);
        TestPanelGame game(c.testing);
        // Declared after the game, so it is destroyed before it at the end of each pass.
        std::unique_ptr<COptionsDialog> built(game.CreateOptionsDialog());
        auto* dialog = dynamic_cast<CGameOptionsDialog*>(built.get());
        ASSERT_NE(dialog, nullptr);
        std::vector<std::string> tabs;
        for (COptionsPanel* panel : dialog->GetPanels())
            tabs.push_back(panel->GetValueText().GetStdString(kCFStringEncodingUTF8));
        EXPECT_EQ(tabs, c.tabs) << c.displays << c.launcher << c.testing;
    }
    // Puts back the shared argument snapshot and the single display, so that later tests do not
    // inherit the last case.
    CGameRanger::SnapshotArguments(CArgumentList());
    backend_.displays = {1};
}
