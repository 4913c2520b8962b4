// The options pages over the real engine settings (their file in a temporary
// data root), the real display-mode list, a GUI menu built from its entries
// and the real menu stack for the keep-or-revert menu.
#include "gameapi/framework/OptionsSnapshot.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/OptionsMenu.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/MenuText.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/ryvideomodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kLeft = kGUIEventInputFirst + 2, kRight = kGUIEventInputFirst + 3,
                   kAccept = kGUIEventInputFirst + 6, kBack = kGUIEventInputFirst + 7;

// Keeps the type of each event dispatched to it, in order, so a test can check both that a page
// closed and how often.
struct CloseWatcher : IFrameworkEventListener {
    CloseWatcher() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        types.push_back(type);
        return 1;
    }
    std::vector<uint32_t> types;
};

// Both recorders add here and drawing does not empty it, so a test clears it before the draw it
// wants to read.
std::vector<std::string> gPrinted;
// Takes the place of the printer's function and keeps the text alone. The text is copied, so the
// caller may reuse its buffer.
void Record(const char* text, float, float, float, float, float, float, uint32_t, uint8_t, uint8_t, uint8_t, uint8_t,
            int32_t, char)
{
    gPrinted.push_back(text);
}
void RecordBox(const char* text, float, float, float, float, float, float, uint32_t, uint8_t, uint8_t, uint8_t, float,
               int32_t, GUITextBoxMetrics*, bool, uint8_t, int32_t, char, bool)
{
    gPrinted.push_back(text);
}

// The pages work on global engine state, so SetUp saves that state and replaces it with known
// values, and TearDown puts it back. The menu has just four entries; options without an entry are
// tested by calling OptionsPage_Adjust or Options_FsaaStep directly.
class OptionsPagesTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        savedSettings = RyEngineSettings;
        savedSwitches = RyPostEffects;
        savedVideo = RyVideo;
        savedAvailable = ryFrameState.postEffectsAvailable;
        savedProbed = ryDisplayDevice.multisampleProbed;
        for (int i = 0; i < RY_MULTISAMPLE_LEVELS; ++i) savedTable[i] = ryDisplayDevice.multisampleTable[i];
        savedEnhanced = RyIsEnhancedGraphicsAvailable();
        RySettingsHw = RySettingsHardware{};
        RySettingsDefaults(&RyEngineSettings);
        // With the path below, lets RySaveSettings write a file, whose presence later shows
        // whether the snapshot was applied.
        RyEngineSettings.noFile = 0;
        std::snprintf(RyEngineSettings.filePath, sizeof RyEngineSettings.filePath, "pcconfig.txt");
        ryFrameState.postEffectsAvailable = 1;
        // OptionsPage_Adjust refuses an effect whose flag is not set, so these three are made
        // supported.
        RyEngineSettings.bloomAllowed = RyEngineSettings.dofAllowed = RyEngineSettings.motionBlurAllowed = 1;
        RyVideo = RyVideoOptions{};
        // RyVideo borrows the fixture's own array, so TearDown has to restore RyVideo before the
        // fixture goes away.
        RyVideo.modes = modes;
        RyVideo.modeCount = 3;
        RyVideo.currentIndex = RyVideo.appliedIndex = 1; // the default 1024 x 768 at 60 Hz
        PlayEngine::menuSoundRequests = 0;
        // The list now refers to a member of this fixture, which TearDown must take out again
        // before the framework is torn down.
        CMListBase::PushBack(&framework->listeners, &watcher);
        GUITest_SetName(&page, "VideoSettings");
        menu = GUITest_Add(&page, new GUIMenu, "VideoSettingsMenu");
        // The order fixes the cursor positions that later tests use by number: 0 Aspect, 1
        // Brightness, 2 Restore, 3 Accept.
        for (const char* name : {"Aspect", "Brightness", "Restore", "Accept"}) {
            auto* entry = new GUIMenuEntry;
            GUITest_SetName(entry, name);
            entry->entryFlags |= GUIMenuEntryFlags::kMenuEntry;
            entry->target = GUITest_Add(&library, new GUIClip, name);
            menu->instances.Adopt(entry);
        }
        menu->Build();
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, &watcher);
        RyEngineSettings = savedSettings;
        RyPostEffects = savedSwitches;
        RyVideo = savedVideo;
        ryFrameState.postEffectsAvailable = savedAvailable;
        ryDisplayDevice.multisampleProbed = savedProbed;
        for (int i = 0; i < RY_MULTISAMPLE_LEVELS; ++i) ryDisplayDevice.multisampleTable[i] = savedTable[i];
        RySetEnhancedGraphicsAvailable(savedEnhanced);
        RySettingsHw = RySettingsHardware{};
        PlayEngine::menuSoundRequests = 0;
        gOptionsPageSnapshot = {};
        FrameworkTest::TearDown();
    }
    // The GUI page's event on the named entry.
    void Send(const char* entry, uint32_t code)
    {
        // Moves the cursor first, because the callback acts on the entry the cursor stands on and
        // is given no name. An unknown name leaves the cursor where it was, so the event would go
        // to that entry.
        for (int32_t i = 0; i < menu->VisibleCount(); ++i)
            if (GUIName_Equals(menu->VisibleAt(i)->Name(), entry))
                menu->SetSelection(0, i, true);
        EventInputData input(0);
        OnGUIEventVideoMenu(menu, code, &input);
    }
    // Fills the snapshot from the settings as they are at this moment, so a test sets its starting
    // values before calling it.
    void Open()
    {
        EventData record;
        OnGUIEventVideoMenu(menu, kGUIEventAboutToPlay, &record);
    }

    ry::test::FileLayerRoot root;
    RySettings savedSettings{};
    RyPostEffectSwitches savedSwitches{};
    RyVideoOptions savedVideo{};
    uint8_t savedAvailable = 0, savedProbed = 0;
    int32_t savedTable[RY_MULTISAMPLE_LEVELS] = {};
    bool savedEnhanced = false;
    D3DDISPLAYMODE modes[3] = {{800, 600, 60, 22}, {1024, 768, 60, 22}, {1024, 768, 75, 22}};
    CloseWatcher watcher;
    GUIPage page;
    GUIGroup library;
    GUIMenu* menu = nullptr;
};

TEST_F(OptionsPagesTest, BrightnessStopsAtTheEndsAndTheEngineFollowsEachStep)
{
    // One step above the lower end, so the first press reaches 0 and the second is refused.
    RyEngineSettings.brightness = 1.0f;
    Open();
    Send("Brightness", kLeft);
    EXPECT_EQ(gOptionsPageSnapshot.brightness, 0.0f);
    EXPECT_FLOAT_EQ(ryEngineWords.inverseBrightness, 1.0f / 0.6f); // a tenth of 0, remapped
    EXPECT_NE(PlayEngine::menuSoundRequests, 0u);
    PlayEngine::menuSoundRequests = 0;
    Send("Brightness", kLeft);
    EXPECT_EQ(gOptionsPageSnapshot.brightness, 0.0f);
    EXPECT_EQ(PlayEngine::menuSoundRequests, 0u) << "no sound when the value stays";

    // Set directly to skip the steps in between; the press takes 9 to 10, which the engine
    // receives as 1.0.
    gOptionsPageSnapshot.brightness = 9.0f;
    Send("Brightness", kRight);
    EXPECT_EQ(gOptionsPageSnapshot.brightness, 10.0f);
    EXPECT_EQ(ryEngineWords.inverseBrightness, 1.0f); // neutral at once, before any accept
    gOptionsPageSnapshot.brightness = 19.0f;
    Send("Brightness", kRight);
    Send("Brightness", kRight);
    EXPECT_EQ(gOptionsPageSnapshot.brightness, 20.0f);
    Send("Brightness", kAccept);
    EXPECT_EQ(gOptionsPageSnapshot.brightness, 20.0f);
    // Opening again takes the stored value and undoes the preview.
    Open();
    // Nothing was accepted, so the stored value is still the 1 set at the start.
    EXPECT_EQ(gOptionsPageSnapshot.brightness, 1.0f);
}

TEST_F(OptionsPagesTest, AspectStepsThroughItsFourValuesAndWrapsBothWays)
{
    // Accept from 3 gives 0 because it takes the same branch as right. The slot is set directly,
    // so no page needs to be opened first.
    const struct {
        int32_t from;
        uint32_t code;
        int32_t to;
    } cases[] = {{0, kLeft, 3}, {3, kRight, 0}, {3, kAccept, 0}, {1, kRight, 2}, {2, kLeft, 1}};
    for (const auto& c : cases) {
        gOptionsPageSnapshot.aspectRatio = c.from;
        Send("Aspect", c.code);
        EXPECT_EQ(gOptionsPageSnapshot.aspectRatio, c.to) << c.from << " code " << c.code;
    }
}

TEST_F(OptionsPagesTest, AcceptWritesTheSettingsFileOnlyWhenSomethingChanged)
{
    Open();
    // With nothing changed, accept skips OptionsPage_Leave and so writes no file, yet it still
    // posts the close event.
    Send("Accept", kAccept);
    EXPECT_FALSE(ry::test::TestFileExists("pcconfig.txt"));
    ASSERT_EQ(watcher.types, (std::vector<uint32_t>{kEventVideoPageClosed}));

    Send("Aspect", kRight);
    EXPECT_EQ(RyEngineSettings.aspectRatio, 0) << "only the snapshot changes before accept";
    Send("Accept", kAccept);
    EXPECT_EQ(RyEngineSettings.aspectRatio, 1);
    ASSERT_TRUE(ry::test::TestFileExists("pcconfig.txt"));
    EXPECT_NE(ry::test::TestFileRead("pcconfig.txt").find("AspectRatio"), std::string::npos);
    EXPECT_EQ(watcher.types.size(), 2u);

    // Back posts the close event and applies nothing.
    Send("Aspect", kRight);
    // Back is handled before the entry is looked up, so the cursor on Accept does not matter. The
    // snapshot now holds 2, the settings keep 1.
    Send("Accept", kBack);
    EXPECT_EQ(RyEngineSettings.aspectRatio, 1);
    EXPECT_EQ(watcher.types.size(), 3u);
}

// Pending level 2 with method 2 is refused; method 1 lifts the refusal, and so does a pending
// level of 0. The menu has no Shadows entry, so the adjust step is called directly.
TEST_F(OptionsPagesTest, ShadowsWaitWhileMultisamplingIsPendingWithoutTheMatchingMethod)
{
    const struct {
        int32_t fsaa, method;
        bool toggles;
    } cases[] = {{2, 2, false}, {2, 1, true}, {0, 2, true}};
    for (const auto& c : cases) {
        RyVideo.pendingFsaa = c.fsaa;
        RyEngineSettings.shadowMethod = c.method;
        gOptionsPageSnapshot.shadows = 1;
        EXPECT_EQ(OptionsPage_Adjust(&gOptionsPageSnapshot, "Shadows", kLeft), c.toggles);
        EXPECT_EQ(gOptionsPageSnapshot.shadows, c.toggles ? 0 : 1) << c.fsaa << " " << c.method;
    }
}

TEST_F(OptionsPagesTest, TheAntiAliasingStepSkipsLevelsTheDisplayLacks)
{
    // With useHires set, the step would toggle edge anti-aliasing and not look at the table.
    RyEngineSettings.useHires = 0;
    ryDisplayDevice.multisampleProbed = 1;
    const int32_t table[RY_MULTISAMPLE_LEVELS] = {0, 0, -1, 0, -1}; // 2 and 8 samples
    for (int i = 0; i < RY_MULTISAMPLE_LEVELS; ++i) ryDisplayDevice.multisampleTable[i] = table[i];
    const struct {
        int32_t from, direction, to;
    } cases[] = {{0, 1, 1}, {1, 1, 3}, {3, 1, 0}, {0, -1, 0}, {3, -1, 3}, {1, -1, 0}};
    // From 1 upward, level 2 is lacking and 3 is taken; from 3 upward, 4 is lacking and the search
    // ends at off. From 0 downward it wraps to 4, which is lacking, and moves on to 0. From 3
    // downward it meets the missing 2 and returns to 3.
    for (const auto& c : cases) {
        RyVideo.pendingFsaa = c.from;
        EXPECT_TRUE(Options_FsaaStep(&RyVideo, &gOptionsPageSnapshot, c.direction));
        EXPECT_EQ(RyVideo.pendingFsaa, c.to) << c.from << " by " << c.direction;
    }
    ryDisplayDevice.multisampleTable[4] = 0;
    RyVideo.pendingFsaa = 0;
    Options_FsaaStep(&RyVideo, &gOptionsPageSnapshot, -1);
    EXPECT_EQ(RyVideo.pendingFsaa, 4) << "down from off lands on 16 samples when they exist";
    RyVideo.pendingFsaa = 6; // set outside the game
    EXPECT_FALSE(Options_FsaaStep(&RyVideo, &gOptionsPageSnapshot, 1));
    EXPECT_EQ(RyVideo.pendingFsaa, 6);

    // With enhanced graphics in use the entry toggles edge anti-aliasing.
    RyEngineSettings.useHires = 1;
    // The pending 6 that was just refused does not matter here: this branch comes before the check
    // for it, clears the level to 0 and toggles the slot.
    RyEngineSettings.edgeAAAllowed = 1;
    gOptionsPageSnapshot.edgeAA = 0;
    EXPECT_TRUE(Options_FsaaStep(&RyVideo, &gOptionsPageSnapshot, 1));
    EXPECT_EQ(RyVideo.pendingFsaa, 0);
    EXPECT_EQ(gOptionsPageSnapshot.edgeAA, 1);
}

TEST_F(OptionsPagesTest, ASnapshotDiffersByEachSlotAndAppliesBack)
{
    Options_TakeSnapshot(&gOptionsPageSnapshot);
    EXPECT_EQ(Options_SnapshotDiffers(&gOptionsPageSnapshot), 0);
    // Each change starts from a copy that matches the settings, so a difference can come from the
    // changed slot alone.
    OptionsSnapshot changed = gOptionsPageSnapshot;
    changed.bloom = 1 - changed.bloom;
    EXPECT_EQ(Options_SnapshotDiffers(&changed), 1);
    changed = gOptionsPageSnapshot;
    changed.brightness = __builtin_nanf("");
    EXPECT_EQ(Options_SnapshotDiffers(&changed), 1) << "a brightness that is not a number differs";
    changed = gOptionsPageSnapshot;
    changed.textureQuality = 0;
    changed.motionBlur = 0;
    Options_ApplySnapshot(&changed);
    EXPECT_EQ(RyEngineSettings.textureQuality, 0);
    EXPECT_EQ(RyPostEffects.motionBlurEnabled, 0);
    // Setting motion blur through RyRenderSetMotionBlur has to reach the mirror too, not just the
    // switch.
    EXPECT_EQ(RyPostEffects.motionBlurMirror, 0);
    EXPECT_EQ(Options_SnapshotDiffers(&changed), 0);
}

TEST_F(OptionsPagesTest, RestoreAppliesTheDefaultsAndKeepsThePageOpen)
{
    // Both values are away from the defaults of 1 and 10, so the checks below can tell a restore
    // from no change.
    RyEngineSettings.textureQuality = 0;
    RyEngineSettings.brightness = 4.0f;
    Open();
    Send("Restore", kLeft);
    EXPECT_EQ(RyEngineSettings.textureQuality, 0) << "only accept restores";
    Send("Restore", kAccept);
    EXPECT_EQ(RyEngineSettings.textureQuality, 1);
    EXPECT_EQ(RyEngineSettings.brightness, 10.0f);
    // Restore runs through OptionsPage_Adjust and OptionsPage_Leave, and neither posts the close
    // event. That is left to the Accept entry and to back.
    EXPECT_TRUE(watcher.types.empty()) << "the page stays open";
}

// Runs menu 1002 by itself on the real stack, with the printer's functions replaced so that the
// drawn text can be compared. SetUp pushes the menu, and the test drives its frames by setting
// menuTime by hand.
class KeepOrRevertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gMenuSystem.registrations[2];
        savedPrinter = gMenuText.printer;
        savedVideo = RyVideo;
        RyVideo = RyVideoOptions{};
        // Starts from an empty stack, so that Menu_Depth is 1 with the pushed menu and 0 once it
        // has closed.
        Menu_ResetStack();
        OptionsMenu_Register();
        gOptionsMenu = OptionsMenuGlobals{};
        gPrinted.clear();
        gMenuText.printer.print = &Record;
        gMenuText.printer.printBox = &RecordBox;
        ASSERT_EQ(Menu_Push(1002, 0), 1);
    }
    void TearDown() override
    {
        Menu_ResetStack();
        gMenuSystem.registrations[2] = saved;
        gMenuText.printer = savedPrinter;
        gOptionsMenu = OptionsMenuGlobals{};
        RyVideo = savedVideo;
    }
    // Points into the stack itself, so it has to be fetched again after a push or pop.
    MenuState* Top() { return &gMenuSystem.stack.levels[gMenuSystem.stack.current]; }
    MenuRegistration saved{};
    MenuTextPrinter savedPrinter{};
    RyVideoOptions savedVideo{};
};

TEST_F(KeepOrRevertTest, TheCountdownShowsSixteenAtFirstAndRevertsAtFifteenSeconds)
{
    MenuState* menu = Top();
    EXPECT_EQ(gOptionsMenu.applyCountdown, 3);
    EXPECT_EQ(menu->counter, 1) << "the cursor starts on revert";
    // While applyCountdown runs, each frame sets menuTime back to 0. So 20 seconds, beyond the
    // limit of 15, does not revert, and the time starts to count after three frames.
    for (int frame = 0; frame < 3; ++frame) {
        menu->menuTime = 20.0f; // a long first frame does not time out
        OptionsMenu_Frame(menu);
        ASSERT_EQ(Menu_Depth(), 1) << frame;
        EXPECT_EQ(menu->menuTime, 0.0f);
    }
    gPrinted.clear();
    menu->entry = 0;
    OptionsMenu_DrawKeepOrRevert(menu);
    // At time 0 the label reads 16, one more than the limit of 15 seconds. At 14.5, with half a
    // second left, it still reads 1.
    EXPECT_EQ(gPrinted, (std::vector<std::string>{"PCSTRING_USECURRENTSETTINGS", "PCSTRING_REVERT (16s)"}));
    menu->menuTime = 14.5f;
    OptionsMenu_Frame(menu);
    EXPECT_EQ(Menu_Depth(), 1);
    gPrinted.clear();
    menu->entry = 0;
    OptionsMenu_DrawKeepOrRevert(menu);
    ASSERT_EQ(gPrinted.size(), 2u);
    EXPECT_EQ(gPrinted[1], "PCSTRING_REVERT (1s)");
    // The limit is inclusive: exactly 15 seconds closes the menu.
    menu->menuTime = 15.0f;
    OptionsMenu_Frame(menu);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gOptionsMenuSnapshot.brightness, RyEngineSettings.brightness);
}

} // namespace

namespace {

// The flow's options sub-page over the real flow with the video page in a
// GUI thing: leaving the page returns to the options page.
class OptionsSubPageTest : public OptionsPagesTest {
protected:
    void SetUp() override
    {
        OptionsPagesTest::SetUp();
        gui = new GameGUIThing;
        auto* collection = new PageCollection;
        video = new GUIPage;
        GUITest_SetName(video, "VideoSettings");
        // The collection adopts the page, so the fixture keeps a plain pointer and does not delete
        // it.
        collection->pages.Adopt(video);
        PlayEngine::collections.push_back(collection);
        flow().BuildPages();
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, static_cast<IFrameworkEventListener*>(&flow()));
        delete gui;
        PlayEngine::Reset();
        OptionsPagesTest::TearDown();
    }
    FrameworkAPIMenu::APIMenuFlow& flow() { return framework->apiMenuFlow; }
    void Enter(int32_t subPage)
    {
        // Puts the flow straight onto page 7 without navigating there, then sends the opening
        // event. requestedPage starts at -1, so a 6 found later must come from leaving the page.
        flow().optionsPage.subPage = subPage;
        flow().currentPage = 7;
        flow().requestedPage = -1;
        flow().compositePage.mode = FrameworkAPIMenu::APIMenuCompositePageHandler::kMessage;
        flow().menuPage.implementation = flow().implementations[7];
        EventData record;
        flow().menuPage.Handle(nullptr, kGUIEventAboutToPlay, &record);
    }
    GameGUIThing* gui = nullptr;
    GUIPage* video = nullptr;
};

TEST_F(OptionsSubPageTest, LeavingTheVideoPageReturnsToTheOptionsPage)
{
    ASSERT_NE(flow().implementations[7], nullptr);
    Enter(1);
    EXPECT_EQ(flow().menuPage.promptFlags, 16) << "the settings page keeps its own prompts";
    EXPECT_EQ(flow().CurrentResult(), 6);
    Open();
    // Back posts kEventVideoPageClosed to the framework's listeners, and the flow, being one of
    // them, answers by requesting page 6.
    Send("Accept", kBack);
    EXPECT_EQ(flow().requestedPage, 6);
}

} // namespace

namespace {

// The video page's entries with their "Text" and "Value" children, as a
// page file builds them, and the page's two prompts.
class OptionsTextsTest : public OptionsPagesTest {
protected:
    void SetUp() override
    {
        OptionsPagesTest::SetUp();
        // The children go into each clip and not into library, so the list being walked does not
        // change. The cast holds because the base fixture puts nothing but clips there.
        for (ISerialise* i = library.children.First(); i; i = ISerialiseList::Next(i)) {
            auto* clip = static_cast<GUIDrawObject*>(i);
            GUITest_Add(clip, new GUIText, "Text");
            GUITest_Add(clip, new GUIText, "Value");
        }
        select = GUITest_Add(&page, new GUIText, "SelectPrompt");
        adjust = GUITest_Add(&page, new GUIText, "AdjustPrompt");
        // Built a second time so that the entries pick up the children added since the first
        // build.
        menu->Build();
    }
    GUIText* Child(const char* entry, const char* name)
    {
        for (int32_t i = 0; i < menu->VisibleCount(); ++i)
            if (GUIName_Equals(menu->VisibleAt(i)->Name(), entry))
                return dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(menu->VisibleAt(i), name));
        return nullptr;
    }
    // A missing entry, child or text gives an empty string, so such a case shows up as a failed
    // comparison.
    std::string Shown(const char* entry, const char* name)
    {
        GUIText* t = Child(entry, name);
        return t && t->DisplayText() ? t->DisplayText() : "";
    }
    // Texts are written on the time event, so after a change a test needs one of these before it
    // reads them.
    void Frame()
    {
        EventData record(0.1f);
        OnGUIEventVideoMenu(menu, kGUIEventTime, &record);
    }
    GUIText* select = nullptr;
    GUIText* adjust = nullptr;
};

TEST_F(OptionsTextsTest, ValuesFollowTheSnapshotAndAcceptShowsWhetherAnythingChanged)
{
    Open();
    Frame();
    EXPECT_EQ(Shown("Aspect", "Value"), "4:3");
    EXPECT_EQ(Shown("Aspect", "Text"), "PCSTRING_ASPECTRATIO");
    EXPECT_EQ(Shown("Accept", "Text"), "PCSTRING_BACK");
    Send("Aspect", kRight);
    Send("Aspect", kRight);
    Send("Aspect", kRight);
    Frame();
    EXPECT_EQ(Shown("Aspect", "Value"), "PCSTRING_FROMSCREENRES");
    EXPECT_EQ(Shown("Accept", "Text"), "PCSTRING_ACCEPT");
    EXPECT_EQ(Shown("Restore", "Text"), "PCSTRING_APPLYDEFAULTS");
    EXPECT_EQ(Child("Restore", "Text")->colour[3], 255.0f);
}

TEST_F(OptionsTextsTest, TheAdjustPromptShowsOverValuesAndTheSelectPromptOverActions)
{
    Open();
    menu->SetSelection(0, 1, true); // "Brightness"
    EventInputData input(0);
    OnGUIEventVideoMenu(menu, kGUIEventGainedFocus, &input);
    EXPECT_EQ(adjust->VisibilityOverride(), 1);
    EXPECT_EQ(select->VisibilityOverride(), 0);
    // The selection still stands on Brightness here. The prompt follows the entry the press leads
    // to, which is why the handler passes the code on to OptionsPage_UpdatePrompts.
    OnGUIEventVideoMenu(menu, kGUIEventInputFirst + 1, &input); // down onto "Restore"
    EXPECT_EQ(select->VisibilityOverride(), 1);
    EXPECT_EQ(adjust->VisibilityOverride(), 0);
    menu->SetSelection(0, 3, true);
    OnGUIEventVideoMenu(menu, kGUIEventInputFirst + 1, &input); // not past the last
    EXPECT_EQ(select->VisibilityOverride(), 1);
    menu->SetSelection(0, 0, true);
    OnGUIEventVideoMenu(menu, kGUIEventInputFirst, &input); // not above the first
    EXPECT_EQ(adjust->VisibilityOverride(), 1);
}

} // namespace

#include "gameapi/framework/MenuInput.h"

namespace {

// The code-driven menus on the real menu stack, driven through the input
// summary their frame callbacks read.
class OptionsCodeMenusTest : public OptionsPagesTest {
protected:
    void SetUp() override
    {
        OptionsPagesTest::SetUp();
        savedInput = gMenuInput;
        Menu_ResetStack();
        // Three different values, with -1 for none, so the pending sound tells which one was asked
        // for.
        gMenuInput.cursorSound = 1;
        gMenuInput.sounds[0] = 2;
        gMenuInput.sounds[2] = 4;
        gMenuInput.pendingSound = -1;
    }
    void TearDown() override
    {
        Menu_ResetStack();
        gMenuInput = savedInput;
        gOptionsMenuSnapshot = {};
        OptionsPagesTest::TearDown();
    }
    MenuState* Top() { return &gMenuSystem.stack.levels[gMenuSystem.stack.current]; }
    // One frame of the top menu on the item with the given press.
    void Press(int32_t item, int32_t output)
    {
        MenuState* top = Top();
        top->items[1] = uint16_t(item);
        // Cleared first so that the frame sees exactly one press.
        for (int32_t& o : top->outputs) o = 0;
        top->outputs[output] = 1;
        gMenuSystem.registrations[top->menuIndex].frame(top);
    }
    static constexpr int32_t kLeftOut = 10, kRightOut = 11, kAcceptOut = 12, kBackOut = 13;
    MenuInputState savedInput{};
};

TEST_F(OptionsCodeMenusTest, BrightnessPreviewsAndBackingOutRestoresTheStoredValue)
{
    RyEngineSettings.brightness = 10.0f;
    ASSERT_EQ(Menu_Push(1000, 6), 1);
    EXPECT_EQ(gOptionsMenuSnapshot.brightness, 10.0f) << "entering takes the snapshot";
    Press(6, kRightOut);
    EXPECT_EQ(gOptionsMenuSnapshot.brightness, 11.0f);
    EXPECT_NE(ryEngineWords.inverseBrightness, 1.0f) << "the preview is live";
    EXPECT_EQ(gMenuInput.pendingSound, -1) << "brightness steps without a sound";
    // Makes a display change pending. Backing out of this menu returns it to the applied value,
    // whereas back on the GUI page leaves it pending.
    RyVideo.pendingVerticalSync = 1;
    Press(6, kBackOut);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(ryEngineWords.inverseBrightness, 1.0f);
    EXPECT_EQ(RyVideo.pendingVerticalSync, RyVideo.appliedVerticalSync);
    EXPECT_FALSE(ry::test::TestFileExists("pcconfig.txt"));
}

TEST_F(OptionsCodeMenusTest, AcceptPopsQuietlyWithoutChangesAndAppliesThemOtherwise)
{
    ASSERT_EQ(Menu_Push(1000, 8), 1);
    Press(8, kAcceptOut);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_FALSE(ry::test::TestFileExists("pcconfig.txt"));

    // Pushing again takes a fresh snapshot, so texture quality starts at its default of 1 and the
    // step makes it 0.
    ASSERT_EQ(Menu_Push(1000, 4), 1);
    Press(4, kRightOut); // texture quality
    EXPECT_EQ(gMenuInput.pendingSound, 1);
    Press(8, kAcceptOut);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(RyEngineSettings.textureQuality, 0);
    EXPECT_EQ(gMenuInput.pendingSound, 2) << "the second sound for an apply";
    EXPECT_TRUE(ry::test::TestFileExists("pcconfig.txt"));
}

TEST_F(OptionsCodeMenusTest, ARefusedEffectPlaysTheFourthSound)
{
    // Level 2 with method 2 makes Options_ShadowsAdjustable answer false, so the slot stays and
    // the value from sounds[2] is requested.
    RyVideo.pendingFsaa = 2;
    RyEngineSettings.shadowMethod = 2;
    ASSERT_EQ(Menu_Push(1001, 1), 1);
    const int32_t shadows = gOptionsMenuSnapshot.shadows;
    Press(1, kLeftOut);
    EXPECT_EQ(gOptionsMenuSnapshot.shadows, shadows);
    EXPECT_EQ(gMenuInput.pendingSound, 4);
    Press(2, kAcceptOut); // bloom is supported here
    EXPECT_EQ(gMenuInput.pendingSound, 1);
}

} // namespace
